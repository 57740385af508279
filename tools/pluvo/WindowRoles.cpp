#include "WindowRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace kqz {

namespace {

// The first of Qt's own classes a widget is built on.
const QMetaObject *qtBase(const QMetaObject *mo)
{
    while (mo && !QByteArray(mo->className()).startsWith('Q'))
        mo = mo->superClass();
    return mo;
}

QAccessibleInterface *windowRole(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Answered for the most derived class, which is asked before Qt's own classes whatever the
    // order in which the factories were installed.
    if (className != QLatin1String(object->metaObject()->className()) || !widget->isWindow())
        return nullptr;
    if (qtBase(object->metaObject()) != &QWidget::staticMetaObject)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void installWindowRoles()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(windowRole);
}

} // namespace kqz
