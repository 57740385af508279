#pragma once
// The tests that the delivery writers run on each line before writing it (PreveriZapis). Most
// files test that the line's row is found again with its payer and taxpayer registered in their
// roles and in the working year; VIRPOVP.DAT tests an averaged income against the VIR.DAT rows.
// A failed test puts its message into the error list of its run and answers false.
//
// A writer makes its test once a run: when the first line comes, the test reads the rows of the
// working year of every payer in one pass, with the taxpayers and the codes it joins them to,
// and answers every line of the run from what it read.

#include "ErrorList.h"
#include "U022Pisec.h"

#include <QString>

namespace kqz {

// The row of one file that the existence test looks for.
struct TObstoj {
    QString Tabela;             // the income table, "VirObr"
    QString Sifrant;            // the code list, "VrstaObr"; empty: the file has no kind code
    QString KljucSifranta;      // the column that joins the two, "ID_VrstaObr"
    QString StolpecSifre = QStringLiteral("Sifra");   // the code list's column of the kind code
    QString StolpecRezidenta;   // the table's residency column; empty: the file has none
    QString Besedilo;           // "VIROBR.DAT - podatki o ... za "
    QString Konec;              // " ni vnešenih dohodkov!"
};

// "rezident" for "R", "nerezident" otherwise.
QString BesedaRezidenta(const QString &rezident);

// The existence test: true when the row is there; otherwise the error
// "Med podatki " + file text + residency + "a z davčno številko " + taxpayer + closing text.
TPreveriVrstico PreverjanjeObstoja(const TObstoj &obstoj, ErrorList &napake);

// The test of an averaged income: a VIR.DAT row of the same payer, taxpayer, kind and residency
// in the working year must be there (else a warning) and the first of them (the lowest key) hold
// at least the amount (else an error).
TPreveriVrstico PreverjanjePovp(ErrorList &napake);

} // namespace kqz
