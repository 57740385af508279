#include "R022SVobrO.h"

namespace kqz {

namespace {

SummarySheet oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SVobrO");
    s.sql = QStringList{
        QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC,"),
        QStringLiteral("       IZP.P_OSEBA IZPL_NAZ, IZP.SEDEZ ISEDEZ, IZP.DAVST IZPLDAVST,"),
        QStringLiteral("       ZAV.P_OSEBA IME, ZAV.PRIIMEK, ZAV.SEDEZ PSEDEZ, ZAV.DAVST,"),
        QStringLiteral("       VRSTAOBR.SIFRA OZNAKA, VRSTAOBR.NAZIV,"),
        QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK"),
        QStringLiteral("FROM VIROBR VIR, POSEBE IZP, POSEBE ZAV, VRSTAOBR"),
        QStringLiteral("WHERE VIR.ID_ZAVEZANEC = ZAV.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_POSEBE = IZP.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_VRSTAOBR = VRSTAOBR.ID_VRSTAOBR"),
        QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VRSTAOBR.SIFRA"),
        QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, OZNAKA"),
    };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE")};
    s.taxNumberLabel = QStringLiteral("Davcna številka");
    s.zeroTaxNumberEmpty = false;
    s.payerTaxNumberLabel = QStringLiteral("Davčna. št. izplačevalca");
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResident;
    s.codeField = QStringLiteral("OZNAKA");
    s.nameWidth = 600;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), SummaryColumn::Kind::Amount, true, false, 110},
    };
    return s;
}

} // namespace

TRPT022SVobrO::TRPT022SVobrO() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
