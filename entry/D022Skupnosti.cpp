/*
 * Builds the communities' data module from two parts. The first is a list query over skupnosti,
 * with its key hidden and its columns labelled. The second is the skupnosti table, whose
 * before-post handler checks the KmgMid identifier and assigns new keys through Ident. The
 * identifier goes through a TPoseba taxpayer tax-number test unless it is long enough to pass
 * unchecked.
 */
#include "D022Skupnosti.h"

#include "F022Napake.h"
#include "UPoseba.h"
#include "database.h"
#include "errors.h"

namespace kqz {

TDM022Skupnosti *DM022Skupnosti = nullptr;

TDM022Skupnosti::TDM022Skupnosti(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DM022Skupnosti"));
    Poseba = new TPoseba(this);
    QZav.SQL = QStringList{QStringLiteral("select skupnosti.id_skupnosti"), QStringLiteral(",      skupnosti.naziv"),
                           QStringLiteral(",      skupnosti.kmgmid"), QStringLiteral("from skupnosti")};
    QZav.KeyField = QStringLiteral("ID_Skupnosti");
    QZav.open();
    QZav.fieldByName(QStringLiteral("id_skupnosti")).Visible = false;
    QZav.fieldByName(QStringLiteral("naziv")).DisplayLabel = QStringLiteral("Naziv;naziv,kmgmid;0");
    QZav.fieldByName(QStringLiteral("kmgmid")).DisplayLabel = QStringLiteral("Dav. Št./Kmgmid;naziv;1");

    TZav.TableName = QStringLiteral("skupnosti");
    TZav.KeyField = QStringLiteral("ID_Skupnosti");
    TZav.BeforePost = [this](DataSet &) { beforePost(); };
    TZav.open();
    TZav.fieldByName(QStringLiteral("Naziv")).DisplayLabel = QStringLiteral("Naziv");
    TZav.fieldByName(QStringLiteral("KmgMid")).DisplayLabel = QStringLiteral("Dav. Št./Kmgmid");
}

bool TDM022Skupnosti::PreveriKmgMid(const QString &kmgMid)
{
    // Length alone decides: "123456789" (nine characters) passes without a check, while an
    // eight-character value goes to PreveriDavStZav.
    return kmgMid.size() >= 9 || Poseba->PreveriDavStZav(kmgMid);
}

void TDM022Skupnosti::beforePost()
{
    const bool inserting = TZav.state() == DataSetState::Insert;
    Field &key = TZav.fieldByName(QStringLiteral("ID_Skupnosti"));
    const QString kmgMid = TZav.fieldByName(QStringLiteral("KmgMid")).value().toString();
    // An identifier saved straight from its box is checked here.
    QString stored;
    // The stored identifier is read only for an edited row that has a key; otherwise stored stays
    // empty, and a new row is checked in any case.
    if (!inserting && !key.isNull())
        stored = selectValue(openConnection(TZav.connectionName()), QStringLiteral("SELECT KmgMid FROM skupnosti WHERE ID_Skupnosti = ?"),
                             {key.value()})
                     .toString();
    // On failure the error list is shown and SilentAbort leaves the handler.
    if ((inserting || kmgMid != stored) && !PreveriKmgMid(kmgMid)) {
        FRM022Napake->PrikaziNapake();
        throw SilentAbort();
    }
    // The identifier check runs first, so a rejected row is never given a key.
    if (inserting && (key.isNull() || key.asFloat() == 0))
        Ident.AssignIdent(&TZav, QStringLiteral("ID_Skupnosti"));
}

} // namespace kqz
