#include "R022SVodivO.h"

namespace kqz {

namespace {

SummarySheet oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SVodivO");
    // The interest and dividends of their own tables, under the layout of the exempt income.
    s.sql = QStringList{
        QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC,"),
        QStringLiteral("       IZP.P_OSEBA IZPL_NAZ, IZP.SEDEZ ISEDEZ, IZP.DAVST IZPLDAVST,"),
        QStringLiteral("       ZAV.P_OSEBA IME, ZAV.PRIIMEK, ZAV.SEDEZ PSEDEZ, ZAV.DAVST,"),
        QStringLiteral("       VRSTAODIV.SIFRA OZNAKA, VRSTAODIV.NAZIV,"),
        QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK"),
        QStringLiteral("FROM VIRODIV VIR, POSEBE IZP, POSEBE ZAV, VRSTAODIV"),
        QStringLiteral("WHERE VIR.ID_ZAVEZANEC = ZAV.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_POSEBE = IZP.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_VRSTAODIV = VRSTAODIV.ID_VRSTAODIV"),
        QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VRSTAODIV.SIFRA"),
        QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, OZNAKA"),
    };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE")};
    s.taxNumberLabel = QStringLiteral("Davcna številka");
    s.zeroTaxNumberEmpty = false;
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki so po ZDoh-2 oproščeni plačila dohodnine izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::Year;
    s.note = QStringLiteral("V tolarjih brez stotinov");
    s.codeField = QStringLiteral("OZNAKA");
    s.decimals = 0;
    s.nameWidth = 600;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), SummaryColumn::Kind::Amount, true, false, 110},
    };
    return s;
}

} // namespace

TRPT022SVodivO::TRPT022SVodivO() : TRPT022Povzetek(oblika()) {}

} // namespace kqz
