#include "R022SPovS.h"

namespace kqz {

namespace {

SummarySheet oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SPovS");
    s.sql = QStringList{
        QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.REZIDENT,"),
        QStringLiteral("       IZP.P_OSEBA IZPL_NAZ, IZP.SEDEZ ISEDEZ, IZP.DAVST IZPLDAVST,"),
        QStringLiteral("       VRSTADOHPOV.ID_VRSTADOHPOV, VRSTADOHPOV.SIFRA, VRSTADOHPOV.NAZIV,"),
        QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.PRISPEVKI) PRISPEVKI, SUM(VIR.STROSKI) STROSKI"),
        QStringLiteral("FROM VIRPOVP VIR, POSEBE IZP, POSEBE ZAV, VRSTADOHPOV"),
        QStringLiteral("WHERE VIR.ID_ZAVEZANEC = ZAV.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_POSEBE = IZP.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_VRSTADOHPOV = VRSTADOHPOV.ID_VRSTADOHPOV"),
        QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VRSTADOHPOV.ID_VRSTADOHPOV, VIR.REZIDENT"),
        QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.REZIDENT, VRSTADOHPOV.SIFRA"),
    };
    s.groupFields = QStringList{QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.perTaxpayer = false;
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki se povprečijo, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::None;
    using K = SummaryColumn::Kind;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Prispevki za"), QStringLiteral("socialno varnost"), QStringLiteral("PRISPEVKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Normirani"), QStringLiteral("stroški"), QStringLiteral("STROSKI"), QString(), K::Amount, true, false, 110},
        // The periods of all taxpayers together are no period: the columns stay empty.
        {QStringLiteral("Od meseca"), QStringLiteral("leta"), QString(), QString(), K::Blank, false, false, 110},
        {QStringLiteral("Do meseca"), QStringLiteral("leta"), QString(), QString(), K::Blank, false, false, 110},
    };
    return s;
}

} // namespace

TRPT022SPovS::TRPT022SPovS() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
