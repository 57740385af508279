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
}

namespace {
template <typename T>
void free(T *&global)
{
    delete global;
    global = nullptr;
}
} // namespace

void UniciVire()
{
    free(FRM022SVPon);
    free(FRM022DVPon);
    free(FRM022KvPon);
    free(DM022vPon);
    free(DM022KvPon);
    free(FRM022SVpv);
    free(FRM022DVpv);
    free(FRM022Kpovp);
    free(DM022vpv);
    free(DM022Kpovp);
    free(FRM022SVIFI);
    free(FRM022DVIFI);
    free(FRM022KvIFI);
    free(FRM022SV5900);
    free(FRM022DV5900);
    free(FRM022Kv5900);
    free(FRM022SV41);
    free(FRM022DV41);
    free(FRM022Kv41);
    free(DM022VIFI);
    free(DM022KvIFI);
    free(DM022V5900);
    free(DM022Kv5900);
    free(DM022V41);
    free(DM022Kv41);
    free(FRM022SVdh);
    free(FRM022DVdh);
    free(FRM022Kvdh);
    free(DM022vdh);
    free(DM022Kvdh);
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
    return viri;
}

} // namespace kqz
