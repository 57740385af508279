#pragma once
// What the generic windows share: the view settings they keep in the registry, Enter as a
// move to the next control, the busy state around a long operation, buttons that follow
// actions, and a window disabled after a failed showing that the next showing brings back.

#include "guard.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QAbstractButton;
class QPushButton;
class QWidget;

namespace kqz {

// A checkable action of the view and the registry value that remembers its mark.
struct ViewSwitch {
    QString valueName;
    QAction *action = nullptr;
};

// The style's standard icon, read once per style and shared by every window that shows it
// (reading one decodes its images, and some fifty windows are built at start).
QIcon StandardIcon(const QWidget *widget, QStyle::StandardPixmap which);

// Runs `step` once after the window's first paint: posted when the window is exposed (the paint
// that the exposure brings comes first), or at once posted when it is exposed already. A window
// that is not exposed within `latestMs` has it then.
void AfterFirstPaint(QWidget *window, std::function<void()> step, int latestMs);

// RegistryKey + "\Oblika\" + the window's name.
QString ViewSettingsKey(const QString &registryKey, const QWidget *window);

// Reads "Pisava" of RegistryKey + "\Oblika" into the window's font, the switches' marks and,
// withSize, "Height" and "Width". A value that does not exist leaves what the window has; a
// font description that does not convert is ignored. Missing keys are created. Nothing
// happens when registryKey is empty.
void ReadViewSettings(QWidget *window, const QString &registryKey, const QList<ViewSwitch> &switches, bool withSize);
// Writes the marks and, withSize, the size ("Pisava" is never written).
void WriteViewSettings(QWidget *window, const QString &registryKey, const QList<ViewSwitch> &switches, bool withSize);

// Key preview of a window: Enter pressed anywhere in it is swallowed and moves the focus to the
// next control. An open drop-down list first takes its highlighted entry.
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QWidget *window);
    ~EnterMovesFocus() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

// Wait cursor and a disabled window while an operation runs; the normal cursor, the enabled
// window and its focus come back on every path, failures included.
class BusyWindow {
public:
    explicit BusyWindow(QWidget *window);
    ~BusyWindow();
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    QWidget *m_window;
    QPointer<QWidget> m_focus;
    bool m_wasEnabled;
};

// A button that shows its action's caption and enabled state and triggers it when clicked.
void BindButton(QAbstractButton *button, QAction *action);

// Lays the panel's button row out (width, gap) now and again whenever the panel is resized.
void KeepButtonRowLaidOut(QWidget *panel, int buttonWidth, int gap);

// Whether the Tab key stops at the widget (as Qt's own focus chain decides it).
bool TakesTabFocus(const QWidget *widget);
// Moves the focus from the widget to the next control of its window in tab order.
void FocusNextControl(QWidget *from);

// Adds the actions to a menu; nullptr stands for a separator.
void AddMenuActions(QMenu *menu, const QList<QAction *> &actions);

// Pieces the window bases share.
// An action of the window, named as in the design, whose shortcut works in the whole window.
QAction *MakeAction(QWidget *window, const char *name, const QString &caption, const QKeySequence &shortcut = {});
// Runs a handler of the window through the guard whenever the action is triggered.
template <typename Window>
void ConnectGuarded(QAction *action, Window *window, void (Window::*handler)())
{
    QObject::connect(action, &QAction::triggered, window, [window, handler] { guarded(window, [window, handler] { (window->*handler)(); }); });
}
// The menu bar "Zapis", "Pogl&ed", "Nastavitve", "&Pomoč" with their actions.
struct MainMenus {
    QMenuBar *bar = nullptr;
    QMenu *zapis = nullptr, *pogled = nullptr, *nastavitve = nullptr, *pomoc = nullptr;
};
MainMenus MakeMainMenus(QWidget *window, const QList<QAction *> &zapis, const QList<QAction *> &pogled,
                        const QList<QAction *> &nastavitve, const QList<QAction *> &pomoc);
// The row of buttons (PGumbi) and one of its buttons with its slot number.
QWidget *MakeButtonRow(QWidget *window);
QPushButton *MakeRowButton(QWidget *panel, const char *name, int slot);
constexpr int kRowButtonWidth = 75;
constexpr int kRowButtonGap = 25;
// The status bar (PStatus): state, remarks, firm and user.
struct StatusPanels {
    QWidget *bar = nullptr;
    QLabel *stanje = nullptr, *opombe = nullptr, *firma = nullptr, *uporabnik = nullptr;
};
StatusPanels MakeStatusBar(QWidget *window);

// A window disabled entirely after its showing failed. The next showing enables again what
// was enabled before, so a window that is created once stays usable.
class DisabledWindow {
public:
    // Notes what is enabled now, then lets disableAll disable the window's controls.
    void disable(QWidget *window, void (*disableAll)(QWidget *));
    void restore();

private:
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QAction>> m_actions;
};

} // namespace kqz
