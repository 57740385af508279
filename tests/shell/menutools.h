#pragma once
// Reading the main window's menu in tests.

#include "F022XMni.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <functional>

namespace kqz::test {

inline QAction *menuEntry(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

inline QAction *topMenu(TFRM022XMni *w, const QString &caption)
{
    for (QAction *a : w->menuBar()->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// The entries a user can reach: visible, and inside visible menus all the way up, as
// "Menu / Submenu / Entry".
inline QStringList reachable(QMenuBar *bar)
{
    QStringList out;
    std::function<void(const QList<QAction *> &, const QString &)> walk = [&](const QList<QAction *> &actions, const QString &path) {
        for (QAction *a : actions) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu())
                walk(a->menu()->actions(), path + a->text() + QStringLiteral(" / "));
            else
                out << path + a->text();
        }
    };
    walk(bar->actions(), QString());
    return out;
}

} // namespace kqz::test
