/*
 * Defines the exempt-income sheet, with one amount column in whole units. TRPT022SVobrO and
 * TRPT022SVodivO copy this sheet and replace its query, title and units.
 */
#include "R022SVoprO.h"

namespace kqz {

SummarySheet TRPT022SVoprO::Oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SVoprO");
    // MIN(VIR.DATUM) gives each line its earliest date, which orders lines that share a code.
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VIR.REZIDENT,")} + PersonColumns(true)
            + QStringList{
                QStringLiteral("       VRSTAOPRO.OZNAKA, VRSTAOPRO.NAZIV, VRSTAOPRO.CLEN, VRSTAOPRO.TOCKA,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, MIN(VIR.DATUM) DATUM"),
            }
            + SummaryJoins(QStringLiteral("VIROPR"), QStringLiteral("VRSTAOPRO"), QStringLiteral("ID_VRSTAOPRO"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VRSTAOPRO.OZNAKA, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VIR.REZIDENT, VRSTAOPRO.OZNAKA, DATUM"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.taxNumberLabel = QStringLiteral("Davcna številka");
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki so po Zdoh-2 oproščeni plačila dohodnine izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResidency;
    s.note = QStringLiteral("V tolarjih brez stotinov");
    // Lines are coded by OZNAKA; the derived sheets alias their SIFRA to that name.
    s.codeField = QStringLiteral("OZNAKA");
    s.decimals = 0;
    // With a single amount column, the name column can take a width of 600.
    s.nameWidth = 600;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), SummaryColumn::Kind::Amount, true, false, 110},
    };
    return s;
}

TRPT022SVoprO::TRPT022SVoprO() : TRPT022Povzetek(Oblika()) {}

} // namespace kqz
