#pragma once
// The frame the list and the entry window bases share: their actions, menu bar, tool bar,
// button row (PGumbi), status bar (PStatus) and the layout around the window's own rows, built
// from a table with a row per action. The view switches of the table show and hide the rows.

#include "FormSupport.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QStyle>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace kqz {

class FormFrame : public QDialog {
    Q_OBJECT
public:
    // Controls and actions both bases have, by their design names.
    QMenuBar *MainMenu = nullptr;
    QMenu *MIZapis = nullptr;
    QMenu *MIPogled = nullptr;
    QMenu *MINastavitve = nullptr;
    QMenu *MIPomoc = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QLabel *POpis = nullptr;
    QWidget *PGumbi = nullptr;
    QPushButton *BBNov = nullptr;
    QPushButton *BBOdpri = nullptr;
    QPushButton *BBZbrisi = nullptr;
    QPushButton *BBZapri = nullptr;
    QWidget *PStatus = nullptr;
    QLabel *PStatusStanje = nullptr;
    QLabel *PStatusOpombe = nullptr;
    QLabel *PStatusFirma = nullptr;
    QLabel *PStatusUporabnik = nullptr;

    QAction *ANov = nullptr;
    QAction *AOdpri = nullptr;
    QAction *AZbrisi = nullptr;
    QAction *AZapri = nullptr;
    QAction *ANatisni = nullptr;
    QAction *APredogled = nullptr;
    QAction *APripravaStrani = nullptr;
    QAction *APomoc = nullptr;
    QAction *AOrodnaVrstica = nullptr;
    QAction *AVrsticaZOpisom = nullptr;
    QAction *ADodatniGumbi = nullptr;
    QAction *AStatusnaVrstica = nullptr;

public slots:
    // Closing the window in any other way answers 2, as "Zapri" does.
    void reject() override;

protected:
    explicit FormFrame(QWidget *parent);

    // Runs FormShow when the program shows the window (not when the system shows it again).
    void showEvent(QShowEvent *event) override;
    virtual void FormShow() = 0;

    enum class Menu { None, Zapis, Pogled, Nastavitve, Pomoc };
    enum ActionFlag { Checkable = 1, Checked = 2, Hidden = 4, Disabled = 8 };
    static constexpr QStyle::StandardPixmap kNoIcon = QStyle::SP_CustomBase;

    // One action of the window. Its place in its menu and on the tool bar is a number: the
    // actions stand in the order of their places, and a separator stands where the tens change.
    struct ActionRow {
        QAction **action;                 // the window's member that holds it
        const char *name;                 // object name
        const char *caption;              // UTF-8
        QKeySequence shortcut;
        QStyle::StandardPixmap icon;      // kNoIcon: none
        int flags;                        // ActionFlag
        Menu menu;
        int menuPlace;
        int toolPlace;                    // 0: not on the tool bar
        QToolButton **toolButton;         // a named tool button of its own, or nullptr for the bar's
        const char *toolButtonName;
        const char *shows;                // object name of the row a view switch shows and hides
        std::function<void()> handler;    // runs through the guard when triggered
        std::function<bool()> enabled;    // recomputed by UpdateEnabled; empty: left to the window
    };
    // A button of the row with its slot number, following its action (none: the window binds it).
    struct ButtonRow {
        QPushButton **button;
        const char *name;
        int slot;
        QAction **action;
        bool hidden;                      // until the window shows it
    };
    // A row of the window's own between the tool bar and the button row, with its stretch.
    using BodyRow = QPair<QWidget *, int>;

    // Actions, menu bar and tool bar; then `body` creates the window's own rows (in this order,
    // so the tab order follows them), then the button row, the status bar and the layout.
    void BuildFrame(QList<ActionRow> actions, const QList<ButtonRow> &buttons, const std::function<QList<BodyRow>()> &body);
    // The enabled state of every action that has a rule for it.
    void UpdateEnabled();
    // Each row shown as its view switch is marked.
    void ShowViewRows();

private:
    void buildToolBar();

    struct ViewRow {
        QAction *action;
        QWidget *row;
    };
    QList<ActionRow> m_actions;
    QList<ViewRow> m_viewRows;
};

} // namespace kqz
