#include "U022Viri.h"

#include "D022Kvdh.h"
#include "F022DVdh.h"
#include "F022Kvdh.h"
#include "F022SVdh.h"
#include "F022DV41.h"
#include "F022Kv41.h"
#include "F022SV41.h"
#include "D022Kpovp.h"
#include "F022DVpv.h"
#include "F022Kpovp.h"
#include "F022SVpv.h"
#include "D022KvPon.h"
#include "F022DVPon.h"
#include "F022KvPon.h"
#include "F022SVPon.h"
#include "D022Kvvdc.h"
#include "F022DVvdc.h"
#include "F022Kvvdc.h"
#include "F022SVvdc.h"
#include "D022KvSkupKM.h"
#include "F022DVSkupKM.h"
#include "F022KvSkupKM.h"
#include "F022SVSkupKM.h"
#include "F022Kvaps.h"
#include "F022DVaps.h"
#include "F022SVaps.h"
#include "F022Kvopr.h"
#include "F022DVopr.h"
#include "F022SVOPR.h"
#include "F022Kvobr.h"
#include "F022DVobr.h"
#include "F022SVobr.h"
#include "F022Kvodiv.h"
#include "F022DVodiv.h"
#include "F022SVOdiv.h"
#include "F022Kv6600.h"
#include "F022DV6600.h"
#include "F022SV6600.h"
#include "F022Kvinv.h"
#include "F022DVinv.h"
#include "F022SVinv.h"
#include "F022Kvoprkm.h"
#include "F022DVOprkm.h"
#include "F022SVOprkm.h"
#include "F022Kvsub.h"
#include "F022DVSub.h"
#include "F022SVSub.h"
#include "D022KVirPN2.h"
#include "F022DVirPN2.h"
#include "F022KVirPN2.h"
#include "F022SVirPn2.h"
#include "Globals.h"

namespace kqz {

TDM022Kvdh *DM022Kvdh = nullptr;
TFRM022Kvdh *FRM022Kvdh = nullptr;
TFRM022DVdh *FRM022DVdh = nullptr;
TFRM022SVdh *FRM022SVdh = nullptr;
TFRM022SV41 *FRM022SV41 = nullptr;
TFRM022SV41 *FRM022SV5900 = nullptr;
TFRM022SV41 *FRM022SVIFI = nullptr;
TDM022Kpovp *DM022Kpovp = nullptr;
TFRM022Kpovp *FRM022Kpovp = nullptr;
TFRM022SVpv *FRM022SVpv = nullptr;
TDM022KvPon *DM022KvPon = nullptr;
TFRM022KvPon *FRM022KvPon = nullptr;
TFRM022SVPon *FRM022SVPon = nullptr;
TDM022Kvvdc *DM022Kvvdc = nullptr;
TFRM022Kvvdc *FRM022Kvvdc = nullptr;
TFRM022SVvdc *FRM022SVvdc = nullptr;
TDM022KvSkupKM *DM022KvSkupKM = nullptr;
TFRM022SVSkupKM *FRM022SVSkupKM = nullptr;
TDM022Kvaps *DM022Kvaps = nullptr;
TFRM022Kvaps *FRM022Kvaps = nullptr;
TFRM022DVaps *FRM022DVaps = nullptr;
TFRM022SVaps *FRM022SVaps = nullptr;
TDM022Kvopr *DM022Kvopr = nullptr;
TFRM022Kvopr *FRM022Kvopr = nullptr;
TFRM022DVopr *FRM022DVopr = nullptr;
TFRM022SVopr *FRM022SVopr = nullptr;
TDM022Kvobr *DM022Kvobr = nullptr;
TFRM022Kvobr *FRM022Kvobr = nullptr;
TFRM022DVobr *FRM022DVobr = nullptr;
TFRM022SVobr *FRM022SVobr = nullptr;
TDM022Kvodiv *DM022Kvodiv = nullptr;
TFRM022Kvodiv *FRM022Kvodiv = nullptr;
TFRM022DVodiv *FRM022DVodiv = nullptr;
TFRM022SVodiv *FRM022SVodiv = nullptr;
TDM022Kv6600 *DM022Kv6600 = nullptr;
TFRM022Kv6600 *FRM022Kv6600 = nullptr;
TFRM022DV6600 *FRM022DV6600 = nullptr;
TFRM022SV6600 *FRM022SV6600 = nullptr;
TDM022Kvinv *DM022Kvinv = nullptr;
TFRM022Kvinv *FRM022Kvinv = nullptr;
TFRM022DVinv *FRM022DVinv = nullptr;
TFRM022SVinv *FRM022SVinv = nullptr;
TDM022KvOprkm *DM022Kvoprkm = nullptr;
TFRM022Kvoprkm *FRM022Kvoprkm = nullptr;
TFRM022DVOprkm *FRM022DVOprkm = nullptr;
TFRM022SVOprkm *FRM022SVOprkm = nullptr;
TDM022Kvsub *DM022Kvsub = nullptr;
TFRM022Kvsub *FRM022Kvsub = nullptr;
TFRM022DVSub *FRM022DVSub = nullptr;
TFRM022SVSub *FRM022SVSub = nullptr;
TFRM022SVirPN2 *FRM022SVirPN2 = nullptr;

void UstvariPodatkeVirov(QObject *owner)
{
    DM022Kvdh = new TDM022Kvdh(owner);
    DM022vdh = new TDM022vdh(owner);
    DM022Kv41 = new TDM022Kv41(owner, ListV41());
    DM022V41 = new TDM022V41(owner);
    DM022Kv5900 = new TDM022Kv41(owner, ListV5900());
    DM022V5900 = new TDM022V5900(owner);
    DM022KvIFI = new TDM022Kv41(owner, ListVIFI());
    DM022VIFI = new TDM022VIFI(owner);
    DM022Kpovp = new TDM022Kpovp(owner);
    DM022vpv = new TDM022vpv(owner);
    DM022KvPon = new TDM022KvPon(owner);
    DM022vPon = new TDM022vPon(owner);
    DM022Kvvdc = new TDM022Kvvdc(owner);
    DM022vvdc = new TDM022vvdc(owner);
    DM022KvSkupKM = new TDM022KvSkupKM(owner);
    DM022vSkupKM = new TDM022vSkupKM(owner);
    DM022Kvaps = new TDM022Kvaps(owner);
    DM022vaps = new TDM022vaps(owner);
    DM022Kvopr = new TDM022Kvopr(owner);
    DM022vopr = new TDM022vopr(owner);
    DM022Kvobr = new TDM022Kvobr(owner);
    DM022vobr = new TDM022vobr(owner);
    DM022Kvodiv = new TDM022Kvodiv(owner);
    DM022vodiv = new TDM022vodiv(owner);
    DM022Kv6600 = new TDM022Kv6600(owner);
    DM022v6600 = new TDM022v6600(owner);
    DM022Kvinv = new TDM022Kvinv(owner);
    DM022vinv = new TDM022vinv(owner);
    DM022Kvoprkm = new TDM022KvOprkm(owner);
    DM022vOprkm = new TDM022vOprkm(owner);
    DM022Kvsub = new TDM022Kvsub(owner);
    DM022vSub = new TDM022vSub(owner);
    DM022KVirPN2 = new TDM022KVirPN2(owner);
    DM022VirPN2 = new TDM022VirPN2(owner);
}

void UstvariOknaVirov(QWidget *owner)
{
    FRM022Kvdh = new TFRM022Kvdh(*DM022Kvdh, owner);
    FRM022DVdh = new TFRM022DVdh(*DM022vdh, owner);
    FRM022DVdh->SetKriterijVrste(FRM022Kvdh);
    FRM022SVdh = new TFRM022SVdh(*DM022vdh, owner);

    FRM022Kv41 = new TFRM022Kv41(*DM022Kv41, owner, ListV41());
    FRM022DV41 = new TFRM022DV41(*DM022V41, owner);
    FRM022DV41->SetKriterijVrste(FRM022Kv41);
    FRM022SV41 = new TFRM022SV41(*DM022V41, owner);
    FRM022Kv5900 = new TFRM022Kv41(*DM022Kv5900, owner, ListV5900());
    FRM022DV5900 = new TFRM022DV5900(*DM022V5900, owner);
    FRM022DV5900->SetKriterijVrste(FRM022Kv5900);
    FRM022SV5900 = new TFRM022SV41(*DM022V5900, owner);
    FRM022KvIFI = new TFRM022Kv41(*DM022KvIFI, owner, ListVIFI());
    FRM022DVIFI = new TFRM022DVIFI(*DM022VIFI, owner);
    FRM022DVIFI->SetKriterijVrste(FRM022KvIFI);
    FRM022SVIFI = new TFRM022SV41(*DM022VIFI, owner);
    FRM022Kpovp = new TFRM022Kpovp(*DM022Kpovp, owner);
    FRM022DVpv = new TFRM022DVpv(*DM022vpv, owner);
    FRM022DVpv->SetKriterijVrste(FRM022Kpovp);
    FRM022SVpv = new TFRM022SVpv(*DM022vpv, owner);
    FRM022KvPon = new TFRM022KvPon(*DM022KvPon, owner);
    FRM022DVPon = new TFRM022DVPon(*DM022vPon, owner);
    FRM022DVPon->SetKriterijVrste(FRM022KvPon);
    FRM022SVPon = new TFRM022SVPon(*DM022vPon, owner);
    FRM022Kvvdc = new TFRM022Kvvdc(*DM022Kvvdc, owner);
    FRM022DVvdc = new TFRM022DVvdc(*DM022vvdc, owner);
    FRM022DVvdc->SetKriterijVrste(FRM022Kvvdc);
    FRM022SVvdc = new TFRM022SVvdc(*DM022vvdc, owner);
    FRM022KvSkupKM = new TFRM022KvSkupKM(*DM022KvSkupKM, owner);
    FRM022DVSkupKM = new TFRM022DVSkupKM(*DM022vSkupKM, owner);
    FRM022DVSkupKM->SetKriterijVrste(FRM022KvSkupKM);
    FRM022SVSkupKM = new TFRM022SVSkupKM(*DM022vSkupKM, owner);
    FRM022Kvaps = new TFRM022Kvaps(*DM022Kvaps, owner);
    FRM022DVaps = new TFRM022DVaps(*DM022vaps, owner);
    FRM022DVaps->SetKriterijVrste(FRM022Kvaps);
    FRM022SVaps = new TFRM022SVaps(*DM022vaps, owner);
    FRM022Kvopr = new TFRM022Kvopr(*DM022Kvopr, owner);
    FRM022DVopr = new TFRM022DVopr(*DM022vopr, owner);
    FRM022DVopr->SetKriterijVrste(FRM022Kvopr);
    FRM022SVopr = new TFRM022SVopr(*DM022vopr, owner);
    FRM022Kvobr = new TFRM022Kvobr(*DM022Kvobr, owner);
    FRM022DVobr = new TFRM022DVobr(*DM022vobr, owner);
    FRM022DVobr->SetKriterijVrste(FRM022Kvobr);
    FRM022SVobr = new TFRM022SVobr(*DM022vobr, owner);
    FRM022Kvodiv = new TFRM022Kvodiv(*DM022Kvodiv, owner);
    FRM022DVodiv = new TFRM022DVodiv(*DM022vodiv, owner);
    FRM022DVodiv->SetKriterijVrste(FRM022Kvodiv);
    FRM022SVodiv = new TFRM022SVodiv(*DM022vodiv, owner);
    FRM022Kv6600 = new TFRM022Kv6600(*DM022Kv6600, owner);
    FRM022DV6600 = new TFRM022DV6600(*DM022v6600, owner);
    FRM022DV6600->SetKriterijVrste(FRM022Kv6600);
    FRM022SV6600 = new TFRM022SV6600(*DM022v6600, owner);
    FRM022Kvinv = new TFRM022Kvinv(*DM022Kvinv, owner);
    FRM022DVinv = new TFRM022DVinv(*DM022vinv, owner);
    FRM022DVinv->SetKriterijVrste(FRM022Kvinv);
    FRM022SVinv = new TFRM022SVinv(*DM022vinv, owner);
    FRM022Kvoprkm = new TFRM022Kvoprkm(*DM022Kvoprkm, owner);
    FRM022DVOprkm = new TFRM022DVOprkm(*DM022vOprkm, owner);
    FRM022DVOprkm->SetKriterijVrste(FRM022Kvoprkm);
    FRM022SVOprkm = new TFRM022SVOprkm(*DM022vOprkm, owner);
    FRM022Kvsub = new TFRM022Kvsub(*DM022Kvsub, owner);
    FRM022DVSub = new TFRM022DVSub(*DM022vSub, owner);
    FRM022DVSub->SetKriterijVrste(FRM022Kvsub);
    FRM022SVSub = new TFRM022SVSub(*DM022vSub, owner);
    FRM022KVirPN2 = new TFRM022KVirPN2(*DM022KVirPN2, owner);
    FRM022DVirPn2 = new TFRM022DVirPn2(*DM022VirPN2, owner);
    FRM022DVirPn2->SetKriterijVrste(FRM022KVirPN2);
    FRM022SVirPN2 = new TFRM022SVirPN2(*DM022VirPN2, owner);
}

void UniciVire()
{
    freeGlobal(FRM022SVSkupKM);
    freeGlobal(FRM022DVSkupKM);
    freeGlobal(FRM022KvSkupKM);
    freeGlobal(DM022vSkupKM);
    freeGlobal(DM022KvSkupKM);
    freeGlobal(FRM022SVvdc);
    freeGlobal(FRM022DVvdc);
    freeGlobal(FRM022Kvvdc);
    freeGlobal(DM022vvdc);
    freeGlobal(DM022Kvvdc);
    freeGlobal(FRM022SVirPN2);
    freeGlobal(FRM022DVirPn2);
    freeGlobal(FRM022KVirPN2);
    freeGlobal(DM022VirPN2);
    freeGlobal(DM022KVirPN2);
    freeGlobal(FRM022SVPon);
    freeGlobal(FRM022DVPon);
    freeGlobal(FRM022KvPon);
    freeGlobal(DM022vPon);
    freeGlobal(DM022KvPon);
    freeGlobal(FRM022SVpv);
    freeGlobal(FRM022DVpv);
    freeGlobal(FRM022Kpovp);
    freeGlobal(DM022vpv);
    freeGlobal(DM022Kpovp);
    freeGlobal(FRM022SVIFI);
    freeGlobal(FRM022DVIFI);
    freeGlobal(FRM022KvIFI);
    freeGlobal(FRM022SV5900);
    freeGlobal(FRM022DV5900);
    freeGlobal(FRM022Kv5900);
    freeGlobal(FRM022SV41);
    freeGlobal(FRM022DV41);
    freeGlobal(FRM022Kv41);
    freeGlobal(DM022VIFI);
    freeGlobal(DM022KvIFI);
    freeGlobal(DM022V5900);
    freeGlobal(DM022Kv5900);
    freeGlobal(DM022V41);
    freeGlobal(DM022Kv41);
    freeGlobal(FRM022SVaps);
    freeGlobal(FRM022DVaps);
    freeGlobal(FRM022Kvaps);
    freeGlobal(DM022vaps);
    freeGlobal(DM022Kvaps);
    freeGlobal(FRM022SVopr);
    freeGlobal(FRM022DVopr);
    freeGlobal(FRM022Kvopr);
    freeGlobal(DM022vopr);
    freeGlobal(DM022Kvopr);
    freeGlobal(FRM022SVobr);
    freeGlobal(FRM022DVobr);
    freeGlobal(FRM022Kvobr);
    freeGlobal(DM022vobr);
    freeGlobal(DM022Kvobr);
    freeGlobal(FRM022SVodiv);
    freeGlobal(FRM022DVodiv);
    freeGlobal(FRM022Kvodiv);
    freeGlobal(DM022vodiv);
    freeGlobal(DM022Kvodiv);
    freeGlobal(FRM022SV6600);
    freeGlobal(FRM022DV6600);
    freeGlobal(FRM022Kv6600);
    freeGlobal(DM022v6600);
    freeGlobal(DM022Kv6600);
    freeGlobal(FRM022SVinv);
    freeGlobal(FRM022DVinv);
    freeGlobal(FRM022Kvinv);
    freeGlobal(DM022vinv);
    freeGlobal(DM022Kvinv);
    freeGlobal(FRM022SVOprkm);
    freeGlobal(FRM022DVOprkm);
    freeGlobal(FRM022Kvoprkm);
    freeGlobal(DM022vOprkm);
    freeGlobal(DM022Kvoprkm);
    freeGlobal(FRM022SVSub);
    freeGlobal(FRM022DVSub);
    freeGlobal(FRM022Kvsub);
    freeGlobal(DM022vSub);
    freeGlobal(DM022Kvsub);
    freeGlobal(FRM022SVdh);
    freeGlobal(FRM022DVdh);
    freeGlobal(FRM022Kvdh);
    freeGlobal(DM022vdh);
    freeGlobal(DM022Kvdh);
}

QList<VirOken> Viri()
{
    QList<VirOken> viri{{QStringLiteral("VIR.DAT"), FRM022SVdh, FRM022DVdh, FRM022Kvdh}};
    const struct {
        TFRM022SV41 *list;
        TFRM022DV41 *entry;
        TFRM022Kv41 *criterion;
    } kapital[] = {{FRM022SV41, FRM022DV41, FRM022Kv41}, {FRM022SV5900, FRM022DV5900, FRM022Kv5900}, {FRM022SVIFI, FRM022DVIFI, FRM022KvIFI}};
    for (const auto &k : kapital) {
        TFRM022Kv41 *criterion = k.criterion;
        viri.append({k.entry->Kapital().file, k.list, k.entry, criterion, [criterion](bool shown) { criterion->SetPrikaziVrstoKapitala(shown); }});
    }
    viri.append({QStringLiteral("VIRPOVP.DAT"), FRM022SVpv, FRM022DVpv, FRM022Kpovp});
    viri.append({QStringLiteral("VIRPON.DAT"), FRM022SVPon, FRM022DVPon, FRM022KvPon});
    viri.append({QStringLiteral("VIRVDC.DAT"), FRM022SVvdc, FRM022DVvdc, FRM022Kvvdc});
    TFRM022KvSkupKM *skupKM = FRM022KvSkupKM;
    viri.append({QStringLiteral("VIRSKUPKM.DAT"), FRM022SVSkupKM, FRM022DVSkupKM, skupKM, {}, {}, [skupKM] { skupKM->PrikaziSkupnost(); }});
    const QList<VirOken> sheets{
        {QStringLiteral("VIRAPS.DAT"), FRM022SVaps, FRM022DVaps, FRM022Kvaps, {}},
        {QStringLiteral("VIROPR.DAT"), FRM022SVopr, FRM022DVopr, FRM022Kvopr, {}},
        {QStringLiteral("VIROBR.DAT"), FRM022SVobr, FRM022DVobr, FRM022Kvobr, {}},
        {QStringLiteral("VIRODIV.DAT"), FRM022SVodiv, FRM022DVodiv, FRM022Kvodiv, {}},
        {QStringLiteral("VIR6600.DAT"), FRM022SV6600, FRM022DV6600, FRM022Kv6600, {}},
        {QStringLiteral("VIRINVA.DAT"), FRM022SVinv, FRM022DVinv, FRM022Kvinv, {}},
        {QStringLiteral("VIROPRKM.DAT"), FRM022SVOprkm, FRM022DVOprkm, FRM022Kvoprkm, {}},
        {QStringLiteral("VIRSUB.DAT"), FRM022SVSub, FRM022DVSub, FRM022Kvsub, {}},
    };
    viri << sheets;
    TFRM022KVirPN2 *pn2 = FRM022KVirPN2;
    viri.append({QStringLiteral("VIRPN2.DAT"), FRM022SVirPN2, FRM022DVirPn2, pn2, {}, [pn2](bool shown) { pn2->SetPrikaziOznakoPN(shown); }});
    return viri;
}

} // namespace kqz
