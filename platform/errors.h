#pragma once
// Exceptions that our layers and the windows raise. Handlers never let them cross Qt's event
// loop: every handler runs through the guard (guard.h), which hands them to the
// application-wide handler.

#include <QByteArray>
#include <QString>
#include <exception>

namespace kqz {

class Error : public std::exception {
public:
    explicit Error(QString message, QString className = QStringLiteral("Exception"), QString details = QString())
        : m_message(std::move(message)), m_className(std::move(className)), m_details(std::move(details)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    // What the user may open below the message: the engine's own text of a failure that the
    // message gives in Slovene. Empty for most errors.
    const QString &details() const noexcept { return m_details; }
    // The class name of the original program's exception ("EConvertError", "EShrani", ...).
    const QString &className() const noexcept { return m_className; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_className;
    QString m_details;
    QByteArray m_utf8;
};

// The text of a failure to show under a message of its own: an Error's message with its details,
// any other exception's own text.
inline QString causeText(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->details().isEmpty() ? error->message() : error->message() + QLatin1Char('\n') + error->details();
    return QString::fromUtf8(e.what());
}

// A value that does not convert (letters typed into a number, a bad date).
class ConversionError : public Error {
public:
    explicit ConversionError(QString message) : Error(std::move(message), QStringLiteral("EConvertError")) {}
};

// An edit mask that the typed text does not fill.
class EditMaskError : public Error {
public:
    explicit EditMaskError(QString message) : Error(std::move(message), QStringLiteral("EDBEditError")) {}
};

// Anything the database engine or the record layer refuses.
class DatabaseError : public Error {
public:
    explicit DatabaseError(QString message, int code = 0, QString details = QString())
        : Error(std::move(message), QStringLiteral("EDatabaseError"), std::move(details)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Ends the current operation quietly: no message is shown.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace kqz
