/*
 * Adds a named, captioned F1 action to a window; its callback returns the topic, which the lambda
 * captures by value.
 */
#include "U022Pomoc.h"
#include "guard.h"

#include "help.h"

#include <QAction>
#include <QWidget>

namespace kqz {

QAction *AddHelpAction(QWidget *window, const char *name, const QString &caption, const QString &topic)
{
    QAction *action = addHelpKey(window, [topic] { return topic; });
    action->setObjectName(QLatin1String(name));
    action->setText(caption);
    return action;
}

} // namespace kqz
