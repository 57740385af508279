/*
 * Sets up the payers' data module over the POsebe rows whose PF is 'P', the same "P" it passes to
 * TDM022Osebe. The constructor opens the payer list joined to its tax office and the list of
 * offices, hides the key and PF columns, and sets the captions. Tax number checks are handed to
 * Poseba.
 */
#include "D022Izp.h"

#include "UPoseba.h"

namespace kqz {

TDM022Izp *DM022Izp = nullptr;

TDM022Izp::TDM022Izp(QObject *owner) : TDM022Osebe(QStringLiteral("P"), owner)
{
    setObjectName(QStringLiteral("DM022Izp"));
    // A payer without a tax office stays in the list.
    QIzp.SQL = QStringList{QStringLiteral("select POsebe.ID_POsebe"),
                           QStringLiteral(", POsebe.P_Oseba"),
                           QStringLiteral(", POsebe.Sedez"),
                           QStringLiteral(", POsebe.DavSt"),
                           QStringLiteral(", POsebe.MatSt"),
                           QStringLiteral(", POsebe.PF"),
                           QStringLiteral(", Davcna.Naziv"),
                           QStringLiteral("from posebe left join davcna on POsebe.ID_Davcna=Davcna.ID_Davcna"),
                           QStringLiteral("where POsebe.PF = 'P'")};
    QIzp.KeyField = QStringLiteral("ID_POsebe");
    QIzp.open();
    // These fields stay in the query for keys and filtering but are not shown.
    QIzp.fieldByName(QStringLiteral("ID_POsebe")).Visible = false;
    QIzp.fieldByName(QStringLiteral("PF")).Visible = false;
    QIzp.fieldByName(QStringLiteral("P_Oseba")).DisplayLabel = QStringLiteral("Naziv;P_Oseba,Sedez;0");
    QIzp.fieldByName(QStringLiteral("Sedez")).DisplayLabel = QStringLiteral("Naslov;Sedez,P_Oseba;1");
    QIzp.fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna št.");
    QIzp.fieldByName(QStringLiteral("MatSt")).DisplayLabel = QStringLiteral("Matična št.");
    QIzp.fieldByName(QStringLiteral("Naziv")).DisplayLabel = QStringLiteral("Davčni urad");

    // The placeholder office "-" is not offered.
    QDavcna.SQL = QStringList{QStringLiteral("select * from davcna"), QStringLiteral("where naziv <> '-'"), QStringLiteral("order by Naziv")};
    QDavcna.KeyField = QStringLiteral("ID_Davcna");
    QDavcna.open();

    openTable(QStringLiteral("Naziv"));
}

// Both checks pass their arguments unchanged to the payer variants in Poseba, including the razen
// key of the row excluded from the duplicate check.
bool TDM022Izp::PreveriDavSt(const QString &davSt) { return Poseba->PreveriDavStIzp(davSt); }

bool TDM022Izp::DavStObstaja(const QString &davSt, double razen) { return Poseba->IzpDavStObstaja(davSt, razen); }

} // namespace kqz
