/*
 * Routes unhandled exceptions to messages once install has registered the handler. Conversion and
 * edit-mask errors, and database messages about invalid numbers, become a bad-value notice. A
 * database message saying a field must have a value passes the field's name to ShowFieldEmpty. A
 * record-lock message gets a Slovene text, and anything else is shown unchanged with its details.
 */
#include "OAppl.h"

#include "KQZmsg.h"
#include "guard.h"

#include <QCoreApplication>

namespace kqz {

TAppl *Appl = nullptr;

TAppl::TAppl(QObject *owner) : QObject(owner) {}

void TAppl::install()
{
    setExceptionHandler([this](QObject *sender, const std::exception &e) { ApplicationException(sender, e); });
}

void ShowException(const QString &message, const QString &details)
{
    // Empty details give a plain error box; otherwise the details can be opened below the message.
    // Either way, the title is the application name.
    if (details.isEmpty())
        showMessage(MessageKind::Error, message, QCoreApplication::applicationName());
    else
        showMessageWithDetails(MessageKind::Error, message, details, QCoreApplication::applicationName());
}

void TAppl::ApplicationException(QObject *, const std::exception &e)
{
    const auto *err = dynamic_cast<const Error *>(&e);
    const QString msg = err ? err->message() : QString::fromUtf8(e.what());
    const bool isDb = dynamic_cast<const DatabaseError *>(&e) != nullptr;

    if (dynamic_cast<const ConversionError *>(&e) || dynamic_cast<const EditMaskError *>(&e) ||
        (isDb && msg.contains(QLatin1String("is not a valid floating point value")))) {
        ShowBadFieldValue();
        return;
    }
    if (isDb && msg.contains(QLatin1String("is not a valid integer value"))) {
        ShowBadFieldValue();
        return;
    }
    const QString mustHave = QStringLiteral("' must have a value");
    if (isDb && msg.contains(QLatin1String("Field '")) && msg.contains(mustHave)) {
        const qsizetype end = msg.indexOf(mustHave);
        // Skips the seven characters of "Field '"; "Field 'NAZIV' must have a value" yields
        // "NAZIV".
        ShowFieldEmpty(msg.mid(7, end - 7));
        return;
    }
    // This test applies to every exception, not only database ones.
    if (!msg.contains(QLatin1String("Record locked by another user"))) {
        ShowException(msg, err ? err->details() : QString());
        return;
    }
    const EAppl locked(QStringLiteral("Iste podatke že spreminja ali pregleduje nekdo drug."));
    ShowException(locked.message());
}

} // namespace kqz
