/*
 * Saves and restores the application's override cursor. ScreenCursor gives -1 when there is no
 * override; TShrani keeps one saved shape, and each RestoreCursor needs a SaveCursor before it, or
 * it throws EShrani.
 */
#include "Ushrani.h"

#include <QCursor>
#include <QGuiApplication>

namespace kqz {

int ScreenCursor()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

void SetScreenCursor(int shape)
{
    // The whole override stack is emptied, so at most one override cursor is left afterwards.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (shape >= 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(shape)));
}

void TShrani::SaveCursor()
{
    m_cursor = ScreenCursor();
    m_saved = true;
}

void TShrani::RestoreCursor()
{
    if (!m_saved)
        throw EShrani(QStringLiteral("Kurzor še ni bil shranjen! "));
    SetScreenCursor(m_cursor);
    m_saved = false;
}

} // namespace kqz
