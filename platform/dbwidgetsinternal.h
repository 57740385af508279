#pragma once
// What the data-aware controls share among their files; nothing outside them includes it.

#include <QFocusEvent>

namespace kqz {

// Focus that went only to a popup or another window does not leave the control.
inline bool leavesForReal(const QFocusEvent *e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace kqz
