#pragma once
// The F1 action of the shell's windows: opens the window's help topic from anywhere in it.

#include <QString>

class QAction;
class QWidget;

namespace kqz {

// Adds to `window` an action named `name` with the caption, bound to F1, that opens `topic`.
QAction *AddHelpAction(QWidget *window, const char *name, const QString &caption, const QString &topic);

} // namespace kqz
