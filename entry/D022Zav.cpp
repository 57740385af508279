/*
 * Sets up the taxpayer data module: a query listing the persons marked 'Z' with labels for the
 * pick list, the person table opened through the base, and tax-number checks handed to Poseba.
 */
#include "D022Zav.h"

#include "UPoseba.h"

namespace kqz {

TDM022Zav *DM022Zav = nullptr;

TDM022Zav::TDM022Zav(QObject *owner) : TDM022Osebe(QStringLiteral("Z"), owner)
{
    setObjectName(QStringLiteral("DM022Zav"));
    // Lists only persons whose pf is 'Z'; the key and pf columns are then hidden.
    QZav.SQL = QStringList{QStringLiteral("select id_Posebe, P_oseba, priimek, Sedez, DavSt, PF"), QStringLiteral("from Posebe"),
                           QStringLiteral("where pf = 'Z'")};
    QZav.KeyField = QStringLiteral("ID_POsebe");
    QZav.open();
    QZav.fieldByName(QStringLiteral("ID_POsebe")).Visible = false;
    QZav.fieldByName(QStringLiteral("PF")).Visible = false;
    QZav.fieldByName(QStringLiteral("Priimek")).DisplayLabel = QStringLiteral("Priimek;priimek,P_oseba,Sedez, DavSt;0");
    QZav.fieldByName(QStringLiteral("P_Oseba")).DisplayLabel = QStringLiteral("Ime;P_Oseba,Sedez, DavSt;1");
    QZav.fieldByName(QStringLiteral("Sedez")).DisplayLabel = QStringLiteral("Naslov;Sedez,P_Oseba,DavSt;2");
    QZav.fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna št.");

    openTable(QStringLiteral("Ime"));
    // The entry window asks for the surname.
    TZav.fieldByName(QStringLiteral("Priimek")).Required = true;
}

// Both checks forward to Poseba, which must already exist when either one is called.
bool TDM022Zav::PreveriDavSt(const QString &davSt) { return Poseba->PreveriDavStZav(davSt); }

bool TDM022Zav::DavStObstaja(const QString &davSt, double razen) { return Poseba->ZavDavStObstaja(davSt, razen); }

} // namespace kqz
