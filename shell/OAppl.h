#pragma once
// The application-wide handler of unhandled exceptions: turns the data-entry errors of the
// record layer and the database into Slovene messages and shows any other message unchanged.

#include "errors.h"

#include <QObject>
#include <exception>

namespace kqz {

class EAppl : public Error {
public:
    explicit EAppl(QString message) : Error(std::move(message), QStringLiteral("EAppl")) {}
};

class TAppl : public QObject {
    Q_OBJECT
public:
    explicit TAppl(QObject *owner);
    // Installs this object's handler as the application's unhandled-exception handler.
    void install();
    void ApplicationException(QObject *sender, const std::exception &e);
};

extern TAppl *Appl;

// The standard exception display: an error box with the message as it stands, and the details
// (an engine's own text) to open below it.
void ShowException(const QString &message, const QString &details = QString());

} // namespace kqz
