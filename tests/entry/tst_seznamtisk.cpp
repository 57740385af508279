// Lists printed to PDF as the user prints them ("Pregled VIR5900" -> "Natisni", the taxpayers'
// register): the title is whole, dates, amounts, tax numbers and headings print whole, no
// heading or cell is drawn over its neighbour, the table stays within the printable width, and
// the window's sort mark is not on the paper. The preview shows the page as it lies.

#include "F000Sxxx.h"
#include "KQZSeznam.h"
#include "U022Vir.h"
#include "bandreport.h"
#include "database.h"
#include "dbwidgets.h"
#include "mainwindowfixture.h"
#include "qttexts.h"
#include "../framework/testwindows.h"

#include "F022SOsebe.h"
#include "R000Sxxx.h"
#include "F022Kv41.h"
#include "dialogs.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using namespace kqz;

namespace {

struct Word {
    double xMin, yMin, xMax, yMax;
    QString text;
};

// The words of the PDF's first page with their boxes, as pdftotext finds them.
QList<Word> words(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)};
    }
    return out;
}

constexpr double kLandscapeWidthPt = 842;    // A4 on its side, in PDF points
constexpr double kMarginPt = 10 / 25.4 * 72; // the report's margins

// The ZavezanciZavarovanci2Click command shows the taxpayers' register.
const char *kPregledZav = "ZavezanciZavarovanci2Click";

// Words of the page that end in an ellipsis: the texts that were cut.
QStringList cutWords(const QList<Word> &all)
{
    QStringList out;
    for (const Word &w : all)
        if (w.text.endsWith(QChar(0x2026)))
            out << w.text;
    return out;
}

// The VIR5900 rows of a payer with a long name: two whole securities, dates on both sides of
// the tenth day, the largest quantities and interest the entry form takes, and the kind's
// name stored with trailing blanks (as rows carried over from older data hold it).
void addVir5900Rows(test::MainWindowFixture &x)
{
    NastaviDelovnoLeto([] { return QStringLiteral("2013"); });
    const double izp = x.addPerson(QStringLiteral("P"), QStringLiteral("Zavarovalnica Triglav d.d. Ljubljana ŠŠŠ"), QString(),
                                   QStringLiteral("12345679"));
    const double rac = x.addPerson(QStringLiteral("P"), QStringLiteral("Računovodstvo Kovač in partnerji d.o.o."), QString(),
                                   QStringLiteral("10000001"));
    const double zav = x.addPerson(QStringLiteral("Z"), QStringLiteral("Maximilian Alexander"), QStringLiteral("Wolkenstein-Trostburg"),
                                   QStringLiteral("76543218"));
    execSql(x.db(), QStringLiteral("UPDATE VRSTA5900 SET NAZIV = 'Zakladne menice      ' WHERE SIFRA = '01'"));
    auto row = [&](double payer, int kind, const QString &mark, QDate from, QDate to, double interest, const QString &rezident) {
        x.addRow(QStringLiteral("vir5900"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                             {QStringLiteral("ID_POsebe"), payer},
                                             {QStringLiteral("ID_Zavezanec"), zav},
                                             {QStringLiteral("ID_Vrsta5900"), kind},
                                             {QStringLiteral("Oznaka"), mark},
                                             {QStringLiteral("Dat_nab"), from},
                                             {QStringLiteral("Kol_nab"), 1234567890},
                                             {QStringLiteral("Dat_prod"), to},
                                             {QStringLiteral("Kol_prod"), 1234567890},
                                             {QStringLiteral("Obresti_prod"), interest},
                                             {QStringLiteral("Rezident"), rezident}});
    };
    for (int i = 0; i < 3; ++i)
        row(izp, 1, QStringLiteral("SI0031234567890123AB"), QDate(2013, 2, 1), QDate(2013, 9, 30), 9876543.21, QStringLiteral("R"));
    row(rac, 2, QStringLiteral("Menica RS-12 Šifra 7"), QDate(2013, 3, 15), QDate(2013, 9, 20), 9999999999.99, QStringLiteral("N"));
}

// VIR5200 rows as a bookkeeper enters them: long names, large amounts and quantities with
// their four decimals, both transaction kinds and both residences.
void addVir5200Rows(test::MainWindowFixture &x)
{
    NastaviDelovnoLeto([] { return QStringLiteral("2013"); });
    const double izp = x.addPerson(QStringLiteral("P"), QStringLiteral("Borzno posredniška hiša Ilirika d.d. Ljubljana"), QString(),
                                   QStringLiteral("12345679"));
    const double zav = x.addPerson(QStringLiteral("Z"), QStringLiteral("Maximilian Alexander"), QStringLiteral("Wolkenstein-Trostburg"),
                                   QStringLiteral("76543218"));
    auto row = [&](int kind, const QString &security, const QString &issuer, const QString &deal, const QString &residence) {
        x.addRow(QStringLiteral("vir41"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                           {QStringLiteral("ID_POsebe"), izp},
                                           {QStringLiteral("ID_Zavezanec"), zav},
                                           {QStringLiteral("ID_VrVira"), kind},
                                           {QStringLiteral("Vrsta"), security},
                                           {QStringLiteral("Izdajatelj"), issuer},
                                           {QStringLiteral("Dat_nab"), QDate(2011, 3, 15)},
                                           {QStringLiteral("Kol_nab"), 123456.7891},
                                           {QStringLiteral("Cena_nab"), 98765432.1},
                                           {QStringLiteral("Dat_prod"), QDate(2013, 11, 28)},
                                           {QStringLiteral("Kol_prod"), 123456.7891},
                                           {QStringLiteral("Cena_prod"), 123456789.12},
                                           {QStringLiteral("PretDod"), residence},
                                           {QStringLiteral("VrsPos"), deal}});
    };
    row(1, QStringLiteral("KRKG"), QStringLiteral("Krka d.d. Novo mesto"), QStringLiteral("1"), QStringLiteral("R"));
    row(2, QStringLiteral("SI0031102120"), QStringLiteral("Zavarovalnica Sava"), QStringLiteral("2"), QStringLiteral("N"));
}

// The VIR5900 list as "Pregled VIR5900" shows it.
TFRM000Sxxx *showVir5900(test::MainWindowFixture &)
{
    const KindRow *kind = KindTable::instance().kind(QStringLiteral("VIR5900.DAT"));
    kind->PocistiKriterij();
    TFRM000Sxxx *list = kind->list;
    list->SetKriterij(kind->criterion);
    list->SetPodrobnosti(kind->entry);
    list->ShowList(0);
    return list;
}

void screenshotOfPdf(const QString &pdf, const QString &name)
{
    if (!qEnvironmentVariable("KQZ_SCREENSHOTS").isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-f"),
                                                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                       qEnvironmentVariable("KQZ_SCREENSHOTS") + QLatin1Char('/') + name});
}

// The columns lie side by side within the printable width, none wider than the page.
void checkTableWithinPage(TRPT000SXXX &r, const QList<Word> &all)
{
    const double page = r.pageWidth();
    for (double w : r.ColumnWidths())
        QVERIFY2(w > 0 && w <= page, qPrintable(QString::number(w)));
    // the last column's grid line (2 pixels to its right, 2 wide) is still on the page
    QVERIFY2(r.detail().width + 3 <= page, qPrintable(QStringLiteral("%1 > %2").arg(r.detail().width + 3).arg(page)));
    const ReportItem *last = nullptr;
    for (const ReportItem &i : r.columnHeader().items)
        if (i.kind == ReportItem::Kind::Line)
            last = &i;
    QVERIFY(last && last->rect.right() + 1 <= page);
    for (const Word &w : all)
        QVERIFY2(w.xMin >= kMarginPt - 0.5 && w.xMax <= kLandscapeWidthPt - kMarginPt + 0.5, qPrintable(w.text));
}

} // namespace

class TestSeznamTisk : public QObject {
    Q_OBJECT

private slots:
    // The preview's buttons speak Slovene, as in the program.
    void initTestCase() { installQtSloveneTexts(*QCoreApplication::instance()); }
    void init() { InstallKQZSeznam(); }
    void cleanup()
    {
        BandReport::redirectPrinting(QString());
        InstallListPrinting({});
    }

    // "Natisni" on the VIR5900 list: a wide list on a landscape page.
    void wideListPrintsReadably()
    {
        test::MainWindowFixture x;
        addVir5900Rows(x);
        TFRM000Sxxx *list = showVir5900(x);
        QVERIFY(test::activate(list));
        QCOMPARE(list->DSData()->recordCount(), 4);
        QVERIFY(list->ANatisni->isEnabled());

        const QString pdf = x.env.root() + QStringLiteral("/vir5900.pdf");
        BandReport::redirectPrinting(pdf);
        list->ANatisni->trigger();
        QVERIFY(QFile::exists(pdf));
        list->done(2);
        screenshotOfPdf(pdf, QStringLiteral("vir5900-seznam"));
        auto *seznam = list->findChild<TKQZSeznam *>();
        QVERIFY(seznam && seznam->Report());
        TRPT000SXXX &r = *seznam->Report();
        QCOMPARE(r.orientation, QPageLayout::Landscape);
        QVERIFY(r.Scale() < 1);

        // the title whole, on one line
        const QStringList pages = test::pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        const QString title = QStringLiteral("Seznam podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi "
                                             "diskontiranega dolžniškega vrednostnega papirja");
        QVERIFY2(page.simplified().contains(title), qPrintable(page));
        // the window's sort mark stays in the window
        QVERIFY2(!page.contains(QStringLiteral(" *")), qPrintable(page));

        // every date, amount, quantity, mark and residence whole, on its row
        const QStringList lines = page.split(QLatin1Char('\n'));
        auto rowsWith = [&](const QStringList &texts) {
            int n = 0;
            for (const QString &line : lines) {
                bool all = true;
                for (const QString &t : texts)
                    all = all && line.contains(QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(t) + QStringLiteral("(\\s|$)")));
                n += all ? 1 : 0;
            }
            return n;
        };
        QCOMPARE(rowsWith({"SI0031234567890123AB", "1.2.2013", "1.234.567.890", "30.9.2013", "9.876.543,21", "R"}), 3);
        QCOMPARE(rowsWith({"Menica RS-12 Šifra 7", "15.3.2013", "1.234.567.890", "20.9.2013", "9.999.999.999,99", "N"}), 1);
        // the headings whole, on one line
        QString headings;
        for (const QString &line : lines)
            if (line.contains(QStringLiteral("Oznaka vr. papirja")))
                headings = line;
        for (const char *heading : {"Zavezanec za dajanje podatkov", "Davčni zavezanec", "Vrsta kapitala", "Oznaka vr. papirja", "Datum pridobitve",
                                    "Količina ob pridobitvi", "Datum odkupa", "Količina ob odkupu", "Obresti ob odkupu", "Rezident"})
            QVERIFY2(headings.contains(QString::fromUtf8(heading)), qPrintable(QString::fromUtf8(heading) + QStringLiteral(" / ") + headings));
        // a stored name's trailing blanks earn it no ellipsis; only names are ever cut
        QCOMPARE(page.count(QStringLiteral("Zakladne menice")), 3);
        const QList<Word> all = words(pdf);
        QVERIFY(all.size() > 20);
        for (const QString &cut : cutWords(all))
            QVERIFY2(QStringLiteral("Zavarovalnica Triglav d.d. Ljubljana ŠŠŠ Računovodstvo Kovač in partnerji d.o.o. Wolkenstein-Trostburg "
                                    "Maximilian Alexander Drugi diskontirani dolžniški vrednostni papirji")
                         .contains(cut.chopped(1)),
                     qPrintable(cut));
        QVERIFY(!page.contains(QStringLiteral("menice") + QChar(0x2026)));
        // the font steps down before names are cut, and never below 7 points
        QVERIFY2(r.FontPoints() >= 7 && r.FontPoints() < 10, qPrintable(QString::number(r.FontPoints())));

        // no two words of one line overlap: nothing is drawn over its neighbour
        for (int i = 0; i < all.size(); ++i)
            for (int j = i + 1; j < all.size(); ++j) {
                const Word &a = all[i], &b = all[j];
                const bool sameLine = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > 2;
                const double overlap = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                QVERIFY2(!sameLine || overlap <= 0.5, qPrintable(a.text + QStringLiteral(" / ") + b.text));
            }
        checkTableWithinPage(r, all);
        // a list the design scales down spans the printable width
        QVERIFY2(r.detail().width + 3 >= r.pageWidth() - 3 * r.ColumnWidths().size() - 3,
                 qPrintable(QString::number(r.detail().width)));
    }

    // A criterion that names a long payer and taxpayer is wider than the page: the printed list
    // shows it whole, broken between words within the page, above the headings.
    void longCriterionPrintsWhole()
    {
        test::MainWindowFixture x;
        addVir5900Rows(x);
        const KindRow *kind = KindTable::instance().kind(QStringLiteral("VIR5900.DAT"));
        auto *criterion = static_cast<TFRM022Kv41 *>(kind->criterion);
        kind->PocistiKriterij();
        test::onModal(x.env.dialogs, [&](QDialog *) {
            test::choose(criterion->DBLIzp, QStringLiteral("Zavarovalnica"));
            test::choose(criterion->DBLDavZav, QStringLiteral("Wolkenstein"));
            QTest::mouseClick(criterion->BitBtn1, Qt::LeftButton);
        });
        DialogService::current().exec(criterion);
        const QString description = criterion->Description;
        QVERIFY2(description.contains(QStringLiteral("Zavarovalnica Triglav")) && description.contains(QStringLiteral("Wolkenstein")),
                 qPrintable(description));
        TFRM000Sxxx *list = kind->list;
        list->SetKriterij(criterion);
        list->SetPodrobnosti(kind->entry);
        list->ShowList(0);
        QVERIFY(test::activate(list));
        QCOMPARE(list->DSData()->recordCount(), 3);

        const QString pdf = x.env.root() + QStringLiteral("/kriterij.pdf");
        BandReport::redirectPrinting(pdf);
        list->ANatisni->trigger();
        QVERIFY(QFile::exists(pdf));
        list->done(2);
        screenshotOfPdf(pdf, QStringLiteral("vir5900-kriterij"));
        // every word of the criterion, in its order, from "Leto" to the tax office
        const QString page = test::pdfPages(pdf).value(0);
        QVERIFY2(page.simplified().contains(description.simplified()), qPrintable(page));
        auto *seznam = list->findChild<TKQZSeznam *>();
        QVERIFY(seznam && seznam->Report());
        const ReportItem *memo = seznam->Report()->title().item(QStringLiteral("QRNaslovMemo"));
        QVERIFY(memo && memo->text.count(QLatin1Char('\n')) >= 1);
        // within the page, above the headings
        const QList<Word> all = words(pdf);
        double lowestCriterion = 0, highestHeading = 1e9;
        for (const Word &w : all) {
            QVERIFY2(w.xMin >= kMarginPt - 0.5 && w.xMax <= kLandscapeWidthPt - kMarginPt + 0.5, qPrintable(w.text));
            if (w.text == QLatin1String("Leto") || w.text == QLatin1String("Izpostava"))
                lowestCriterion = std::max(lowestCriterion, w.yMax);
            if (w.text == QLatin1String("Rezident"))
                highestHeading = std::min(highestHeading, w.yMin);
        }
        QVERIFY(lowestCriterion > 0);
        QVERIFY2(lowestCriterion < highestHeading, qPrintable(QStringLiteral("%1 / %2").arg(lowestCriterion).arg(highestHeading)));
    }

    // "Natisni" on the VIR5200 list: thirteen columns on a landscape page at the smallest font.
    // A heading wider than its column goes on to a second line of the heading; none is cut, none
    // is drawn over its neighbour, and the data stays whole under it.
    void headingsWrapBeforeTheyAreCut()
    {
        test::MainWindowFixture x;
        addVir5200Rows(x);
        const KindRow *kind = KindTable::instance().kind(QStringLiteral("VIR5200.DAT"));
        kind->PocistiKriterij();
        TFRM000Sxxx *list = kind->list;
        list->SetKriterij(kind->criterion);
        list->SetPodrobnosti(kind->entry);
        list->ShowList(0);
        QVERIFY(test::activate(list));
        QCOMPARE(list->DSData()->recordCount(), 2);

        const QString pdf = x.env.root() + QStringLiteral("/vir5200.pdf");
        BandReport::redirectPrinting(pdf);
        list->ANatisni->trigger();
        QVERIFY(QFile::exists(pdf));
        list->done(2);
        screenshotOfPdf(pdf, QStringLiteral("vir5200-seznam"));
        auto *seznam = list->findChild<TKQZSeznam *>();
        QVERIFY(seznam && seznam->Report());
        TRPT000SXXX &r = *seznam->Report();
        QCOMPARE(r.orientation, QPageLayout::Landscape);
        QCOMPARE(r.ColumnWidths().size(), 13);

        const QList<Word> all = words(pdf);
        QVERIFY(all.size() > 20);
        // every heading whole, on the heading's lines
        const QStringList headings{"Zavezanec za dajanje podatkov", "Davčni zavezanec", "Vrsta kapitala", "Vrsta vr. papirja", "Vrsta posla",
                                   "Naziv izdajatelja", "Datum pridobitve", "Količina ob pridobitvi", "Nabavna vrednost", "Datum odsvojitve",
                                   "Količina odsvojitve", "Vrednost ob odsvojitvi", "Rezidentstvo"};
        const QString page = test::pdfPages(pdf).value(0);
        // the heading band: below the subtitle ("Leto : ..."), above the first row ("Borzno ...")
        double bandTop = 0, bandBottom = 1e9;
        for (const Word &w : all) {
            if (w.text == QStringLiteral("Leto"))
                bandTop = std::max(bandTop, w.yMax);
            if (w.text == QStringLiteral("Borzno"))
                bandBottom = std::min(bandBottom, w.yMin);
        }
        QVERIFY(bandTop > 0 && bandBottom > bandTop);
        QStringList headingWords;
        for (const Word &w : all)
            if (w.yMin > bandTop && w.yMax < bandBottom)
                headingWords << w.text;
        const QString shown = headingWords.join(QLatin1Char(' '));
        for (const QString &h : headings)
            for (const QString &word : h.split(QLatin1Char(' ')))
                QVERIFY2(headingWords.contains(word), qPrintable(word + QStringLiteral(" / ") + shown));
        QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
        QCOMPARE(r.HeadingLines(), 2);
        // the data whole under its headings
        for (const char *text : {"15.3.2011", "28.11.2013", "98.765.432,10", "123.456.789,12", "123.456,7891", "KRKG", "SI0031102120"})
            QVERIFY2(page.contains(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + QStringLiteral("\n") + page));
        // no two words of one line overlap
        for (int i = 0; i < all.size(); ++i)
            for (int j = i + 1; j < all.size(); ++j) {
                const Word &a = all[i], &b = all[j];
                const bool sameLine = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > 2;
                const double overlap = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                QVERIFY2(!sameLine || overlap <= 0.5, qPrintable(a.text + QStringLiteral(" / ") + b.text));
            }
        checkTableWithinPage(r, all);
    }

    // The taxpayers' register: few columns, long names and an address stored with trailing
    // blanks; everything prints whole in the list's own font.
    void registerPrintsWhole()
    {
        test::MainWindowFixture x;
        x.addPerson(QStringLiteral("Z"), QStringLiteral("Ana Marija Terezija"), QStringLiteral("Novak-Šuštaršič"), QStringLiteral("76543218"));
        x.addPerson(QStringLiteral("Z"), QStringLiteral("Jože"), QStringLiteral("Žagar"), QStringLiteral("12345679"));
        execSql(x.db(), QStringLiteral("UPDATE POsebe SET Sedez = 'Cesta talcev 12, 1000 Ljubljana      ' WHERE DavSt = '76543218'"));
        const QString pdf = x.env.root() + QStringLiteral("/zavezanci.pdf");
        BandReport::redirectPrinting(pdf);
        x.reviewed(QString::fromLatin1(kPregledZav), [](TFRM000Sxxx *list) { list->ANatisni->trigger(); });
        QVERIFY(QFile::exists(pdf));
        screenshotOfPdf(pdf, QStringLiteral("zavezanci-seznam"));
        auto *seznam = FRM022SZav->findChild<TKQZSeznam *>();
        QVERIFY(seznam && seznam->Report());
        TRPT000SXXX &r = *seznam->Report();
        QCOMPARE(r.FontPoints(), 10.0);

        const QStringList pages = test::pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        for (const char *text : {"Priimek", "Ime", "Naslov", "Davčna št.", "Novak-Šuštaršič", "Ana Marija Terezija", "Cesta talcev 12, 1000 Ljubljana",
                                 "76543218", "12345679", "Žagar"})
            QVERIFY2(page.contains(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + QStringLiteral("\n") + page));
        const QList<Word> all = words(pdf);
        QVERIFY2(cutWords(all).isEmpty(), qPrintable(cutWords(all).join(QLatin1Char(' '))));
        if (r.orientation == QPageLayout::Landscape)
            checkTableWithinPage(r, all);
        else
            QVERIFY(r.detail().width + 3 <= r.pageWidth());
    }

    // The preview of a landscape list: its buttons show the page on its side, and a turn to
    // upright asked for in the preview goes back, buttons and page alike.
    void previewShowsThePageAsItLies()
    {
        test::MainWindowFixture x;
        addVir5900Rows(x);
        TFRM000Sxxx *list = showVir5900(x);
        bool landscapeChecked = false, portraitChecked = true, afterTurn = false;
        QPageLayout::Orientation shown = QPageLayout::Portrait, shownAfterTurn = QPageLayout::Portrait;
        test::onModal(x.env.dialogs, [&](QDialog *d) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
            QVERIFY(preview);
            auto *widget = d->findChild<QPrintPreviewWidget *>();
            QVERIFY(widget);
            QTRY_VERIFY(widget->pageCount() > 0);
            QAction *portrait = previewOrientationAction(*preview, QPageLayout::Portrait);
            QAction *landscape = previewOrientationAction(*preview, QPageLayout::Landscape);
            QVERIFY(portrait && landscape);
            QCOMPARE(portrait->text(), QStringLiteral("Pokončno"));
            landscapeChecked = landscape->isChecked();
            portraitChecked = portrait->isChecked();
            shown = widget->orientation();
            test::screenshot(d, "vir5900-predogled");
            portrait->trigger();
            QTRY_VERIFY(landscape->isChecked());
            afterTurn = !portrait->isChecked();
            shownAfterTurn = widget->orientation();
            d->reject();
        });
        list->APredogled->trigger();
        list->done(2);
        QCOMPARE(x.env.dialogs.unexpected, 0);
        QVERIFY(landscapeChecked);
        QVERIFY(!portraitChecked);
        QCOMPARE(shown, QPageLayout::Landscape);
        QVERIFY(afterTurn);
        QCOMPARE(shownAfterTurn, QPageLayout::Landscape);
    }
};

QTEST_MAIN(TestSeznamTisk)
#include "tst_seznamtisk.moc"
