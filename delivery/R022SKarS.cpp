/*
 * Derives the per-payer sheet from TRPT022SKar::Oblika: its query sums all taxpayers together,
 * pages group by payer and residency, and the taxpayer's tax number label is cleared. The
 * constructor hands the result to TRPT022Povzetek.
 */
#include "R022SKarS.h"

#include "R022SKar.h"

namespace kqz {

namespace {

// The taxpayers' print without the taxpayers: per payer, kind and residency.
SummarySheet oblika()
{
    SummarySheet s = TRPT022SKar::Oblika();
    s.name = QStringLiteral("TRPT022SKarS");
    // The taxpayer is left out of GROUP BY, so one line sums one year, payer, kind and residency;
    // ORDER BY keeps each payer's residency lines together, as the group fields expect.
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.REZIDENT,")} + PersonColumns(false)
            + QStringList{
                QStringLiteral("       VRSTADOH.ID_VRSTADOH, VRSTADOH.SIFRA, VRSTADOH.NAZIV,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.STROSKI) STROSKI, SUM(VIR.PRISPEVKI) PRISPEVKI,"),
                QStringLiteral("       SUM(VIR.AKONTACIJARS) AKONTACIJARS, SUM(VIR.AKONTACIJAEU) AKONTACIJAEU"),
            }
            + SummaryJoins(QStringLiteral("VIRDOH"), QStringLiteral("VRSTADOH"), QStringLiteral("ID_VRSTADOH"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VRSTADOH.ID_VRSTADOH, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, VIR.ID_POSEBE, VIR.REZIDENT, VRSTADOH.SIFRA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.perTaxpayer = false;
    s.taxNumberLabel.clear();
    s.ending = TitleEnding::Year;
    // Indices 3 and 4 follow the column order of TRPT022SKar::Oblika.
    s.columns[3].title1 = QStringLiteral("Znesek akontacije");
    s.columns[4].residentsOnly = false;
    return s;
}

} // namespace

TRPT022SKarS::TRPT022SKarS() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
