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
