/*
 * Builds the frame shared by the list and entry windows from a table of ActionRow. BuildFrame
 * creates the actions, fills the four menus and the tool bar in the order of their place numbers,
 * then asks for the window's own rows, adds the button row and the status bar, and lays them out.
 * It then connects each handler through the guard and each view switch to its row. UpdateEnabled
 * and ShowViewRows later re-apply the table's enabled rules and view switches.
 */
#include "FormFrame.h"

#include "fieldnames.h"
#include "guard.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kqz {

namespace {
// The rows in the order of the places `placeOf` gives them (0: not placed), a nullptr where
// the tens of the place change.
template <typename Row, typename PlaceOf>
QList<const Row *> placed(const QList<Row> &rows, PlaceOf placeOf)
{
    // Rows with place 0 or less are left out; the result holds pointers into `rows`, which must
    // outlive it (the callers pass m_actions).
    QList<const Row *> in;
    for (const Row &r : rows)
        if (placeOf(r) > 0)
            in << &r;
    // Stable sort keeps the table order among equal places. Example: places 12, 11, 21 give 11,
    // 12, nullptr, 21.
    std::stable_sort(in.begin(), in.end(), [&](const Row *a, const Row *b) { return placeOf(*a) < placeOf(*b); });
    QList<const Row *> out;
    for (const Row *r : std::as_const(in)) {
        if (!out.isEmpty() && placeOf(*out.last()) / 10 != placeOf(*r) / 10)
            out << nullptr;
        out << r;
    }
    return out;
}
} // namespace

FormFrame::FormFrame(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setFont(QFont(QStringLiteral("Arial CE"), 8));
}

void FormFrame::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        nameFieldsByLabels(this);
        // A showing that fails has told the user and left the window as it must be (disabled);
        // its exception goes no further than here, never through Qt's event code.
        guarded(this, [this] { FormShow(); });
    }
}

void FormFrame::reject() { done(2); }

void FormFrame::BuildFrame(QList<ActionRow> actions, const QList<ButtonRow> &buttons, const std::function<QList<BodyRow>()> &body)
{
    m_actions = std::move(actions);
    for (const ActionRow &r : std::as_const(m_actions)) {
        QAction *a = MakeAction(this, r.name, QString::fromUtf8(r.caption), r.shortcut);
        if (r.icon != kNoIcon)
            a->setIcon(StandardIcon(this, r.icon));
        // Checked alone also makes the action checkable.
        a->setCheckable((r.flags & (Checkable | Checked)) != 0);
        a->setChecked((r.flags & Checked) != 0);
        if (r.flags & Hidden)
            a->setVisible(false);
        if (r.flags & Disabled)
            a->setEnabled(false);
        *r.action = a;
    }

    // Indexed by the Menu value; slot 0 (Menu::None) stays unused.
    QList<QAction *> menus[5];
    for (int m = int(Menu::Zapis); m <= int(Menu::Pomoc); ++m)
        for (const ActionRow *r : placed(m_actions, [m](const ActionRow &a) { return int(a.menu) == m ? a.menuPlace : 0; }))
            menus[m] << (r ? *r->action : nullptr);
    const MainMenus bar = MakeMainMenus(this, menus[int(Menu::Zapis)], menus[int(Menu::Pogled)], menus[int(Menu::Nastavitve)],
                                        menus[int(Menu::Pomoc)]);
    MainMenu = bar.bar;
    MIZapis = bar.zapis;
    MIPogled = bar.pogled;
    MINastavitve = bar.nastavitve;
    MIPomoc = bar.pomoc;

    buildToolBar();
    const QList<BodyRow> rows = body();

    PGumbi = MakeButtonRow(this);
    for (const ButtonRow &b : buttons)
        *b.button = MakeRowButton(PGumbi, b.name, b.slot);
    // Binding and hiding run only once every button of the row exists.
    for (const ButtonRow &b : buttons) {
        if (b.action)
            BindButton(*b.button, *b.action);
        if (b.hidden)
            (*b.button)->hide();
    }

    const StatusPanels status = MakeStatusBar(this);
    PStatus = status.bar;
    PStatusStanje = status.stanje;
    PStatusOpombe = status.opombe;
    PStatusFirma = status.firma;
    PStatusUporabnik = status.uporabnik;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar1);
    for (const BodyRow &r : rows)
        layout->addWidget(r.first, r.second);
    layout->addWidget(PGumbi);
    layout->addWidget(PStatus);

    for (const ActionRow &r : std::as_const(m_actions)) {
        if (r.handler)
            connect(*r.action, &QAction::triggered, this, [this, handler = r.handler] { guarded(this, handler); });
    }
    for (const ActionRow &r : std::as_const(m_actions)) {
        if (!r.shows)
            continue;
        auto *row = findChild<QWidget *>(QLatin1String(r.shows), Qt::FindDirectChildrenOnly);
        m_viewRows << ViewRow{*r.action, row};
        // Only later toggles reach the row; the checked state set at creation is applied by
        // ShowViewRows.
        connect(*r.action, &QAction::toggled, row, &QWidget::setVisible);
    }

    new EnterMovesFocus(this);
    KeepButtonRowLaidOut(PGumbi, kRowButtonWidth, kRowButtonGap);
}

void FormFrame::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    for (const ActionRow *r : placed(m_actions, [](const ActionRow &a) { return a.toolPlace; })) {
        if (!r) {
            ToolBar1->addSeparator();
            continue;
        }
        QAction *action = *r->action;
        if (!r->toolButton) {
            ToolBar1->addAction(action);
            continue;
        }
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(r->toolButtonName));
        b->setDefaultAction(action);
        b->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(b)->setVisible(true);
        // a hidden action hides its tool button with it
        connect(action, &QAction::changed, b, [b, action] { b->setVisible(action->isVisible()); });
        b->setVisible(action->isVisible());
        *r->toolButton = b;
    }
}

void FormFrame::UpdateEnabled()
{
    // Actions without an enabled rule keep whatever state the window gave them.
    for (const ActionRow &r : std::as_const(m_actions))
        if (r.enabled)
            (*r.action)->setEnabled(r.enabled());
}

void FormFrame::ShowViewRows()
{
    // Needed because the view switches were checked before being connected to their rows, so rows
    // are not yet in line after BuildFrame.
    for (const ViewRow &v : std::as_const(m_viewRows))
        v.row->setVisible(v.action->isChecked());
}

} // namespace kqz
