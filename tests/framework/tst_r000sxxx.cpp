/*
 * Tests the list report TRPT000SXXX, which prints a data set as titled, gridded columns. Helpers
 * build person rows and a query over Oseba with chosen display widths. They read the left edges
 * and widths of a band's text items by name prefix, and withoutDate blanks the printed time so two
 * printouts can be compared. Some tests call RPT000SXXXBeforePrint or writePdf directly and
 * inspect bands, font size and page width. Others drive the list window built by test::Register
 * through its print and preview actions, with printing redirected to a PDF file. cleanup resets
 * list printing and the redirection after every test.
 */
#include "KQZSeznam.h"
#include "R000Sxxx.h"
#include "database.h"
#include "dbwidgets.h"
#include "records.h"
#include "testwindows.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QToolBar>

using namespace kqz;

namespace {

// Builds count rows of name, street and tax number. Names are zero-padded to three digits, such as
// "Oseba 007", so each row holds "Oseba " once and the last is "Oseba 200".
QList<QStringList> persons(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList{QStringLiteral("Oseba %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ulica %1").arg(i),
                            QString::number(10000000 + i)};
    return rows;
}

// A query over the test table: a hidden key, three text columns and an amount.
struct Columns {
    // The query is opened in the constructor, so the widths are applied to its fields at once.
    DataSet q{DataSet::Kind::Query};
    explicit Columns(const QList<int> &widths)
    {
        q.SQL = QStringList{QStringLiteral("SELECT ID_Oseba, P_Oseba, Sedez, DavSt, 1.5 AS Znesek"), QStringLiteral("FROM Oseba")};
        q.open();
        // The key is hidden so it is not printed. Widths start at field 1, so widths.at(0) goes to
        // P_Oseba and the fourth to the amount Znesek.
        q.fieldByName(QStringLiteral("ID_Oseba")).Visible = false;
        for (int i = 0; i < widths.size(); ++i)
            q.fields().at(size_t(i + 1))->DisplayWidth = widths.at(i);
    }
};

// Reads, in the band's item order, the left edges of Text items whose names start with prefix;
// grid lines are not Text items and are left out.
QList<double> lefts(const ReportBand &band, const QString &prefix)
{
    QList<double> out;
    for (const ReportItem &i : band.items)
        if (i.name.startsWith(prefix) && i.kind == ReportItem::Kind::Text)
            out << i.rect.left();
    return out;
}

QList<double> widths(const ReportBand &band, const QString &prefix)
{
    QList<double> out;
    for (const ReportItem &i : band.items)
        if (i.name.startsWith(prefix) && i.kind == ReportItem::Kind::Text)
            out << i.rect.width();
    return out;
}

QString withoutDate(QString text)
{
    // Matches the printed day, month, year and time after "Datum : ", so a printout made at
    // another moment compares equal.
    static const QRegularExpression date(QStringLiteral("Datum : \\d{1,2}\\.\\d{1,2}\\.\\d{4} \\d{1,2}:\\d{2}:\\d{2}"));
    return text.replace(date, QStringLiteral("Datum : -"));
}

} // namespace

class TestR000Sxxx : public QObject {
    Q_OBJECT

private slots:
    void init() { InstallKQZSeznam(); }
    void cleanup()
    {
        // Clears any list printing set by a test and the redirection to a PDF file, so the next
        // test starts without them.
        InstallListPrinting({});
        BandReport::redirectPrinting(QString());
    }

    void columnsAcrossThePage_data()
    {
        QTest::addColumn<QList<int>>("displayWidths");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("expectedLefts");
        QTest::addColumn<QList<double>>("expectedWidths");
        // TotalWidth is ten pixels per display width plus 20 per column: 280 + 300 + 80 + 70 + 4 ×
        // 20 = 810. Lefts start at 3 and step by each width plus 3: 3, 286, 589, 672. 810 turns
        // the page but stays under 1047, so nothing is scaled.
        QTest::newRow("810 turns the page, unscaled")
            << QList<int>{28, 30, 8, 7} << true << 810.0 << QList<double>{3, 286, 589, 672} << QList<double>{280, 300, 80, 70};
        // 680 + 4 × 20 = 760 stays portrait; the last column ends at 562 + 130 = 692, inside the
        // 718-pixel page.
        QTest::newRow("760 stays upright") << QList<int>{20, 20, 15, 13} << false << 760.0 << QList<double>{3, 206, 409, 562}
                                           << QList<double>{200, 200, 150, 130};
        // s = 1047 / 1380 gives 379, 303, 228 and 76; what the gaps leave of the printable width
        // (1046.9 - 4 x 3 - 3) is shared among them
        QTest::newRow("1380 shrinks to 1047") << QList<int>{50, 40, 30, 10} << true << 1380.0 << QList<double>{3, 402, 722, 963}
                                              << QList<double>{396, 317, 238, 79};
    }
    // Headings and data fields stand side by side, 3 pixels apart, each as wide as its display
    // width (scaled when the list is too wide, and then spread over the page), with the grid
    // lines around them.
    void columnsAcrossThePage()
    {
        QFETCH(QList<int>, displayWidths);
        QFETCH(bool, landscape);
        QFETCH(double, total);
        QFETCH(QList<double>, expectedLefts);
        QFETCH(QList<double>, expectedWidths);
        test::Register reg;
        Columns c(displayWidths);
        TRPT000SXXX r;
        r.DSData = &c.q;
        r.Naslov = QStringLiteral("Seznam");
        // Run after DSData and Naslov are set, because the bands are built from them.
        r.RPT000SXXXBeforePrint();
        QCOMPARE(r.TotalWidth(), total);
        QCOMPARE(r.orientation, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Scale is 1 up to 1047 and 1047 / total above it, about 0.759 for 1380.
        QCOMPARE(r.Scale(), total > 1047 ? 1047 / total : 1.0);
        // The printable width rounds to 1047 in landscape and 718 in portrait.
        QCOMPARE(qRound(r.pageWidth()), landscape ? 1047 : 718);
        // The title and its memo stretch with the page: 1000 and 995 in landscape, 700 and 694 in
        // portrait.
        QCOMPARE(r.title().item(QStringLiteral("QRNaslov"))->rect.width(), landscape ? 1000.0 : 700.0);
        QCOMPARE(r.title().item(QStringLiteral("QRNaslovMemo"))->rect.width(), landscape ? 995.0 : 694.0);

        const ReportBand &header = r.columnHeader();
        QVERIFY(header.enabled);
        QCOMPARE(lefts(header, QStringLiteral("Labela")), expectedLefts);
        QCOMPARE(widths(header, QStringLiteral("Labela")), expectedWidths);
        QCOMPARE(lefts(r.detail(), QStringLiteral("DBtekst")), expectedLefts);
        QCOMPARE(widths(r.detail(), QStringLiteral("DBtekst")), expectedWidths);
        // The detail band ends at the last column's right edge, for example 672 + 70 = 742.
        QCOMPARE(r.detail().width, expectedLefts.last() + expectedWidths.last());
        // the headings fit: one line, the band as designed
        QCOMPARE(r.HeadingLines(), 1);
        QCOMPARE(header.height, 20.0);
        // the hidden key is not printed: the first heading is the name, with its label
        QCOMPARE(header.items.at(1).name, QStringLiteral("Labela1"));
        QCOMPARE(header.items.at(1).text, QStringLiteral("P_Oseba"));
        QVERIFY(header.items.at(1).font.bold());
        // The amount column's heading, Labela4, is right-aligned like its numbers.
        QCOMPARE(header.item(QStringLiteral("Labela4"))->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);

        // grid: a vertical line before the first heading and 2 after each one; lines above and
        // below each heading reach 3 to its left and 2 beyond it
        const ReportItem *first = header.item(QStringLiteral("QRCrtaLabela"));
        QCOMPARE(first->rect, QRectF(0, 0, 0, 20));
        for (int k = 0; k < expectedLefts.size(); ++k) {
            const QString n = QString::number(k + 1);
            const double l = expectedLefts[k], w = expectedWidths[k];
            // Each column adds four header items, its heading first, so the heading of column k
            // sits at 1 + 4k.
            QCOMPARE(header.items.at(size_t(1 + 4 * k)).name, QStringLiteral("Labela") + n);
            const ReportItem *after = header.item(QStringLiteral("QRCrtaLabela") + n);
            // The vertical line stands 2 past the column's right edge: 3 + 280 + 2 = 285 for the
            // first column of the first case.
            QCOMPARE(after->rect, QRectF(l + w + 2, 0, 0, 20));
            QCOMPARE(after->penWidth, 2.0);
            // The top and bottom lines run from 3 left of the column to 2 beyond it, width w + 5;
            // the bottom line sits at 19 in the 20-high band.
            QCOMPARE(header.item(QStringLiteral("QRCrtaLabelaZg") + n)->rect, QRectF(l - 3, 0, w + 5, 0));
            QCOMPARE(header.item(QStringLiteral("QRCrtaLabelaSp") + n)->rect, QRectF(l - 3, 19, w + 5, 0));
            QCOMPARE(r.detail().item(QStringLiteral("QRCrtaDBtekstSp") + n)->rect, QRectF(l - 3, 19, w + 5, 0));
            QCOMPARE(r.detail().item(QStringLiteral("QRCrtaDBtekst") + n)->rect, QRectF(l + w + 2, 0, 0, 20));
        }

        // built again for the next printing, nothing doubles
        const size_t headerItems = header.items.size(), detailItems = r.detail().items.size(), titleItems = r.title().items.size();
        // A second call rebuilds the bands, and equal item counts show that the old items are
        // replaced, not appended to.
        r.RPT000SXXXBeforePrint();
        QCOMPARE(header.items.size(), headerItems);
        QCOMPARE(r.detail().items.size(), detailItems);
        QCOMPARE(r.title().items.size(), titleItems);
    }

    void textsPrintWhole_data()
    {
        QTest::addColumn<int>("amounts");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<QString>("amountHeading");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("namesCut");
        // display widths of 1 would give a date or a tax number 10 pixels
        QTest::newRow("narrow display widths") << 1 << 3 << QStringLiteral("Z") << 10.0 << false;
        // Four long amount headings need a smaller font, 8 points, but names still fit whole.
        QTest::newRow("long headings step the font down") << 4 << 30 << QStringLiteral("Znesek ob pridobitvi %1") << 8.0 << false;
        // Nine amounts and names 60 wide do not fit even at 7 points, so names are cut with an
        // ellipsis.
        QTest::newRow("at 7 points only the names give way") << 9 << 60 << QStringLiteral("Znesek %1") << 7.0 << true;
    }
    // Whatever the display widths say, dates, amounts, codes and tax numbers print whole, and
    // the stored blanks at the end of a text are not printed; when the columns do not fit the
    // font steps down to 7 points, and only then are the names cut, at their end.
    void textsPrintWhole()
    {
        QFETCH(int, amounts);
        QFETCH(int, nameWidth);
        QFETCH(QString, amountHeading);
        QFETCH(double, points);
        QFETCH(bool, namesCut);
        // Two rows; the first row's seat ends in three stored blanks, which must not print.
        test::Register reg(QList<QStringList>{
            {QStringLiteral("Zavarovalnica Triglav d.d. Koper"), QStringLiteral("Cesta talcev 12, 1000 Ljubljana   "), QStringLiteral("12345679")},
            {QStringLiteral("Čebelarska zadruga Kranjska čebela"), QStringLiteral("Celje"), QStringLiteral("76543218")}});
        // A date and a one-letter code as constant columns, then amounts Zn1 up to Zn<amounts>,
        // all as text.
        QStringList select{QStringLiteral("SELECT P_Oseba, Sedez, DavSt, '15.3.2013' AS Datum, 'R' AS Rez")};
        for (int i = 1; i <= amounts; ++i)
            select << QStringLiteral(", '9.999.999.999,99' AS Zn%1").arg(i);
        DataSet q(DataSet::Kind::Query);
        q.SQL = {select.join(QString()), QStringLiteral("FROM Oseba")};
        q.open();
        for (const auto &f : q.fields()) {
            f->DisplayWidth = 1;
            if (f->FieldName.startsWith(QLatin1String("Zn"))) {
                // Headings with %1 get the field's number, so Zn3 becomes "Znesek ob pridobitvi
                // 3"; otherwise every amount heading is just the given text.
                f->DisplayLabel = amountHeading.contains(QLatin1String("%1")) ? amountHeading.arg(f->FieldName.mid(2)) : amountHeading;
                f->Alignment = Qt::AlignRight;
            }
        }
        q.fieldByName(QStringLiteral("P_Oseba")).DisplayWidth = nameWidth;
        q.fieldByName(QStringLiteral("Sedez")).DisplayWidth = nameWidth;
        TRPT000SXXX r;
        r.DSData = &q;
        r.Naslov = QStringLiteral("Seznam");
        const QString pdf = reg.env.root() + QStringLiteral("/seznam.pdf");
        // writePdf lays the report out, so FontPoints and the band widths read after it show the
        // chosen font.
        QVERIFY(r.writePdf(pdf));
        QCOMPARE(r.FontPoints(), points);
        const double page = r.pageWidth();
        // The detail band plus the 3-pixel left margin must fit the printable width.
        QVERIFY2(r.detail().width + 3 <= page, qPrintable(QString::number(r.detail().width)));

        const QStringList pages = test::pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = pages.first();
        for (const char *whole : {"12345679", "76543218", "DavSt", "Datum"})
            QVERIFY2(text.contains(QString::fromUtf8(whole)), qPrintable(QString::fromUtf8(whole) + QLatin1Char('\n') + text));
        // Each value prints once per row, over two rows: the date twice, R twice (before a blank
        // or a line end), and each amount twice per amount column.
        QCOMPARE(text.count(QStringLiteral("15.3.2013")), 2);
        QCOMPARE(text.count(QStringLiteral(" R ")) + text.count(QStringLiteral(" R\n")), 2);
        QCOMPARE(text.count(QStringLiteral("9.999.999.999,99")), 2 * amounts);
        // Trailing blanks are dropped rather than printed and cut, so no ellipsis follows
        // Ljubljana.
        QVERIFY(!text.contains(QStringLiteral("Ljubljana") + QChar(0x2026)));
        // cut is true when any full name or the full seat text is missing from the page.
        const bool cut = !text.contains(QStringLiteral("Zavarovalnica Triglav d.d. Koper"))
                         || !text.contains(QStringLiteral("Čebelarska zadruga Kranjska čebela"))
                         || !text.contains(QStringLiteral("Cesta talcev 12, 1000 Ljubljana"));
        QCOMPARE(cut, namesCut);
        // When names are cut, the name's first word survives and an ellipsis marks the cut.
        if (namesCut) {
            QVERIFY(text.contains(QStringLiteral("Zavarovalnica")));
            QVERIFY(text.contains(QChar(0x2026)));
        } else {
            QVERIFY(!text.contains(QChar(0x2026)));
        }
    }

    // A list so wide that even at 7 points its headings would be wider than their columns: a
    // heading goes on to a second line instead, the headings' band grows by one line with its
    // grid, and nothing of a heading is cut; the rows keep their height.
    void wideHeadingsGoOnToASecondLine()
    {
        // One row and eleven amounts, each 10 display units wide with a long heading, too wide for
        // one heading line even at 7 points.
        test::Register reg(QList<QStringList>{
            {QStringLiteral("Zavarovalnica Triglav d.d. Koper"), QStringLiteral("Celje"), QStringLiteral("12345679")}});
        QStringList select{QStringLiteral("SELECT P_Oseba, DavSt")};
        for (int i = 1; i <= 11; ++i)
            select << QStringLiteral(", 9999999.99 AS Zn%1").arg(i);
        DataSet q(DataSet::Kind::Query);
        q.SQL = {select.join(QString()), QStringLiteral("FROM Oseba")};
        q.open();
        QStringList headings;
        for (const auto &f : q.fields()) {
            f->DisplayWidth = 10;
            if (f->FieldName.startsWith(QLatin1String("Zn"))) {
                f->DisplayLabel = QStringLiteral("Vrednost ob odsvojitvi %1").arg(f->FieldName.mid(2));
                f->DisplayFormat = QStringLiteral("#,##0.00");
                f->Alignment = Qt::AlignRight;
            }
            headings << f->displayName();
        }
        TRPT000SXXX r;
        r.DSData = &q;
        r.Naslov = QStringLiteral("Seznam");
        const QString pdf = reg.env.root() + QStringLiteral("/siroki.pdf");
        QVERIFY(r.writePdf(pdf));
        // Two heading lines: the headings wrap instead of being cut.
        QCOMPARE(r.HeadingLines(), 2);

        const ReportBand &header = r.columnHeader();
        const double height = header.height;
        // The header band grows past its designed 20 but stays under 40.
        QVERIFY2(height > 20 && height < 40, qPrintable(QString::number(height)));
        QCOMPARE(r.detail().height, 20.0);
        // Headings fill the band's height with at most two lines; bottom grid lines move to height
        // - 1, top ones stay at 0, and every other item spans the full height.
        for (const ReportItem &i : header.items) {
            if (i.name.startsWith(QLatin1String("Labela"))) {
                QCOMPARE(i.rect.height(), height);
                QCOMPARE(i.maxLines, 2);
            } else if (i.name.startsWith(QLatin1String("QRCrtaLabelaSp"))) {
                QCOMPARE(i.rect.top(), height - 1);
            } else if (i.name.startsWith(QLatin1String("QRCrtaLabelaZg"))) {
                QCOMPARE(i.rect.top(), 0.0);
            } else {
                QCOMPARE(i.rect.height(), height);
            }
        }
        QVERIFY(r.detail().width + 3 <= r.pageWidth());

        // every heading's words on paper, none cut (only the name may be); the amounts whole
        const QString text = test::pdfPages(pdf).value(0);
        // Every word ending in an ellipsis must be part of the name, the only text allowed to be
        // cut.
        static const QRegularExpression cut(QStringLiteral("\\S*\u2026"));
        for (auto it = cut.globalMatch(text); it.hasNext();) {
            // chopped(1) drops the ellipsis, leaving the kept start of the word.
            const QString word = it.next().captured().chopped(1);
            QVERIFY2(QStringLiteral("Zavarovalnica Triglav d.d. Koper").contains(word), qPrintable(word + QLatin1Char('\n') + text));
        }
        QCOMPARE(text.count(QStringLiteral("Vrednost")), 11);
        QCOMPARE(text.count(QStringLiteral("odsvojitvi")), 11);
        // With DisplayFormat #,##0.00, 9999999.99 prints as 9.999.999,99, whole in all eleven
        // columns.
        QCOMPARE(text.count(QStringLiteral("9.999.999,99")), 11);
        const std::vector<ReportPage> pages = r.layout();
        // The laid-out page uses the grown header height too, not the designed 20.
        QCOMPARE(pages.front().band(QStringLiteral("ColumnHeader"))->height, height);
    }

    // Memo and binary columns are left out even when they are shown.
    void memoAndBinaryColumnsAreNotPrinted()
    {
        test::Register reg;
        const QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
        // Besedilo is declared MEMO TEXT and Slika BLOB, the column types the report is expected
        // to leave out.
        execSql(db, QStringLiteral("CREATE TABLE Opomba (ID_Oseba REAL, Besedilo MEMO TEXT, Slika BLOB)"));
        execSql(db, QStringLiteral("INSERT INTO Opomba SELECT ID_Oseba, 'dolga opomba', x'00ff' FROM Oseba"));
        DataSet q(DataSet::Kind::Query);
        q.SQL = {QStringLiteral("SELECT o.P_Oseba, p.Besedilo, p.Slika, o.DavSt"), QStringLiteral("FROM Oseba o"),
                 QStringLiteral("JOIN Opomba p ON p.ID_Oseba = o.ID_Oseba")};
        q.open();
        // Both fields are visible, so leaving them out is the report's own choice.
        QVERIFY(q.fieldByName(QStringLiteral("Besedilo")).Visible && q.fieldByName(QStringLiteral("Slika")).Visible);
        TRPT000SXXX r;
        r.DSData = &q;
        r.RPT000SXXXBeforePrint();
        QStringList headings;
        for (const ReportItem &i : r.columnHeader().items)
            if (i.kind == ReportItem::Kind::Text)
                headings << i.name + QLatin1Char('=') + i.text;
        // Labels keep the field's index, Labela0 and Labela3, so fields 1 and 2 were skipped.
        QCOMPARE(headings, (QStringList{"Labela0=P_Oseba", "Labela3=DavSt"}));
        // Width counts only the printed columns: 35 and 8 display units, each times ten plus 20,
        // 350 + 20 + 80 + 20 = 470, which stays portrait.
        QCOMPARE(r.TotalWidth(), 35 * 10 + 20 + 8 * 10 + 20.0);
        QCOMPARE(r.orientation, QPageLayout::Portrait);
        const std::vector<ReportPage> pages = r.layout();
        QVERIFY(!pages[0].texts().contains(QStringLiteral("dolga opomba")));
        // Values from the printed columns still appear on the page.
        QVERIFY(pages[0].texts().contains(QStringLiteral("Cvet")));
    }

    // A list of 200 rows printed with Ctrl+P: title, the criterion as subtitle, the headings
    // on every page, page numbers and the footer; printed twice, the same pages.
    void listOf200RowsPrints()
    {
        // The criterion's Description becomes the subtitle on the first page.
        test::Register reg(persons(200));
        reg.list->SetKriterij(reg.criterion.get());
        reg.criterion->Description = QStringLiteral("Leto : 2013");
        reg.list->ShowList(0);
        QVERIFY(test::activate(reg.list.get()));
        QVERIFY(reg.list->ANatisni->isEnabled());
        reg.list->DBGTabela->setFocus();
        // A current row other than the first, checked after printing to be unchanged.
        reg.query().moveTo(17);

        const QString first = reg.env.root() + QStringLiteral("/prvi.pdf");
        // Printing goes into this PDF file instead of to a printer.
        BandReport::redirectPrinting(first);
        // Ctrl+P prints the list; ANatisni prints it again below for comparison.
        QTest::keyClick(reg.list.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(reg.errors.isEmpty());
        QVERIFY(QFile::exists(first));
        QCOMPARE(reg.query().recNo(), 17);

        const QStringList pages = test::pdfPages(first);
        // 200 rows need at least four pages; on failure all page texts are shown.
        QVERIFY2(pages.size() >= 4, qPrintable(pages.join(QStringLiteral("\n====\n"))));
        const QRegularExpression date(QStringLiteral("Datum : \\d{1,2}\\.\\d{1,2}\\.\\d{4} \\d{1,2}:\\d{2}:\\d{2}"));
        int rows = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &page = pages[p];
            // Every page carries its number, a printed time, the issuer from IzdajateljSeznamov
            // with the report's name, and each heading once; title and subtitle appear only on
            // page 1.
            QVERIFY2(page.contains(QStringLiteral("Stran : %1").arg(p + 1)), qPrintable(page));
            QVERIFY(page.contains(IzdajateljSeznamov()));
            QVERIFY(page.contains(date));
            QVERIFY(page.contains(IzdajateljSeznamov() + QStringLiteral(" / RPT000SXXX")));
            QCOMPARE(page.count(QStringLiteral("Naziv")), 1);
            QCOMPARE(page.count(QStringLiteral("Naslov")), 1);
            QVERIFY(!page.contains(QStringLiteral(" *")));
            QCOMPARE(page.count(QStringLiteral("Davčna št.")), 1);
            QCOMPARE(page.contains(QStringLiteral("Seznam oseb")), p == 0);
            QCOMPARE(page.contains(QStringLiteral("Leto : 2013")), p == 0);
            // Counting "Oseba " on each page shows every row printed exactly once, 200 in all.
            rows += int(page.count(QStringLiteral("Oseba ")));
        }
        QCOMPARE(rows, 200);
        // On page 1 the title comes before the subtitle, and the subtitle before the headings.
        QVERIFY(pages.first().indexOf(QStringLiteral("Seznam oseb")) < pages.first().indexOf(QStringLiteral("Leto : 2013")));
        QVERIFY(pages.first().indexOf(QStringLiteral("Leto : 2013")) < pages.first().indexOf(QStringLiteral("Naziv")));
        QVERIFY(pages.last().contains(QStringLiteral("Oseba 200")));

        const QString second = reg.env.root() + QStringLiteral("/drugi.pdf");
        BandReport::redirectPrinting(second);
        reg.list->ANatisni->trigger();
        // The second printout equals the first once the times are blanked, with pages joined by
        // form feeds.
        QCOMPARE(withoutDate(test::pdfPages(second).join(QLatin1Char('\f'))), withoutDate(pages.join(QLatin1Char('\f'))));
    }

    // With no rows, the headings stand in the title band under the subtitle, and no line
    // of data is printed.
    void emptyListPrintsItsHeadingsUnderTheSubtitle()
    {
        // No rows at all.
        test::Register reg(QList<QStringList>{});
        reg.list->SetKriterij(reg.criterion.get());
        reg.criterion->Description = QStringLiteral("Leto : 2013");
        reg.list->ShowList(0);
        const QString pdf = reg.env.root() + QStringLiteral("/prazen.pdf");
        BandReport::redirectPrinting(pdf);
        reg.list->ANatisni->trigger();
        QVERIFY(reg.errors.isEmpty());

        auto *seznam = reg.list->findChild<TKQZSeznam *>();
        QVERIFY(seznam && seznam->Report());
        TRPT000SXXX &r = *seznam->Report();
        // With no rows the header band is switched off and the detail band holds no items.
        QVERIFY(!r.columnHeader().enabled);
        QVERIFY(r.detail().items.empty());
        const ReportItem *memo = r.title().item(QStringLiteral("QRNaslovMemo"));
        QCOMPARE(memo->text, QStringLiteral("Leto : 2013"));
        // The subtitle memo is one line, 19 high, and the headings start 8 below it.
        QCOMPARE(memo->rect.height(), 19.0);
        const double top = memo->rect.bottom() + 8;
        QCOMPARE(lefts(r.title(), QStringLiteral("Labela")).size(), 3);
        for (const ReportItem &i : r.title().items)
            if (i.name.startsWith(QStringLiteral("Labela")))
                QCOMPARE(i.rect.top(), top);
        // The title grows from 90 by the 19-high memo and 3 × 30, to 199.
        QCOMPARE(r.title().height, 90 + 19 + 3 * 30.0);
        const std::vector<ReportPage> pages = r.layout();
        QCOMPARE(int(pages.size()), 1);
        // The single page has neither a Detail band nor a ColumnHeader band.
        QVERIFY(!pages[0].band(QStringLiteral("Detail")) && !pages[0].band(QStringLiteral("ColumnHeader")));

        const QStringList text = test::pdfPages(pdf);
        QCOMPARE(text.size(), 1);
        for (const char *s : {"Seznam oseb", "Leto : 2013", "Naziv", "Naslov", "Davčna št.", "Stran : 1"})
            QVERIFY2(text[0].contains(QString::fromUtf8(s)), s);
    }

    // Without a printer, "Natisni" offers the print dialog (a printer or a PDF file); cancelled,
    // nothing is printed and nothing fails.
    void printingWithoutAPrinterAsksWhereTo()
    {
        // Skipped when the machine has a default printer, since the test expects none.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        test::Register reg;
        reg.list->ShowList(0);
        QString dialogClass;
        // Records the dialog's class and rejects it, which cancels the printing.
        test::onModal(reg.env.dialogs, [&](QDialog *d) {
            dialogClass = QString::fromLatin1(d->metaObject()->className());
            d->reject();
        });
        reg.list->ANatisni->trigger();
        QCOMPARE(dialogClass, QStringLiteral("QPrintDialog"));
        QVERIFY(reg.errors.isEmpty());
        // No dialog appeared without a handler.
        QCOMPARE(reg.env.dialogs.unexpected, 0);
    }

    // "Predogled tiskanja" opens the preview of the list's pages, which closes cleanly.
    void previewFromTheListWindow()
    {
        // 60 rows, which the preview shows as three pages.
        test::Register reg(persons(60));
        reg.list->ShowList(0);
        int pages = 0;
        QString caption;
        test::onModal(reg.env.dialogs, [&](QDialog *d) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
            QVERIFY(preview);
            caption = d->windowTitle();
            auto *widget = d->findChild<QPrintPreviewWidget *>();
            QVERIFY(widget);
            // The preview is rendered on request; QTRY_VERIFY retries until the page count is
            // above zero.
            widget->updatePreview();
            QTRY_VERIFY(widget->pageCount() > 0);
            pages = widget->pageCount();
            // When KQZ_PREVIEW_PNG is set, a picture of the preview is saved to that path.
            if (!qEnvironmentVariableIsEmpty("KQZ_PREVIEW_PNG"))
                d->grab().save(qEnvironmentVariable("KQZ_PREVIEW_PNG"));
            d->reject();
        });
        reg.list->APredogled->trigger();
        QVERIFY(reg.errors.isEmpty());
        QCOMPARE(reg.env.dialogs.unexpected, 0);
        QCOMPARE(caption, QStringLiteral("Predogled tiskanja"));
        QCOMPARE(pages, 3);
        // the preview is gone, the window still works
        QVERIFY(!reg.list->findChild<QPrintPreviewDialog *>());
        QVERIFY(reg.list->ANatisni->isEnabled());
    }
};

KQZ_TEST_MAIN(TestR000Sxxx)
#include "tst_r000sxxx.moc"
