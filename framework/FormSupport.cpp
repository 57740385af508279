/*
 * Helpers shared by the generic windows. They run a step once after a window is first exposed and
 * cache the style's standard icons, reset whenever a different style asks. They keep per-window
 * view settings in the registry and make Enter move the focus to the next control. They also hold
 * a window busy, bind buttons to actions and lay out button rows, and build menus, button rows and
 * status bars. DisabledWindow notes what is enabled in `disable` and gives it back in `restore`,
 * so the two are meant to be called in that order.
 */
#include "FormSupport.h"

#include "KQZLib.h"
#include "Ushrani.h"
#include "errors.h"
#include "registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>

namespace kqz {

namespace {
// Posts a step once the window it watches is first exposed; then goes.
class ExposureWatch : public QObject {
public:
    // The watcher is a child of the window, so it is deleted with it. The step is shared with the
    // fallback timer of AfterFirstPaint, so whichever runs first empties it for the other.
    ExposureWatch(QWindow *window, std::shared_ptr<std::function<void()>> step) : QObject(window), m_step(std::move(step))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A hidden window also gets Expose with isExposed() false; only a real exposure counts.
        // The zero timer lets the paint that the exposure brings happen first.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            QTimer::singleShot(0, parent(), [step = m_step] {
                if (*step)
                    std::exchange(*step, nullptr)();
            });
            // Until deleteLater takes effect, a further exposure can post again, but that posting
            // finds the step already emptied.
            deleteLater();
        }
        // Returning false lets the window still handle every event.
        return false;
    }

private:
    std::shared_ptr<std::function<void()>> m_step;
};
} // namespace

// Up to two postings can run `once`: the exposure path and the latestMs timer. std::exchange
// empties the function before calling it, so the step runs only once. For example, with latestMs
// 500 and the window exposed at about 30 ms, the step runs then and the 500 ms timer finds
// nothing.
void AfterFirstPaint(QWidget *window, std::function<void()> step, int latestMs)
{
    auto once = std::make_shared<std::function<void()>>(std::move(step));
    const auto run = [once] {
        if (*once)
            std::exchange(*once, nullptr)();
    };
    // windowHandle() is null while no native window exists; then only the latestMs timer can run
    // the step.
    QWindow *handle = window->windowHandle();
    if (handle && handle->isExposed())
        QTimer::singleShot(0, window, run);
    else if (handle)
        new ExposureWatch(handle, once);
    // The window is the timer's context object, so the step is not run from here once the window
    // is destroyed.
    QTimer::singleShot(latestMs, window, run);
}

QIcon StandardIcon(const QWidget *widget, QStyle::StandardPixmap which)
{
    // The cache belongs to one style. QPointer turns to null if that style is destroyed, which
    // also forces a rebuild. A widget with another style clears every cached icon.
    static QPointer<QStyle> readFor;
    static QHash<int, QIcon> icons;
    QStyle *style = widget->style();
    if (readFor != style) {
        icons.clear();
        readFor = style;
    }
    auto it = icons.constFind(int(which));
    if (it == icons.constEnd())
        it = icons.insert(int(which), style->standardIcon(which, nullptr, widget));
    return *it;
}

QString ViewSettingsKey(const QString &registryKey, const QWidget *window)
{
    // For registryKey "K" and a window named "W" this gives "K\Oblika\W".
    return registryKey + QStringLiteral("\\Oblika\\") + window->objectName();
}

void ReadViewSettings(QWidget *window, const QString &registryKey, const QList<ViewSwitch> &switches, bool withSize)
{
    if (registryKey.isEmpty())
        return;
    Registry &reg = Registry::instance();
    // The font is read from the key shared by all windows under registryKey. Switches and size
    // come from the window's own subkey.
    const QString common = registryKey + QStringLiteral("\\Oblika");
    if (!reg.keyExists(common))
        reg.createKey(common);
    if (const auto font = reg.readString(common, QStringLiteral("Pisava"))) {
        // A stored description that does not convert keeps the window's own font: a bad value
        // must not keep the window from opening.
        try {
            ApplyFontDescription(window, *font);
        } catch (const ConversionError &) {
        }
    }
    const QString key = ViewSettingsKey(registryKey, window);
    if (!reg.keyExists(key))
        reg.createKey(key);
    // A value that is missing leaves the action's check state as it was.
    for (const ViewSwitch &s : switches)
        if (const auto on = reg.readBool(key, s.valueName))
            s.action->setChecked(*on);
    if (withSize) {
        const auto h = reg.readInteger(key, QStringLiteral("Height"));
        const auto w = reg.readInteger(key, QStringLiteral("Width"));
        // Each extent is taken on its own: with only Width 800 stored, the window becomes 800 wide
        // and keeps its current height.
        if (h || w)
            window->resize(w ? int(*w) : window->width(), h ? int(*h) : window->height());
    }
}

void WriteViewSettings(QWidget *window, const QString &registryKey, const QList<ViewSwitch> &switches, bool withSize)
{
    if (registryKey.isEmpty())
        return;
    Registry &reg = Registry::instance();
    const QString key = ViewSettingsKey(registryKey, window);
    // Unlike the read, this neither creates keys nor writes the font.
    for (const ViewSwitch &s : switches)
        reg.writeBool(key, s.valueName, s.action->isChecked());
    if (withSize) {
        reg.writeInteger(key, QStringLiteral("Height"), window->height());
        reg.writeInteger(key, QStringLiteral("Width"), window->width());
    }
}

// ---------------------------------------------------------------------------------------------

bool TakesTabFocus(const QWidget *w)
{
    // Qt::TabFocus is contained in StrongFocus and WheelFocus, so those pass as well. A widget
    // that hands its focus to a proxy is skipped.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

void FocusNextControl(QWidget *from)
{
    // The focus chain is circular and can cross windows. The walk stops when it comes back to
    // `from`, and then the focus stays where it was.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (w->window() == from->window() && TakesTabFocus(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

// Installed on the application, the filter sees key presses of every widget, including the
// drop-down popups that are their own top-level windows. As a child of the window it is deleted
// with it.
EnterMovesFocus::EnterMovesFocus(QWidget *window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

EnterMovesFocus::~EnterMovesFocus()
{
    // At shutdown the application object may already be gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto *w = static_cast<QWidget *>(watched);
    QWidget *top = w->window();
    // Returning true swallows Enter, so the focused control itself never receives it.
    if (top == m_window) {
        FocusNextControl(w);
        return true;
    }
    // The drop-down list of a box of this window takes the entry; then the focus moves on.
    if ((top->windowFlags() & Qt::Popup) == Qt::Popup && top->parentWidget() && top->parentWidget()->window() == m_window) {
        QPointer<QWidget> owner = top->parentWidget();
        QTimer::singleShot(0, this, [owner] {
            if (owner)
                FocusNextControl(owner);
        });
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

BusyWindow::BusyWindow(QWidget *window) : m_window(window), m_focus(window->focusWidget()), m_wasEnabled(window->isEnabled())
{
    // The focus widget and the enabled state are read before the window is disabled, as disabling
    // can move the focus away.
    SetScreenCursor(Qt::WaitCursor);
    m_window->setEnabled(false);
}

BusyWindow::~BusyWindow()
{
    m_window->setEnabled(m_wasEnabled);
    // The focus comes back only to a widget that still exists and is enabled.
    if (m_focus && m_focus->isEnabled())
        m_focus->setFocus(Qt::OtherFocusReason);
    SetScreenCursor(-1);
}

// ---------------------------------------------------------------------------------------------

void BindButton(QAbstractButton *button, QAction *action)
{
    // Copies the action's caption and enabled state to the button, now and on each later change of
    // the action.
    auto sync = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    // A click triggers only an enabled action. The action is the connection's context, so the
    // connection ends when the action is deleted.
    QObject::connect(button, &QAbstractButton::clicked, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
}

namespace {
class ButtonRowKeeper : public QObject {
public:
    // The keeper is a child of the panel, so it lives and dies with it.
    ButtonRowKeeper(QWidget *panel, int width, int gap) : QObject(panel), m_width(width), m_gap(gap) { panel->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false leaves the resize to the panel as well.
        if (event->type() == QEvent::Resize)
            LayoutButtonRow(static_cast<QWidget *>(watched), m_width, m_gap);
        return false;
    }

private:
    int m_width, m_gap;
};
} // namespace

void KeepButtonRowLaidOut(QWidget *panel, int buttonWidth, int gap)
{
    new ButtonRowKeeper(panel, buttonWidth, gap);
    // Laid out at once, since a resize may not follow.
    LayoutButtonRow(panel, buttonWidth, gap);
}

void AddMenuActions(QMenu *menu, const QList<QAction *> &actions)
{
    for (QAction *a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
}

QAction *MakeAction(QWidget *window, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, window);
    // The object name follows `name`; an empty shortcut is left unset.
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    window->addAction(a);
    return a;
}

MainMenus MakeMainMenus(QWidget *window, const QList<QAction *> &zapis, const QList<QAction *> &pogled,
                        const QList<QAction *> &nastavitve, const QList<QAction *> &pomoc)
{
    MainMenus m;
    m.bar = new QMenuBar(window);
    m.bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [&](const char *name, const QString &caption, const QList<QAction *> &actions) {
        QMenu *mi = m.bar->addMenu(caption);
        mi->setObjectName(QLatin1String(name));
        AddMenuActions(mi, actions);
        return mi;
    };
    m.zapis = menu("MIZapis", QStringLiteral("Zapis"), zapis);
    m.pogled = menu("MIPogled", QStringLiteral("Pogl&ed"), pogled);
    m.nastavitve = menu("MINastavitve", QStringLiteral("Nastavitve"), nastavitve);
    m.pomoc = menu("MIPomoc", QStringLiteral("&Pomoč"), pomoc);
    return m;
}

QWidget *MakeButtonRow(QWidget *window)
{
    auto *row = new QWidget(window);
    row->setObjectName(QStringLiteral("PGumbi"));
    // The row is 33 high and its buttons sit at y 4 with height 25. LayoutButtonRow later changes
    // only their left edge and width.
    row->setFixedHeight(33);
    return row;
}

QPushButton *MakeRowButton(QWidget *panel, const char *name, int slot)
{
    auto *b = new QPushButton(panel);
    b->setObjectName(QLatin1String(name));
    // A button that is not auto-default does not become a dialog's default button when it gets the
    // focus.
    b->setAutoDefault(false);
    b->setGeometry(0, 4, kRowButtonWidth, 25);
    // The tag is the slot number by which LayoutButtonRow places the button.
    SetButtonTag(b, slot);
    return b;
}

StatusPanels MakeStatusBar(QWidget *window)
{
    StatusPanels s;
    s.bar = new QWidget(window);
    s.bar->setObjectName(QStringLiteral("PStatus"));
    auto panel = [&](const char *name) {
        auto *l = new QLabel(s.bar);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    s.stanje = panel("PStatusStanje");
    s.opombe = panel("PStatusOpombe");
    s.firma = panel("PStatusFirma");
    s.uporabnik = panel("PStatusUporabnik");
    s.stanje->setMinimumWidth(60);
    auto *layout = new QHBoxLayout(s.bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(s.stanje);
    // Only the remarks panel stretches; the others keep their preferred widths, with stanje at
    // least 60.
    layout->addWidget(s.opombe, 1);
    layout->addWidget(s.firma);
    layout->addWidget(s.uporabnik);
    return s;
}

// ---------------------------------------------------------------------------------------------

void DisabledWindow::disable(QWidget *window, void (*disableAll)(QWidget *))
{
    // WA_ForceDisabled marks widgets disabled on their own rather than through a parent. Only the
    // others are noted, so `restore` does not enable what was already switched off.
    for (QWidget *w : window->findChildren<QWidget *>())
        if (!w->testAttribute(Qt::WA_ForceDisabled))
            m_widgets << w;
    for (QAction *a : window->findChildren<QAction *>())
        if (a->isEnabled())
            m_actions << a;
    // disableAll does the disabling itself, for example DisableForm.
    disableAll(window);
}

void DisabledWindow::restore()
{
    // QPointer skips widgets and actions deleted since `disable`.
    for (const QPointer<QWidget> &w : std::as_const(m_widgets))
        if (w)
            w->setEnabled(true);
    for (const QPointer<QAction> &a : std::as_const(m_actions))
        if (a)
            a->setEnabled(true);
    // Cleared so that the next `disable` starts from an empty record.
    m_widgets.clear();
    m_actions.clear();
}

} // namespace kqz
