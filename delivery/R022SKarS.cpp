#include "R022SKarS.h"

namespace kqz {

namespace {

SummarySheet oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SKarS");
    s.sql = QStringList{
        QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.REZIDENT,"),
        QStringLiteral("       IZP.P_OSEBA IZPL_NAZ, IZP.SEDEZ ISEDEZ, IZP.DAVST IZPLDAVST,"),
        QStringLiteral("       VRSTADOH.ID_VRSTADOH, VRSTADOH.SIFRA, VRSTADOH.NAZIV,"),
        QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.STROSKI) STROSKI, SUM(VIR.PRISPEVKI) PRISPEVKI,"),
        QStringLiteral("       SUM(VIR.AKONTACIJARS) AKONTACIJARS, SUM(VIR.AKONTACIJAEU) AKONTACIJAEU"),
        QStringLiteral("FROM VIRDOH VIR, POSEBE ZAV, POSEBE IZP, VRSTADOH"),
        QStringLiteral("WHERE VIR.ID_ZAVEZANEC = ZAV.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_POSEBE = IZP.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_VRSTADOH = VRSTADOH.ID_VRSTADOH"),
        QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VRSTADOH.ID_VRSTADOH, VIR.REZIDENT"),
        QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, VIR.ID_POSEBE, VIR.REZIDENT, VRSTADOH.SIFRA"),
    };
    s.groupFields = QStringList{QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.perTaxpayer = false;
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::Year;
    using K = SummaryColumn::Kind;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Normirani"), QStringLiteral("stroški"), QStringLiteral("STROSKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Prispevki"), QString(), QStringLiteral("PRISPEVKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Znesek akontacije"), QStringLiteral("dohodnine"), QStringLiteral("AKONTACIJARS"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Odbitek davka"), QStringLiteral("tujina"), QStringLiteral("AKONTACIJAEU"), QString(), K::Amount, true, false, 110},
    };
    return s;
}

} // namespace

TRPT022SKarS::TRPT022SKarS() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
