#include "U022Viri.h"

#include "D022Vir.h"
#include "Globals.h"
#include "errors.h"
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

#include <QPointer>

#include <deque>
#include <type_traits>

namespace kqz {

// VIR.DAT: the family's classes on its sheet, in the globals the other windows use.
TDM022KVir *DM022Kvdh = nullptr;
TDM022Vir *DM022vdh = nullptr;
TFRM022KVir *FRM022Kvdh = nullptr;
TFRM022DVir *FRM022DVdh = nullptr;
TFRM022SVir *FRM022SVdh = nullptr;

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
    // frees the windows, then the data modules
    void (*freeWindows)();
    void (*freeData)();
    void (*list)(QList<VirOken> &kinds);
    // the files of the kinds whose windows `windows` builds, from their data modules
    QStringList (*files)();
    bool (*built)();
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

// A plain kind that no code names but the kind table: its objects are held here, for as long as
// the program runs, and reached through the kind table (Viri) and their object names.
Kind plain(const KindSheet &(*sheet)())
{
    struct Objects {
        TDM022KVir *criterionData = nullptr;
        TDM022Vir *data = nullptr;
        TFRM022KVir *criterion = nullptr;
        TFRM022DVir *entry = nullptr;
        TFRM022SVir *list = nullptr;
    };
    static std::deque<Objects> held;   // a deque keeps its elements in place as it grows
    Objects &o = held.emplace_back();
    return plain(sheet, o.criterionData, o.data, o.criterion, o.entry, o.list);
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
    },
    [] {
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
    [] { return QStringList{DM022V41->Kapital().file, DM022V5900->Kapital().file, DM022VIFI->Kapital().file}; },
    [] { return FRM022DV41 != nullptr; },
};

// A kind with classes of its own in the family's shape: a criterion data module and a data
// module, then a criterion, an entry and a list window, each in its global; freed in reverse.
template <auto &criterionData, auto &data, auto &criterion, auto &entry, auto &list>
struct Own {
    template <typename Global>
    using Class = std::remove_pointer_t<std::remove_reference_t<Global>>;

    static void makeData(QObject *owner)
    {
        criterionData = new Class<decltype(criterionData)>(owner);
        data = new Class<decltype(data)>(owner);
    }
    static void makeWindows(QWidget *owner)
    {
        criterion = new Class<decltype(criterion)>(*criterionData, owner);
        entry = new Class<decltype(entry)>(*data, owner);
        entry->SetKriterijVrste(criterion);
        list = new Class<decltype(list)>(*data, owner);
    }
    static void freeWindows()
    {
        freeGlobal(list);
        freeGlobal(entry);
        freeGlobal(criterion);
    }
    static void freeData()
    {
        freeGlobal(data);
        freeGlobal(criterionData);
    }
    static void listed(QList<VirOken> &kinds) { kinds.append({entry->Sheet().file, list, entry, criterion, {}, {}, {}}); }
    static QStringList files() { return {data->Sheet().file}; }
    static bool built() { return entry != nullptr; }
    // The kind's row of the kind table without criterion hooks of its own.
    static constexpr Hooks hooks{makeData, makeWindows, freeWindows, freeData, listed, files, built};
};

using Povp = Own<DM022Kpovp, DM022vpv, FRM022Kpovp, FRM022DVpv, FRM022SVpv>;
using Pon = Own<DM022KvPon, DM022vPon, FRM022KvPon, FRM022DVPon, FRM022SVPon>;
using Vdc = Own<DM022Kvvdc, DM022vvdc, FRM022Kvvdc, FRM022DVvdc, FRM022SVvdc>;
using SkupKM = Own<DM022KvSkupKM, DM022vSkupKM, FRM022KvSkupKM, FRM022DVSkupKM, FRM022SVSkupKM>;
using Pn2 = Own<DM022KVirPN2, DM022VirPN2, FRM022KVirPN2, FRM022DVirPn2, FRM022SVirPN2>;

const Hooks kSkupKM{SkupKM::makeData, SkupKM::makeWindows, SkupKM::freeWindows, SkupKM::freeData, [](QList<VirOken> &kinds) {
                        TFRM022KvSkupKM *skupKM = FRM022KvSkupKM;
                        kinds.append({QStringLiteral("VIRSKUPKM.DAT"), FRM022SVSkupKM, FRM022DVSkupKM, skupKM, {}, {}, [skupKM] { skupKM->PrikaziSkupnost(); }});
                    },
                    SkupKM::files, SkupKM::built};

const Hooks kPn2{Pn2::makeData, Pn2::makeWindows, Pn2::freeWindows, Pn2::freeData, [](QList<VirOken> &kinds) {
                     TFRM022KVirPN2 *pn2 = FRM022KVirPN2;
                     kinds.append({QStringLiteral("VIRPN2.DAT"), FRM022SVirPN2, FRM022DVirPn2, pn2, {}, [pn2](bool shown) { pn2->SetPrikaziOznakoPN(shown); }, {}});
                 },
                 Pn2::files, Pn2::built};

// Every income kind, in the order the program creates them and the kind table lists them.
const QList<Kind> &Kinds()
{
    static const QList<Kind> kinds{
        plain(ListVdh, DM022Kvdh, DM022vdh, FRM022Kvdh, FRM022DVdh, FRM022SVdh),
        own(kCapital),
        own(Povp::hooks),
        own(Pon::hooks),
        own(Vdc::hooks),
        own(kSkupKM),
        plain(ListVaps),
        plain(ListVopr),
        plain(ListVobr),
        plain(ListVodiv),
        plain(ListV6600),
        plain(ListVinv),
        plain(ListVOprkm),
        plain(ListVSub),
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

namespace {

// The windows of kinds built after start-up go under the window given at start-up.
QPointer<QWidget> g_owner;

QStringList filesOf(const Kind &k) { return k.hooks ? k.hooks->files() : QStringList{k.sheet().file}; }

bool built(const Kind &k) { return k.hooks ? k.hooks->built() : *k.entry != nullptr; }

void freeWindows(const Kind &k)
{
    if (k.hooks) {
        k.hooks->freeWindows();
        return;
    }
    freeGlobal(*k.list);
    freeGlobal(*k.entry);
    freeGlobal(*k.criterion);
}

// Builds the kind's windows; what a failure left half built goes again.
void buildWindows(const Kind &k)
{
    if (built(k))
        return;
    try {
        if (k.hooks) {
            k.hooks->windows(g_owner);
            return;
        }
        *k.criterion = new TFRM022KVir(**k.criterionData, k.sheet(), g_owner);
        *k.entry = new TFRM022DVir(**k.data, g_owner);
        (*k.entry)->SetKriterijVrste(*k.criterion);
        *k.list = new TFRM022SVir(**k.data, g_owner);
    } catch (...) {
        freeWindows(k);
        throw;
    }
}

QList<VirOken> listed(const Kind &k)
{
    QList<VirOken> windows;
    if (k.hooks)
        k.hooks->list(windows);
    else
        windows.append({k.sheet().file, *k.list, *k.entry, *k.criterion, {}, {}, {}});
    return windows;
}

const Kind *kindOf(const QString &file)
{
    for (const Kind &k : Kinds())
        if (filesOf(k).contains(file))
            return &k;
    return nullptr;
}

} // namespace

void PripraviOknaVirov(QWidget *owner) { g_owner = owner; }

void UstvariOknaVirov(QWidget *owner)
{
    PripraviOknaVirov(owner);
    for (const Kind &k : Kinds())
        buildWindows(k);
}

QStringList DatotekeVirov()
{
    QStringList files;
    for (const Kind &k : Kinds())
        files += filesOf(k);
    return files;
}

bool OknaViraZgrajena(const QString &file)
{
    const Kind *k = kindOf(file);
    return k && built(*k);
}

VirOken OknaVira(const QString &file)
{
    const Kind *k = kindOf(file);
    if (!k)
        throw Error(QStringLiteral("No income kind %1").arg(file));
    buildWindows(*k);
    for (const VirOken &v : listed(*k))
        if (v.file == file)
            return v;
    throw Error(QStringLiteral("No windows of the income kind %1").arg(file));
}

void UniciVire()
{
    // the last created first; a kind's windows before its data modules
    const QList<Kind> &kinds = Kinds();
    for (auto k = kinds.rbegin(); k != kinds.rend(); ++k) {
        freeWindows(*k);
        if (k->hooks) {
            k->hooks->freeData();
            continue;
        }
        freeGlobal(*k->data);
        freeGlobal(*k->criterionData);
    }
}

QList<VirOken> Viri()
{
    QList<VirOken> viri;
    for (const Kind &k : Kinds()) {
        buildWindows(k);
        viri += listed(k);
    }
    return viri;
}

} // namespace kqz
