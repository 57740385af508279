/*
 * Entry windows for the capital-gains kinds. TFRM022DV41 takes its kind's CapitalSheet and builds,
 * before the base window's Label2, the security and issuer edits, the acquisition and disposal
 * panels and the residency and transaction-type radio groups. A change of the type code reaches
 * NastaviPoljaVrste, which applies the type's rules through the virtual PraviloVrste. Leaving a
 * date or quantity edit runs an immediate check and may show the error list. The save runs
 * PreveriPredKontrolo. TFRM022DV5900 and TFRM022DVIFI replace the type rules, the quantity-exit
 * check and the save checks with whole-number quantities.
 */
#include "F022DV41.h"

#include "F022Napake.h"
#include "LibDB.h"
#include "UKSplosno.h"
#include "dbwidgets.h"
#include "guard.h"
#include "numbers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kqz {

TFRM022DV41 *FRM022DV41 = nullptr;
TFRM022DV5900 *FRM022DV5900 = nullptr;
TFRM022DVIFI *FRM022DVIFI = nullptr;

namespace {
using vnos::edit;
using vnos::label;

// Rounds half to even to a whole number: 2.5 gives 2 and 3.5 gives 4. The quantities are compared
// as whole numbers.
double celo(double quantity) { return roundDecimal(quantity, 0, Rounding::HalfEven); }
} // namespace

TFRM022DV41::TFRM022DV41(TDM022V41 &dm, QWidget *parent) : TFRM022DVir(dm, parent), m_capital(dm.Kapital())
{
    // m_capital is a reference to the data module's sheet, so the sheet drives every kind-specific
    // choice below.
    setObjectName(m_capital.entryObjectName);
    // The family's controls under this window's names.
    EditIzpDs->setObjectName(QStringLiteral("EIzplacevalec"));
    EditZavDS->setObjectName(QStringLiteral("EZavezanec"));
    DBComboIzplacevalec->setObjectName(QStringLiteral("DBLCIzplacevalec"));
    DBComboZavezanec->setObjectName(QStringLiteral("DBLCZavezanec"));
    BBNovIzp->setObjectName(QStringLiteral("BBNovIzpl"));
    DBComboVirDoh->setObjectName(QStringLiteral("DBLCVrstakapitala_s"));
    LZav->setText(QStringLiteral("Davčni zavezanec "));
    // The labels are matched by their exact text. A label whose text differs is left as it is
    // without notice.
    for (QLabel *l : EditIzpDs->parentWidget()->findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("Davčna številka"))
            l->setText(QStringLiteral("Davčna številka "));
        else if (l->text() == QLatin1String("Naziv"))
            l->setText(QStringLiteral("Naziv "));
    }
    for (QLabel *l : EditZavDS->parentWidget()->findChildren<QLabel *>())
        if (l->text() == QLatin1String("Priimek in ime"))
            l->setText(QStringLiteral("Priimek in ime "));
    buildCapitalControls();
    // A kind without a grid hides the base window's list. OsveziSeznamViri skips its refresh for
    // the same kind.
    if (!m_capital.grid) {
        Label2->hide();
        DBGrid1->hide();
    }
}

void TFRM022DV41::PodatkiOdprti()
{
    TFRM022DVir::PodatkiOdprti();
    // Runs after the base has opened the data, so the data module works on open fields.
    static_cast<TDM022V41 &>(DM()).NastaviOznake();
}

Field &TFRM022DV41::F(const char *name) const { return Polje(QLatin1String(name)); }

void TFRM022DV41::buildCapitalControls()
{
    const CapitalSheet &s = m_capital;
    DataSet *t = &DM().TVdh;
    // at starts at Label2's index and is incremented after each insert. The three panels therefore
    // land in order just above Label2.
    auto *main = qobject_cast<QVBoxLayout *>(POsnova->layout());
    int at = main->indexOf(Label2);

    auto *pPapir = new QWidget(POsnova);
    pPapir->setObjectName(QStringLiteral("PPapir"));
    auto *gPapir = new QGridLayout(pPapir);
    LVrstaVrPapirja = label(s.securityCaption, pPapir, "LVrstaVrPapirja");
    DBEVrstaVrPapirja = edit(pPapir, "DBEVrstaVrPapirja", t, s.securityField, s.securityMaxLength);
    DBEVrstaVrPapirja->setToolTip(s.securityHint);
    LVrstaVrPapirja->setBuddy(DBEVrstaVrPapirja);
    gPapir->addWidget(LVrstaVrPapirja, 0, 0);
    gPapir->addWidget(DBEVrstaVrPapirja, 1, 0);
    if (!s.issuerField.isEmpty()) {
        LNazivizdajatelja = label(s.issuerCaption, pPapir, "LNazivizdajatelja");
        // The issuer edit holds 40 characters for the virifi table and 20 for the others.
        DBENazivIzd = edit(pPapir, "DBENazivIzd", t, s.issuerField, s.table == QLatin1String("virifi") ? 40 : 20);
        if (s.issuerCaption == QLatin1String("Naziv pravne osebe"))
            DBENazivIzd->setToolTip(QStringLiteral("Prvi znaki naziva pravne osebe"));
        LNazivizdajatelja->setBuddy(DBENazivIzd);
        gPapir->addWidget(LNazivizdajatelja, 0, 1);
        gPapir->addWidget(DBENazivIzd, 1, 1);
        gPapir->setColumnStretch(1, 1);
    }
    gPapir->setContentsMargins(4, 2, 4, 2);
    gPapir->setVerticalSpacing(2);
    pPapir->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    main->insertWidget(at++, pPapir);

    auto *pStrani = new QWidget(POsnova);
    auto *hStrani = new QHBoxLayout(pStrani);
    hStrani->setContentsMargins(0, 0, 0, 0);
    // Builds one side panel. The references choose the acquisition or the disposal members, so one
    // body fills either set of pointers. Those pointers stay null until the side is built.
    auto side = [&](QGroupBox *&box, const char *boxName, const QString &title, bool disposal) {
        box = new QGroupBox(title, pStrani);
        box->setObjectName(QLatin1String(boxName));
        auto *g = new QGridLayout(box);
        QLabel *&lDatum = disposal ? LDatumProdaje : LDatumNabave;
        DBEdit *&eDatum = disposal ? DBEDatumProdaje : DBEDatumNabave;
        DBDateEdit *&picker = disposal ? DTPDatumProdaje : DTPDatumNabave;
        QLabel *&lKol = disposal ? LKolProdaje : LKolNabave;
        DBEdit *&eKol = disposal ? DBEKolProdaje : DBEKolNabave;
        QLabel *&lCena = disposal ? LProdCena : LNabCena;
        DBEdit *&eCena = disposal ? DBEProdCena : DBENabCena;
        QLabel *&lStr = disposal ? LProdStroski : LNabStroski;
        DBEdit *&eStr = disposal ? DBEProdStroski : DBENabStroski;
        const QString datum = disposal ? QStringLiteral("Dat_prod") : QStringLiteral("Dat_nab");
        lDatum = label(disposal ? s.disposalDateCaption : QStringLiteral("Datum pridobitve"), box, disposal ? "LDatumProdaje" : "LDatumNabave");
        eDatum = edit(box, disposal ? "DBEDatumProdaje" : "DBEDatumNabave", t, datum, 10);
        picker = new DBDateEdit(box);
        picker->setObjectName(disposal ? QStringLiteral("DTPDatumProdaje") : QStringLiteral("DTPDatumNabave"));
        picker->setCalendarPopup(true);
        // The picker shows the row's date (none when the row has none) and follows it.
        picker->bind(t, datum);
        lDatum->setBuddy(eDatum);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(2);
        // caption, box (and the picker beside the date), one row each
        g->addWidget(lDatum, 0, 0);
        g->addWidget(eDatum, 0, 1);
        g->addWidget(picker, 0, 2);
        // Rows are counted as they are added, so an absent value or costs row leaves no gap.
        int row = 1;
        lKol = label(QStringLiteral("Količina"), box, disposal ? "LKolProdaje" : "LKolNabave");
        eKol = edit(box, disposal ? "DBEKolProdaje" : "DBEKolNabave", t, disposal ? QStringLiteral("Kol_prod") : QStringLiteral("Kol_nab"),
                    s.quantityMaxLength);
        eKol->setAlignment(Qt::AlignRight);
        // the kinds that count whole pieces take no fraction
        eKol->setWholeNumber(!s.quantityEdit.contains(QLatin1Char('.')));
        if (disposal)
            eKol->setToolTip(QStringLiteral("Količina odsvojenega vrednostnega papirja oz. % odsvojenega deleža"));
        lKol->setBuddy(eKol);
        g->addWidget(lKol, row, 0);
        g->addWidget(eKol, row++, 1, 1, 2);
        const QString value = disposal ? s.disposalValueField : s.acquisitionValueField;
        // The value row exists only when the sheet names a field for that side. Otherwise eCena
        // stays null.
        if (!value.isEmpty()) {
            lCena = label(disposal ? s.disposalValueCaption : s.acquisitionValueCaption, box, disposal ? "LProdCena" : "LNabCena");
            eCena = edit(box, disposal ? "DBEProdCena" : "DBENabCena", t, value, s.valueMaxLength);
            eCena->setAlignment(Qt::AlignRight);
            if (!disposal)
                eCena->setToolTip(QStringLiteral("Nabavna vrednost  ob pridobitvi (na enoto)"));
            lCena->setBuddy(eCena);
            g->addWidget(lCena, row, 0);
            g->addWidget(eCena, row++, 1, 1, 2);
        }
        if (s.costs) {
            // The costs are kept by the table but not entered.
            lStr = label(disposal ? QStringLiteral("Stroški ob odsvojitvi") : QStringLiteral("Stroški ob pridobitvi"), box,
                         disposal ? "LProdStroski" : "LNabStroski");
            eStr = edit(box, disposal ? "DBEProdStroski" : "DBENabStroski", t,
                        disposal ? QStringLiteral("Stroski_prod") : QStringLiteral("Stroski_nab"), 13);
            lStr->hide();
            eStr->hide();
            g->addWidget(lStr, row, 0);
            g->addWidget(eStr, row++, 1, 1, 2);
        }
        g->setColumnStretch(1, 1);
        // The stretch below the last row keeps the rows packed at the top of the box.
        g->setRowStretch(row, 1);
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        hStrani->addWidget(box);
    };
    side(PPridobitev, "PPridobitev", QStringLiteral("Pridobitev"), false);
    side(PProdaja, "PProdaja", s.disposalPanel, true);
    pStrani->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    main->insertWidget(at++, pStrani);

    auto *pOznake = new QWidget(POsnova);
    auto *hOznake = new QHBoxLayout(pOznake);
    hOznake->setContentsMargins(0, 0, 0, 0);
    // The residency group stores R or N in the sheet's residence field.
    if (s.residenceOffered) {
        DBRGPretDod = new DBRadioGroup(pOznake);
        DBRGPretDod->setObjectName(QStringLiteral("DBRGPretDod"));
        DBRGPretDod->setTitle(QStringLiteral("Rezidentstvo RS"));
        DBRGPretDod->setItems({QStringLiteral("R - rezident RS"), QStringLiteral("N - nerezident RS")}, {QStringLiteral("R"), QStringLiteral("N")});
        DBRGPretDod->bind(t, s.residenceField);
        hOznake->addWidget(DBRGPretDod);
    }
    if (s.transactionType) {
        DBRGVrsPos = new DBRadioGroup(pOznake);
        DBRGVrsPos->setObjectName(QStringLiteral("DBRGVrsPos"));
        DBRGVrsPos->setItems({QStringLiteral("0 - navadni"), QStringLiteral("1 - posli na kratko")}, {QStringLiteral("0"), QStringLiteral("1")});
        DBRGVrsPos->bind(t, QStringLiteral("VrsPos"));
        // The transaction type is bound to VrsPos and kept on the row, but it is hidden.
        DBRGVrsPos->hide();
        hOznake->addWidget(DBRGVrsPos);
    }
    hOznake->addStretch(1);
    pOznake->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    main->insertWidget(at++, pOznake);

    // These connections need the pickers and edits that side() created, so they must come after
    // both side calls. A picked date is written to the row. Leaving a field runs its check.
    connect(DTPDatumNabave, &DBDateEdit::picked, this, [this] { guarded(this, [this] { DTPDatumNabaveChange(); }); });
    connect(DTPDatumProdaje, &DBDateEdit::picked, this, [this] { guarded(this, [this] { DTPDatumProdajeChange(); }); });
    connect(DTPDatumNabave, &DBDateEdit::exited, this, [this] { guarded(this, [this] { DTPDatumNabaveExit(); }); });
    connect(DTPDatumProdaje, &DBDateEdit::exited, this, [this] { guarded(this, [this] { DTPDatumProdajeExit(); }); });
    connect(DBEDatumNabave, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEDatumNabaveExit(); }); });
    connect(DBEDatumProdaje, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEDatumProdajeExit(); }); });
    connect(DBEKolNabave, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEKolNabaveExit(); }); });
    connect(DBEKolProdaje, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEKolProdajeExit(); }); });
}

// ---------------------------------------------------------------------------------------------
// The capital type

int TFRM022DV41::VrstaKapitala() const
{
    // A row with no type code has type 0, and most rules then do not apply.
    if (Polje(m_capital.codeField).isNull())
        return 0;
    // The code of the row's type, found by its key (as the combo shows it).
    const QString sifra = DM().SifraKode();
    // The code's text is read as a number: "2" gives 2. Text that is not a number gives 0 through
    // toInt.
    return sifra.isEmpty() ? 1 : sifra.toInt();
}

void TFRM022DV41::NastaviPoljaVrste(const QString &codeKey)
{
    TFRM022DVir::NastaviPoljaVrste(codeKey);
    // A closed table takes no type rules.
    if (!DM().TVdh.active())
        return;
    // With no code the type name is cleared and the previous type's field rules are left in place.
    if (codeKey.isEmpty()) {
        EVirDoh->clear();
        return;
    }
    const int type = VrstaKapitala();
    EVirDoh->setText(DM().NazivKode());
    PraviloVrste(type);
}

void TFRM022DV41::PraviloVrste(int type)
{
    // The template's rules: costs are optional and both values are required.
    F("Stroski_nab").Required = false;
    F("Stroski_prod").Required = false;
    F("Cena_nab").Required = true;
    F("Cena_prod").Required = true;
    // Any type beyond the two of the code list is taken as a share in capital.
    LNazivizdajatelja->setText(QStringLiteral("Naziv pravne osebe"));
    F("Izdajatelj").DisplayLabel = QStringLiteral("Naziv pravne osebe");
    // The security kind is required only for type 1.
    F("Vrsta").Required = type == 1;
    for (const char *q : {"Kol_nab", "Kol_prod"}) {
        Field &f = F(q);
        f.Required = true;
        f.Tag = 0;
        // Quantities carry four decimals. A maximum length of 13 fits 8 integer digits, the point
        // and 4 decimals, matching the 8/4 digit checks.
        f.DisplayFormat = QStringLiteral("##,###,##0.0000");
        f.EditFormat = QStringLiteral("#######0.0000");
    }
    DBEKolNabave->setVisible(true);
    LKolNabave->setVisible(true);
    DBEKolNabave->setMaxLength(13);
    DBEKolProdaje->setMaxLength(13);
}

void TFRM022DV41::OsveziSeznamViri(bool force)
{
    // The base refresh runs only for kinds that have the grid.
    if (m_capital.grid)
        TFRM022DVir::OsveziSeznamViri(force);
}

// ---------------------------------------------------------------------------------------------
// Showing

void TFRM022DV41::FormShow()
{
    TFRM022DVir::FormShow();
    const int year = DelovnoLeto().toInt();
    // For the current working year the acquisition limit is today. For an earlier year it is that
    // year's 31 December, the smaller of the two.
    const QDate konec(year, 12, 31);
    // An acquisition cannot lie in the future; a disposal may be entered ahead within the year.
    DTPDatumNabave->setRange(QDate(), std::min(konec, TrenutniCas().date()));
    DTPDatumProdaje->setRange(QDate(), konec);
}

// ---------------------------------------------------------------------------------------------
// Dates and quantities

bool TFRM022DV41::PokaziNapake()
{
    // Nothing is shown when no error is pending, or when field exits are not to show the list.
    if (!FRM022Napake->ImaNapake || !IzhodPrikaze)
        return false;
    FRM022Napake->NastaviNacin(0);
    FRM022Napake->PrikaziNapake();
    return true;
}

void TFRM022DV41::PickerChanged(const QString &field, DBDateEdit *picker)
{
    DataSet &t = DM().TVdh;
    // The picker's value can be written only while the table is being edited, so a browsed row is
    // put into edit first.
    if (t.state() == DataSetState::Browse)
        t.edit();
    const QDate d = picker->value();
    // An invalid picker date becomes a null field, not an invalid date value.
    t.fieldByName(field).setValue(d.isValid() ? QVariant(d) : QVariant());
}

void TFRM022DV41::DTPDatumNabaveChange() { PickerChanged(QStringLiteral("Dat_nab"), DTPDatumNabave); }

void TFRM022DV41::DTPDatumProdajeChange() { PickerChanged(QStringLiteral("Dat_prod"), DTPDatumProdaje); }

// Leaving a picker only checks the range. The error list and the return of focus come with the
// date edits.
void TFRM022DV41::DTPDatumNabaveExit() { PreveriDatumVMejah(F("Dat_nab"), *DTPDatumNabave); }

void TFRM022DV41::DTPDatumProdajeExit() { PreveriDatumVMejah(F("Dat_prod"), *DTPDatumProdaje); }

void TFRM022DV41::PreveriDatumObIzhodu(const QString &field, DBDateEdit *picker, DBEdit *edit)
{
    // The range is that of the picker, as set in FormShow.
    PreveriDatumVMejah(Polje(field), *picker);
    if (PokaziNapake())
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

void TFRM022DV41::DBEDatumNabaveExit() { PreveriDatumObIzhodu(QStringLiteral("Dat_nab"), DTPDatumNabave, DBEDatumNabave); }

void TFRM022DV41::DBEDatumProdajeExit() { PreveriDatumObIzhodu(QStringLiteral("Dat_prod"), DTPDatumProdaje, DBEDatumProdaje); }

void TFRM022DV41::DBEKolNabaveExit() { KolicinaZapuscena(F("Kol_nab"), DBEKolNabave); }

void TFRM022DV41::DBEKolProdajeExit() { KolicinaZapuscena(F("Kol_prod"), DBEKolProdaje); }

void TFRM022DV41::PreveriKolicinoObIzhodu(Field &quantity, DBEdit *edit, int integerDigits, int decimals)
{
    // The warnings wait for the save, which finds them again in the quantities it saves (the
    // other quantity may be typed only after this one).
    const QPointer<TFRM022DV41> self(this);
    // The deferred check holds a QPointer and does nothing once the window is gone. It rounds both
    // quantities before comparing them.
    FRM022Napake->Preveri(QStringLiteral("Kolicini"), [self] {
        if (!self)
            return;
        const DataSetState state = self->DM().TVdh.state();
        // Only on the row the form still edits: a row left behind has nothing to save.
        if (state == DataSetState::Insert || state == DataSetState::Edit)
            PreveriKolicini(celo(self->F("Kol_nab").asFloat()), celo(self->F("Kol_prod").asFloat()));
    });
    const DataSetState state = DM().TVdh.state();
    // The digit check is skipped when the row is not being edited, when it has no type code, or
    // when the kind passes 0 integer digits.
    if ((state != DataSetState::Insert && state != DataSetState::Edit) || DM().SifraKode().isEmpty() || integerDigits == 0)
        return;
    CheckIntegerDigits(quantity, integerDigits, decimals, false);
    if (PokaziNapake())
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

// The template allows 8 integer digits and 4 decimals, as its edit format does.
void TFRM022DV41::KolicinaZapuscena(Field &quantity, DBEdit *edit) { PreveriKolicinoObIzhodu(quantity, edit, 8, 4); }

// ---------------------------------------------------------------------------------------------
// The save's checks, after the family's (same tax number, required, not 0)

void TFRM022DV41::PreveriPredKontrolo()
{
    // The family's checks run first, then the digit limits (values 10.2, quantities 8.4). The
    // acquisition date range is checked before the quantity and date rules that use it.
    TFRM022DVir::PreveriPredKontrolo();
    CheckIntegerDigits(F("Cena_nab"), 10, 2, false);
    CheckIntegerDigits(F("Cena_prod"), 10, 2, false);
    CheckIntegerDigits(F("Kol_nab"), 8, 4, false);
    CheckIntegerDigits(F("Kol_prod"), 8, 4, false);
    PreveriDatumVMejah(F("Dat_nab"), *DTPDatumNabave);
    PreveriKolicinoPridobitve(F("Dat_nab"), F("Kol_nab"));
    PreveriDatumOdsvojitve(F("Dat_prod"), F("Kol_prod"));
    PreveriVrednostiInKolicine(F("Cena_nab"), F("Cena_prod"), F("Kol_nab"), F("Kol_prod"));
}

// ---------------------------------------------------------------------------------------------
// VIR5900: a redemption with the interest paid; whole quantities; no grid

TFRM022DV5900::TFRM022DV5900(TDM022V5900 &dm, QWidget *parent) : TFRM022DV41(dm, parent) {}

void TFRM022DV5900::PodatkiOdprti()
{
    TFRM022DV41::PodatkiOdprti();
    // A redemption always needs the disposal date, quantity and interest, whatever the type.
    for (const char *f : {"Dat_prod", "Kol_prod", "Obresti_prod"})
        F(f).Required = true;
}

void TFRM022DV5900::PraviloVrste(int type)
{
    // Only types 1 and 2 reset the tags. The template's rules, labels and formats are not applied
    // here.
    if (type == 1 || type == 2)
        for (const char *f : {"Dat_prod", "Kol_prod", "Obresti_prod"})
            F(f).Tag = 0;
}

void TFRM022DV5900::PreveriPredKontrolo()
{
    // Calls the family's checks directly, skipping the template's. Quantities allow 10 whole
    // digits and no decimals, and the interest allows 10.2 and must not be negative.
    TFRM022DVir::PreveriPredKontrolo();
    CheckIntegerDigits(F("Kol_nab"), 10, 0, false);
    CheckIntegerDigits(F("Kol_prod"), 10, 0, false);
    CheckIntegerDigits(F("Obresti_prod"), 10, 2, false);
    PreveriNenegativno(F("Obresti_prod"));
    PreveriZaporedjeDatumov(F("Dat_nab"), F("Dat_prod"));
    PreveriKolicini(celo(F("Kol_nab").asFloat()), celo(F("Kol_prod").asFloat()));
    PreveriDatumVMejah(F("Dat_nab"), *DTPDatumNabave);
    PreveriDatumVMejah(F("Dat_prod"), *DTPDatumProdaje);
}

// ---------------------------------------------------------------------------------------------
// VIRIFI: derivatives; whole quantities, values per unit with four decimals, always resident

TFRM022DVIFI::TFRM022DVIFI(TDM022VIFI &dm, QWidget *parent) : TFRM022DV41(dm, parent) {}

void TFRM022DVIFI::PraviloVrste(int type)
{
    F("Stroski_nab").Required = false;
    F("Stroski_prod").Required = false;
    // A type outside 1 to 4 leaves everything but the costs as the previous type set it.
    if (type < 1 || type > 4)
        return;
    F("Izdajatelj").DisplayLabel = QStringLiteral("Naziv IFI");
    F("Vrsta").Required = true;
    for (const char *f : {"Kol_nab", "Kol_prod", "Cena_nab", "Cena_prod"}) {
        F(f).Required = true;
        F(f).Tag = 0;
    }
    DBEKolNabave->setVisible(true);
    LKolNabave->setVisible(true);
    for (const char *q : {"Kol_nab", "Kol_prod"}) {
        F(q).DisplayFormat = QStringLiteral("###,###,###,##0");
        F(q).EditFormat = QStringLiteral("###########0");
    }
    // 12 characters fit the 12 whole digits of the quantity check.
    DBEKolNabave->setMaxLength(12);
    DBEKolProdaje->setMaxLength(12);
    for (const char *v : {"Cena_nab", "Cena_prod"})
        F(v).DisplayFormat = QStringLiteral("#,###,###,##0.0000");
    // 15 characters fit 10 integer digits, the point and 4 decimals.
    DBENabCena->setMaxLength(15);
    DBEProdCena->setMaxLength(15);
}

void TFRM022DVIFI::KolicinaZapuscena(Field &quantity, DBEdit *edit)
{
    const int type = VrstaKapitala();
    // A type outside 1 to 4 passes 0 integer digits, which skips the digit check on exit.
    PreveriKolicinoObIzhodu(quantity, edit, type >= 1 && type <= 4 ? 12 : 0, 0);
}

void TFRM022DVIFI::PreveriPredKontrolo()
{
    // Also bypasses the template's checks. The values allow 10 integer digits with 4 decimals, and
    // the quantities 12 whole digits.
    TFRM022DVir::PreveriPredKontrolo();
    CheckIntegerDigits(F("Cena_nab"), 10, 4, false);
    CheckIntegerDigits(F("Cena_prod"), 10, 4, false);
    CheckIntegerDigits(F("Kol_nab"), 12, 0, false);
    CheckIntegerDigits(F("Kol_prod"), 12, 0, false);
    PreveriDatumVMejah(F("Dat_nab"), *DTPDatumNabave);
    PreveriDatumVMejah(F("Dat_prod"), *DTPDatumProdaje);
    PreveriDatumeIFI(F("Dat_nab"), F("Dat_prod"), F("Kol_nab"), F("Kol_prod"));
    PreveriVrednostiInKolicineIFI(F("Cena_nab"), F("Cena_prod"), F("Kol_nab"), F("Kol_prod"));
}

} // namespace kqz
