/*
 * Sheet-driven entry window for the person registers: the edits, the optional tax office combo and
 * the optional hint row all come from the sheet of its TDM022Osebe. The tax number check and
 * lookup are member pointers taken from the sheet, so one class serves every register whose sheet
 * supplies them. The exit checks compare against the values recorded on entry by the base.
 * FormShow reopens the office list each time the window is shown.
 */
#include "F022DOsebe.h"

#include "D022Osebe.h"
#include "F022Napake.h"
#include "KQZNamig.h"
#include "UKSplosno.h"
#include "UPoseba.h"
#include "Uhelp.h"
#include "dbwidgets.h"

#include <QLabel>

namespace kqz {

TFRM022DIzp *FRM022DIzp = nullptr;
// This stays null until the window is created elsewhere.
TFRM022DZav *FRM022DZav = nullptr;

TFRM022DOsebe::TFRM022DOsebe(TDM022Osebe &data, QWidget *parent)
    : TFRM022DEvidenca(&data.TOsebe, data.Sheet().keyField, data.Sheet().entryCaption, data.Sheet().recordMenu, HelpRec.*data.Sheet().entryHelp,
                       TDM022PodrejeniPosebe::Evidenca::Osebe, parent),
      m_data(data), m_sheet(data.Sheet())
{
    setObjectName(m_sheet.entryName);
    for (const PersonEdit &e : m_sheet.edits)
        this->*e.box = addEdit(e.editName, e.labelName, e.caption, e.column, e.maxLength);
    if (m_sheet.taxOffice) {
        auto *label = new QLabel(QStringLiteral("Davčni &urad"), POsnova);
        label->setObjectName(QStringLiteral("LDavcna"));
        DBLCDavcna = new DBLookupCombo(POsnova);
        DBLCDavcna->setObjectName(QStringLiteral("DBLCDavcna"));
        DBLCDavcna->bind(&data.TOsebe, QStringLiteral("ID_davcna"));
        DBLCDavcna->setList(data.QDavcna, QStringLiteral("ID_Davcna"), QStringLiteral("Naziv"));
        addRow(label, DBLCDavcna);
    }
    if (!m_sheet.hintRow.isEmpty()) {
        KQZNamig1 = new TKQZNamig(POsnova);
        KQZNamig1->setObjectName(QStringLiteral("KQZNamig1"));
        KQZNamig1->Vrstica = m_sheet.hintRow;
        KQZNamig1->setFocusPolicy(Qt::NoFocus);
        // The hint gets a blank label so it sits in the form's control column, and it takes no
        // focus.
        addRow(new QLabel(POsnova), KQZNamig1);
    }
    // DBEDavSt must be among the sheet's edits. The registration number handler is connected only
    // when the sheet has that box.
    onExit(DBEDavSt, &TFRM022DOsebe::DBEDavStExit);
    if (DBEMatSt)
        onExit(DBEMatSt, &TFRM022DOsebe::DBEMatStExit);
}

void TFRM022DOsebe::PresetTaxNumber(const QString &davSt) { m_data.PresetTaxNumber(davSt); }

void TFRM022DOsebe::FormShow()
{
    TFRM022DEvidenca::FormShow();
    if (m_data.QDavcna) {
        m_data.QDavcna->close();
        m_data.QDavcna->open();
        // Reopening the query and reloading the combo shows offices changed since the last
        // showing.
        DBLCDavcna->reloadList();
    }
}

// A valid number that another person of this register has takes the window to that person.
void TFRM022DOsebe::DBEDavStExit()
{
    PreveriVpisanoDavSt(DBEDavSt, m_sheet.checkTaxNumber, m_sheet.findByTaxNumber);
}

// The payers' registration number: both findings are warnings.
void TFRM022DOsebe::DBEMatStExit()
{
    const QString matSt = Vrednost(QStringLiteral("MatSt"));
    // As for the payers, the duplicate lookup runs first with the window's own key. An invalid
    // number while editing shows the errors and returns.
    const bool obstaja = Poseba->MatStObstaja(matSt, LastniKljuc());
    if (Urejanje() && !Poseba->PreveriMatSt(matSt)) {
        FRM022Napake->PrikaziNapake();
        return;
    }
    if (obstaja)
        FRM022Napake->PrikaziNapake();
}

// The payer's tax office must be chosen.
void TFRM022DOsebe::PreveriPredShranjevanjem()
{
    // Sheets without an office skip this check, so no office error can stop their save.
    if (m_sheet.taxOffice)
        PreveriIzpostavo(DSData()->fieldByName(QStringLiteral("ID_davcna")).asFloat());
}

} // namespace kqz
