/*
 * Checks the income-summary reports end to end. A fresh register fixture holds payers and
 * taxpayers; rows are added to the VIR tables; each report is run with a year criterion merged
 * into its query; the laid-out pages are inspected by band and item names, and sometimes by the
 * text of the PDF written from them. Later tests drive the same reports through the main menu's
 * print commands: the criterion dialog and the print preview are answered by scripted handlers,
 * and each preview prints to a PDF. Every test that creates the forms, menu or year dialog
 * destroys them again before it ends.
 */
#include "R022Povzetki.h"
#include "R022SPdz1.h"
#include "R022SPon.h"
#include "F022KVir.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "U022Izpisi.h"
#include "U022Meni.h"
#include "tables.h"
#include "testkinds.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "dbwidgets.h"
#include "Uzlijsql.h"
#include "database.h"
#include "registerfixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace kqz;

namespace {

// This criterion line restricts the VIR tables to 2013. The VIRPN2 report uses its own line on
// virPN2.LLLL instead.
const QString kYear = QStringLiteral("WHERE VIR.LL='2013'");

// The words of a page's lines with the blanks between them collapsed.
QStringList lines(const QString &page)
{
    // Blank lines are dropped and runs of whitespace collapse to one space, so PDF text can be
    // matched whole line by line regardless of column spacing.
    QStringList out;
    for (const QString &l : page.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

// Runs the report as the print command does: the criterion merged into its query, opened, laid
// out, then the query closed and its SQL put back.
template <typename R>
std::vector<ReportPage> run(R &report, DataSet &query, const QStringList &conditions, const QString &pdf = QString())
{
    // The designed SQL is saved before MergeSql changes it and restored after close. Each run and
    // each test therefore starts from the query as designed, which karResidency and printCommand
    // check.
    const QStringList designed = query.SQL;
    MergeSql(conditions, query.SQL);
    query.open();
    // Pages are laid out while the query is open. The PDF, when a path is given, is written from
    // the same open data before the query closes.
    std::vector<ReportPage> pages = report.layout();
    if (!pdf.isEmpty())
        report.writePdf(pdf);
    query.close();
    query.SQL = designed;
    return pages;
}

QStringList bandsOf(const ReportPage &page)
{
    QStringList out;
    for (const PlacedBand &b : page.bands)
        out << b.name;
    return out;
}

QString textOf(const ReportPage &page, const QString &item)
{
    for (const ReportItem &i : page.items)
        if (i.name == item)
            return i.text;
    return QStringLiteral("<none>");
}

// Every text of one item name on the page, in order.
QStringList textsOf(const ReportPage &page, const QString &item)
{
    QStringList out;
    for (const ReportItem &i : page.items)
        if (i.name == item)
            out << i.text;
    return out;
}

} // namespace

class TestIzpisi : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RegisterFixture> f;
    // Person keys returned by the fixture. brez and brez2 share the tax number "00000000" on
    // purpose.
    double payer = 0, payer2 = 0, novak = 0, brez = 0, brez2 = 0;

    // Where a test writes its PDF file: KQZ_REPORT_DIR keeps them to be looked at.
    QString pdfFile(const QString &name) const
    {
        // Without KQZ_REPORT_DIR, PDFs go into the fixture's own root. Setting it keeps them
        // somewhere they can be inspected after the run.
        const QString dir = qEnvironmentVariableIsEmpty("KQZ_REPORT_DIR") ? f->env.root() : qEnvironmentVariable("KQZ_REPORT_DIR");
        return dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    }

private slots:
    void init()
    {
        // Each test gets a new fixture with these five persons added first, in this order.
        // groupsNeverMerge depends on payer being key 1 and payer2 key 2.
        f = std::make_unique<test::RegisterFixture>();
        payer = f->addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("10000005"));
        payer2 = f->addPerson(QStringLiteral("P"), QStringLiteral("Zadruga z.o.o."), QString(), QStringLiteral("20000007"));
        novak = f->addPerson(QStringLiteral("Z"), QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("30000009"));
        brez = f->addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Brez"), QStringLiteral("00000000"));
        brez2 = f->addPerson(QStringLiteral("Z"), QStringLiteral("Eva"), QStringLiteral("Tudibrez"), QStringLiteral("00000000"));
    }
    void cleanup() { f.reset(); }

    // A resident and a non-resident group of one taxpayer and payer, on paper.
    void karResidency()
    {
        // Every row goes to the same payer and taxpayer with Stroski 1, Prispevki 2 and
        // AkontacijaRS 3. Only the amount, the foreign advance and residency vary.
        auto vir = [&](int kind, double znesek, double eu, const char *rez) {
            f->addRow(QStringLiteral("VirDoh"), {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"ID_VrstaDoh", kind},
                                                 {"Znesek", znesek}, {"Stroski", 1.0}, {"Prispevki", 2.0}, {"AkontacijaRS", 3.0},
                                                 {"AkontacijaEU", eu}, {"Rezident", rez}});
        };
        vir(1, 1000.0, 5.0, "R");
        vir(2, 200.0, 6.0, "R");
        vir(1, 300.0, 7.0, "N");
        // The row is inserted as 2013 and then moved to 2012, so only the year line of the
        // criterion keeps it out of the totals.
        vir(1, 999.0, 9.0, "R");   // another year: left out by the criterion
        execSql(f->db(), QStringLiteral("UPDATE VirDoh SET LL = '2012' WHERE Znesek = 999"));
        TRPT022Povzetek r(SummarySheetNamed(QStringLiteral("TRPT022SKar")));
        const QString pdf = pdfFile(QStringLiteral("kar"));
        // Residency splits the group into two pages, with the "N" page first. Residents total
        // 1000+200=1.200,00 income, costs 2,00, contributions 4,00, advances 6,00 and foreign
        // 5+6=11,00. Non-residents total 300,00 / 1,00 / 2,00 / 3,00.
        const auto pages = run(r, r.QKar, {kYear, QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(payer)}, pdf);
        QCOMPARE(pages.size(), size_t(2));
        const QStringList text = test::pdfPages(pdf);
        QCOMPARE(text.size(), 2);
        // "N" before "R"
        const QStringList nerez = lines(text.at(0));
        const QStringList rez = lines(text.at(1));
        QVERIFY2(rez.first().startsWith(QStringLiteral("Datum izpisa: ")), qPrintable(rez.first()));
        QVERIFY(nerez.first().startsWith(QStringLiteral("Datum izpisa: ")));
        QVERIFY(rez.contains(QStringLiteral("Naziv izplačevalca: Podjetje d.o.o.")));
        QVERIFY(rez.contains(QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.2013 za REZIDENTA RS:")));
        QVERIFY(nerez.contains(QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.2013 za NEREZIDENTA RS:")));
        QVERIFY(rez.contains(QStringLiteral("Davčna številka: 30000009")));
        QVERIFY(rez.contains(QStringLiteral("Ime in priimek: Janez Novak")));
        QVERIFY(rez.contains(QStringLiteral("V eurih na dve decimalni mesti")));
        QVERIFY(rez.contains(QStringLiteral("Dohodek Normirani Prispevki Znesek akont. Odbitek davka")));
        QVERIFY(rez.contains(QStringLiteral("stroški dohodnine tujina")));
        QVERIFY(rez.contains(QStringLiteral("SKUPAJ: 1.200,00 2,00 4,00 6,00 11,00")));
        // Non-residents: no foreign-tax titles, amounts or total.
        QVERIFY(nerez.contains(QStringLiteral("Dohodek Normirani Prispevki Znesek akont.")));
        QVERIFY(nerez.contains(QStringLiteral("stroški dohodnine")));
        QVERIFY(nerez.contains(QStringLiteral("SKUPAJ: 300,00 1,00 2,00 3,00")));
        // The non-resident's foreign amount of 7 appears nowhere, because that page has no
        // foreign-tax column.
        QVERIFY(nerez.filter(QStringLiteral("7,00")).isEmpty());
        // The query is as it was designed.
        QVERIFY(!r.QKar.active());
        QCOMPARE(r.QKar.SQL.filter(QStringLiteral("2013")).size(), 0);
    }

    // The totals are the sums of the printed, rounded values.
    void roundedTotals_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("VIR.DAT for taxpayers") << "TRPT022SKar";
        QTest::newRow("VIR.DAT for payers") << "TRPT022SKarS";
        QTest::newRow("VIRPOVP.DAT for taxpayers") << "TRPT022SPovO";
        QTest::newRow("VIRPOVP.DAT for payers") << "TRPT022SPovS";
        QTest::newRow("VIRPON.DAT") << "TRPT022SPon";
    }
    void roundedTotals()
    {
        QFETCH(QString, report);
        UstvariIzpise();
        const auto forms = Izpisi();
        // The report must be listed among the forms UstvariIzpise creates, and it must also be
        // reachable by name through Povzetek.
        auto it = std::find_if(forms.begin(), forms.end(), [&](const IzpisObrazec &o) { return o.name == report; });
        QVERIFY(it != forms.end());
        TRPT022Povzetek *r = Povzetek(report);
        QVERIFY(r);
        const QVariantMap common{{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"Rezident", "R"}};
        // Each row copies the common year, payer, taxpayer and residency, then adds the table's
        // kind column and its amounts.
        auto row = [&](const QString &table, const QString &kindColumn, int kind, const QVariantMap &amounts) {
            QVariantMap v = common;
            v.insert(kindColumn, kind);
            v.insert(amounts);
            f->addRow(table, v);
        };
        const QString amountItem = QStringLiteral("QRLZnesek1");
        if (report.startsWith(QLatin1String("TRPT022SKar"))) {
            // Two amounts of 1.006 each print as 1,01. The total must be 2,02, the sum of the
            // printed values, rather than 2.012 rounded to 2,01.
            row("VirDoh", "ID_VrstaDoh", 1, {{"Znesek", 1.006}});
            row("VirDoh", "ID_VrstaDoh", 2, {{"Znesek", 1.006}});
        } else if (report.startsWith(QLatin1String("TRPT022SPov"))) {
            row("VirPovp", "ID_VrstaDohPov", 1, {{"Znesek", 1.006}, {"MesOd", "01"}, {"LetoOd", "2012"}, {"MesDo", "12"}, {"LetoDo", "2012"}});
            row("VirPovp", "ID_VrstaDohPov", 2, {{"Znesek", 1.006}, {"MesOd", "01"}, {"LetoOd", "2012"}, {"MesDo", "12"}, {"LetoDo", "2012"}});
        } else {
            // The VIRPON report reads ZnesekO, so its rounding case is set on that column. Kinds 3
            // and 4 give two separate lines.
            row("VirPon", "ID_VrstaPon", 3, {{"ZnesekO", 1.006}});
            row("VirPon", "ID_VrstaPon", 4, {{"ZnesekO", 1.006}});
        }
        const auto pages = run(*r, r->QKar, {kYear});
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(textsOf(pages[0], amountItem), (QStringList{QStringLiteral("1,01"), QStringLiteral("1,01")}));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj1")), QStringLiteral("2,02"));
        UniciIzpise();
    }

    // "00000000" prints empty, except in the interest reports.
    void zeroTaxNumber_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kindColumn");
        QTest::addColumn<QString>("printed");
        QTest::newRow("VIR.DAT") << "VirDoh" << "ID_VrstaDoh" << "";
        QTest::newRow("VIRPOVP.DAT") << "VirPovp" << "ID_VrstaDohPov" << "";
        QTest::newRow("VIROPR.DAT") << "VirOpr" << "ID_VrstaOpro" << "";
        QTest::newRow("VIRPON.DAT") << "VirPon" << "ID_VrstaPon" << "";
        QTest::newRow("VIROBR.DAT") << "VirObr" << "ID_VrstaObr" << "00000000";
        QTest::newRow("VIRODIV.DAT") << "VirOdiv" << "ID_VrstaOdiv" << "00000000";
    }
    void zeroTaxNumber()
    {
        QFETCH(QString, table);
        QFETCH(QString, kindColumn);
        QFETCH(QString, printed);
        // One value map serves all six tables. It carries both Znesek and ZnesekO, since the
        // VIRPON report reads ZnesekO, and only the kind column differs.
        f->addRow(table, {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", brez}, {kindColumn, 1}, {"Znesek", 10.0}, {"ZnesekO", 10.0},
                          {"Rezident", "R"}});
        UstvariIzpise();
        // Maps each table to the taxpayer-side report that prints it.
        const QHash<QString, QString> byTable{{"VirDoh", "TRPT022SKar"}, {"VirPovp", "TRPT022SPovO"}, {"VirOpr", "TRPT022SVoprO"},
                                              {"VirPon", "TRPT022SPon"}, {"VirObr", "TRPT022SVobrO"}, {"VirOdiv", "TRPT022SVodivO"}};
        TRPT022Povzetek *r = Povzetek(byTable.value(table));
        QVERIFY(r);
        const auto pages = run(*r, r->QKar, {kYear});
        QCOMPARE(pages.size(), size_t(1));
        // QRDBText6 holds the printed tax number and QRDBText3 the taxpayer's name. The name must
        // print even where the number prints empty.
        QCOMPARE(textOf(pages[0], QStringLiteral("QRDBText6")), printed);
        QCOMPARE(textOf(pages[0], QStringLiteral("QRDBText3")), QStringLiteral("Ana Brez"));
        UniciIzpise();
    }

    // Groups are told apart by their keys as they are: two taxpayers with one tax number, and key
    // pairs whose digits would join to the same text, are each a group of their own.
    void groupsNeverMerge()
    {
        // Persons up to the keys 11 and 12.
        while (f->addPerson(QStringLiteral("Z"), QStringLiteral("Polnilo"), QStringLiteral("X"), QStringLiteral("40000001")) < 12) {
        }
        // Person 12 becomes a payer named Dvanajsti. Person 1 is renamed "A Prvi", which puts that
        // payer first if pages are ordered by name.
        execSql(f->db(), QStringLiteral("UPDATE POsebe SET PF = 'P', P_Oseba = 'Dvanajsti' WHERE ID_POsebe = 12"));
        execSql(f->db(), QStringLiteral("UPDATE POsebe SET P_Oseba = 'A Prvi' WHERE ID_POsebe = 1"));
        // Two taxpayers under payer 1 share "00000000", and the pairs (2, 11) and (12, 1) both
        // read "112" when written taxpayer key first. Each of these must still form its own group.
        for (const QVariantList &r : {QVariantList{1, brez}, QVariantList{1, brez2}, QVariantList{2, 11}, QVariantList{12, 1}})
            f->addRow(QStringLiteral("VirObr"),
                      {{"LL", "2013"}, {"ID_POsebe", r.at(0)}, {"ID_Zavezanec", r.at(1)}, {"ID_VrstaObr", 1}, {"Znesek", 5.0}});
        TRPT022Povzetek r(SummarySheetNamed(QStringLiteral("TRPT022SVobrO")));
        const auto pages = run(r, r.QKar, {kYear});
        // payer 1: Brez and Tudibrez apart; payer 2 (taxpayer 11); payer 12 (taxpayer 1)
        QCOMPARE(pages.size(), size_t(4));
        QStringList names;
        for (const ReportPage &p : pages) {
            names << textOf(p, QStringLiteral("QRDBText3"));
            QCOMPARE(textOf(p, QStringLiteral("QRLSkupaj1")), QStringLiteral("5,00"));
        }
        QCOMPARE(names.mid(0, 2), (QStringList{QStringLiteral("Ana Brez"), QStringLiteral("Eva Tudibrez")}));
        QCOMPARE(textOf(pages[3], QStringLiteral("QRDBIzplNaz")), QStringLiteral("Dvanajsti"));
        // The first page's payer is key 1, whose tax number 10000005 must still print after the
        // rename.
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLIzplDavSt")), QStringLiteral("Davčna. št. izplačevalca"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRDBIzplDavSt")), QStringLiteral("10000005"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLNaslov")),
                 QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.2013 za REZIDENTA RS:"));
    }

    // A group longer than a page: the column titles at the top of its further pages, the group
    // header only where a group begins.
    void continuationPages()
    {
        // Forty-two lines of 1000.4 for one payer and taxpayer fill more than a page. A second
        // payer's single line of 2.5 starts its own group on the third page.
        for (int kind = 1; kind <= 42; ++kind)
            f->addRow(QStringLiteral("VirOpr"), {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"ID_VrstaOpro", kind},
                                                 {"Znesek", 1000.4}, {"Rezident", "R"}});
        f->addRow(QStringLiteral("VirOpr"), {{"LL", "2013"}, {"ID_POsebe", payer2}, {"ID_Zavezanec", novak}, {"ID_VrstaOpro", 1},
                                             {"Znesek", 2.5}, {"Rezident", "R"}});
        TRPT022Povzetek r(SummarySheetNamed(QStringLiteral("TRPT022SVoprO")));
        const QString pdf = pdfFile(QStringLiteral("opr"));
        const auto pages = run(r, r.QKar, {kYear}, pdf);
        QCOMPARE(pages.size(), size_t(3));
        const QStringList first = bandsOf(pages[0]), second = bandsOf(pages[1]), third = bandsOf(pages[2]);
        // A group header (QRGHeader) appears only where a group begins, on pages 0 and 2. The
        // column-title band QRBandGlava appears only on page 1, where the first group continues.
        QVERIFY(first.contains(QStringLiteral("QRGHeader")));
        QVERIFY(!first.contains(QStringLiteral("QRBandGlava")));
        QVERIFY(second.contains(QStringLiteral("QRBandGlava")));
        QVERIFY(!second.contains(QStringLiteral("QRGHeader")));
        QVERIFY(third.contains(QStringLiteral("QRGHeader")));
        QVERIFY(!third.contains(QStringLiteral("QRBandGlava")));
        QCOMPARE(first.count(QStringLiteral("QRDetail")) + second.count(QStringLiteral("QRDetail")), 42);
        // Whole units: 1000,4 prints 1.000 and the total is 42 x 1.000.
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek1")).first(), QStringLiteral("1.000"));
        QCOMPARE(textOf(pages[1], QStringLiteral("QRLSkupaj1")), QStringLiteral("42.000"));
        QCOMPARE(textOf(pages[2], QStringLiteral("QRLSkupaj1")), QStringLiteral("3"));
        const QStringList text = test::pdfPages(pdf);
        QCOMPARE(text.size(), 3);
        QVERIFY(text.at(0).contains(QStringLiteral("V tolarjih brez stotinov")));
        QVERIFY(text.at(0).contains(QStringLiteral("Naziv izplačevalca:")));
        QVERIFY(!text.at(1).contains(QStringLiteral("Naziv izplačevalca:")));
        QVERIFY(text.at(1).contains(QStringLiteral("Dohodek")));
        QVERIFY(text.at(1).contains(QStringLiteral("SKUPAJ:")));
        // The PDF check confirms that the continuation page repeats the column titles and total
        // but not the payer header.
        QVERIFY(lines(text.at(0)).contains(QStringLiteral("Davcna številka 30000009")));
    }

    // The VIRODIV report reads the VIRODIV tables.
    void odivReadsItsOwnTables()
    {
        f->addRow(QStringLiteral("VirOdiv"), {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"ID_VrstaOdiv", 1},
                                              {"Znesek", 1234.5}, {"Rezident", "R"}});
        // A VirOpr row of 77 for the same people must not reach the VIRODIV report.
        f->addRow(QStringLiteral("VirOpr"), {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"ID_VrstaOpro", 1},
                                             {"Znesek", 77.0}, {"Rezident", "R"}});
        TRPT022Povzetek r(SummarySheetNamed(QStringLiteral("TRPT022SVodivO")));
        const auto pages = run(r, r.QKar, {kYear});
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRDBSifra")), QStringList{QStringLiteral("5800")});
        // 1234.5 prints in whole units as 1.235, both on its line and in the total.
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek1")), QStringList{QStringLiteral("1.235")});
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj1")), QStringLiteral("1.235"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLNaslov")),
                 QStringLiteral("Povzetek obračuna vrste dohodkov, ki so po ZDoh-2 oproščeni plačila dohodnine izplačanih v obdobju od "
                                "01.01. do 31.12.2013"));
    }

    // Averaged income: each period its own line; the payers' print leaves the periods out.
    void periods()
    {
        // Every row carries Prispevki 1 and Stroski 2, and a period ending in December of its
        // start year.
        auto row = [&](int kind, double znesek, const char *mesOd, const char *letoOd) {
            f->addRow(QStringLiteral("VirPovp"), {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"ID_VrstaDohPov", kind},
                                                  {"Znesek", znesek}, {"Prispevki", 1.0}, {"Stroski", 2.0}, {"MesOd", mesOd},
                                                  {"LetoOd", letoOd}, {"MesDo", "12"}, {"LetoDo", letoOd}, {"Rezident", "R"}});
        };
        row(1, 100.0, "01", "2011");
        row(1, 200.0, "03", "2012");
        row(2, 50.0, "05", "2012");
        TRPT022Povzetek o(SummarySheetNamed(QStringLiteral("TRPT022SPovO")));
        // The taxpayers' print gives each row its own line, with periods as "MM. YYYY". Totals are
        // 100+200+50=350,00, contributions 3,00 and costs 6,00. No fourth total item exists on
        // this page.
        auto pages = run(o, o.QKar, {kYear});
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek1")), (QStringList{"100,00", "200,00", "50,00"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek4")), (QStringList{"01. 2011", "03. 2012", "05. 2012"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek5")), (QStringList{"12. 2011", "12. 2012", "12. 2012"}));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj1")), QStringLiteral("350,00"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj2")), QStringLiteral("3,00"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj3")), QStringLiteral("6,00"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj4")), QStringLiteral("<none>"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLDavSt")), QStringLiteral("Davcna številka"));
        TRPT022Povzetek s(SummarySheetNamed(QStringLiteral("TRPT022SPovS")));
        // The payers' print sums by kind (100+200=300,00 and 50,00) and leaves both period columns
        // empty. It prints no taxpayer name, and its title has no year.
        pages = run(s, s.QKar, {kYear});
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek1")), (QStringList{"300,00", "50,00"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek4")), (QStringList{"", ""}));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLNaslov")),
                 QStringLiteral("Povzetek obračuna vrste dohodkov, ki se povprečijo, izplačanih v obdobju od 01.01. do 31.12."));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRDBText3")), QStringLiteral("<none>"));
    }

    // VIRPON: the payments under the lines of 7110, 7111 and 7210 only; rows without income for
    // taxation left out.
    void ponPayments()
    {
        // Every row has Znesek 1. The report reads ZnesekO and DohodninaO, and Datum gives the
        // payment date.
        auto row = [&](int kind, double zneseko, double dohodninao, const char *datum, const char *ll = "2013") {
            f->addRow(QStringLiteral("VirPon"), {{"LL", ll}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"ID_VrstaPon", kind},
                                                 {"Znesek", 1.0}, {"ZnesekO", zneseko}, {"DohodninaO", dohodninao}, {"Datum", datum},
                                                 {"Rezident", "R"}});
        };
        // The two 2013 kind-1 payments merge into one 250,00 line. Each also gets a sub-line of
        // its own with its amount and its date, printed without leading zeros.
        row(1, 100.0, 10.0, "2013-01-31");   // 7110
        row(1, 150.0, 15.0, "2013-02-28");
        row(1, 999.0, 99.0, "2012-02-28", "2012");   // another year: neither line nor payment
        // The kind-3 line of 70,00 has no payment sub-lines. The total 100+150+70 = 320,00 and tax
        // 10+15+7 = 32,00 leave out the kind-8 row, whose ZnesekO is 0.
        row(3, 70.0, 7.0, "2013-03-31");     // 7120: no payment lines
        row(8, 0.0, 5.0, "2013-04-30");      // nothing for taxation: left out
        TRPT022SPon r;
        const QString pdf = pdfFile(QStringLiteral("pon"));
        const auto pages = run(r, r.QKar, {kYear}, pdf);
        QCOMPARE(pages.size(), size_t(1));
        // Only the detail and sub-detail bands are kept, and their order shows the two payments
        // printed right under the first line.
        QCOMPARE(bandsOf(pages[0]).filter(QRegularExpression(QStringLiteral("^QR(Detail|SubDetail1)$"))),
                 (QStringList{"QRDetail", "QRSubDetail1", "QRSubDetail1", "QRDetail"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRDBSifra")), (QStringList{"7110", "7120"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek1")), (QStringList{"250,00", "70,00"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZnesek3")), (QStringList{"", ""}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRSubZnesek1")), (QStringList{"100,00", "150,00"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRSubZnesek3")), (QStringList{"31.1.2013", "28.2.2013"}));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj1")), QStringLiteral("320,00"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupaj2")), QStringLiteral("32,00"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLNaslov")),
                 QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.2013."));
        const QStringList text = lines(test::pdfPages(pdf).value(0));
        QVERIFY(text.contains(QStringLiteral("Dav. št. izplačevalca: 10000005")));
        QVERIFY(text.contains(QStringLiteral("Dohodek za obdavčitev Prispevki za socialno varnost, ki Datum")));
        QVERIFY(text.contains(QStringLiteral("se nanašajo na dohodek za obdavčitev izplačila")));
    }

    // VIRPN2: one line per insured person with the sum of the person's premiums, numbered in the
    // page group of employer and plan, and the plan's totals.
    void pensionPremiums()
    {
        // Every row shares the account number, entry date and payment date. Only employer, insured
        // person, plan and the two amounts vary.
        auto row = [&](double employer, double insured, const char *plan, double premija, double obv) {
            f->addRow(QStringLiteral("VirPN2"), {{"LLLL", "2013"}, {"ID_Delodajalec", employer}, {"ID_Zavarovanec", insured}, {"OznakaPN", plan},
                                                 {"StevPDR", "SI56 0123"}, {"ZnesekPremije", premija}, {"ZnesekObvPri", obv},
                                                 {"DatVstopaZav", "2010-05-01"}, {"DatVplacila", "2013-01-15"}});
        };
        // Novak's three PN-A premiums of 1.006 each print as 1,01 and sum to 3,03. His
        // contribution is the last row's 200.006, shown as 200,01, not a sum of the three.
        row(payer, novak, "PN-A", 1.006, 100.004);
        row(payer, novak, "PN-A", 1.006, 100.004);
        row(payer, novak, "PN-A", 1.006, 200.006);   // the last row's contribution counts
        row(payer, brez, "PN-A", 10.0, 50.0);
        row(payer, brez, "PN-B", 20.0, 60.0);
        row(payer, novak, "PN-A", 5.0, 5.0);
        // The 5/5 row is moved to 2012 so only the LLLL criterion excludes it.
        execSql(f->db(), QStringLiteral("UPDATE VirPN2 SET LLLL = '2012' WHERE ZnesekPremije = 5"));
        TRPT022SPdz1 r;
        const QString pdf = pdfFile(QStringLiteral("pdz"));
        // This report's query names its year column virPN2.LLLL and its employer alias del, so its
        // criterion lines differ from kYear.
        const auto pages = run(r, r.QPdz, {QStringLiteral("WHERE virPN2.LLLL='2013'"), QStringLiteral("WHERE del.ID_POsebe=%1").arg(payer)}, pdf);
        QCOMPARE(pages.size(), size_t(2));
        // By tax number: Brez (00000000) before Novak.
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLZapSt")), (QStringList{"1", "2"}));
        // Lines are ordered by tax number, so Brez (00000000) comes before Novak. PN-A totals are
        // 10,00+3,03 = 13,03 and 50,00+200,01 = 250,01. Brez's PN-B premium starts a second page
        // numbered from 1.
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLIme")), (QStringList{"Brez Ana", "Novak Janez"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLPremija")), (QStringList{"10,00", "3,03"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRLPrispevki")), (QStringList{"50,00", "200,01"}));
        QCOMPARE(textsOf(pages[0], QStringLiteral("QRDBDatVstopaZav")), (QStringList{"1.5.2010", "1.5.2010"}));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupajPremije")), QStringLiteral("13,03"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRLSkupajPrispevki")), QStringLiteral("250,01"));
        QCOMPARE(textOf(pages[0], QStringLiteral("QRDBOznakaPN")), QStringLiteral("PN-A"));
        QCOMPARE(textsOf(pages[1], QStringLiteral("QRLZapSt")), QStringList{"1"});
        QCOMPARE(textOf(pages[1], QStringLiteral("QRDBOznakaPN")), QStringLiteral("PN-B"));
        QCOMPARE(textOf(pages[1], QStringLiteral("QRLSkupajPremije")), QStringLiteral("20,00"));
        const QStringList text = lines(test::pdfPages(pdf).value(0));
        QVERIFY(text.first().startsWith(QStringLiteral("Datum izpisa: ")));
        QVERIFY(text.contains(QStringLiteral("Naziv zavezanca za dajanje podatkov: Podjetje d.o.o.")));
        QVERIFY(text.contains(QStringLiteral("Številka posebnega denarnega računa izvajalca pokojninskega načrta: SI56 0123")));
        QVERIFY2(text.filter(QStringLiteral("Povzetek vplačanih premij PDPZ za zavarovanca")).value(0).endsWith(QStringLiteral("31.12.2013")),
                 qPrintable(text.join(QLatin1Char('\n'))));
        QVERIFY(text.contains(QStringLiteral("2 1.5.2010 30000009 Novak Janez 3,03 200,01")));
    }

    // The print command of the main menu with the VIR.DAT criterion and the forms as the program
    // creates them: the criterion's lines reach the report, the preview shows it, all taxpayers
    // get the payers' summary as well, an empty selection says so.
    void printCommand_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("oneTaxpayer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("messages");
        const QString t = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.2013");
        QTest::newRow("all taxpayers") << "2013" << false << QStringList{t + " za REZIDENTA RS:", t + " za REZIDENTA RS:", t} << 0;
        QTest::newRow("one taxpayer") << "2013" << true << QStringList{t + " za REZIDENTA RS:"} << 0;
        QTest::newRow("nothing in the year") << "2011" << false << QStringList() << 2;
    }
    void printCommand()
    {
        QFETCH(QString, year);
        QFETCH(bool, oneTaxpayer);
        QFETCH(QStringList, titles);
        QFETCH(int, messages);
        for (double zav : {novak, brez})
            f->addRow(QStringLiteral("VirDoh"), {{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", zav}, {"ID_VrstaDoh", 1},
                                                 {"Znesek", 100.0}, {"Rezident", "R"}});
        // The year dialog must exist with its year before the sources, criteria, forms and menu
        // are built, in this order.
        FRM022XLeto = new TFRM022XLeto;
        FRM022XLeto->Leto = year;
        UstvariPodatkeVirov(nullptr);
        UstvariOknaVirov(nullptr);
        DodajVire();
        UstvariIzpise();
        DodajIzpise();
        auto *window = new TFRM022XMni;
        FRM022XMni = window;
        window->UpdateMenu();
        const KindRow *vir = KindTable::instance().kind(QStringLiteral("VIR.DAT"));
        QVERIFY(vir);
        // The VIR.DAT row's criterion dialog is the one the print command opens. Its handler is
        // keyed on this pointer.
        auto *k = static_cast<TFRM022KVir *>(vir->criterion);

        QStringList pdfs;
        QStringList captions;
        // The criterion handler shows the dialog and, for one taxpayer, sets IdDavZav and loads
        // the lookup so the choice is visible. It then presses OK through BitBtn1Click and accepts
        // with 1.
        f->env.dialogs.onDialog([&](QDialog *d) {
            if (d != k)
                return 0;
            d->show();
            if (oneTaxpayer) {
                k->Zapis().fieldByName(QStringLiteral("IdDavZav")).setValue(novak);
                k->DBLDavZav->link().loadNow();
            }
            k->BitBtn1Click();
            d->hide();
            return 1;
        });
        // One preview handler is registered for each preview the command can show. Each prints to
        // its own numbered PDF through paintRequested, as the preview itself would.
        for (int i = 0; i < 2; ++i)
            f->env.dialogs.onDialog([&](QDialog *d) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
                if (!preview)
                    return 0;
                captions << d->windowTitle();
                // Only the first preview, while no PDF exists yet, is grabbed to the image named
                // by KQZ_PREVIEW_PNG.
                if (!qEnvironmentVariableIsEmpty("KQZ_PREVIEW_PNG") && pdfs.isEmpty()) {
                    // What the user sees of the first preview.
                    d->resize(1200, 850);
                    d->show();
                    if (auto *w = d->findChild<QPrintPreviewWidget *>()) {
                        w->updatePreview();
                        w->fitToWidth();
                    }
                    QTest::qWait(200);
                    d->grab().save(qEnvironmentVariable("KQZ_PREVIEW_PNG"));
                    d->hide();
                }
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                pdfs << f->env.root() + QStringLiteral("/preview%1.pdf").arg(pdfs.size());
                printer.setOutputFileName(pdfs.last());
                emit preview->paintRequested(&printer);
                return 2;
            });
        QAction *action = window->HandlerAction(QStringLiteral("Izpispodatkovvirovdohodninezazavezance1Click"));
        QVERIFY(action && action->isVisible());
        action->trigger();

        QStringList printed;
        for (const QString &pdf : pdfs)
            for (const QString &page : test::pdfPages(pdf))
                printed << lines(page).filter(QStringLiteral("Povzetek obračuna"));
        // All taxpayers give one page per taxpayer and a final payers' summary titled without the
        // residency. In 2011 nothing prints and exactly two messages appear, each saying there is
        // no data.
        QCOMPARE(printed, titles);
        QCOMPARE(captions.size(), pdfs.size());
        for (const QString &c : captions)
            QCOMPARE(c, QStringLiteral("Predogled tiskanja"));
        QCOMPARE(f->env.dialogs.messages.size(), messages);
        for (const QString &t : f->env.dialogs.texts())
            QCOMPARE(t, QStringLiteral("Ni podatkov za izbrani izpis!"));
        // The forms' queries are closed and as designed again.
        TRPT022Povzetek *kar = Povzetek(QStringLiteral("TRPT022SKar"));
        QVERIFY(kar);
        QVERIFY(!kar->QKar.active());
        QVERIFY(kar->QKar.SQL.filter(QStringLiteral("VIR.LL=")).isEmpty());
        // The criterion's OK button keeps its text after being pressed.
        QCOMPARE(k->BitBtn1->text(), QStringLiteral("V redu"));

        // The kind table, menu window, forms, sources and year dialog are torn down in the reverse
        // order of their creation.
        KindTable::instance().clear();
        delete window;
        FRM022XMni = nullptr;
        UniciIzpise();
        UniciVire();
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
    }

    // Every print command of the menu, on a kind's row whose criterion hands over the year line
    // with the names its queries use, prints its report (and its summary report when no taxpayer
    // is chosen) through the preview.
    void everyPrintCommand_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QStringList>("expected");   // a text of each page printed, in order
        // Only print entries with a report are listed. The expected list holds one text per report
        // printed, the summary report second, and the pension report's title instead of "SKUPAJ:".
        for (const MenuEntry &e : MainMenuTable()) {
            if (e.command != Command::Print || !e.print.report)
                continue;
            QStringList expected;
            for (const char *r : {e.print.report, e.print.summaryReport}) {
                if (!r)
                    continue;
                const QString name = QLatin1String(r);
                expected << (name == QLatin1String("TRPT022SPdz1") ? QStringLiteral("Povzetek vplačanih premij PDPZ") : QStringLiteral("SKUPAJ:"));
            }
            QTest::newRow(e.print.report + QByteArray(" ") + e.target) << QString::fromLatin1(e.handler) << expected;
        }
    }
    void everyPrintCommand()
    {
        QFETCH(QString, handler);
        QFETCH(QStringList, expected);
        // The loop does not stop at a match, so the last print entry with this handler is the one
        // used.
        const MenuEntry *entry = nullptr;
        for (const MenuEntry &e : MainMenuTable())
            if (e.command == Command::Print && handler == QLatin1String(e.handler))
                entry = &e;
        QVERIFY(entry);
        const QString file = QString::fromLatin1(entry->target);
        // Each data table is given one row of amount 10 for the payer and taxpayer. with() adds
        // the table's kind column set to 1.
        const QVariantMap row{{"LL", "2013"}, {"ID_POsebe", payer}, {"ID_Zavezanec", novak}, {"Znesek", 10.0}, {"ZnesekO", 10.0}, {"Rezident", "R"}};
        auto with = [&](const char *column) {
            QVariantMap v = row;
            v.insert(QLatin1String(column), 1);
            return v;
        };
        if (file == QLatin1String("VIR.DAT"))
            f->addRow(QStringLiteral("VirDoh"), with("ID_VrstaDoh"));
        else if (file == QLatin1String("VIRPOVP.DAT"))
            f->addRow(QStringLiteral("VirPovp"), with("ID_VrstaDohPov"));
        else if (file == QLatin1String("VIROPR.DAT"))
            f->addRow(QStringLiteral("VirOpr"), with("ID_VrstaOpro"));
        else if (file == QLatin1String("VIROBR.DAT"))
            f->addRow(QStringLiteral("VirObr"), with("ID_VrstaObr"));
        else if (file == QLatin1String("VIRODIV.DAT"))
            f->addRow(QStringLiteral("VirOdiv"), with("ID_VrstaOdiv"));
        else if (file == QLatin1String("VIRPON.DAT"))
            f->addRow(QStringLiteral("VirPon"), with("ID_VrstaPon"));
        else if (file == QLatin1String("VIRPN2.DAT"))
            f->addRow(QStringLiteral("VirPN2"), {{"LLLL", "2013"}, {"ID_Delodajalec", payer}, {"ID_Zavarovanec", novak}, {"ZnesekPremije", 10.0},
                                                 {"OznakaPN", "PN-A"}, {"StevPDR", "1"}, {"DatVplacila", "2013-01-15"}});
        else
            QFAIL(qPrintable(file));
        // VIRPN2 uses its own year column. Every other table uses kYear.
        const QString year = file == QLatin1String("VIRPN2.DAT") ? QStringLiteral("WHERE virPN2.LLLL='2013'") : kYear;

        // The test kind's own list and entry stand on a table of their own.
        TableDef def;
        def.name = QStringLiteral("Vir");
        def.fields = {{QStringLiteral("ID_Vir"), FieldType::Float, 0, true}, {QStringLiteral("LL"), FieldType::String, 4, true},
                      {QStringLiteral("ID_POsebe"), FieldType::Float, 0, true}, {QStringLiteral("Znesek"), FieldType::Float, 0, false}};
        def.indexes = {{QString(), {QStringLiteral("ID_Vir")}, IndexKind::Primary}};
        createTable(f->db(), def);
        FRM022XLeto = new TFRM022XLeto;
        FRM022XLeto->Leto = QStringLiteral("2013");
        UstvariIzpise();
        DodajIzpise();
        auto *window = new TFRM022XMni;
        FRM022XMni = window;
        {
            test::TestKind kind(file);
            window->UpdateMenu();
            QStringList pdfs;
            // The test kind's criterion only hands over the year line and accepts. No fields are
            // filled in.
            f->env.dialogs.onDialog([&](QDialog *d) {
                if (d != &kind.criterion)
                    return 0;
                kind.criterion.Conditions = QStringList{year};
                return 1;
            });
            for (int i = 0; i < expected.size(); ++i)
                f->env.dialogs.onDialog([&](QDialog *d) {
                    auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
                    if (!preview)
                        return 0;
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    pdfs << f->env.root() + QStringLiteral("/preview%1.pdf").arg(pdfs.size());
                    printer.setOutputFileName(pdfs.last());
                    emit preview->paintRequested(&printer);
                    return 2;
                });
            QVERIFY(guarded(window, [&] { window->Izpis(*entry); }));
            QCOMPARE(f->env.dialogs.unexpected, 0);
            QCOMPARE(f->env.dialogs.messages.size(), 0);
            // One PDF per expected report. Each must be one page carrying the print date, its
            // expected text and the amount 10.
            QCOMPARE(pdfs.size(), expected.size());
            for (int i = 0; i < pdfs.size(); ++i) {
                const QStringList pages = test::pdfPages(pdfs.at(i));
                QCOMPARE(pages.size(), 1);
                QVERIFY2(pages.at(0).contains(QStringLiteral("Datum izpisa:")), qPrintable(pages.at(0)));
                QVERIFY2(pages.at(0).contains(expected.at(i)), qPrintable(pages.at(0)));
                // the amount, with cents or in whole units
                QVERIFY2(pages.at(0).contains(QRegularExpression(QStringLiteral("\\b10(,00)?\\b"))), qPrintable(pages.at(0)));
            }
            // The kind table is cleared inside the block, while the test kind still exists.
            KindTable::instance().clear();
        }
        delete window;
        FRM022XMni = nullptr;
        UniciIzpise();
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
    }

    // The forms created at start-up offer each its query and preview by the name the print
    // commands use.
    void formsByName()
    {
        // Before UstvariIzpise runs, no forms are registered.
        QVERIFY(Izpisi().isEmpty());
        UstvariIzpise();
        QStringList names;
        for (const IzpisObrazec &o : Izpisi()) {
            names << o.name;
            QVERIFY(o.query);
            QVERIFY(o.preview);
            QVERIFY(!o.query->SQL.isEmpty());
        }
        // UstvariIzpise creates nine forms, in this order, each with a query that has SQL and a
        // preview. After UniciIzpise the list is empty again and lookup by name returns null.
        QCOMPARE(names, (QStringList{"TRPT022SKar", "TRPT022SKarS", "TRPT022SPovO", "TRPT022SPovS", "TRPT022SVoprO", "TRPT022SVodivO",
                                     "TRPT022SVobrO", "TRPT022SPon", "TRPT022SPdz1"}));
        UniciIzpise();
        QVERIFY(Izpisi().isEmpty());
        QVERIFY(!Povzetek(QStringLiteral("TRPT022SKar")));
    }
};

KQZ_TEST_MAIN(TestIzpisi)
#include "tst_izpisi.moc"
