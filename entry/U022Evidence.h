#pragma once
// The registers of payers, taxpayers and communities as the program creates them: the data
// modules and the delete guard before the main window, the list and entry windows after it,
// each into its global reference, living until the program ends.

#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace kqz {

class TFRM000Dxxx;
class TFRM000Sxxx;

void UstvariPodatkeEvidenc(QObject *owner);
void UstvariOknaEvidenc(QWidget *owner);
// Frees the windows, then the data modules, and clears the globals.
void UniciEvidence();

// The registers by the names the main menu uses: "Zavezanci", "Izplacevalci", "Skupnosti".
struct EvidencaOken {
    QString name;
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
};
QList<EvidencaOken> Evidence();

} // namespace kqz
