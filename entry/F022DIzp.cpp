/*
 * Entry window of the payers' register over TIzp, keyed by ID_POsebe. It has edits for name,
 * address, tax number and registration number, limited to 35, 35, 8 and 7 characters, and a tax
 * office combo listed from QDavcna. Leaving the tax number or the registration number runs its
 * check, and a save first checks the tax office.
 */
#include "F022DIzp.h"

#include "D022Izp.h"
#include "F022Napake.h"
#include "UKSplosno.h"
#include "UPoseba.h"
#include "Uhelp.h"
#include "dbwidgets.h"

#include <QLabel>

namespace kqz {

// This stays null until the window is created elsewhere.
TFRM022DIzp *FRM022DIzp = nullptr;

TFRM022DIzp::TFRM022DIzp(TDM022Izp &data, QWidget *parent)
    : TFRM022DEvidenca(&data.TIzp, QStringLiteral("ID_POsebe"), QStringLiteral("FRM022DIzp - Vnos zavezancev za dajanje podatkov"),
                       QStringLiteral("Zavezanec za dajanje podatkov"), HelpRec.IzplacevalciVnos, TDM022PodrejeniPosebe::Evidenca::Osebe, parent),
      m_data(data)
{
    setObjectName(QStringLiteral("FRM022DIzp"));
    DBENaziv = addEdit("DBENaziv", "LNaziv", QStringLiteral("&Naziv"), QStringLiteral("P_Oseba"), 35);
    DBESedez = addEdit("DBESedez", "LSedez", QStringLiteral("N&aslov"), QStringLiteral("Sedez"), 35);
    DBEDavSt = addEdit("DBEDavSt", "LDavSt", QStringLiteral("&Davčna številka"), QStringLiteral("DavSt"), 8);
    DBEMatSt = addEdit("DBEMatSt", "LMatSt", QStringLiteral("&Matična številka"), QStringLiteral("MatSt"), 7);
    auto *label = new QLabel(QStringLiteral("Davčni &urad"), POsnova);
    label->setObjectName(QStringLiteral("LDavcna"));
    DBLCDavcna = new DBLookupCombo(POsnova);
    DBLCDavcna->setObjectName(QStringLiteral("DBLCDavcna"));
    DBLCDavcna->bind(&data.TIzp, QStringLiteral("ID_davcna"));
    DBLCDavcna->setList(&data.QDavcna, QStringLiteral("ID_Davcna"), QStringLiteral("Naziv"));
    addRow(label, DBLCDavcna);
    onExit(DBEDavSt, &TFRM022DIzp::DBEDavStExit);
    onExit(DBEMatSt, &TFRM022DIzp::DBEMatStExit);
}

// This only passes the number on to the data module.
void TFRM022DIzp::PresetTaxNumber(const QString &davSt) { m_data.PresetTaxNumber(davSt); }

void TFRM022DIzp::FormShow()
{
    // The base runs first, so the values recorded on entry in the last showing are gone before the
    // office list is reopened.
    TFRM022DEvidenca::FormShow();
    m_data.QDavcna.close();
    // Closing and reopening the query, then reloading the combo, makes offices changed since the
    // last showing appear.
    m_data.QDavcna.open();
    DBLCDavcna->reloadList();
}

// A valid number that another payer has takes the window to that payer.
void TFRM022DIzp::DBEDavStExit()
{
    PreveriVpisanoDavSt(DBEDavSt, &TPoseba::PreveriDavStIzp, &TPoseba::PoisciIzp);
}

// Both findings are warnings.
void TFRM022DIzp::DBEMatStExit()
{
    const QString matSt = Vrednost(QStringLiteral("MatSt"));
    // The duplicate lookup runs in any state and passes the window's own key, which is 0 for a row
    // being inserted. An invalid number while editing shows the errors and returns before the
    // duplicate finding is shown.
    const bool obstaja = Poseba->MatStObstaja(matSt, LastniKljuc());
    if (Urejanje() && !Poseba->PreveriMatSt(matSt)) {
        FRM022Napake->PrikaziNapake();
        return;
    }
    if (obstaja)
        FRM022Napake->PrikaziNapake();
}

// The office key is read as a float and handed to PreveriIzpostavo. AShraniExecute then stops the
// save if the error list holds errors.
void TFRM022DIzp::PreveriPredShranjevanjem() { PreveriIzpostavo(DSData()->fieldByName(QStringLiteral("ID_davcna")).asFloat()); }

} // namespace kqz
