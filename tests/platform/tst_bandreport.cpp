#include "bandreport.h"
#include "durablefile.h"
#include "errors.h"
#include "numbers.h"
#include "records.h"
#include "testenv.h"
#include "../delivery/smalldisk.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QDir>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <sys/stat.h>

using namespace kqz;

namespace {

// Income rows of payers: a payer, a kind and an amount each.
struct Db {
    test::TestEnvironment env;
    QSqlDatabase db;
    explicit Db(const QList<QVariantList> &rows)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MORVIK"));
        db.setDatabaseName(env.dataDir() + QStringLiteral("/morvik.db"));
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE Vir (ID_Vir INTEGER PRIMARY KEY, Izp VARCHAR(20), Vrsta INTEGER, Znesek REAL)");
        q.exec("CREATE TABLE Placilo (Vrsta INTEGER, Datum VARCHAR(10))");
        q.exec("INSERT INTO Placilo VALUES (1, '1.2.2013'), (1, '1.3.2013'), (2, '5.5.2013')");
        int id = 0;
        for (const QVariantList &r : rows) {
            q.prepare("INSERT INTO Vir VALUES (?, ?, ?, ?)");
            q.addBindValue(++id);
            for (const QVariant &v : r)
                q.addBindValue(v);
            q.exec();
        }
    }
    ~Db()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("MORVIK"));
    }
};

QString money(double v) { return formatFloat(QStringLiteral("#,##0.00"), v); }

double amount(DataSet &d) { return d.fieldByName(QStringLiteral("Znesek")).asFloat(); }

// A report per payer: page number on top, a group per payer on a new page with its name, one
// line per row with the rounded amount, the payer's total with the payer's name, and the
// total of all.
struct PayerReport {
    DataSet rows{DataSet::Kind::Query};
    BandReport report;
    RunningTotal *perPayer = nullptr;
    RunningTotal *all = nullptr;

    explicit PayerReport(bool newPage = true)
    {
        rows.SQL = QStringList{QStringLiteral("SELECT Izp, Vrsta, Znesek"), QStringLiteral("FROM Vir"), QStringLiteral("ORDER BY ID_Vir")};
        rows.open();
        report.data = &rows;
        report.pageHeader().add(ReportItem::computed(QStringLiteral("Stran"), {0, 0, 200, 20}, [this] {
            return QStringLiteral("Stran ") + QString::number(report.pageNumber());
        }));
        ReportGroup &g = report.addGroup([this] { return rows.fieldByName(QStringLiteral("Izp")).value(); }, newPage);
        g.header->add(ReportItem::computed(QStringLiteral("Izp"), {0, 0, 300, 20}, [this] {
            return QStringLiteral("Izplačevalec: ") + rows.fieldByName(QStringLiteral("Izp")).asString();
        }));
        report.detail().add(ReportItem::computed(QStringLiteral("Znesek"), {0, 0, 100, 20}, [this] {
            return money(roundDecimal(amount(rows), 2));
        }));
        perPayer = &report.addTotal([this] { return amount(rows); }, 2, 0);
        all = &report.addTotal([this] { return amount(rows); }, 2);
        g.footer->add(ReportItem::computed(QStringLiteral("Skupaj"), {0, 0, 300, 20}, [this] {
            return QStringLiteral("SKUPAJ ") + rows.fieldByName(QStringLiteral("Izp")).asString() + QLatin1Char(' ') + money(perPayer->sum());
        }));
        report.summary().add(ReportItem::computed(QStringLiteral("Vse"), {0, 0, 300, 20}, [this] {
            return QStringLiteral("VSE ") + money(all->sum());
        }));
    }
};

QStringList bandsOf(const ReportPage &page)
{
    QStringList out;
    for (const PlacedBand &b : page.bands)
        out << b.name;
    return out;
}

} // namespace

class TestBandReport : public QObject {
    Q_OBJECT

private slots:
    // Each payer starts a page; its footer sees its own last row (not the next payer's) and
    // sums the rounded amounts; the summary sums them all.
    void groupsOnNewPagesWithTotals()
    {
        Db db({{"Ana", 1, 1.006}, {"Ana", 2, 1.006}, {"Bor", 1, 2.5}, {"Cene", 1, 0.004}});
        PayerReport r;
        r.rows.moveTo(2);
        const std::vector<ReportPage> pages = r.report.layout();
        QCOMPARE(int(pages.size()), 3);
        QCOMPARE(pages[0].texts(), (QStringList{"Stran 1", "Izplačevalec: Ana", "1,01", "1,01", "SKUPAJ Ana 2,02"}));
        QCOMPARE(pages[1].texts(), (QStringList{"Stran 2", "Izplačevalec: Bor", "2,50", "SKUPAJ Bor 2,50"}));
        QCOMPARE(pages[2].texts(), (QStringList{"Stran 3", "Izplačevalec: Cene", "0,00", "SKUPAJ Cene 0,00", "VSE 4,52"}));
        // the dataset stands where it stood
        QCOMPARE(r.rows.recNo(), 2);
        // a second run starts the totals and page numbers again
        QCOMPARE(r.report.layout().back().texts().last(), QStringLiteral("VSE 4,52"));
        QCOMPARE(r.report.layout().front().texts().first(), QStringLiteral("Stran 1"));
    }

    // Without a new page the groups follow each other; groups keyed by several values compare
    // value by value, so ("A", 12) and ("A1", 2) stay apart.
    void groupsOnOnePageAndCompositeKeys()
    {
        Db db({{"A", 12, 1.0}, {"A1", 2, 2.0}, {"A1", 2, 3.0}});
        PayerReport r(false);
        r.report.group(0).key = [&r] {
            return QVariant(QVariantList{r.rows.fieldByName(QStringLiteral("Izp")).value(), r.rows.fieldByName(QStringLiteral("Vrsta")).value()});
        };
        const std::vector<ReportPage> pages = r.report.layout();
        QCOMPARE(int(pages.size()), 1);
        QCOMPARE(pages[0].texts(), (QStringList{"Stran 1", "Izplačevalec: A", "1,00", "SKUPAJ A 1,00", "Izplačevalec: A1", "2,00",
                                                "3,00", "SKUPAJ A1 5,00", "VSE 6,00"}));
    }

    void roundedTotals_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("total");
        QTest::newRow("1,006 twice") << QList<double>{1.006, 1.006} << 2.02;
        QTest::newRow("halves away from zero") << QList<double>{0.005, 0.005, -0.005} << 0.01;
        QTest::newRow("no binary drift") << QList<double>{0.1, 0.2} << 0.3;
        QTest::newRow("large") << QList<double>{999999999.995, 0.004} << 1000000000.0;
    }
    void roundedTotals()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, total);
        RunningTotal t({}, 2, -1);
        for (double v : values)
            t.add(v);
        QCOMPARE(t.sum(), total);
        t.reset();
        QCOMPARE(t.sum(), 0.0);
    }

    // A long group goes on over pages: the column header stands on those continuation pages
    // only, not on the pages its groups begin; no band crosses the page footer.
    void columnHeaderOnContinuationPages()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 60; ++i)
            rows << QVariantList{"Ana", 1, 1.0};
        rows << QVariantList{"Bor", 1, 1.0};
        Db db(rows);
        PayerReport r;
        r.report.columnHeader().add(ReportItem::label(QStringLiteral("Naslovi"), {0, 0, 300, 20}, QStringLiteral("Znesek")));
        r.report.pageFooter().add(ReportItem::label(QStringLiteral("Noga"), {0, 0, 300, 20}, QStringLiteral("noga")));
        r.report.columnHeaderPages = BandReport::ColumnHeaderPages::Continuation;
        std::vector<ReportPage> pages = r.report.layout();
        QCOMPARE(int(pages.size()), 3);
        QVERIFY(!pages[0].band(QStringLiteral("ColumnHeader")));
        QVERIFY(pages[1].band(QStringLiteral("ColumnHeader")));
        QCOMPARE(bandsOf(pages[1]).mid(0, 3), (QStringList{"PageHeader", "ColumnHeader", "Detail"}));
        QVERIFY(!pages[2].band(QStringLiteral("ColumnHeader")));
        QCOMPARE(pages[2].texts().mid(0, 2), (QStringList{"Stran 3", "Izplačevalec: Bor"}));
        const double bottom = r.report.pageHeight() - r.report.pageFooter().height;
        for (const ReportPage &p : pages) {
            for (const PlacedBand &b : p.bands)
                if (b.kind != BandKind::PageFooter)
                    QVERIFY2(b.top + b.height <= bottom + 0.01, qPrintable(b.name));
            QCOMPARE(p.bands.back().kind, BandKind::PageFooter);
            QCOMPARE(p.bands.back().top, bottom);
        }
        // on every page
        r.report.columnHeaderPages = BandReport::ColumnHeaderPages::Every;
        pages = r.report.layout();
        for (const ReportPage &p : pages)
            QCOMPARE(bandsOf(p).mid(0, 2), (QStringList{"PageHeader", "ColumnHeader"}));
    }

    void firstAndLastPageOptions_data()
    {
        QTest::addColumn<bool>("headerOnFirst");
        QTest::addColumn<bool>("footerOnLast");
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
        QTest::newRow("header only") << true << false;
    }
    void firstAndLastPageOptions()
    {
        QFETCH(bool, headerOnFirst);
        QFETCH(bool, footerOnLast);
        Db db({{"Ana", 1, 1.0}, {"Bor", 1, 1.0}, {"Cene", 1, 1.0}});
        PayerReport r;
        r.report.title().add(ReportItem::label(QStringLiteral("Naslov"), {0, 0, 300, 20}, QStringLiteral("Naslov")));
        r.report.pageFooter();
        r.report.pageHeaderOnFirstPage = headerOnFirst;
        r.report.pageFooterOnLastPage = footerOnLast;
        const std::vector<ReportPage> pages = r.report.layout();
        QCOMPARE(int(pages.size()), 3);
        QCOMPARE(bool(pages[0].band(QStringLiteral("PageHeader"))), headerOnFirst);
        QCOMPARE(bandsOf(pages[0]).value(headerOnFirst ? 1 : 0), QStringLiteral("Title"));
        QVERIFY(pages[1].band(QStringLiteral("PageHeader")) && !pages[1].band(QStringLiteral("Title")));
        QVERIFY(pages[0].band(QStringLiteral("PageFooter")) && pages[1].band(QStringLiteral("PageFooter")));
        QCOMPARE(bool(pages[2].band(QStringLiteral("PageFooter"))), footerOnLast);
    }

    // Under each row, the lines of a query made for that row; a sub-detail band that refuses
    // leaves its line out; a band's child follows it.
    void subDetailWithItsOwnQuery()
    {
        Db db({{"Ana", 1, 1.0}, {"Ana", 2, 2.0}, {"Ana", 3, 3.0}});
        PayerReport r;
        DataSet payments(DataSet::Kind::Query);
        QList<int> prepared;
        ReportBand &sub = r.report.addSubDetail(QStringLiteral("Placila"), 20, &payments, [&] {
            const int kind = int(r.rows.fieldByName(QStringLiteral("Vrsta")).asInteger());
            prepared << kind;
            payments.close();
            payments.SQL = QStringList{QStringLiteral("SELECT Datum FROM Placilo"), QStringLiteral("WHERE Vrsta = :vrsta"),
                                       QStringLiteral("ORDER BY Datum")};
            payments.Params = {{QStringLiteral("vrsta"), kind}};
            payments.open();
        });
        sub.add(ReportItem::dataField(QStringLiteral("Datum"), {0, 0, 100, 20}, &payments, QStringLiteral("Datum")));
        sub.beforePrint = [&](ReportBand &) { return payments.fieldByName(QStringLiteral("Datum")).asString() != QLatin1String("1.3.2013"); };
        r.report.group(0).footer->child().add(ReportItem::label(QStringLiteral("Crta"), {0, 0, 100, 20}, QStringLiteral("----")));
        const std::vector<ReportPage> pages = r.report.layout();
        QCOMPARE(prepared, (QList<int>{1, 2, 3}));
        QCOMPARE(pages[0].texts(), (QStringList{"Stran 1", "Izplačevalec: Ana", "1,00", "1.2.2013", "2,00", "5.5.2013", "3,00",
                                                "SKUPAJ Ana 6,00", "----", "VSE 6,00"}));
    }

    // An empty dataset prints the page's bands, the title and the summary, and no group.
    void emptyData()
    {
        Db db({});
        PayerReport r;
        r.report.title().add(ReportItem::memo(QStringLiteral("Podnaslov"), {0, 0, 300, 38}, {QStringLiteral("a"), QStringLiteral("b")}, 19));
        const std::vector<ReportPage> pages = r.report.layout();
        QCOMPARE(int(pages.size()), 1);
        QCOMPARE(pages[0].texts(), (QStringList{"Stran 1", "a\nb", "VSE 0,00"}));
    }

    void wrapWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << QStringLiteral("Nabavna vrednost") << 16.0 << QStringList{"Nabavna vrednost"};
        QTest::newRow("two lines") << QStringLiteral("Nabavna vrednost") << 15.0 << QStringList{"Nabavna", "vrednost"};
        QTest::newRow("each line as full as it can be") << QStringLiteral("Vrednost ob odsvojitvi") << 12.0 << QStringList{"Vrednost ob", "odsvojitvi"};
        QTest::newRow("three lines") << QStringLiteral("Zavezanec za dajanje podatkov") << 10.0 << QStringList{"Zavezanec", "za dajanje", "podatkov"};
        QTest::newRow("a word wider than the width stands alone") << QStringLiteral("Rezidentstvo R") << 5.0 << QStringList{"Rezidentstvo", "R"};
        QTest::newRow("blanks between words count once") << QStringLiteral(" a   b ") << 3.0 << QStringList{"a b"};
        QTest::newRow("empty") << QString() << 3.0 << QStringList{QString()};
    }
    // Labels that may take more lines break between words, every line as full as the width
    // allows.
    void wrapWords()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        const auto measure = [](const QString &t) { return double(t.size()); };
        QCOMPARE(kqz::wrapWords(text, width, measure), lines);
    }

    void wrappedWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("width");
        QTest::newRow("one line: the whole text") << QStringLiteral("Vrednost ob odsvojitvi") << 1 << 22.0;
        QTest::newRow("two lines") << QStringLiteral("Vrednost ob odsvojitvi") << 2 << 11.0;
        QTest::newRow("two lines, the later line the wider") << QStringLiteral("Zavezanec za dajanje podatkov") << 2 << 16.0;
        QTest::newRow("three lines") << QStringLiteral("Zavezanec za dajanje podatkov") << 3 << 10.0;
        QTest::newRow("one word: the word") << QStringLiteral("Rezidentstvo") << 2 << 12.0;
        QTest::newRow("more lines than words") << QStringLiteral("Vrsta posla") << 4 << 5.0;
    }
    // The narrowest width in which a text takes no more than so many lines.
    void wrappedWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(double, width);
        QCOMPARE(kqz::wrappedWidth(text, lines, [](const QString &t) { return double(t.size()); }), width);
    }

    // On paper a label goes on to its further lines only when it is wider than its place; what
    // its lines cannot hold is cut at the end of its last line.
    void labelsOnMoreLines()
    {
        test::TestEnvironment env;
        BandReport r;
        QFont font(QStringLiteral("Arial CE"));
        font.setPointSizeF(10);
        font.setBold(true);
        auto add = [&](const QString &name, double top, double width, const QString &text) {
            ReportItem &i = r.title().add(ReportItem::label(name, QRectF(0, top, width, 40), text));
            i.font = font;
            i.maxLines = 2;
            i.lineHeight = 16;
        };
        r.title().height = 200;
        add(QStringLiteral("Ena"), 0, 400, QStringLiteral("Vrednost ob odsvojitvi"));
        add(QStringLiteral("Dve"), 50, 100, QStringLiteral("Vrednost ob odsvojitvi"));
        add(QStringLiteral("Tri"), 100, 100, QStringLiteral("Zavezanec za dajanje podatkov o dohodkih"));
        const QString pdf = env.root() + QStringLiteral("/vrstice.pdf");
        QVERIFY(r.writePdf(pdf));
        QStringList lines;
        for (const QString &l : test::pdfPages(pdf).value(0).split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("Vrednost ob odsvojitvi"));
        QCOMPARE(lines.at(1), QStringLiteral("Vrednost ob"));
        QCOMPARE(lines.at(2), QStringLiteral("odsvojitvi"));
        QCOMPARE(lines.at(3), QStringLiteral("Zavezanec za"));
        QVERIFY2(lines.at(4).startsWith(QStringLiteral("dajanje")) && lines.at(4).endsWith(QChar(0x2026)), qPrintable(lines.at(4)));
    }

    // A report printed into a PDF file holds names, tax numbers and amounts: the file is its
    // owner's alone, whatever the umask and whatever rights a file it replaces had, on every road
    // that writes one: the file the program writes, the print dialog's file and the file the
    // preview prints to.
    void printedFileIsPrivate_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("existed");
        for (const char *road : {"writePdf", "print", "preview"}) {
            QTest::addRow("%s, new file", road) << QString::fromLatin1(road) << false;
            QTest::addRow("%s, file there before", road) << QString::fromLatin1(road) << true;
        }
    }
    void printedFileIsPrivate()
    {
        QFETCH(QString, road);
        QFETCH(bool, existed);
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        Db db({{QStringLiteral("Podjetje d.o.o."), 1, 100.0}});
        PayerReport r;
        const QString pdf = db.env.root() + QStringLiteral("/seznam.pdf");
        if (existed) {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
            old.close();
            QVERIFY(::chmod(QFile::encodeName(pdf).constData(), 0644) == 0);
        }
        if (road == QLatin1String("writePdf")) {
            QVERIFY(r.report.writePdf(pdf));
        } else if (road == QLatin1String("print")) {
            BandReport::redirectPrinting(pdf);
            const auto back = qScopeGuard([] { BandReport::redirectPrinting(QString()); });
            QVERIFY(r.report.print(nullptr));
        } else {
            db.env.dialogs.onDialog([&](QDialog *d) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
                [&] {
                    QVERIFY(preview);
                    // What the preview's print button does once the user chose a file.
                    preview->printer()->setOutputFileName(pdf);
                    auto *widget = preview->findChild<QPrintPreviewWidget *>();
                    QVERIFY(widget);
                    widget->print();
                }();
                return 0;
            });
            r.report.preview(nullptr, QString());
        }
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("%PDF"));
        QVERIFY(test::pdfPages(pdf).join(QString()).contains(QStringLiteral("Podjetje d.o.o.")));
    }

    // A report printed into a PDF file on a disk that has no room for it, where a PDF of that
    // name already lies: every road refuses with the user's message, the old file stays byte for
    // byte, and nothing is left beside it. With room the same roads put a whole file there.
    void aPdfIsWholeOrNotThere_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("left");   // KB the disk has left; -1: room enough (the file is over 30 KB)
        for (const char *road : {"writePdf", "print", "preview"}) {
            QTest::addRow("%s, disk full", road) << QString::fromLatin1(road) << 0;
            QTest::addRow("%s, a part fits", road) << QString::fromLatin1(road) << 16;
            QTest::addRow("%s, room enough", road) << QString::fromLatin1(road) << -1;
        }
    }
    void aPdfIsWholeOrNotThere()
    {
        QFETCH(QString, road);
        QFETCH(int, left);
        const bool room = left < 0;
        QList<QVariantList> rows;
        for (int i = 0; i < 400; ++i)
            rows.append({QStringLiteral("Izplačevalec %1 d.o.o.").arg(i / 20), i % 3, 1000.0 + i});
        Db db(rows);
        PayerReport r;
        test::SmallDisk disk(1024);
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        const QString pdf = disk.path(QStringLiteral("seznam.pdf"));
        const QByteArray old = "%PDF-1.4\n" + QByteArray(10000 - 9, 'o');
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        QVERIFY(::chmod(QFile::encodeName(pdf).constData(), 0640) == 0);
        if (!room)
            QVERIFY(disk.fillLeaving(left * 1024));

        QString message;
        setExceptionHandler([&](QObject *, const std::exception &e) { message = causeText(e); });
        const auto noHandler = qScopeGuard([] { setExceptionHandler({}); });
        bool written = false;
        if (road == QLatin1String("writePdf")) {
            written = r.report.writePdf(pdf, &message);
        } else if (road == QLatin1String("print")) {
            BandReport::redirectPrinting(pdf);
            const auto back = qScopeGuard([] { BandReport::redirectPrinting(QString()); });
            message = test::errorOf([&] { written = r.report.print(nullptr); });
            if (message == QLatin1String("<no error>"))
                message.clear();
        } else {
            db.env.dialogs.onDialog([&](QDialog *d) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
                [&] {
                    QVERIFY(preview);
                    preview->printer()->setOutputFileName(pdf);
                    auto *widget = preview->findChild<QPrintPreviewWidget *>();
                    QVERIFY(widget);
                    widget->print();
                    // The printer names the user's file again, for the next print.
                    QCOMPARE(preview->printer()->outputFileName(), pdf);
                }();
                return 0;
            });
            r.report.preview(nullptr, QString());
            written = message.isEmpty();
        }
        // Beside the file: the file and the filler, no piece of a new one.
        QStringList beside = QDir(QFileInfo(pdf).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        beside.removeAll(QStringLiteral("filler"));
        QCOMPARE(beside, QStringList{QStringLiteral("seznam.pdf")});
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
        if (!room) {
            QVERIFY(!written);
            QCOMPARE(message, QStringLiteral("Izpisa ni bilo mogoče shraniti v datoteko\n") + QDir::toNativeSeparators(pdf)
                                  + QStringLiteral("\nNa disku ni več prostora.\nDatoteka, ki je bila tam, je ostala nespremenjena."));
            QVERIFY(now == old);
            QCOMPARE(int(st.st_mode & 07777), 0640);
            return;
        }
        QVERIFY2(written && message.isEmpty(), qPrintable(message));
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QVERIFY(now.startsWith("%PDF"));
        QVERIFY(now.trimmed().endsWith("%%EOF"));
        const QStringList pages = test::pdfPages(pdf);
        QCOMPARE(pages.size(), 20);
        QVERIFY(pages.last().contains(QStringLiteral("SKUPAJ Izplačevalec 19 d.o.o.")));
    }

    // Someone who may write the folder the user prints into puts something else at the new
    // file's name the moment it is made: a link to a file of the user's, a link to nowhere, or a
    // file of their own. On every road the report is written into the file the program made,
    // never through that name: nothing outside is written or made, nothing is put in place of
    // the user's file, and the print is refused in the user's words.
    void aNameSwappedBesideIsRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("swap");   // "link", "dangling", "file"
        for (const char *road : {"writePdf", "print", "preview"})
            for (const char *swap : {"link", "dangling", "file"})
                QTest::addRow("%s, %s", road, swap) << QString::fromLatin1(road) << QString::fromLatin1(swap);
    }
    void aNameSwappedBesideIsRefused()
    {
        QFETCH(QString, road);
        QFETCH(QString, swap);
        Db db({{QStringLiteral("Podjetje d.o.o."), 1, 100.0}});
        PayerReport r;
        const QString pdf = db.env.root() + QStringLiteral("/seznam.pdf");
        const QByteArray old = "%PDF-1.4\nstari izpis\n";
        const QString elsewhere = db.env.root() + QStringLiteral("/drugje");
        QVERIFY(QDir().mkpath(elsewhere));
        const QString usersFile = elsewhere + QStringLiteral("/.profile");
        const QByteArray usersBytes = "export PATH=/usr/bin\n";
        const QString foreign = db.env.root() + QStringLiteral("/tuji.pdf");
        const QByteArray foreignBytes = "%PDF-1.4\ntuji\n";
        for (const auto &[name, bytes] : {std::pair{pdf, old}, std::pair{usersFile, usersBytes}, std::pair{foreign, foreignBytes}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        QVERIFY(::chmod(QFile::encodeName(usersFile).constData(), 0644) == 0);

        QString swapped;
        setFileBesideCreatedHook([&](const QString &name) {
            swapped = name;
            QFile::remove(name);
            if (swap == QLatin1String("link"))
                QFile::link(usersFile, name);
            else if (swap == QLatin1String("dangling"))
                QFile::link(elsewhere + QStringLiteral("/nov.pdf"), name);
            else
                QFile::rename(foreign, name);
        });
        const auto noHook = qScopeGuard([] { setFileBesideCreatedHook({}); });
        QString message;
        setExceptionHandler([&](QObject *, const std::exception &e) { message = causeText(e); });
        const auto noHandler = qScopeGuard([] { setExceptionHandler({}); });
        bool written = false;
        if (road == QLatin1String("writePdf")) {
            written = r.report.writePdf(pdf, &message);
        } else if (road == QLatin1String("print")) {
            BandReport::redirectPrinting(pdf);
            const auto back = qScopeGuard([] { BandReport::redirectPrinting(QString()); });
            message = test::errorOf([&] { written = r.report.print(nullptr); });
        } else {
            db.env.dialogs.onDialog([&](QDialog *d) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
                [&] {
                    QVERIFY(preview);
                    preview->printer()->setOutputFileName(pdf);
                    auto *widget = preview->findChild<QPrintPreviewWidget *>();
                    QVERIFY(widget);
                    widget->print();
                }();
                return 0;
            });
            r.report.preview(nullptr, QString());
            written = message.isEmpty();
        }
        QVERIFY(!swapped.isEmpty());
        QVERIFY(!written);
        QCOMPARE(message, QStringLiteral("Izpisa ni bilo mogoče shraniti v datoteko\n") + QDir::toNativeSeparators(pdf)
                              + QStringLiteral("\nNovo datoteko ob ciljni je med pisanjem zamenjala druga datoteka ali povezava; "
                                               "program je ni postavil na mesto ciljne.\nDatoteka, ki je bila tam, je ostala nespremenjena."));
        // The user's file as it was, no link in its place.
        QVERIFY(!QFileInfo(pdf).isSymLink());
        QFile target(pdf);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), old);
        // Nothing written or made through the name.
        QFile users(usersFile);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), usersBytes);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(usersFile).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0644);
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{QStringLiteral(".profile")});
        // What was put at the name is not the program's and stays as it was put.
        if (swap == QLatin1String("file")) {
            QFile other(swapped);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), foreignBytes);
        } else {
            QVERIFY(QFileInfo(swapped).isSymLink());
        }
    }
};

KQZ_TEST_MAIN(TestBandReport)
#include "tst_bandreport.moc"
