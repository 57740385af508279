#include "R022Povzetki.h"

namespace kqz {

namespace {

// VIR.DAT: the kind's code, name and amounts, and the joins, the same per taxpayer and per payer.
QStringList karAmounts()
{
    return QStringList{
               QStringLiteral("       VRSTADOH.ID_VRSTADOH, VRSTADOH.SIFRA, VRSTADOH.NAZIV,"),
               QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.STROSKI) STROSKI, SUM(VIR.PRISPEVKI) PRISPEVKI,"),
               QStringLiteral("       SUM(VIR.AKONTACIJARS) AKONTACIJARS, SUM(VIR.AKONTACIJAEU) AKONTACIJAEU"),
           }
           + SummaryJoins(QStringLiteral("VIRDOH"), QStringLiteral("VRSTADOH"), QStringLiteral("ID_VRSTADOH"));
}

// VIR.DAT income per taxpayer and payer, one page group per taxpayer, payer and residency.
SummarySheet kar()
{
    SummarySheet s;
    // Grouped by the keys as well, so that two persons with one tax number never share a line.
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VIR.REZIDENT,")} + PersonColumns(true) + karAmounts()
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VRSTADOH.ID_VRSTADOH, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VIR.REZIDENT, VRSTADOH.SIFRA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.taxNumberLabel = QStringLiteral("Davčna številka:");
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResidency;
    using K = SummaryColumn::Kind;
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

// VIR.DAT income per payer (all taxpayers together), one page group per payer and residency: the
// taxpayers' print without the taxpayers.
SummarySheet karS()
{
    SummarySheet s = kar();
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.REZIDENT,")} + PersonColumns(false) + karAmounts()
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VRSTADOH.ID_VRSTADOH, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, VIR.ID_POSEBE, VIR.REZIDENT, VRSTADOH.SIFRA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.perTaxpayer = false;
    s.taxNumberLabel.clear();
    s.ending = TitleEnding::Year;
    s.columns[3].title1 = QStringLiteral("Znesek akontacije");
    s.columns[4].residentsOnly = false;
    return s;
}

// VIRPOVP.DAT averaged income per taxpayer and payer, with the periods the income is for.
SummarySheet povO()
{
    SummarySheet s;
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
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.taxNumberLabel = QStringLiteral("Davcna številka");
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki se povprečijo, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResidency;
    using K = SummaryColumn::Kind;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Prispevki za"), QStringLiteral("socialno varnost"), QStringLiteral("PRISPEVKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Normirani"), QStringLiteral("stroški"), QStringLiteral("STROSKI"), QString(), K::Amount, true, false, 110},
        {QStringLiteral("Od meseca"), QStringLiteral("leta"), QStringLiteral("MESOD"), QStringLiteral("LETOOD"), K::Period, false, false, 110},
        {QStringLiteral("Do meseca"), QStringLiteral("leta"), QStringLiteral("MESDO"), QStringLiteral("LETODO"), K::Period, false, false, 110},
    };
    return s;
}

// VIRPOVP.DAT averaged income per payer (all taxpayers together): the taxpayers' print without
// the taxpayers, per payer, kind and residency, no year in the title.
SummarySheet povS()
{
    SummarySheet s = povO();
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

// VIROPR.DAT exempt income per taxpayer and payer, in whole units.
SummarySheet voprO()
{
    SummarySheet s;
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
    s.codeField = QStringLiteral("OZNAKA");
    s.decimals = 0;
    s.nameWidth = 600;
    s.columns = {
        {QStringLiteral("Dohodek"), QString(), QStringLiteral("ZNESEK"), QString(), SummaryColumn::Kind::Amount, true, false, 110},
    };
    return s;
}

// The interest and dividends (VIRODIV.DAT) and the interest on bank deposits (VIROBR.DAT) per
// taxpayer and payer: each from its own tables, its code read as OZNAKA, in the layout of the
// exempt income; no residency, the tax number printed as it is.
SummarySheet interest(const QString &incomeTable, const QString &codeList, const QString &codeKey)
{
    SummarySheet s = voprO();
    s.sql = QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC,")} + PersonColumns(true)
            + QStringList{
                QStringLiteral("       %1.SIFRA OZNAKA, %1.NAZIV,").arg(codeList),
                QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK"),
            }
            + SummaryJoins(incomeTable, codeList, codeKey)
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, %1.SIFRA").arg(codeList),
                QStringLiteral("ORDER BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, OZNAKA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE")};
    s.zeroTaxNumberEmpty = false;
    return s;
}

// VIRODIV.DAT interest and dividends, in whole units.
SummarySheet vodivO()
{
    SummarySheet s = interest(QStringLiteral("VIRODIV"), QStringLiteral("VRSTAODIV"), QStringLiteral("ID_VRSTAODIV"));
    s.title = QStringLiteral("Povzetek obračuna vrste dohodkov, ki so po ZDoh-2 oproščeni plačila dohodnine izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::Year;
    return s;
}

// VIROBR.DAT interest on bank deposits, for residents, in cents, with the payer's tax number.
SummarySheet vobrO()
{
    SummarySheet s = interest(QStringLiteral("VIROBR"), QStringLiteral("VRSTAOBR"), QStringLiteral("ID_VRSTAOBR"));
    s.payerTaxNumberLabel = QStringLiteral("Davčna. št. izplačevalca");
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearResident;
    s.note = QStringLiteral("V eurih na dve decimalni mesti");
    s.decimals = 2;
    return s;
}

// One summary: its name and its sheet.
struct Row {
    const char *name;
    SummarySheet (*sheet)();
};

const Row kRows[] = {
    {"TRPT022SKar", kar},
    {"TRPT022SKarS", karS},
    {"TRPT022SPovO", povO},
    {"TRPT022SPovS", povS},
    {"TRPT022SVoprO", voprO},
    {"TRPT022SVodivO", vodivO},
    {"TRPT022SVobrO", vobrO},
};

SummarySheet sheetOf(const Row &row)
{
    SummarySheet s = row.sheet();
    s.name = QLatin1String(row.name);
    return s;
}

} // namespace

QList<SummarySheet> SummarySheets()
{
    QList<SummarySheet> out;
    for (const Row &r : kRows)
        out << sheetOf(r);
    return out;
}

SummarySheet SummarySheetNamed(const QString &name)
{
    for (const Row &r : kRows)
        if (name == QLatin1String(r.name))
            return sheetOf(r);
    return SummarySheet();
}

} // namespace kqz
