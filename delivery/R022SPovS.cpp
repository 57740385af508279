#include "R022SPovS.h"

#include "R022SPovO.h"

namespace kqz {

namespace {

// The taxpayers' print without the taxpayers: per payer, kind and residency, no year in the
// title.
SummarySheet oblika()
{
    SummarySheet s = TRPT022SPovO::Oblika();
    s.name = QStringLiteral("TRPT022SPovS");
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.REZIDENT,")} + PersonColumns(false)
            + QStringList{
                QStringLiteral("       VRSTADOHPOV.ID_VRSTADOHPOV, VRSTADOHPOV.SIFRA, VRSTADOHPOV.NAZIV,"),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.PRISPEVKI) PRISPEVKI, SUM(VIR.STROSKI) STROSKI"),
            }
            + SummaryJoins(QStringLiteral("VIRPOVP"), QStringLiteral("VRSTADOHPOV"), QStringLiteral("ID_VRSTADOHPOV"))
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VRSTADOHPOV.ID_VRSTADOHPOV, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.REZIDENT, VRSTADOHPOV.SIFRA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.perTaxpayer = false;
    s.taxNumberLabel.clear();
    s.ending = TitleEnding::None;
    // The periods of all taxpayers together are no period: the columns stay empty.
    for (int i : {3, 4}) {
        s.columns[i].kind = SummaryColumn::Kind::Blank;
        s.columns[i].field.clear();
        s.columns[i].field2.clear();
    }
    return s;
}

} // namespace

TRPT022SPovS::TRPT022SPovS() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
