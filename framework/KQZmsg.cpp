/*
 * Shows the standard confirmation, error and information boxes, each through one helper that saves
 * the screen cursor, changes it while the box is open and restores it once the user answers; the
 * two confirmations return the button pressed.
 */
#include "KQZmsg.h"

#include "Ushrani.h"

namespace kqz {

namespace {
Button boxKeepingCursor(MessageKind kind, const QString &text, QList<Button> buttons)
{
    TShrani s;
    s.SaveCursor();
    SetScreenCursor(-1);
    const Button b = askUser(kind, text, std::move(buttons), Button::None);
    s.RestoreCursor();
    return b;
}
} // namespace

Button ConfirmCancelEntry()
{
    return boxKeepingCursor(MessageKind::Confirmation, QStringLiteral("Ali želite preklicati vnešene podatke? "), {Button::Yes, Button::No});
}

Button ConfirmRecordDelete()
{
    return boxKeepingCursor(MessageKind::Confirmation, QStringLiteral("Želite zbrisati zapis oziroma podatke? "), {Button::Yes, Button::No});
}

// Each message text ends in a blank, so the caller's text gets one appended.
void ShowError(const QString &text) { boxKeepingCursor(MessageKind::Error, text + QLatin1Char(' '), {Button::Ok}); }

void ShowFieldEmpty(const QString &label)
{
    boxKeepingCursor(MessageKind::Information, QStringLiteral("Polje ") + label + QStringLiteral(" ne sme biti prazno! "), {Button::Ok});
}

void ShowBadFieldValue() { boxKeepingCursor(MessageKind::Error, QStringLiteral("Neustrezna vrednost polja! "), {Button::Ok}); }

} // namespace kqz
