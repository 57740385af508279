/*
 * Creates and frees the payer, taxpayer and community registers. UstvariPodatkeEvidenc makes the
 * data modules first. The windows are then either all built by UstvariOknaEvidenc or, after
 * PripraviOknaEvidenc, built one register at a time when OknaEvidence asks for them. A table ties
 * each register name to getters for its global windows and to the functions that build and free
 * them, and UniciEvidence frees the windows before the modules they use.
 */
#include "U022Evidence.h"

#include "D022Osebe.h"
#include "D022PodrejeniPosebe.h"
#include "D022Skupnosti.h"
#include "F022DOsebe.h"
#include "F022DSkupnosti.h"
#include "F022SOsebe.h"
#include "F022SSkupnosti.h"
#include "Globals.h"
#include "errors.h"

#include <QPointer>

namespace kqz {

void UstvariPodatkeEvidenc(QObject *owner)
{
    // The register windows take these modules by reference, so the modules must exist before any
    // window is built.
    DM022Zav = new TDM022Osebe(ListZav(), owner);
    DM022Izp = new TDM022Osebe(ListIzp(), owner);
    DM022Skupnosti = new TDM022Skupnosti(owner);
    DM022PodrejeniPosebe = new TDM022PodrejeniPosebe(owner);
}

namespace {

// The windows of registers built after start-up go under the window named at start-up.
QPointer<QWidget> g_owner;
// Set only by PripraviOknaEvidenc and cleared by UniciEvidence. While it is set, OknaEvidence
// builds any missing windows.
bool g_onDemand = false;

// A register's windows, in the order they are built, and how.
struct Register {
    // The name used by the main menu and matched by registerOf.
    const char *name;
    // Reads the global, so an unbuilt window shows as null.
    TFRM000Sxxx *(*list)();
    TFRM000Dxxx *(*entry)();
    void (*build)(QWidget *owner);
    void (*free)();
};

const Register kRegisters[] = {
    {"Izplacevalci", [] { return static_cast<TFRM000Sxxx *>(FRM022SIzp); }, [] { return static_cast<TFRM000Dxxx *>(FRM022DIzp); },
     [](QWidget *owner) {
         FRM022SIzp = new TFRM022SOsebe(*DM022Izp, owner);
         FRM022DIzp = new TFRM022DOsebe(*DM022Izp, owner);
     },
     [] {
         freeGlobal(FRM022SIzp);
         freeGlobal(FRM022DIzp);
     }},
    {"Zavezanci", [] { return static_cast<TFRM000Sxxx *>(FRM022SZav); }, [] { return static_cast<TFRM000Dxxx *>(FRM022DZav); },
     [](QWidget *owner) {
         FRM022SZav = new TFRM022SOsebe(*DM022Zav, owner);
         FRM022DZav = new TFRM022DOsebe(*DM022Zav, owner);
     },
     [] {
         freeGlobal(FRM022SZav);
         freeGlobal(FRM022DZav);
     }},
    {"Skupnosti", [] { return static_cast<TFRM000Sxxx *>(FRM022SSkupnosti); }, [] { return static_cast<TFRM000Dxxx *>(FRM022DSkupnosti); },
     [](QWidget *owner) {
         FRM022DSkupnosti = new TFRM022DSkupnosti(*DM022Skupnosti, owner);
         FRM022SSkupnosti = new TFRM022SSkupnosti(&DM022Skupnosti->QZav, owner);
     },
     [] {
         freeGlobal(FRM022DSkupnosti);
         freeGlobal(FRM022SSkupnosti);
     }},
};

// Both windows must exist; one window of the pair on its own counts as unbuilt.
bool built(const Register &r) { return r.list() && r.entry(); }

// Builds the register's windows; what a failure left half built goes again.
void buildWindows(const Register &r)
{
    if (built(r))
        return;
    try {
        // If building throws, free also removes the window that was already made, so the register
        // is left with neither, and the exception goes on to the caller.
        r.build(g_owner);
    } catch (...) {
        r.free();
        throw;
    }
}

const Register *registerOf(const QString &name)
{
    // Exact, case-sensitive match against the table's names; an unknown name yields null.
    for (const Register &r : kRegisters)
        if (name == QLatin1String(r.name))
            return &r;
    return nullptr;
}

} // namespace

void PripraviOknaEvidenc(QWidget *owner)
{
    g_owner = owner;
    // Nothing is built here; each register's windows appear on the first OknaEvidence call for it.
    g_onDemand = true;
}

void UstvariOknaEvidenc(QWidget *owner)
{
    g_owner = owner;
    // Registers that are already built are skipped, so only the missing ones are made.
    for (const Register &r : kRegisters)
        buildWindows(r);
}

QStringList ImenaEvidenc()
{
    QStringList names;
    for (const Register &r : kRegisters)
        names << QLatin1String(r.name);
    return names;
}

bool OknaEvidenceZgrajena(const QString &name)
{
    const Register *r = registerOf(name);
    return r && built(*r);
}

EvidencaOken OknaEvidence(const QString &name)
{
    const Register *r = registerOf(name);
    // An unknown name raises before anything is built.
    if (!r)
        throw Error(QStringLiteral("No register %1").arg(name));
    // Outside on-demand mode the windows are returned as they stand, null if they were never
    // built.
    if (g_onDemand)
        buildWindows(*r);
    return {name, r->list(), r->entry()};
}

void UniciEvidence()
{
    // Cleared first, so a later OknaEvidence call does not build windows on the freed data
    // modules.
    g_onDemand = false;
    // The windows go before the data modules because they hold references to them.
    for (const Register &r : kRegisters)
        r.free();
    freeGlobal(DM022Zav);
    freeGlobal(DM022Izp);
    freeGlobal(DM022Skupnosti);
    freeGlobal(DM022PodrejeniPosebe);
}

} // namespace kqz
