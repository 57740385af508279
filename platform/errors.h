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
    explicit Error(QString message, QString className = QStringLiteral("Exception"))
        : m_message(std::move(message)), m_className(std::move(className)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    // The class name of the original program's exception ("EConvertError", "EShrani", ...).
    const QString &className() const noexcept { return m_className; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_className;
    QByteArray m_utf8;
};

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
    explicit DatabaseError(QString message, int code = 0)
        : Error(std::move(message), QStringLiteral("EDatabaseError")), m_code(code) {}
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
