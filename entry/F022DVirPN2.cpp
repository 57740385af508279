/*
 * Extends the family's entry window with the VIRPN2 employer, insured-person and premium controls,
 * and adds this kind's date handling, open command and save checks. The constructor renames the
 * inherited controls, then buildControls binds every new box to TVirPN2 and gives each date a
 * typed box and a picker on the same column. Showing opens the working year's plans and sets the
 * pickers' ranges. The save's pre-check reports its findings into FRM022Napake.
 */
#include "F022DVirPN2.h"

#include "F022KVirPN2.h"
#include "F022Napake.h"
#include "KQZNamig.h"
#include "LibDB.h"
#include "UKSplosno.h"
#include "UPoseba.h"
#include "database.h"
#include "dbwidgets.h"
#include "guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace kqz {

TFRM022DVirPn2 *FRM022DVirPn2 = nullptr;

namespace {
const QString kMorvik = QStringLiteral("MORVIK");

using vnos::edit;
using vnos::label;

// Changes every label under the panel whose text equals from exactly, at any depth, since
// findChildren searches recursively; a label whose text differs by even one space is left alone.
void relabel(QWidget *panel, const QString &from, const QString &to)
{
    for (QLabel *l : panel->findChildren<QLabel *>())
        if (l->text() == from)
            l->setText(to);
}
} // namespace

TFRM022DVirPn2::TFRM022DVirPn2(TDM022VirPN2 &dm, QWidget *parent) : TFRM022DVir(dm, parent), m_pn2(dm)
{
    // FormCreate
    setObjectName(QStringLiteral("FRM022DVirPn2"));
    PlanZapomnjen.clear();
    IzSeznama = false;
    EDavStDel->setObjectName(QStringLiteral("EDavStDel"));
    DBLCNazivDel->setObjectName(QStringLiteral("DBLCNazivDel"));
    BBNovDel->setObjectName(QStringLiteral("BBNovDel"));
    EDavStZav->setObjectName(QStringLiteral("EDavStZav"));
    DBLCNazivZav->setObjectName(QStringLiteral("DBLCNazivZav"));
    relabel(EDavStDel->parentWidget(), QStringLiteral("Davčna številka"), QStringLiteral("Davčna številka "));
    relabel(EDavStDel->parentWidget(), QStringLiteral("Naziv"), QStringLiteral("Naziv "));
    LZav->setText(QStringLiteral("Zavarovanec "));
    // This runs after the base constructor has built the panels, since it extends their layouts
    // and reaches them through the inherited edits' parents.
    buildControls();
}

void TFRM022DVirPn2::PodatkiOdprti()
{
    // The family's settings run first, then the data module's labels. The residency table is
    // opened only when it is not active.
    TFRM022DVir::PodatkiOdprti();
    m_pn2.NastaviOznake();
    if (!m_pn2.TVirPN2_rez.active())
        m_pn2.TVirPN2_rez.open();
}

void TFRM022DVirPn2::buildControls()
{
    DataSet *t = &m_pn2.TVirPN2;
    // Builds a row box holding a typed date of at most 10 characters beside a calendar picker,
    // both bound to the same column. A pick is written through DatumIzbran unless m_nastavljam is
    // set; leaving either control runs DatumZapuscen on the pair.
    auto dateRow = [&](QWidget *panel, DBEdit *&dateEdit, const char *editName, DBDateEdit *&picker, const char *pickerName,
                       const QString &field) {
        auto *box = new QWidget(panel);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        dateEdit = edit(box, editName, t, field, 10);
        picker = new DBDateEdit(box);
        picker->setObjectName(QLatin1String(pickerName));
        picker->setCalendarPopup(true);
        // The picker shows the row's date (none when the row has none) and follows it.
        picker->bind(t, field);
        row->addWidget(dateEdit);
        row->addWidget(picker);
        row->addStretch(1);
        DBDateEdit *p = picker;
        DBEdit *e = dateEdit;
        // Without this test, a date the window puts into the picker itself would be written back
        // into the column and could switch a browsed row into edit.
        connect(p, &DBDateEdit::picked, this, [this, p, field] {
            if (!m_nastavljam)
                guarded(this, [&] { DatumIzbran(p, field); });
        });
        connect(p, &DBDateEdit::exited, this, [this, p, e] { guarded(this, [&] { DatumZapuscen(p, e); }); });
        connect(e, &DBEdit::exited, this, [this, p, e] { guarded(this, [&] { DatumZapuscen(p, e); }); });
        return box;
    };
    // Appends the pair as a new bottom row: the caption goes in column 0 and the control spans
    // columns 1 and 2. The buddy lets the caption's shortcut move the focus to the control.
    auto addRow = [](QGridLayout *grid, QLabel *caption, QWidget *control) {
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(control, row, 1, 1, 2);
        caption->setBuddy(control);
    };

    // The employer: the plan, the special account, the exit date; the values of the group that
    // have no visible control.
    QWidget *pDel = EDavStDel->parentWidget();
    auto *gDel = static_cast<QGridLayout *>(pDel->layout());
    DBLCBoxPokNacrt = new DBLookupCombo(pDel);
    DBLCBoxPokNacrt->setObjectName(QStringLiteral("DBLCBoxPokNacrt"));
    DBLCBoxPokNacrt->bind(t, QStringLiteral("OznakaPN"));
    DBLCBoxPokNacrt->setList(&m_pn2.QPokNacrt, QStringLiteral("Oznaka_PN"), QStringLiteral("Oznaka_PN;Izvajalec"));
    DBLCBoxPokNacrt->setDropDownWidth(400);
    addRow(gDel, label(QStringLiteral("Oznaka pokojninskega načrta"), pDel, "LPokNacrt"), DBLCBoxPokNacrt);
    DBEStevPDR = edit(pDel, "DBEStevPDR", t, QStringLiteral("StevPDR"));
    addRow(gDel, label(QStringLiteral("Številka posebnega  denarnega računa"), pDel, "LStevPDR"), DBEStevPDR);
    QWidget *izstop = dateRow(pDel, DBEDatIzstopa, "DBEDatIzstopa", DTPDatIzstopa, "DTPDatIzstopa", QStringLiteral("DatIzstopa"));
    QLabel *lIzstop = label(QStringLiteral("Datum izstopa"), pDel, "LDatIzstopa");
    addRow(gDel, lIzstop, izstop);
    // addRow made the whole date box the buddy; this points the caption at the typed date instead.
    lIzstop->setBuddy(DBEDatIzstopa);
    QLabel *lNacin = label(QStringLiteral("Način plačila premije"), pDel, "LNacinPlacila");
    DBLCNacinPlacila = new DBLookupCombo(pDel);
    DBLCNacinPlacila->setObjectName(QStringLiteral("DBLCNacinPlacila"));
    DBLCNacinPlacila->bind(t, QStringLiteral("NacinPlacila"));
    DBLCNacinPlacila->setList(&m_pn2.TNacinPlacila, QStringLiteral("Vrednost"), QStringLiteral("Naziv"));
    addRow(gDel, lNacin, DBLCNacinPlacila);
    QLabel *lSt = label(QStringLiteral("Povprečno mesečno število zaposlenih"), pDel, "LStZaposlenih");
    DBEStZaposlenih = edit(pDel, "DBEStZaposlenih", t, QStringLiteral("StZaposlenih"), 8);
    addRow(gDel, lSt, DBEStZaposlenih);
    QLabel *lPov = label(QStringLiteral("Povprečno mesečno število vključenih v PDPZ"), pDel, "LStZapVPDPZ");
    DBEStZapVPDPZ = edit(pDel, "DBEStZapVPDPZ", t, QStringLiteral("PovStZaposlenih"), 8);
    addRow(gDel, lPov, DBEStZapVPDPZ);
    KQZNamig3 = new TKQZNamig(pDel);
    KQZNamig3->setObjectName(QStringLiteral("KQZNamig3"));
    KQZNamig3->Vrstica = QStringLiteral("5");
    KQZNamig3->setFocusPolicy(Qt::NoFocus);
    // Column 3 of the last row, beside the count added just above.
    gDel->addWidget(KQZNamig3, gDel->rowCount() - 1, 3);
    // The payment method and the counts come from the group.
    for (QWidget *w : std::initializer_list<QWidget *>{lNacin, DBLCNacinPlacila, lSt, DBEStZaposlenih, lPov, DBEStZapVPDPZ, KQZNamig3})
        w->hide();

    // The insured person: entry and exit dates, the annual compulsory contributions.
    QWidget *pZav = EDavStZav->parentWidget();
    auto *gZav = static_cast<QGridLayout *>(pZav->layout());
    QWidget *vstopZav = dateRow(pZav, DBEDatVstopaZav, "DBEDatVstopaZav", DTPDatVstopaZav, "DTPDatVstopaZav", QStringLiteral("DatVstopaZav"));
    QLabel *lVstopZav = label(QStringLiteral("Datum vstopa"), pZav, "LDatVstopaZav");
    addRow(gZav, lVstopZav, vstopZav);
    lVstopZav->setBuddy(DBEDatVstopaZav);
    QWidget *izstopZav =
        dateRow(pZav, DBEDatIzstopaZav, "DBEDatIzstopaZav", DTPDatIzstopaZav, "DTPDatIzstopaZav", QStringLiteral("DatIzstopaZav"));
    QLabel *lIzstopZav = label(QStringLiteral("Datum izstopa"), pZav, "LDatIzstopaZav");
    addRow(gZav, lIzstopZav, izstopZav);
    lIzstopZav->setBuddy(DBEDatIzstopaZav);
    DBEZnesekPri = edit(pZav, "DBEZnesekPri", t, QStringLiteral("ZnesekObvPri"), 11);
    DBEZnesekPri->setAlignment(Qt::AlignRight);
    addRow(gZav, label(QStringLiteral("Letni znesek obveznih prispevkov"), pZav, "LZnesekPri"), DBEZnesekPri);

    // The premium, above the grid of the group.
    auto *gVir = static_cast<QGridLayout *>(PVir->layout());
    auto *premium = new QWidget(PVir);
    auto *hPremium = new QHBoxLayout(premium);
    hPremium->setContentsMargins(0, 0, 0, 0);
    DBEZnesekPremije = edit(premium, "DBEZnesekPremije", t, QStringLiteral("ZnesekPremije"), 11);
    DBEZnesekPremije->setAlignment(Qt::AlignRight);
    KQZNamig2 = new TKQZNamig(premium);
    KQZNamig2->setObjectName(QStringLiteral("KQZNamig2"));
    KQZNamig2->Vrstica = QStringLiteral("2");
    KQZNamig2->setFocusPolicy(Qt::NoFocus);
    hPremium->addWidget(DBEZnesekPremije);
    hPremium->addWidget(KQZNamig2);
    hPremium->addStretch(1);
    QLabel *lPremium = label(QStringLiteral("Znesek premije"), PVir, "LZnesekPremije");
    lPremium->setBuddy(DBEZnesekPremije);
    const int row = gVir->rowCount();
    gVir->addWidget(lPremium, row, 0);
    gVir->addWidget(premium, row + 1, 0, 1, 2);
    PZneski->hide();
    // Without the grid the panels keep together at the top.
    static_cast<QVBoxLayout *>(POsnova->layout())->addStretch(0);

    connect(DBEStevPDR, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEStevPDRExit(); }); });
}

// ---------------------------------------------------------------------------------------------
// Showing

void TFRM022DVirPn2::FormShow()
{
    // The base showing runs first. The plans are opened before the pickers' ranges are set,
    // because both depend on the working year; a non-numeric year gives toInt() zero.
    TFRM022DVir::FormShow();
    NovZapis = false;
    EDavStDel->setFocus(Qt::OtherFocusReason);
    m_pn2.OdpriNacrte(DelovnoLeto().toInt());
    NastaviDatume();
}

void TFRM022DVirPn2::NastaviDatume()
{
    // The mark stays set through the whole call, and qScopeGuard clears it on every way out, so a
    // pick reported while the ranges change is not written into a column.
    m_nastavljam = true;
    const auto done = qScopeGuard([this] { m_nastavljam = false; });
    // Example: working year 2001 gives the employer's exit date a null lower date and 31 December
    // of the current calendar year as its upper end; year 2005 confines it to 1 January through 31
    // December 2005.
    const int year = DelovnoLeto().toInt();
    const QDate jan1(year, 1, 1), dec31(year, 12, 31);
    // The pickers show the row's dates as they are (none when the row has none); only the
    // range of what can be picked depends on the year.
    if (year < 2002)
        DTPDatIzstopa->setRange(QDate(), QDate(QDate::currentDate().year(), 12, 31));
    else
        DTPDatIzstopa->setRange(jan1, dec31);
    // The insured person's entry date has a null lower date and ends at year end; the exit date
    // stays within the working year.
    DTPDatVstopaZav->setRange(QDate(), dec31);
    DTPDatIzstopaZav->setRange(jan1, dec31);
}

// ---------------------------------------------------------------------------------------------
// Fields

void TFRM022DVirPn2::DatumIzbran(DBDateEdit *picker, const QString &field)
{
    // A pick on a browsed row first puts the table into edit; in insert or edit the value is
    // written directly. An invalid picker date is stored as null.
    DataSet &t = m_pn2.TVirPN2;
    if (t.state() == DataSetState::Browse)
        t.edit();
    const QDate d = picker->value();
    t.fieldByName(field).setValue(d.isValid() ? QVariant(d) : QVariant());
}

void TFRM022DVirPn2::DatumZapuscen(DBDateEdit *picker, DBEdit *edit)
{
    Field *f = edit->link().field();
    if (!f)
        return;
    // The picker follows a typed date.
    if (f->asDate().isValid() && !picker->hasFocus()) {
        // The mark is set around the update so that the picked handler does not write the same
        // date back. The picker is skipped while it has the focus, so the user's own choice is not
        // overwritten.
        m_nastavljam = true;
        picker->setValue(f->asDate());
        m_nastavljam = false;
    }
    if (PreveriDatumVMejah(*f, *picker))
        return;
    FRM022Napake->NastaviNacin(0);
    FRM022Napake->PrikaziNapake();
    // The focus is given back on the next turn of the event loop, after the current focus change
    // has ended. Because the call is tied to edit, it is dropped if the box is destroyed first.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

void TFRM022DVirPn2::DBEStevPDRExit()
{
    // Only a row being edited or inserted is changed. Example: 12'345 becomes 12345.
    DataSet &t = m_pn2.TVirPN2;
    if (t.state() != DataSetState::Edit && t.state() != DataSetState::Insert)
        return;
    Field &f = t.fieldByName(QStringLiteral("StevPDR"));
    const QString text = f.value().toString();
    // An account number holds no apostrophe: one typed is dropped on leaving the box.
    if (!text.isEmpty() && text.contains(QLatin1Char('\'')))
        f.setValue(QString(text).remove(QLatin1Char('\'')));
}

void TFRM022DVirPn2::BBNovZavClick()
{
    // NovZav is called with an empty string. A result of 0 ends here and leaves the row unchanged.
    const double id = Poseba->NovZav(QString());
    if (id == 0)
        return;
    setPerson(m_pn2.QDavStZav, DBLCNazivZav, QStringLiteral("ID_Zavarovanec"), id);
    // A new insured person brings nothing of the row's former one.
    DataSet &t = m_pn2.TVirPN2;
    if (t.state() == DataSetState::Edit || t.state() == DataSetState::Insert)
        for (const char *name : {"ZnesekPremije", "DatVstopaZav", "DatIzstopaZav", "ZnesekObvPri"})
            t.fieldByName(QLatin1String(name)).clear();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFRM022DVirPn2::ANovExecute()
{
    // The mark is set before the base command runs, so it is already in place when the insert
    // defaults run.
    NovZapis = true;
    TFRM022DVir::ANovExecute();
    EDavStZav->setFocus(Qt::OtherFocusReason);
}

void TFRM022DVirPn2::AOdpriExecute()
{
    // When the criterion dialog exists, its record gets the current employer (null when the combo
    // has no selection) and no plan, and the criterion is built before the list opens.
    if (FRM022KVirPN2) {
        DataSet &k = FRM022KVirPN2->Zapis();
        const QVariant employer = DBLCNazivDel->currentIndex() >= 0 ? Polje(QStringLiteral("ID_Delodajalec")).value() : QVariant();
        k.fieldByName(QStringLiteral("IdIzp")).setValue(employer);
        k.fieldByName(QStringLiteral("OznakaPN")).clear();
        FRM022KVirPN2->FormShow();
        FRM022KVirPN2->SestaviKriterij();
    }
    // The row picked in the list is looked up once the window stands on it: then the mark
    // makes the lookup put it into edit.
    IzSeznama = false;
    // Operation is saved and set to -1; after the base open, a value of 1 is taken as a row
    // picked. Example: if Operation was 0 and the base leaves -1, the guard restores 0 and the
    // method returns.
    const int operation = Operation;
    Operation = -1;
    {
        // Nothing picked (or the pending edits kept): the window stays as it was.
        const auto back = qScopeGuard([this, operation] {
            if (Operation != 1)
                Operation = operation;
        });
        TFRM000Dxxx::AOdpriExecute();
    }
    if (Operation != 1)
        return;
    // With the mark set, the data change handler is called directly, with no field, so that it
    // looks up the picked row.
    IzSeznama = true;
    m_pn2.DSTVirPN2DataChange(nullptr);
}

bool TFRM022DVirPn2::PreveriEnVnosLetno(const QString &year, double key, double insured, double employer, const QString &plan)
{
    // A clash is any other row, with a different key, that has the same year LLLL, employer,
    // insured person and plan. The keys are cast to qint64, which drops any fraction.
    QSqlQuery q = execSql(openConnection(kMorvik),
                          QStringLiteral("SELECT ID_VIRPN2\n"
                                         "FROM VIRPN2 \n"
                                         "WHERE VIRPN2.LLLL = ?\n"
                                         "  AND VIRPN2.ID_DELODAJALEC = ?\n"
                                         "  AND VIRPN2.ID_VIRPN2 <> ?\n"
                                         "  AND VIRPN2.ID_ZAVAROVANEC = ?\n"
                                         "  AND VIRPN2.OZNAKAPN = ?"),
                          {year, qint64(employer), qint64(key), qint64(insured), plan});
    if (!q.next())
        return true;
    FRM022Napake->DodajOpozorilo(QStringLiteral("Zapis za to leto že obstaja. Za zavezanca je dovoljen samo en vnos letno."));
    // A warning that refuses the save, as an error does.
    FRM022Napake->ImaNapake = true;
    return false;
}

void TFRM022DVirPn2::PreveriPredKontrolo()
{
    // Every check runs in turn and adds its finding to the list, and no result stops the later
    // ones. The per-year check runs last and passes the row's own key, so the row is not matched
    // against itself.
    DataSet &t = m_pn2.TVirPN2;
    auto f = [&](const char *name) -> Field & { return t.fieldByName(QLatin1String(name)); };
    PreveriNenegativnoInPozitivno(f("ZnesekPremije"), f("ZnesekObvPri"));
    CheckIntegerDigits(f("ZnesekPremije"), 8, 2, false);
    CheckIntegerDigits(f("ZnesekObvPri"), 8, 2, false);
    PreveriDatumVMejah(f("DatIzstopa"), *DTPDatIzstopa);
    PreveriDatumVMejah(f("DatVstopaZav"), *DTPDatVstopaZav);
    PreveriDatumVMejah(f("DatIzstopaZav"), *DTPDatIzstopaZav);
    PreveriZaporedjeDatumov(f("DatVstopaZav"), f("DatIzstopaZav"));
    CheckTableRequired(t);
    PreveriEnVnosLetno(f("LLLL").value().toString(), f("ID_VIRPN2").asFloat(), f("ID_Zavarovanec").asFloat(), f("ID_Delodajalec").asFloat(),
                       f("OznakaPN").value().toString());
}

} // namespace kqz
