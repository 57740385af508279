/*
 * Builds the sheet of the VIR.DAT income summary per taxpayer and payer and passes it to
 * TRPT022Povzetek, which lays out the page groups, lines and totals from it.
 */
#include "R022SKar.h"

namespace kqz {

SummarySheet TRPT022SKar::Oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SKar");
    // Grouped by the keys as well, so that two persons with one tax number never share a line.
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VIR.REZIDENT,")} + PersonColumns(true)
            + QStringList{
                QStringLiteral("       VRSTADOH.ID_VRSTADOH, VRSTADOH.SIFRA, VRSTADOH.NAZIV,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.STROSKI) STROSKI, SUM(VIR.PRISPEVKI) PRISPEVKI,"),
                QStringLiteral("       SUM(VIR.AKONTACIJARS) AKONTACIJARS, SUM(VIR.AKONTACIJAEU) AKONTACIJAEU"),
            }
            + SummaryJoins(QStringLiteral("VIRDOH"), QStringLiteral("VRSTADOH"), QStringLiteral("ID_VRSTADOH"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VRSTADOH.ID_VRSTADOH, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VIR.REZIDENT, VRSTADOH.SIFRA"),
            };
    // A page group breaks when any of these three fields changes, so the ORDER BY must keep the
    // rows of one taxpayer, payer and residency together.
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.taxNumberLabel = QStringLiteral("Davčna številka:");
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    // The title ends with the year, then " za REZIDENTA RS:" or " za NEREZIDENTA RS:" by the
    // group's residency.
    s.ending = TitleEnding::YearResidency;
    using K = SummaryColumn::Kind;
    // Every column is summed on the SKUPAJ line; the last is residents-only, so non-resident
    // groups show blank titles there and a zero total.
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Normirani"), QStringLiteral("stroški"), QStringLiteral("STROSKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Prispevki"), QString(), QStringLiteral("PRISPEVKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Znesek akont."), QStringLiteral("dohodnine"), QStringLiteral("AKONTACIJARS"), QString(), K::Amount, true, false, 110},
        // Foreign tax is for residents only.
        {QStringLiteral("Odbitek davka"), QStringLiteral("tujina"), QStringLiteral("AKONTACIJAEU"), QString(), K::Amount, true, true, 110},
    };
    return s;
}

// Oblika runs before the base is constructed, so it must not read this object's state.
TRPT022SKar::TRPT022SKar() : TRPT022Povzetek(Oblika()) {}

} // namespace kqz
