/*
 * The list window for a table whose rows name a parent row, walked one level at a time. Three
 * parallel stacks (m_keys, m_names, m_codes) record the walk. NivoNizje pushes onto them and makes
 * the current row's key the level key; NivoVisje pops back to the previous level. ExtraConditions
 * turns the level key into a WHERE on ParentField, so each IzvediQuery shows only the children of
 * that level. CurrentParent decides whether Nov and Zbriši are offered. SetKoren resets the
 * stacks, so it must run before SetKorenNaziv and SetKorenID_SIFRDEF fill in the root's name and
 * code.
 */
#include "F000Hxxx.h"

#include "F000Dxxx.h"
#include "FormSupport.h"
#include "dbwidgets.h"
#include "guard.h"
#include "records.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kqz {

namespace {
// Keys are held as floating-point values but always written into SQL as integers.
QString keyText(double key) { return QString::number(qint64(std::llround(key))); }
} // namespace

// ANivoVisje starts disabled because the walk starts at the root.
TFRM000Hxxx::TFRM000Hxxx(QWidget *parent) : TFRM000Sxxx(parent)
{
    setObjectName(QStringLiteral("FStdHObr"));
    setWindowTitle(QStringLiteral("FStdHObr - Hierarhični Seznam"));

    ANivoVisje = MakeAction(this, "ANivoVisje", QStringLiteral("Nivo visje"));
    ANivoNizje = MakeAction(this, "ANivoNizje", QStringLiteral("Nivo nizje"));
    ANivoVisje->setIcon(StandardIcon(this, QStyle::SP_ArrowUp));
    ANivoNizje->setIcon(StandardIcon(this, QStyle::SP_ArrowDown));
    ANivoVisje->setEnabled(false);

    PGumbaPot = new QWidget(this);
    PGumbaPot->setObjectName(QStringLiteral("PGumbaPot"));
    auto *row = new QHBoxLayout(PGumbaPot);
    row->setContentsMargins(4, 2, 4, 2);
    auto button = [this](const char *name, QAction *action) {
        auto *b = new QToolButton(PGumbaPot);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        return b;
    };
    SBNivoVisje = button("SBNivoVisje", ANivoVisje);
    SBNivoNizje = button("SBNivoNizje", ANivoNizje);
    LPot = new QLabel(PGumbaPot);
    LPot->setObjectName(QStringLiteral("LPot"));
    row->addWidget(SBNivoVisje);
    row->addWidget(SBNivoNizje);
    row->addWidget(LPot, 1);
    // The path panel goes above the other rows only when the frame's layout is vertical; otherwise
    // it is not added to any layout.
    if (auto *layout = qobject_cast<QVBoxLayout *>(this->layout()))
        layout->insertWidget(0, PGumbaPot);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ANivoVisje);
    PopupMenu1->addAction(ANivoNizje);
    DBGTabela->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives a position in viewport coordinates, so it is mapped from the viewport, not
    // from the grid.
    connect(DBGTabela, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGTabela->viewport()->mapToGlobal(at)); });

    ConnectGuarded(ANivoVisje, this, &TFRM000Hxxx::NivoVisje);
    ConnectGuarded(ANivoNizje, this, &TFRM000Hxxx::NivoNizje);
    // Starts at root key 0 with a single level on each stack.
    SetKoren(0);
}

void TFRM000Hxxx::SetDSData(DataSet *query)
{
    if (!query || query->kind() != DataSet::Kind::Query)
        throw EF000Hxxx(QStringLiteral("EF000Hxxx: Seznam mora biti obvezno vezan na TQuery"));
    TFRM000Sxxx::SetDSData(query);
    // "V redu" follows the selectable column of the current row.
    connect(query, &DataSet::dataChanged, this, [this](Field *field) {
        // A signal with no field marks a move to another row, so "V redu" is re-evaluated for the
        // new current row.
        if (!field)
            guarded(this, [this] { AVredu->setEnabled(currentSelectable()); });
    });
}

void TFRM000Hxxx::SetPodrobnosti(QWidget *detail)
{
    // Anything that is not an entry window throws before the base stores it.
    if (!qobject_cast<TFRM000Dxxx *>(detail))
        throw EF000Hxxx(QStringLiteral("EFRM000Hxxx: Forma za prikazovanje podrobnosti mora biti tipa TFRM000Dxxx"));
    TFRM000Sxxx::SetPodrobnosti(detail);
    applyAddDelete();
}

// Every stack is reset to one level; m_codes takes CurrentCode as it is now, and m_names is left
// for SetKorenNaziv.
void TFRM000Hxxx::SetKoren(double root)
{
    CurrentParent = root;
    m_keys = {root};
    m_codes = {CurrentCode};
    m_levelKey = root;
}

void TFRM000Hxxx::SetKorenNaziv(const QString &name)
{
    m_names = {name};
    showPath();
}

void TFRM000Hxxx::SetKorenID_SIFRDEF(const QVariant &code)
{
    CurrentCode = code;
    // Also replaces the root's entry in the code stack, so returning to the root restores this
    // code.
    if (!m_codes.isEmpty())
        m_codes.first() = code;
}

void TFRM000Hxxx::SetTrenutniNadrejeni(double parent)
{
    CurrentParent = parent;
    applyAddDelete();
}

void TFRM000Hxxx::SetDodajZbrisiID_SIFRDEF(bool atRoot)
{
    AddDeleteAtRoot = atRoot;
    applyAddDelete();
}

void TFRM000Hxxx::SetIzbraniIdent(double ident)
{
    if (OnIzbraniIdent)
        OnIzbraniIdent(ident);
    SelectedIdent = ident;
}

void TFRM000Hxxx::applyAddDelete()
{
    // Needs a detail window; at the root (CurrentParent 0) only when AddDeleteAtRoot is set, so at
    // level 5 both commands show even without it.
    const bool offered = Podrobnosti() && (AddDeleteAtRoot || CurrentParent != 0);
    ANov->setVisible(offered);
    AZbrisi->setVisible(offered);
    ArrangeButtons();
}

QStringList TFRM000Hxxx::ExtraConditions() const
{
    // Without ParentField there is no filter and the whole query shows; at level key 5, the result
    // is " WHERE " + ParentField + "=5".
    if (ParentField.isEmpty())
        return {};
    return {QStringLiteral(" WHERE ") + ParentField + QLatin1Char('=') + keyText(m_levelKey)};
}

bool TFRM000Hxxx::currentSelectable() const
{
    DataSet *q = DSData();
    // With no open query, no current row or no selectable column, nothing counts as selectable;
    // otherwise only the exact text "T" does.
    if (!q || !q->active() || q->recNo() < 0 || SelectableField.isEmpty())
        return false;
    const Field *f = q->findField(SelectableField);
    return f && f->value().toString() == QLatin1String("T");
}

void TFRM000Hxxx::UpdateActions()
{
    TFRM000Sxxx::UpdateActions();
    DataSet *q = DSData();
    const bool rows = q && q->active() && !q->isEmpty();
    AVredu->setEnabled(currentSelectable());
    ANivoNizje->setEnabled(rows);
    // Going up needs more than the root entry on the key stack.
    ANivoVisje->setEnabled(m_keys.size() > 1);
}

void TFRM000Hxxx::takeCode()
{
    // Without CodeField, CurrentCode keeps its last value.
    if (CodeField.isEmpty())
        return;
    if (const Field *f = DSData()->findField(CodeField))
        CurrentCode = f->value();
}

void TFRM000Hxxx::CurrentKeyToSelected()
{
    takeCode();
    // OnIzbraniIdent receives the key by reference, so SetIzbraniIdent stores the value as that
    // handler left it.
    SetIzbraniIdent(DSData()->fieldByName(KeyField).asFloat());
}

void TFRM000Hxxx::showPath() { LPot->setText(Pot()); }

// Root name "Vse" and one level "A" give "Vse/A".
QString TFRM000Hxxx::Pot() const { return m_names.join(QLatin1Char('/')); }

void TFRM000Hxxx::NivoNizje()
{
    DataSet *q = DSData();
    // An empty or closed query has no row to walk into.
    if (!q || !q->active() || q->isEmpty())
        return;
    takeCode();
    // From root 0, entering row key 5 (whose parent is 0) pushes 0 onto the key stack and sets the
    // level key to 5; NivoVisje later pops that 0 back.
    const double key = q->fieldByName(KeyField).asFloat();
    m_keys << q->fieldByName(ParentField).asFloat();
    m_names << q->fieldByName(NameField).asString();
    m_codes << CurrentCode;
    m_levelKey = key;
    SetTrenutniNadrejeni(key);
    showPath();
    // Runs the query again, with ExtraConditions now filtering on the new level key.
    IzvediQuery();
}

void TFRM000Hxxx::NivoVisje()
{
    // At the root there is nothing to pop.
    if (m_keys.size() <= 1)
        return;
    const double key = m_keys.takeLast();
    m_levelKey = key;
    // The code of the level returned to, so that a new row there gets its parent's code.
    if (m_codes.size() > 1) {
        m_codes.removeLast();
        CurrentCode = m_codes.last();
    }
    SetTrenutniNadrejeni(key);
    IzvediQuery();
    // The root's name stays, so the path never becomes empty.
    if (m_names.size() > 1)
        m_names.removeLast();
    showPath();
}

void TFRM000Hxxx::NastavitveIzRegs() { ReadViewSettings(this, RegistryKey, ViewSwitches(), false); }

void TFRM000Hxxx::NastavitveVRegs() { WriteViewSettings(this, RegistryKey, ViewSwitches(), false); }

void TFRM000Hxxx::DBGTabelaDblClick()
{
    DataSet *q = DSData();
    if (!q || !q->active())
        return;
    auto usable = [](QAction *a) { return a->isVisible() && a->isEnabled(); };
    // An empty level offers a new row, a row that is not selectable is walked into, and a
    // selectable row is chosen in mode 2 and opened otherwise; a hidden or disabled command does
    // nothing.
    if (q->isEmpty()) {
        if (usable(ANov))
            ANovExecute();
    } else if (!currentSelectable()) {
        NivoNizje();
    } else if (Mode == 2) {
        if (usable(AVredu))
            AVreduExecute();
    } else if (usable(AOdpri)) {
        AOdpriExecute();
    }
}

} // namespace kqz
