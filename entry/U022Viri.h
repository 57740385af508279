#pragma once
// The income kinds as the program creates them: their data modules before the main window,
// their windows after it, living until the program ends. A kind's windows are built when they
// are first used (OknaVira), or all at once (UstvariOknaVirov). A kind that other code names has
// its objects in global references; the others are held by the table of the kinds.

#include <QList>
#include <QString>
#include <QStringList>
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

// VIR.DAT, whose windows other windows use. The other kinds without behaviour of their own
// are reached through the kind table (Viri) only.
extern TDM022KVir *DM022Kvdh;
extern TDM022Vir *DM022vdh;
extern TFRM022KVir *FRM022Kvdh;
extern TFRM022DVir *FRM022DVdh;
extern TFRM022SVir *FRM022SVdh;

// Creates every kind's data modules, then (after the main window) its windows, from one table
// of the kinds.
void UstvariPodatkeVirov(QObject *owner);
void UstvariOknaVirov(QWidget *owner);
// Names the window that owns the kinds' windows, which are then built on first use.
void PripraviOknaVirov(QWidget *owner);
// Frees the windows, then the data modules, and clears the references to them.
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
// Every kind's windows, built now where they were not.
QList<VirOken> Viri();
// The delivery files of the kinds, in the table's order.
QStringList DatotekeVirov();
// Whether the windows of the kind of `file` are built.
bool OknaViraZgrajena(const QString &file);
// The windows of the kind of `file`, built now (with the others of its group) if they were not;
// a failure to build them leaves none of them and raises.
VirOken OknaVira(const QString &file);

} // namespace kqz
