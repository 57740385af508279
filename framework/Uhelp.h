#pragma once
// The help topics of the program's windows and commands: paths of pages below the help
// directory (help.h opens them).

#include <QMap>
#include <QString>

namespace kqz {

struct THelpRec {
    THelpRec();

    QString Izplacevalci;        // payers list window
    QString IzplacevalciVnos;    // payers entry window
    QString Zavezanci;           // taxpayers list and entry windows
    QString Skupnosti;           // communities list and entry windows
    QString PregledPodatkov;     // income list windows and the review commands
    QString IzpisPodatkov;       // print commands
    QString DostavaULMO;         // VIR.DAT, VIRPOVP.DAT and VIRAPS.DAT delivery; the VIR.DAT and VIRVDC.DAT imports
    QString PogostaVprasanja;    // entry windows of VIROPR, VIROPRKM, VIRSUB; introduction; "Zakonska podlaga"
    QString UvozPodatkov;        // import window and import commands
    QString UmikPodatkov;        // withdrawal wizard
    QString DeloSProgramom;      // main window, year dialog, introduction window (F1)
    QString Pomoc;               // about window

    // By delivery file name ("VIR.DAT", "VIR5200.DAT", ...): the topic of its delivery command
    // and of its entry window.
    QMap<QString, QString> Dostava;
    QMap<QString, QString> Vnos;
};

// Filled when the program starts.
extern THelpRec HelpRec;

} // namespace kqz
