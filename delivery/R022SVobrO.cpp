#include "R022SVobrO.h"

#include "R022SVoprO.h"

namespace kqz {

namespace {

// Interest on bank deposits, for residents: in the layout of the exempt income, in cents, with
// the payer's tax number, the taxpayer's printed as it is.
SummarySheet oblika()
{
    SummarySheet s = TRPT022SVoprO::Oblika();
    s.name = QStringLiteral("TRPT022SVobrO");
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC,")} + PersonColumns(true)
            + QStringList{
                QStringLiteral("       VRSTAOBR.SIFRA OZNAKA, VRSTAOBR.NAZIV,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK"),
            }
            + SummaryJoins(QStringLiteral("VIROBR"), QStringLiteral("VRSTAOBR"), QStringLiteral("ID_VRSTAOBR"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VRSTAOBR.SIFRA"),
                QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, OZNAKA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE")};
    s.zeroTaxNumberEmpty = false;
    s.payerTaxNumberLabel = QStringLiteral("Davčna. št. izplačevalca");
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResident;
    s.note = QStringLiteral("V eurih na dve decimalni mesti");
    s.decimals = 2;
    return s;
}

} // namespace

TRPT022SVobrO::TRPT022SVobrO() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
