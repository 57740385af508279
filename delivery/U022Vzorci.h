#pragma once
// The delivery files other than VIR.DAT as data of the one writer engine: each file's line
// layout, data query (its criterion's names: the family's VIR and IZP, the capital kinds' own
// tables and POSEBE, VIRPN2's VirPN2, del and zav), totals rows, pre-write test and closing rule.

#include "U022Pisec.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kqz {

struct VzorecDatoteke {
    QString Datoteka;           // "VIROBR.DAT"
    QString Modul;              // the writer's object name, "DM022PVObr"
    TOpisDatoteke (*Opis)();
    QStringList SQL;            // the data query, one clause a line
};

// Fields 1 to 6 of the amount files and VIR.DAT: year, payer, running number, taxpayer's tax
// number, first name and surname, from the columns named.
TVrsta GlavaVrstice(const char *davIz = "DavIz", const char *davZa = "DavZa", const char *ime = "NazZa", const char *priimek = "PriZa");

// Every file of this module, in the order of the delivery kind codes.
const QList<VzorecDatoteke> &Vzorci();
// The layout of one of them; raises Error for another file.
TOpisDatoteke OpisDatoteke(const QString &file);

} // namespace kqz
