#pragma once
// The income kinds as the program creates them: their data modules before the main window,
// their windows after it, each into its global reference, living until the program ends.

#include <QList>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace kqz {

class TFRM000Dxxx;
class TFRM000Kxxx;
class TFRM000Sxxx;
class TFRM022KVir;
class TFRM022DVir;
class TFRM022SVir;
class TDM022Vir;
class TDM022KVir;

// The kinds without behaviour of their own: the family's classes on their sheets.
extern TDM022KVir *DM022Kvdh, *DM022Kvaps, *DM022Kvopr, *DM022Kvobr, *DM022Kvodiv, *DM022Kv6600, *DM022Kvinv, *DM022Kvoprkm, *DM022Kvsub;
extern TDM022Vir *DM022vdh, *DM022vaps, *DM022vopr, *DM022vobr, *DM022vodiv, *DM022v6600, *DM022vinv, *DM022vOprkm, *DM022vSub;
extern TFRM022KVir *FRM022Kvdh, *FRM022Kvaps, *FRM022Kvopr, *FRM022Kvobr, *FRM022Kvodiv, *FRM022Kv6600, *FRM022Kvinv, *FRM022Kvoprkm,
    *FRM022Kvsub;
extern TFRM022DVir *FRM022DVdh, *FRM022DVaps, *FRM022DVopr, *FRM022DVobr, *FRM022DVodiv, *FRM022DV6600, *FRM022DVinv, *FRM022DVOprkm,
    *FRM022DVSub;
extern TFRM022SVir *FRM022SVdh, *FRM022SVaps, *FRM022SVopr, *FRM022SVobr, *FRM022SVodiv, *FRM022SV6600, *FRM022SVinv, *FRM022SVOprkm,
    *FRM022SVSub;

// Creates every kind's data modules, then (after the main window) its windows, each into its
// global, from one table of the kinds.
void UstvariPodatkeVirov(QObject *owner);
void UstvariOknaVirov(QWidget *owner);
// Frees the windows, then the data modules, and clears the globals.
void UniciVire();

// An income kind's windows as the kind table takes them.
struct VirOken {
    QString file;                 // "VIR.DAT"
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
    TFRM022KVir *criterion = nullptr;
    // The capital-gains kinds: shows or hides the capital-type criterion.
    std::function<void(bool)> SetPrikaziVrstoKapitala;
    // VIRPN2.DAT: shows or hides the plan criterion.
    std::function<void(bool)> SetPrikaziOznakoPN;
    // VIRSKUPKM.DAT: shows the community criterion for a delivery.
    std::function<void()> PrikaziSkupnost;
};
QList<VirOken> Viri();

} // namespace kqz
