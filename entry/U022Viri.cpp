#include "U022Viri.h"

#include "D022Vir.h"
#include "Globals.h"
#include "F022DVir.h"
#include "F022KVir.h"
#include "F022SVir.h"
#include "D022vdh.h"
#include "D022vaps.h"
#include "D022vopr.h"
#include "D022vobr.h"
#include "D022vodiv.h"
#include "D022v6600.h"
#include "D022vinv.h"
#include "D022vOprkm.h"
#include "D022vSub.h"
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
#include "D022KVirPN2.h"
#include "F022DVirPN2.h"
#include "F022KVirPN2.h"
#include "F022SVirPn2.h"

namespace kqz {

// The plain kinds: the family's classes on their sheets.
TDM022KVir *DM022Kvdh = nullptr, *DM022Kvaps = nullptr, *DM022Kvopr = nullptr, *DM022Kvobr = nullptr, *DM022Kvodiv = nullptr,
           *DM022Kv6600 = nullptr, *DM022Kvinv = nullptr, *DM022Kvoprkm = nullptr, *DM022Kvsub = nullptr;
TDM022Vir *DM022vdh = nullptr, *DM022vaps = nullptr, *DM022vopr = nullptr, *DM022vobr = nullptr, *DM022vodiv = nullptr,
          *DM022v6600 = nullptr, *DM022vinv = nullptr, *DM022vOprkm = nullptr, *DM022vSub = nullptr;
TFRM022KVir *FRM022Kvdh = nullptr, *FRM022Kvaps = nullptr, *FRM022Kvopr = nullptr, *FRM022Kvobr = nullptr, *FRM022Kvodiv = nullptr,
            *FRM022Kv6600 = nullptr, *FRM022Kvinv = nullptr, *FRM022Kvoprkm = nullptr, *FRM022Kvsub = nullptr;
TFRM022DVir *FRM022DVdh = nullptr, *FRM022DVaps = nullptr, *FRM022DVopr = nullptr, *FRM022DVobr = nullptr, *FRM022DVodiv = nullptr,
            *FRM022DV6600 = nullptr, *FRM022DVinv = nullptr, *FRM022DVOprkm = nullptr, *FRM022DVSub = nullptr;
TFRM022SVir *FRM022SVdh = nullptr, *FRM022SVaps = nullptr, *FRM022SVopr = nullptr, *FRM022SVobr = nullptr, *FRM022SVodiv = nullptr,
            *FRM022SV6600 = nullptr, *FRM022SVinv = nullptr, *FRM022SVOprkm = nullptr, *FRM022SVSub = nullptr;

// The kinds with classes of their own.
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
TFRM022SVirPN2 *FRM022SVirPN2 = nullptr;

namespace {

// A kind with behaviour of its own brings its classes: it creates its data modules and its
// windows into its globals, frees them, and names its windows for the kind table.
struct Hooks {
    void (*data)(QObject *owner);
    void (*windows)(QWidget *owner);
    void (*destroy)();
    void (*list)(QList<VirOken> &kinds);
};

// A kind of the table: a plain kind's sheet and the globals its family objects go into, or
// the hooks of a kind with classes of its own (the three capital-gains kinds share one row).
struct Kind {
    const KindSheet &(*sheet)();
    TDM022KVir **criterionData;
    TDM022Vir **data;
    TFRM022KVir **criterion;
    TFRM022DVir **entry;
    TFRM022SVir **list;
    const Hooks *hooks;
};

Kind plain(const KindSheet &(*sheet)(), TDM022KVir *&criterionData, TDM022Vir *&data, TFRM022KVir *&criterion, TFRM022DVir *&entry,
           TFRM022SVir *&list)
{
    return {sheet, &criterionData, &data, &criterion, &entry, &list, nullptr};
}

Kind own(const Hooks &hooks) { return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hooks}; }

const Hooks kCapital{
    [](QObject *owner) {
        DM022Kv41 = new TDM022Kv41(owner, ListV41());
        DM022V41 = new TDM022V41(owner);
        DM022Kv5900 = new TDM022Kv41(owner, ListV5900());
        DM022V5900 = new TDM022V5900(owner);
        DM022KvIFI = new TDM022Kv41(owner, ListVIFI());
        DM022VIFI = new TDM022VIFI(owner);
    },
    [](QWidget *owner) {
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
    },
    [] {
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
    },
    [](QList<VirOken> &kinds) {
        const struct {
            TFRM022SV41 *list;
            TFRM022DV41 *entry;
            TFRM022Kv41 *criterion;
        } kapital[] = {{FRM022SV41, FRM022DV41, FRM022Kv41}, {FRM022SV5900, FRM022DV5900, FRM022Kv5900}, {FRM022SVIFI, FRM022DVIFI, FRM022KvIFI}};
        for (const auto &k : kapital) {
            TFRM022Kv41 *criterion = k.criterion;
            kinds.append({k.entry->Kapital().file, k.list, k.entry, criterion, [criterion](bool shown) { criterion->SetPrikaziVrstoKapitala(shown); }, {}, {}});
        }
    },
};

const Hooks kPovp{
    [](QObject *owner) {
        DM022Kpovp = new TDM022Kpovp(owner);
        DM022vpv = new TDM022vpv(owner);
    },
    [](QWidget *owner) {
        FRM022Kpovp = new TFRM022Kpovp(*DM022Kpovp, owner);
        FRM022DVpv = new TFRM022DVpv(*DM022vpv, owner);
        FRM022DVpv->SetKriterijVrste(FRM022Kpovp);
        FRM022SVpv = new TFRM022SVpv(*DM022vpv, owner);
    },
    [] {
        freeGlobal(FRM022SVpv);
        freeGlobal(FRM022DVpv);
        freeGlobal(FRM022Kpovp);
        freeGlobal(DM022vpv);
        freeGlobal(DM022Kpovp);
    },
    [](QList<VirOken> &kinds) { kinds.append({QStringLiteral("VIRPOVP.DAT"), FRM022SVpv, FRM022DVpv, FRM022Kpovp, {}, {}, {}}); },
};

const Hooks kPon{
    [](QObject *owner) {
        DM022KvPon = new TDM022KvPon(owner);
        DM022vPon = new TDM022vPon(owner);
    },
    [](QWidget *owner) {
        FRM022KvPon = new TFRM022KvPon(*DM022KvPon, owner);
        FRM022DVPon = new TFRM022DVPon(*DM022vPon, owner);
        FRM022DVPon->SetKriterijVrste(FRM022KvPon);
        FRM022SVPon = new TFRM022SVPon(*DM022vPon, owner);
    },
    [] {
        freeGlobal(FRM022SVPon);
        freeGlobal(FRM022DVPon);
        freeGlobal(FRM022KvPon);
        freeGlobal(DM022vPon);
        freeGlobal(DM022KvPon);
    },
    [](QList<VirOken> &kinds) { kinds.append({QStringLiteral("VIRPON.DAT"), FRM022SVPon, FRM022DVPon, FRM022KvPon, {}, {}, {}}); },
};

const Hooks kVdc{
    [](QObject *owner) {
        DM022Kvvdc = new TDM022Kvvdc(owner);
        DM022vvdc = new TDM022vvdc(owner);
    },
    [](QWidget *owner) {
        FRM022Kvvdc = new TFRM022Kvvdc(*DM022Kvvdc, owner);
        FRM022DVvdc = new TFRM022DVvdc(*DM022vvdc, owner);
        FRM022DVvdc->SetKriterijVrste(FRM022Kvvdc);
        FRM022SVvdc = new TFRM022SVvdc(*DM022vvdc, owner);
    },
    [] {
        freeGlobal(FRM022SVvdc);
        freeGlobal(FRM022DVvdc);
        freeGlobal(FRM022Kvvdc);
        freeGlobal(DM022vvdc);
        freeGlobal(DM022Kvvdc);
    },
    [](QList<VirOken> &kinds) { kinds.append({QStringLiteral("VIRVDC.DAT"), FRM022SVvdc, FRM022DVvdc, FRM022Kvvdc, {}, {}, {}}); },
};

const Hooks kSkupKM{
    [](QObject *owner) {
        DM022KvSkupKM = new TDM022KvSkupKM(owner);
        DM022vSkupKM = new TDM022vSkupKM(owner);
    },
    [](QWidget *owner) {
        FRM022KvSkupKM = new TFRM022KvSkupKM(*DM022KvSkupKM, owner);
        FRM022DVSkupKM = new TFRM022DVSkupKM(*DM022vSkupKM, owner);
        FRM022DVSkupKM->SetKriterijVrste(FRM022KvSkupKM);
        FRM022SVSkupKM = new TFRM022SVSkupKM(*DM022vSkupKM, owner);
    },
    [] {
        freeGlobal(FRM022SVSkupKM);
        freeGlobal(FRM022DVSkupKM);
        freeGlobal(FRM022KvSkupKM);
        freeGlobal(DM022vSkupKM);
        freeGlobal(DM022KvSkupKM);
    },
    [](QList<VirOken> &kinds) {
        TFRM022KvSkupKM *skupKM = FRM022KvSkupKM;
        kinds.append({QStringLiteral("VIRSKUPKM.DAT"), FRM022SVSkupKM, FRM022DVSkupKM, skupKM, {}, {}, [skupKM] { skupKM->PrikaziSkupnost(); }});
    },
};

const Hooks kPn2{
    [](QObject *owner) {
        DM022KVirPN2 = new TDM022KVirPN2(owner);
        DM022VirPN2 = new TDM022VirPN2(owner);
    },
    [](QWidget *owner) {
        FRM022KVirPN2 = new TFRM022KVirPN2(*DM022KVirPN2, owner);
        FRM022DVirPn2 = new TFRM022DVirPn2(*DM022VirPN2, owner);
        FRM022DVirPn2->SetKriterijVrste(FRM022KVirPN2);
        FRM022SVirPN2 = new TFRM022SVirPN2(*DM022VirPN2, owner);
    },
    [] {
        freeGlobal(FRM022SVirPN2);
        freeGlobal(FRM022DVirPn2);
        freeGlobal(FRM022KVirPN2);
        freeGlobal(DM022VirPN2);
        freeGlobal(DM022KVirPN2);
    },
    [](QList<VirOken> &kinds) {
        TFRM022KVirPN2 *pn2 = FRM022KVirPN2;
        kinds.append({QStringLiteral("VIRPN2.DAT"), FRM022SVirPN2, FRM022DVirPn2, pn2, {}, [pn2](bool shown) { pn2->SetPrikaziOznakoPN(shown); }, {}});
    },
};

// Every income kind, in the order the program creates them and the kind table lists them.
const QList<Kind> &Kinds()
{
    static const QList<Kind> kinds{
        plain(ListVdh, DM022Kvdh, DM022vdh, FRM022Kvdh, FRM022DVdh, FRM022SVdh),
        own(kCapital),
        own(kPovp),
        own(kPon),
        own(kVdc),
        own(kSkupKM),
        plain(ListVaps, DM022Kvaps, DM022vaps, FRM022Kvaps, FRM022DVaps, FRM022SVaps),
        plain(ListVopr, DM022Kvopr, DM022vopr, FRM022Kvopr, FRM022DVopr, FRM022SVopr),
        plain(ListVobr, DM022Kvobr, DM022vobr, FRM022Kvobr, FRM022DVobr, FRM022SVobr),
        plain(ListVodiv, DM022Kvodiv, DM022vodiv, FRM022Kvodiv, FRM022DVodiv, FRM022SVodiv),
        plain(ListV6600, DM022Kv6600, DM022v6600, FRM022Kv6600, FRM022DV6600, FRM022SV6600),
        plain(ListVinv, DM022Kvinv, DM022vinv, FRM022Kvinv, FRM022DVinv, FRM022SVinv),
        plain(ListVOprkm, DM022Kvoprkm, DM022vOprkm, FRM022Kvoprkm, FRM022DVOprkm, FRM022SVOprkm),
        plain(ListVSub, DM022Kvsub, DM022vSub, FRM022Kvsub, FRM022DVSub, FRM022SVSub),
        own(kPn2),
    };
    return kinds;
}

} // namespace

void UstvariPodatkeVirov(QObject *owner)
{
    for (const Kind &k : Kinds()) {
        if (k.hooks) {
            k.hooks->data(owner);
            continue;
        }
        *k.criterionData = new TDM022KVir(k.sheet(), owner);
        *k.data = new TDM022Vir(k.sheet(), owner);
    }
}

void UstvariOknaVirov(QWidget *owner)
{
    for (const Kind &k : Kinds()) {
        if (k.hooks) {
            k.hooks->windows(owner);
            continue;
        }
        *k.criterion = new TFRM022KVir(**k.criterionData, k.sheet(), owner);
        *k.entry = new TFRM022DVir(**k.data, owner);
        (*k.entry)->SetKriterijVrste(*k.criterion);
        *k.list = new TFRM022SVir(**k.data, owner);
    }
}

void UniciVire()
{
    // the last created first; a kind's windows before its data modules
    const QList<Kind> &kinds = Kinds();
    for (auto k = kinds.rbegin(); k != kinds.rend(); ++k) {
        if (k->hooks) {
            k->hooks->destroy();
            continue;
        }
        freeGlobal(*k->list);
        freeGlobal(*k->entry);
        freeGlobal(*k->criterion);
        freeGlobal(*k->data);
        freeGlobal(*k->criterionData);
    }
}

QList<VirOken> Viri()
{
    QList<VirOken> viri;
    for (const Kind &k : Kinds()) {
        if (k.hooks)
            k.hooks->list(viri);
        else
            viri.append({k.sheet().file, *k.list, *k.entry, *k.criterion, {}, {}, {}});
    }
    return viri;
}

} // namespace kqz
