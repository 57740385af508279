/*
 * Defines the averaged-income sheet per taxpayer, payer and residency, with the period each income
 * is for. Oblika is static, so TRPT022SPovS can start from it; the constructor passes the sheet to
 * TRPT022Povzetek.
 */
#include "R022SPovO.h"

namespace kqz {

SummarySheet TRPT022SPovO::Oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SPovO");
    // The periods are part of a line: income of one kind for two periods prints as two lines,
    // each with its own period.
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VIR.REZIDENT,")} + PersonColumns(true)
            + QStringList{
                QStringLiteral("       VRSTADOHPOV.ID_VRSTADOHPOV, VRSTADOHPOV.SIFRA, VRSTADOHPOV.NAZIV,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.PRISPEVKI) PRISPEVKI, SUM(VIR.STROSKI) STROSKI,"),
                QStringLiteral("       VIR.MESOD, VIR.LETOOD, VIR.MESDO, VIR.LETODO"),
            }
            + SummaryJoins(QStringLiteral("VIRPOVP"), QStringLiteral("VRSTADOHPOV"), QStringLiteral("ID_VRSTADOHPOV"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VRSTADOHPOV.ID_VRSTADOHPOV, VIR.REZIDENT,"),
                QStringLiteral("       VIR.LETOOD, VIR.MESOD, VIR.LETODO, VIR.MESDO"),
                QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VIR.REZIDENT, VRSTADOHPOV.SIFRA,"),
                QStringLiteral("       VIR.LETOOD, VIR.MESOD"),
            };
    // The query selects the period fields without an aggregate and groups on them, so each kind
    // splits into one line per distinct period, ordered by year and then month. The page groups
    // use the fields that come before the kind in ORDER BY.
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.taxNumberLabel = QStringLiteral("Davcna številka");
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki se povprečijo, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResidency;
    using K = SummaryColumn::Kind;
    // The last two columns pair a month field with a year field (MESOD with LETOOD, MESDO with
    // LETODO) under kind Period. TRPT022SPovS blanks indices 3 and 4, so these columns must stay
    // last.
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Prispevki za"), QStringLiteral("socialno varnost"), QStringLiteral("PRISPEVKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Normirani"), QStringLiteral("stroški"), QStringLiteral("STROSKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Od meseca"), QStringLiteral("leta"), QStringLiteral("MESOD"), QStringLiteral("LETOOD"), K::Period, false, false, 110},
        {QStringLiteral("Do meseca"), QStringLiteral("leta"), QStringLiteral("MESDO"), QStringLiteral("LETODO"), K::Period, false, false, 110},
    };
    return s;
}

TRPT022SPovO::TRPT022SPovO() : TRPT022Povzetek(Oblika()) {}

} // namespace kqz
