#include "R022SVodivO.h"

#include "R022SVoprO.h"

namespace kqz {

namespace {

// The interest and dividends of their own tables, in the layout of the exempt income; no
// residency, the tax number printed as it is.
SummarySheet oblika()
{
    SummarySheet s = TRPT022SVoprO::Oblika();
    s.name = QStringLiteral("TRPT022SVodivO");
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC,")} + PersonColumns(true)
            + QStringList{
                QStringLiteral("       VRSTAODIV.SIFRA OZNAKA, VRSTAODIV.NAZIV,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK"),
            }
            + SummaryJoins(QStringLiteral("VIRODIV"), QStringLiteral("VRSTAODIV"), QStringLiteral("ID_VRSTAODIV"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VRSTAODIV.SIFRA"),
                QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, OZNAKA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE")};
    s.zeroTaxNumberEmpty = false;
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki so po ZDoh-2 oproščeni plačila dohodnine izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::Year;
    return s;
}

} // namespace

TRPT022SVodivO::TRPT022SVodivO() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
