#include "U022Evidence.h"

#include "D022Izp.h"
#include "D022PodrejeniPosebe.h"
#include "D022Skupnosti.h"
#include "D022Zav.h"
#include "F022DIzp.h"
#include "F022DSkupnosti.h"
#include "F022DZav.h"
#include "F022SIzp.h"
#include "F022SSkupnosti.h"
#include "F022SZav.h"
#include "Globals.h"

namespace kqz {

void UstvariPodatkeEvidenc(QObject *owner)
{
    DM022Zav = new TDM022Zav(owner);
    DM022Izp = new TDM022Izp(owner);
    DM022Skupnosti = new TDM022Skupnosti(owner);
    DM022PodrejeniPosebe = new TDM022PodrejeniPosebe(owner);
}

void UstvariOknaEvidenc(QWidget *owner)
{
    FRM022SIzp = new TFRM022SIzp(&DM022Izp->QIzp, owner);
    FRM022DIzp = new TFRM022DIzp(*DM022Izp, owner);
    FRM022SZav = new TFRM022SZav(&DM022Zav->QZav, owner);
    FRM022DZav = new TFRM022DZav(*DM022Zav, owner);
    FRM022DSkupnosti = new TFRM022DSkupnosti(*DM022Skupnosti, owner);
    FRM022SSkupnosti = new TFRM022SSkupnosti(&DM022Skupnosti->QZav, owner);
}

void UniciEvidence()
{
    freeGlobal(FRM022SIzp);
    freeGlobal(FRM022DIzp);
    freeGlobal(FRM022SZav);
    freeGlobal(FRM022DZav);
    freeGlobal(FRM022DSkupnosti);
    freeGlobal(FRM022SSkupnosti);
    freeGlobal(DM022Zav);
    freeGlobal(DM022Izp);
    freeGlobal(DM022Skupnosti);
    freeGlobal(DM022PodrejeniPosebe);
}

QList<EvidencaOken> Evidence()
{
    return {{QStringLiteral("Zavezanci"), FRM022SZav, FRM022DZav},
            {QStringLiteral("Izplacevalci"), FRM022SIzp, FRM022DIzp},
            {QStringLiteral("Skupnosti"), FRM022SSkupnosti, FRM022DSkupnosti}};
}

} // namespace kqz
