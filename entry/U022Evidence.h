#pragma once
// The registers of payers, taxpayers and communities as the program creates them: the data
// modules and the delete guard before the main window, the list and entry windows after it
// (all at once, or each register's when it is first used), each into its global reference,
// living until the program ends.

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace kqz {

class TFRM000Dxxx;
class TFRM000Sxxx;

void UstvariPodatkeEvidenc(QObject *owner);
void UstvariOknaEvidenc(QWidget *owner);
// Names the window that owns the registers' windows, which are then built on first use.
void PripraviOknaEvidenc(QWidget *owner);
// Frees the windows, then the data modules, and clears the globals.
void UniciEvidence();

// The registers by the names the main menu uses: "Zavezanci", "Izplacevalci", "Skupnosti".
struct EvidencaOken {
    QString name;
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
};
QStringList ImenaEvidenc();
bool OknaEvidenceZgrajena(const QString &name);
// The register's windows; built now where they are built on first use (PripraviOknaEvidenc). A
// failure to build them leaves none of them and raises.
EvidencaOken OknaEvidence(const QString &name);

} // namespace kqz
