#include "U022Pomoc.h"
#include "guard.h"

#include "help.h"

#include <QAction>
#include <QWidget>

namespace kqz {

QAction *AddHelpAction(QWidget *window, const char *name, const QString &caption, const QString &topic)
{
    auto *action = new QAction(caption, window);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, window, [window, topic] { guarded(window, [&topic] { showHelpTopic(topic); }); });
    return action;
}

} // namespace kqz
