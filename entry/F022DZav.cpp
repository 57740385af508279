/*
 * Builds the taxpayers' entry window on the family's record window. It adds four captioned edit
 * rows, bound to the record's surname, name, address and tax-number fields, and a hint row below
 * them. Leaving the tax-number edit hands the typed number to the base's check. A preset tax
 * number is passed on to the data module.
 */
#include "F022DZav.h"

#include "D022Zav.h"
#include "KQZNamig.h"
#include "UPoseba.h"
#include "Uhelp.h"
#include "dbwidgets.h"

#include <QLabel>

namespace kqz {

TFRM022DZav *FRM022DZav = nullptr;

TFRM022DZav::TFRM022DZav(TDM022Zav &data, QWidget *parent)
    : TFRM022DEvidenca(&data.TZav, QStringLiteral("ID_Posebe"), QStringLiteral("FRM022DZav - Vnos zavezancev/zavarovancev"),
                       QStringLiteral("Zavezanec"), HelpRec.Zavezanci, TDM022PodrejeniPosebe::Evidenca::Osebe, parent),
      m_data(data)
{
    setObjectName(QStringLiteral("FRM022DZav"));
    DBEPriimek = addEdit("DBEPriimek", "LPriimek", QStringLiteral("&Priimek"), QStringLiteral("Priimek"), 20);
    DBEIme = addEdit("DBEIme", "LIme", QStringLiteral("&Ime"), QStringLiteral("P_Oseba"), 35);
    DBESedez = addEdit("DBESedez", "LSedez", QStringLiteral("N&aslov"), QStringLiteral("Sedez"), 35);
    // The width 8 applies to the tax-number edit only.
    DBEDavSt = addEdit("DBEDavSt", "LDavSt", QStringLiteral("&Davčna številka"), QStringLiteral("DavSt"), 8);
    KQZNamig1 = new TKQZNamig(POsnova);
    KQZNamig1->setObjectName(QStringLiteral("KQZNamig1"));
    KQZNamig1->Vrstica = QStringLiteral("7");
    KQZNamig1->setFocusPolicy(Qt::NoFocus);
    addRow(new QLabel(POsnova), KQZNamig1);
    // The exit handler is attached after the tax-number edit exists, because it names that edit.
    onExit(DBEDavSt, &TFRM022DZav::DBEDavStExit);
}

// The window keeps no copy of the number; the data module holds it.
void TFRM022DZav::PresetTaxNumber(const QString &davSt) { m_data.PresetTaxNumber(davSt); }

// A valid number that another taxpayer has takes the window to that taxpayer; the many
// non-residents without a number are not looked up.
void TFRM022DZav::DBEDavStExit()
{
    // The taxpayer check and the taxpayer lookup go to the base as member pointers, so the base
    // runs both against this edit.
    PreveriVpisanoDavSt(DBEDavSt, &TPoseba::PreveriDavStZav, &TPoseba::PoisciZav);
}

} // namespace kqz
