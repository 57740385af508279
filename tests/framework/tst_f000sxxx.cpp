/*
 * Tests the flat list window TFRM000Sxxx and the criterion dialog TFRM000Kxxx on the Oseba rows
 * supplied by test::Register. Each test builds a Register fixture, which supplies the list, its
 * query, a criterion window, a detail window, a test environment and the list of reported errors.
 * Modal showings are driven through test::onModal, which runs a callback while the dialog is open.
 * The callback clicks or reads state and then ends the dialog. Tests then inspect the query's SQL
 * lines, the grid's header titles, the status text, the stored view settings and the calls made to
 * replaced hooks, such as the URL opener and the list printer.
 */
#include "BeriReg.h"
#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "F000Sxxx.h"
#include "database.h"
#include "dbwidgets.h"
#include "errors.h"
#include "guard.h"
#include "help.h"
#include "paths.h"
#include "registry.h"
#include "testenv.h"
#include "testwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kqz;

namespace {

using Fixture = test::Register;

// Runs SQL directly on the MORVIK connection, outside the list's query. The list sees such changes
// only after it reads its query again.
void execSql(const QString &sql) { kqz::execSql(openConnection(QStringLiteral("MORVIK")), sql); }

// Keeps only each button's left edge and width, with y and height fixed at 0 and 1. Comparisons
// therefore test the horizontal layout alone.
QList<QRect> placesOf(const QList<QPushButton *> &buttons)
{
    QList<QRect> out;
    for (QPushButton *b : buttons)
        out << QRect(b->x(), 0, b->width(), 1);
    return out;
}

} // namespace

class TestF000Sxxx : public QObject {
    Q_OBJECT

private slots:
    // A list longer than the rows read at once shows them without waiting for its count, which
    // follows once they are painted.
    void countFollowsTheFirstRows()
    {
        QList<QStringList> rows;
        // The names are zero-padded, so ordering by name matches the loop order and "Oseba 000" is
        // first.
        for (int i = 0; i < 700; ++i)
            rows << QStringList{QStringLiteral("Oseba %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Kraj")};
        Fixture f(rows);
        f.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.list.get()));
        // Fewer than 700 rows are fetched before and after the count appears, so showing the total
        // does not force every row to be read.
        QVERIFY(f.query().fetchedCount() < 700);
        QTRY_COMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 700"));
        QVERIFY(f.query().fetchedCount() < 700);
        QCOMPARE(f.current(), QStringLiteral("Oseba 000"));
        f.list->hide();
    }

    // The labels declare the sort orders; the sort box, the column titles, the ORDER BY line
    // and the column order follow the chosen entry.
    void sortOrdersFromTheLabels()
    {
        Fixture f;
        f.list->ShowList(0);
        // The three labels declare sort orders for two columns. Those two fill the box, and their
        // titles carry " *"; the third column has no order and no mark.
        QCOMPARE(f.sortBox(), (QStringList{QStringLiteral("Naziv"), QStringLiteral("Naslov")}));
        QCOMPARE(f.titles(), (QStringList{QStringLiteral("Naziv *"), QStringLiteral("Naslov *"), QStringLiteral("Davčna št.")}));
        // The chosen order always becomes the last SQL line: ORDER BY P_Oseba,Sedez for the Naziv
        // entry.
        QCOMPARE(f.query().SQL.last(), QStringLiteral("ORDER BY P_Oseba,Sedez"));
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 3"));
        QCOMPARE(f.current(), QStringLiteral("Cvet"));

        // choosing Naslov in the box
        QTest::keyClick(f.list->CBUredi, Qt::Key_Down);
        QCOMPARE(f.list->CBUredi->currentText(), QStringLiteral("Naslov"));
        QCOMPARE(f.query().SQL.last(), QStringLiteral("ORDER BY Sedez,P_Oseba"));
        // The first five lines still equal the designed SQL, so changing the order replaces only
        // the ORDER BY line.
        QCOMPARE(f.query().SQL.mid(0, 5), f.list->DesignedSql());
        // The column of the chosen order moves to the front, and the current row moves to the
        // first row in the new order.
        QCOMPARE(f.titles(), (QStringList{QStringLiteral("Naslov *"), QStringLiteral("Naziv *"), QStringLiteral("Davčna št.")}));
        QCOMPARE(f.current(), QStringLiteral("Dan"));
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 3"));

        // clicking the title of Naziv goes back to its order
        QHeaderView *h = f.list->DBGTabela->horizontalHeader();
        // After the move, Naziv sits at visual position 1, so its logical index is looked up
        // before clicking its title.
        const int naziv = h->logicalIndex(1);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(naziv) + 5, h->height() / 2));
        QCOMPARE(f.list->CBUredi->currentText(), QStringLiteral("Naziv"));
        QCOMPARE(f.query().SQL.last(), QStringLiteral("ORDER BY P_Oseba,Sedez"));
        QCOMPARE(f.titles().first(), QStringLiteral("Naziv *"));
        // a title without a sort order changes nothing
        const int davSt = h->logicalIndex(2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(davSt) + 5, h->height() / 2));
        QCOMPARE(f.list->CBUredi->currentText(), QStringLiteral("Naziv"));
        QVERIFY(f.errors.isEmpty());
    }

    void sortBoxEntries_data()
    {
        // Each label has the form title;order;key. The key ranks the entries in the box, and the
        // first entry in the box is the order applied on showing.
        QTest::addColumn<QStringList>("labels");   // of P_Oseba, Sedez, DavSt
        QTest::addColumn<QStringList>("box");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<QStringList>("titles");
        // Naslov has key 0 and Naziv key 1, so Naslov comes first in the box. Its order, Sedez, is
        // used and its column moves first.
        QTest::newRow("keys order the box") << QStringList{"Naziv;P_Oseba;1", "Naslov;Sedez;0", "Davčna"} << QStringList{"Naslov", "Naziv"}
                                            << "ORDER BY Sedez" << QStringList{"Naslov *", "Naziv *", "Davčna"};
        // With no order anywhere, the box stays empty, no ORDER BY line is added (the SQL still
        // ends at "FROM Oseba") and no title is marked.
        QTest::newRow("no sort order") << QStringList{"Naziv", "Naslov", "Davčna"} << QStringList{} << "FROM Oseba"
                                       << QStringList{"Naziv", "Naslov", "Davčna"};
        // An order without a key is taken as written, including DESC, and only that column's title
        // is marked.
        QTest::newRow("one order without a key") << QStringList{"Naziv", "Naslov;Sedez DESC", "Davčna"} << QStringList{"Naslov"}
                                                 << "ORDER BY Sedez DESC" << QStringList{"Naslov *", "Naziv", "Davčna"};
    }

    void sortBoxEntries()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, box);
        QFETCH(QString, lastLine);
        QFETCH(QStringList, titles);
        Fixture f;
        // A separate data set and window are used so the labels are set before ShowList reads
        // them.
        test::TestData data;
        const char *names[] = {"P_Oseba", "Sedez", "DavSt"};
        for (int i = 0; i < 3; ++i)
            data.QOseba.fieldByName(QLatin1String(names[i])).DisplayLabel = labels[i];
        test::TFRMTestS list(data);
        list.ShowList(0);
        QStringList shownBox;
        for (int i = 0; i < list.CBUredi->count(); ++i)
            shownBox << list.CBUredi->itemText(i);
        QCOMPARE(shownBox, box);
        QCOMPARE(data.QOseba.SQL.last(), lastLine);
        QStringList shownTitles;
        QHeaderView *h = list.DBGTabela->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            shownTitles << list.DBGTabela->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
        QCOMPARE(shownTitles, titles);
        QCOMPARE(list.PStatusOpombe->text(), QStringLiteral("Število zapisov: 3"));
    }

    // Typing in the grid searches the column of the sort order with the collation of the lists.
    void incrementalSearch()
    {
        Fixture f;
        f.list->ShowList(0);
        QVERIFY(test::activate(f.list.get()));
        // The typed text goes into EPoisci and starts the timer. The grid moves only when the
        // pause ends, which searched() waits for.
        f.typeInGrid(QStringLiteral("č"));
        QCOMPARE(f.list->EPoisci->text(), QStringLiteral("č"));
        QVERIFY(f.list->Timer1->isActive());
        QCOMPARE(f.current(), QStringLiteral("Cvet")); // not before the pause
        QVERIFY(f.searched());
        // Under the lists' collation č sorts between c and d, so "č" lands on Čebela in row 1,
        // between Cvet and Dan.
        QCOMPARE(f.current(), QStringLiteral("Čebela"));
        QCOMPARE(f.list->DBGTabela->currentIndex().row(), 1);

        f.typeInGrid(QStringLiteral("zz"));
        QCOMPARE(f.list->EPoisci->text(), QStringLiteral("zz"));
        QVERIFY(f.searched());
        // A text after every value stops on the last row.
        QCOMPARE(f.current(), QStringLiteral("Dan"));

        // keys within the delay make one text; after a pause a new one begins
        f.typeInGrid(QStringLiteral("cv"));
        QVERIFY(f.searched());
        QCOMPARE(f.current(), QStringLiteral("Cvet"));
        f.typeInGrid(QStringLiteral("d"));
        QCOMPARE(f.list->EPoisci->text(), QStringLiteral("d"));
        QVERIFY(f.searched());
        QCOMPARE(f.current(), QStringLiteral("Dan"));
        // a text before every row goes back to the first
        f.typeInGrid(QStringLiteral("a"));
        QVERIFY(f.searched());
        QCOMPARE(f.current(), QStringLiteral("Cvet"));
        // a text equal to a row's value stands on that row, from either side
        f.typeInGrid(QStringLiteral("čebela"));
        QVERIFY(f.searched());
        QCOMPARE(f.current(), QStringLiteral("Čebela"));
        f.typeInGrid(QStringLiteral("zz"));
        QVERIFY(f.searched());
        // Upper case finds the same row, so the comparison ignores case.
        f.typeInGrid(QStringLiteral("ČEBELA"));
        QVERIFY(f.searched());
        QCOMPARE(f.current(), QStringLiteral("Čebela"));

        // the search follows the sort order: Naslov is now the searched column
        QTest::keyClick(f.list->CBUredi, Qt::Key_Down);
        // The window is activated again because the key click on the box left it in a state the
        // helper does not rely on.
        QVERIFY(test::activate(f.list.get()));
        f.typeInGrid(QStringLiteral("ma"));
        QVERIFY(f.searched());
        // With Naslov chosen, the search runs over Sedez.
        QCOMPARE(f.current("Sedez"), QStringLiteral("Maribor"));
        QVERIFY(f.errors.isEmpty());
    }

    void searchOnAnEmptyListDoesNothing()
    {
        // Built with no rows, so the list is empty from the start.
        Fixture f(QList<QStringList>{});
        f.list->ShowList(0);
        f.typeInGrid(QStringLiteral("x"));
        QVERIFY(f.searched());
        // The search leaves the query with no current record (recNo -1) and raises no error.
        QCOMPARE(f.query().recNo(), -1);
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 0"));
        QVERIFY(f.errors.isEmpty());
    }

    // The button row by its slots: browse "Zapri" 1, "Nov" 3, "Odpri" 4, "Zbriši" 5; select
    // "Prekliči" 1, "V redu" 2, "Nov" 4, "Odpri" 5, "Zbriši" 6; width 75, gap 25.
    void buttonRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<int>("buttonWidth");
        // At width 600 each slot is 75 wide with a gap of 25, so slot k starts at 25 + (k-1)*100:
        // 25, 225, 325, 425. Slot 2 stays empty.
        QTest::newRow("browse, every slot in its place") << 1 << 600 << QList<int>{25, 225, 325, 425} << 75;
        // At 500 the empty slot 2 gives up 25 pixels, so the buttons after it start at 200, 300
        // and 400 while keeping their width of 75.
        QTest::newRow("browse, the empty slot shrinks") << 1 << 500 << QList<int>{25, 200, 300, 400} << 75;
        // At 340 the empty slot is gone and every button shrinks to 60 with a gap of 20: 20, 100,
        // 180, 260.
        QTest::newRow("browse, all shrink") << 1 << 340 << QList<int>{20, 100, 180, 260} << 60;
        QTest::newRow("select, every slot in its place") << 2 << 700 << QList<int>{25, 125, 325, 425, 525} << 75;
        // In select mode slot 3 is the empty one: at 600 it shrinks by 25, so Nov, Odpri and
        // Zbriši start at 300, 400 and 500.
        QTest::newRow("select, the empty slot shrinks") << 2 << 600 << QList<int>{25, 125, 300, 400, 500} << 75;
        QTest::newRow("select, all shrink") << 2 << 420 << QList<int>{20, 100, 180, 260, 340} << 60;
    }

    void buttonRow()
    {
        QFETCH(int, mode);
        QFETCH(int, width);
        QFETCH(QList<int>, lefts);
        QFETCH(int, buttonWidth);
        Fixture f;
        f.wire();
        // Both flags are set so that "Nov" and "Odpri" also appear in select mode and all five
        // buttons are laid out.
        f.list->NewInSelectMode = true;
        f.list->OpenInSelectMode = true;
        QList<QRect> places;
        QStringList shown;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            auto *l = f.list.get();
            l->resize(width, 400);
            // Waits until the button panel has taken the new width before the positions are read.
            QTRY_COMPARE(l->PGumbi->width(), width);
            const QList<QPushButton *> order = mode == 2 ? QList<QPushButton *>{l->BBPreklici, l->BBVredu, l->BBNov, l->BBOdpri, l->BBZbrisi}
                                                         : QList<QPushButton *>{l->BBZapri, l->BBNov, l->BBOdpri, l->BBZbrisi};
            places = placesOf(order);
            for (QPushButton *b : l->PGumbi->findChildren<QPushButton *>())
                if (b->isVisible())
                    shown << b->objectName();
            // Ends the modal run with result 2, which is the value ShowList returns below.
            l->done(2);
        });
        QCOMPARE(f.list->ShowList(mode), 2);
        QList<QRect> want;
        for (int left : lefts)
            want << QRect(left, 0, buttonWidth, 1);
        QCOMPARE(places, want);
        shown.sort();
        QStringList expected = mode == 2 ? QStringList{"BBNov", "BBOdpri", "BBPreklici", "BBVredu", "BBZbrisi"}
                                         : QStringList{"BBNov", "BBOdpri", "BBZapri", "BBZbrisi"};
        QCOMPARE(shown, expected);
    }

    void statesByMode()
    {
        Fixture f;
        f.wire();
        QString status;
        // The flags start at the opposite of the expected values, so a callback that never runs
        // fails the checks.
        bool vredu = false, nov = true, odpri = true, zbrisi = true;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            status = f.list->PStatusStanje->text();
            vredu = f.list->AVredu->isEnabled();
            nov = f.list->ANov->isEnabled();
            odpri = f.list->AOdpri->isEnabled();
            zbrisi = f.list->AZbrisi->isEnabled();
            // V redu chooses the current row
            f.query().locate(QStringLiteral("P_Oseba"), QStringLiteral("Dan"));
            QTest::mouseClick(f.list->BBVredu, Qt::LeftButton);
        });
        // "V redu" on Dan closes with result 1 and stores that row's key, 3.
        QCOMPARE(f.list->ShowList(2), 1);
        QCOMPARE(status, QStringLiteral("Izberi"));
        QVERIFY(vredu);
        QVERIFY(!nov);   // NewInSelectMode false
        QVERIFY(!odpri); // OpenInSelectMode false
        QVERIFY(!zbrisi);
        QCOMPARE(f.list->SelectedIdent, 3.0);

        test::onModal(f.env.dialogs, [&](QDialog *) {
            status = f.list->PStatusStanje->text();
            nov = f.list->ANov->isEnabled();
            odpri = f.list->AOdpri->isEnabled();
            QTest::mouseClick(f.list->BBZapri, Qt::LeftButton);
        });
        // In browse mode Nov and Odpri are enabled without any flag, and "Zapri" ends the run with
        // 2.
        QCOMPARE(f.list->ShowList(1), 2);
        QCOMPARE(status, QStringLiteral("Pregled"));
        QVERIFY(nov && odpri);
    }

    void doubleClick()
    {
        Fixture f(QList<QStringList>{});
        f.wire();
        // an empty list in select mode without "Nov": nothing opens
        test::onModal(f.env.dialogs, [&](QDialog *) {
            // On an empty list in select mode, with "Nov" off, a double click opens nothing: no
            // dialog and no message.
            QTest::mouseDClick(f.list->DBGTabela->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            f.list->done(2);
        });
        QCOMPARE(f.list->ShowList(2), 2);
        QCOMPARE(f.env.dialogs.unexpected, 0);
        QVERIFY(f.env.dialogs.messages.isEmpty());

        // with "Nov" the empty list starts a new row in the detail window
        int operation = -1;
        f.list->NewInSelectMode = true;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            QTest::mouseDClick(f.list->DBGTabela->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            f.list->done(2);
        });
        // The second hook catches the detail window, which the double click inside the first hook
        // opens modally. It reads Operation 0 there before closing the detail.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            operation = f.detail->Operation;
            f.detail->done(2);
        });
        QCOMPARE(f.list->ShowList(2), 2);
        QCOMPARE(operation, 0);
        QVERIFY(f.errors.isEmpty());
    }

    // Without a size the user left it at, a list opens as wide as its criterion line and its
    // columns' headers need, and never wider than the screen.
    void opensWideEnoughForItsCriterionAndHeaders_data()
    {
        QTest::addColumn<int>("words");
        // Each word adds one more "Izplačevalec" segment to the description. At 200 segments the
        // line cannot fit on the screen; at 0 or 3 it can.
        QTest::newRow("short criterion, long header") << 0;
        QTest::newRow("long criterion") << 3;
        QTest::newRow("criterion wider than the screen") << 200;
    }

    void opensWideEnoughForItsCriterionAndHeaders()
    {
        QFETCH(int, words);
        Fixture f;
        // A long title, so the header rather than the data decides how wide this column must be.
        f.query().fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna številka zavezanca za dajanje podatkov");
        f.list->SetKriterij(f.criterion.get());
        f.criterion->Description = QStringLiteral("Leto : 2013");
        for (int i = 0; i < words; ++i)
            f.criterion->Description += QStringLiteral(" Izplačevalec : Podjetje %1 d.o.o.").arg(i);
        f.list->ShowList(0);
        QVERIFY(QTest::qWaitForWindowExposed(f.list.get()));
        QCoreApplication::processEvents();

        const QRect available = f.list->screen()->availableGeometry();
        QVERIFY(f.list->frameGeometry().width() <= available.width());
        QVERIFY(available.contains(f.list->frameGeometry()));
        QVERIFY(f.list->width() >= 600);
        // Only the width adapts; the height stays at the design value of 400.
        QCOMPARE(f.list->height(), 400);
        const bool fits = words < 100;
        // the criterion line whole
        const int needed = f.list->POpis->fontMetrics().horizontalAdvance(f.list->POpis->text());
        if (fits)
            QVERIFY2(f.list->POpis->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(f.list->POpis->contentsRect().width()).arg(needed)));
        else
            QCOMPARE(f.list->frameGeometry().width(), available.width());
        // every header whole, and every column in sight
        const QHeaderView *h = f.list->DBGTabela->horizontalHeader();
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(QString::number(c)));
        // A scroll bar maximum of 0 means every column is in view without scrolling.
        QCOMPARE(f.list->DBGTabela->horizontalScrollBar()->maximum(), 0);
    }

    // A criterion set on the list: its lines go into the query, its description into the
    // description row; cancelling leaves both as they were.
    void criterion()
    {
        Fixture f;
        f.list->SetKriterij(f.criterion.get());
        QVERIFY(f.list->AKriterij->isVisible());
        f.list->ShowList(0);
        QCOMPARE(f.query().SQL, f.list->DesignedSql() << QStringLiteral("ORDER BY P_Oseba,Sedez")); // no lines: unchanged
        // With no description, the row shows only its two leading spaces but stays visible.
        QCOMPARE(f.list->POpis->text(), QStringLiteral("  "));
        QVERIFY(f.list->POpis->isVisible());

        // The two extra Ljubljana rows make three. After the filter, two remain (Eva and Ana), and
        // Ana comes first by name.
        execSql(QStringLiteral("INSERT INTO Oseba VALUES (4, 'Eva', 'Ljubljana', NULL), (5, 'Ana', 'Ljubljana', NULL)"));
        test::onModal(f.env.dialogs, [&](QDialog *) {
            // The click toggles the Ljubljana box and BitBtn1 confirms. The WHERE line is merged
            // ahead of the unchanged ORDER BY line.
            QTest::mouseClick(f.criterion->CBLjubljana, Qt::LeftButton, {}, QPoint(5, f.criterion->CBLjubljana->height() / 2));
            QTest::mouseClick(f.criterion->BitBtn1, Qt::LeftButton);
        });
        f.list->AKriterij->trigger();
        QCOMPARE(f.list->POpis->text(), QStringLiteral("  Leto : 2013 Sedež : Ljubljana"));
        QVERIFY(f.query().SQL.contains(QStringLiteral("WHERE")));
        QCOMPARE(f.query().SQL.last(), QStringLiteral("ORDER BY P_Oseba,Sedez"));
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 2"));
        QCOMPARE(f.current(), QStringLiteral("Ana"));
        const QStringList sql = f.query().SQL;

        // cancelling keeps the query and the description
        test::onModal(f.env.dialogs, [&](QDialog *) {
            // The box is toggled back, but cancelling with BitBtn2 must keep the previous SQL,
            // description and count.
            QTest::mouseClick(f.criterion->CBLjubljana, Qt::LeftButton, {}, QPoint(5, f.criterion->CBLjubljana->height() / 2));
            QTest::mouseClick(f.criterion->BitBtn2, Qt::LeftButton);
        });
        f.list->AKriterij->trigger();
        QCOMPARE(f.query().SQL, sql);
        QCOMPARE(f.list->POpis->text(), QStringLiteral("  Leto : 2013 Sedež : Ljubljana"));
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 2"));

        // the criterion's hidden columns go while it is set
        f.criterion->HideWhenSet = QStringList{QStringLiteral("DavSt")};
        // The box is set directly and confirmed, so the criterion stays set while HideWhenSet
        // removes DavSt from the grid.
        f.criterion->CBLjubljana->setChecked(true);
        test::onModal(f.env.dialogs, [&](QDialog *) { QTest::mouseClick(f.criterion->BitBtn1, Qt::LeftButton); });
        f.list->AKriterij->trigger();
        QCOMPARE(f.titles(), (QStringList{QStringLiteral("Naziv *"), QStringLiteral("Naslov *")}));
        QVERIFY(f.errors.isEmpty());
    }

    // Switches and size are written when the window closes and read when it shows again, also
    // by a new window of the same name.
    void viewSettingsSurviveARestart()
    {
        Fixture f;
        Registry &reg = Registry::instance();
        const QString key = ProgramKey + QStringLiteral("\\Oblika\\FRMTestS");
        f.list->ShowList(0);
        // The key already exists after the first showing, before any setting is changed.
        QVERIFY(reg.keyExists(key));
        QVERIFY(f.list->ToolBar1->isVisible());
        f.list->AOrodnaVrstica->trigger();
        f.list->AStatusnaVrstica->trigger();
        f.list->AOsvezuj->trigger();
        QVERIFY(!f.list->ToolBar1->isVisible());
        // A size different from the design size, so reading it back proves it was stored.
        f.list->resize(710, 430);
        QTRY_COMPARE(f.list->size(), QSize(710, 430));
        f.list->AZapri->trigger();
        QVERIFY(!f.list->isVisible());
        QCOMPARE(reg.readBool(key, QStringLiteral("OrodnaVrstica")), std::optional<bool>(false));
        QCOMPARE(reg.readBool(key, QStringLiteral("VrsticaZaLociranje")), std::optional<bool>(true));
        QCOMPARE(reg.readInteger(key, QStringLiteral("Width")), std::optional<qint64>(710));
        // Closing writes the switches and the size but no font entry.
        QVERIFY(!reg.valueExists(ProgramKey + QStringLiteral("\\Oblika"), QStringLiteral("Pisava")));

        // A font description written beforehand. The new window is expected to take DejaVu Serif,
        // 10 points, bold from it.
        reg.writeString(ProgramKey + QStringLiteral("\\Oblika"), QStringLiteral("Pisava"), QStringLiteral("238,0,DejaVu Serif,10,1,0,0,0"));
        f.list.reset();
        f.list = std::make_unique<test::TFRMTestS>(*f.data);
        // Before showing, the new window still has its design switches; the stored values are read
        // by ShowList.
        QVERIFY(f.list->AOrodnaVrstica->isChecked());
        f.list->ShowList(0);
        QVERIFY(!f.list->AOrodnaVrstica->isChecked());
        QVERIFY(!f.list->AStatusnaVrstica->isChecked());
        QVERIFY(f.list->AOsvezuj->isChecked());
        QVERIFY(f.list->APodrobnosti->isChecked());
        QVERIFY(!f.list->ToolBar1->isVisible());
        QVERIFY(!f.list->PStatus->isVisible());
        QVERIFY(f.list->PLokator->isVisible());
        QTRY_COMPARE(f.list->size(), QSize(710, 430));
        QCOMPARE(f.list->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(f.list->font().pointSize(), 10);
        QVERIFY(f.list->font().bold());
        // refresh on demand came back on: the first showing reads the rows all the same
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 3"));
        f.list->AZapri->trigger();

        // a description that does not convert leaves the window's own font
        reg.writeString(ProgramKey + QStringLiteral("\\Oblika"), QStringLiteral("Pisava"), QStringLiteral("238,x,Arial,10,0,0,0,0"));
        f.list.reset();
        f.list = std::make_unique<test::TFRMTestS>(*f.data);
        f.list->ShowList(0);
        QCOMPARE(f.list->font().pointSize(), 8);
        QVERIFY(f.list->isEnabled());
        QVERIFY(f.errors.isEmpty());
    }

    void noRegistryKeyNoSettings()
    {
        Fixture f;
        // With no key, closing writes nothing, so not even the Oblika key is created.
        f.list->RegistryKey.clear();
        f.list->ShowList(0);
        f.list->AZapri->trigger();
        QVERIFY(!Registry::instance().keyExists(ProgramKey + QStringLiteral("\\Oblika")));
    }

    void refreshOnDemand()
    {
        Fixture f;
        f.list->ShowList(0);
        f.list->AOsvezuj->trigger();
        f.list->AZapri->trigger();
        execSql(QStringLiteral("INSERT INTO Oseba VALUES (4, 'Eva', 'Ljubljana', NULL)"));
        f.list->ShowList(0);
        // With refresh on demand on, showing again does not run the query. The status asks for a
        // refresh and the grid keeps the three old rows.
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Seznam je potrebno osvežiti! "));
        QCOMPARE(f.list->DBGTabela->model()->rowCount(), 3);
        // switching it off runs the query that is pending
        f.list->AOsvezuj->trigger();
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 4"));
        QCOMPARE(f.list->DBGTabela->model()->rowCount(), 4);
        // "Osveži" runs it at any time
        f.list->AOsvezuj->trigger();
        execSql(QStringLiteral("DELETE FROM Oseba WHERE ID_Oseba = 4"));
        // Refresh on demand is back on here, yet "Osveži" still runs the query and the deleted row
        // disappears.
        f.list->AOsvezi->trigger();
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 3"));
        QVERIFY(f.errors.isEmpty());
    }

    // A change reported by the detail window is read when the list becomes active again.
    void externalChangeOnActivation()
    {
        Fixture f;
        f.list->ShowList(0);
        QVERIFY(test::activate(f.list.get()));
        execSql(QStringLiteral("INSERT INTO Oseba VALUES (4, 'Eva', 'Ljubljana', NULL)"));
        // The criterion window is activated so that the list loses activation and can gain it
        // again.
        f.criterion->show();
        QVERIFY(test::activate(f.criterion.get()));
        f.list->ExternalChange = true;
        QVERIFY(test::activate(f.list.get()));
        QTRY_COMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 4"));
        // The flag is cleared once the rows have been read, so the next activation does not read
        // them again.
        QVERIFY(!f.list->ExternalChange);
        f.criterion->hide();
    }

    void bindingErrors()
    {
        Fixture f;
        // An unbound window is used so that every refused binding leaves it unbound.
        TFRM000Sxxx list;
        const QString query = QStringLiteral("EF000Sxxx: Seznam mora biti obvezno vezan na T(DBISAM)Query");
        QCOMPARE(test::MessageOf<EF000Sxxx>([&] { list.SetDSData(nullptr); }), query);
        // A table is refused with the same message as null, because only a query is accepted.
        QCOMPARE(test::MessageOf<EF000Sxxx>([&] { list.SetDSData(&f.data->TOseba); }), query);
        QCOMPARE(test::MessageOf<EF000Sxxx>([&] { list.SetPodrobnosti(f.criterion.get()); }),
                 QStringLiteral("EFRM000Sxxx: Forma za prikazovanje podrobnosti mora biti tipa TFRM000Dxxx"));
        // The criterion form and null are both refused as detail windows, and "Nov" stays hidden.
        QCOMPARE(test::MessageOf<EF000Sxxx>([&] { list.SetPodrobnosti(nullptr); }),
                 QStringLiteral("EFRM000Sxxx: Forma za prikazovanje podrobnosti mora biti tipa TFRM000Dxxx"));
        QVERIFY(!list.ANov->isVisible());
    }

    // A failed showing (its table gone, a criterion that names a column the table lacks) is
    // reported by the window's own guard, never through Qt's event code, and leaves the window
    // disabled; the next showing brings it back.
    void failedShowingDisablesTheWindow_data()
    {
        QTest::addColumn<bool>("criterion");
        QTest::newRow("table missing") << false;
        QTest::newRow("criterion names a missing column") << true;
    }

    void failedShowingDisablesTheWindow()
    {
        QFETCH(bool, criterion);
        Fixture f;
        if (criterion) {
            f.list->SetKriterij(f.criterion.get());
            // Obcina is not a column of Oseba, so running the merged query fails.
            f.criterion->Conditions = QStringList{QStringLiteral("WHERE Obcina='Ljubljana'")};
        } else {
            execSql(QStringLiteral("ALTER TABLE Oseba RENAME TO Ostalo"));
        }
        // If the count of exceptions that escaped to the application is unchanged, the window's
        // guard handled the failure itself.
        const int escaped = GuardedApplication::escapedExceptions();
        f.list->ShowList(0);
        QCOMPARE(GuardedApplication::escapedExceptions(), escaped);
        // Exactly one error is reported, through the fixture's handler.
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(f.list->isVisible());
        QVERIFY(!f.list->DBGTabela->isEnabled());
        QVERIFY(!f.list->AZapri->isEnabled());
        f.list->hide();
        if (criterion)
            f.criterion->Conditions.clear();
        else
            execSql(QStringLiteral("ALTER TABLE Ostalo RENAME TO Oseba"));
        // With the cause removed, the next showing reports no new error and enables the window
        // again.
        f.list->ShowList(0);
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(f.list->DBGTabela->isEnabled());
        QVERIFY(f.list->AZapri->isEnabled());
        QCOMPARE(f.list->PStatusOpombe->text(), QStringLiteral("Število zapisov: 3"));
    }

    void enterMovesToTheNextControl()
    {
        Fixture f;
        f.list->ShowList(0);
        QVERIFY(test::activate(f.list.get()));
        f.list->CBUredi->setFocus();
        // Return on the sort box moves focus to the search field instead of acting as a dialog's
        // default button.
        QTest::keyClick(f.list->CBUredi, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.list->EPoisci);
        QTest::keyClick(f.list->EPoisci, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.list->DBGTabela));
        QVERIFY(f.list->isVisible());
        // Enter on the search field moves to the grid and searches for nothing; the window stays
        // open.
        QCOMPARE(f.list->EPoisci->text(), QString());
    }

    void helpOpensTheTopicPage()
    {
        Fixture f;
        const QString dir = f.env.root() + QStringLiteral("/help");
        QDir().mkpath(dir + QStringLiteral("/Test"));
        // Empty files are enough, because the opener is replaced and only the URL is compared.
        for (const char *page : {"/Test/Pregled oseb.htm", "/Test/Kriterij.htm"}) {
            QFile file(dir + QLatin1String(page));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        setHelpFile(dir + QStringLiteral("/morvik.chm"));
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        f.list->ShowList(0);
        QVERIFY(test::activate(f.list.get()));
        QTest::keyClick(f.list->DBGTabela, Qt::Key_F1);
        // F1 in the list opens the page named after the window's topic inside the help folder.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("/Test/Pregled oseb.htm"))});

        // The topic is given with a backslash and different letter case, yet the URL points to the
        // file as it exists, Test/Kriterij.htm.
        f.criterion->Pomoc = QStringLiteral("test\\KRITERIJ.htm");
        QCOMPARE(f.criterion->property("Pomoc").toString(), QStringLiteral("test\\KRITERIJ.htm"));
        f.criterion->show();
        QVERIFY(test::activate(f.criterion.get()));
        QTest::keyClick(f.criterion->CBLjubljana, Qt::Key_F1);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QUrl::fromLocalFile(dir + QStringLiteral("/Test/Kriterij.htm")));
        f.criterion->hide();
        setUrlOpener({});
    }

    // The print commands hand the rows, the title and the criterion's description to the list
    // printing once it is installed.
    void printing()
    {
        Fixture f;
        f.list->SetKriterij(f.criterion.get());
        f.list->ShowList(0);
        // Printing is disabled until a printer is installed, and it becomes enabled after a
        // refresh.
        QVERIFY(!f.list->ANatisni->isEnabled());
        QList<ListPrintJob> jobs;
        // Installs a printer that only records each job. The first job is the preview, the second
        // the print.
        InstallListPrinting({[&](const ListPrintJob &j) { jobs << j; }, {}});
        f.list->AOsvezi->trigger();
        QVERIFY(f.list->ANatisni->isEnabled());
        f.criterion->Description = QStringLiteral("Leto : 2013");
        f.list->APredogled->trigger();
        f.list->ANatisni->trigger();
        InstallListPrinting({});
        QCOMPARE(jobs.size(), 2);
        QVERIFY(jobs[0].preview);
        QVERIFY(!jobs[1].preview);
        QCOMPARE(jobs[0].title, QStringLiteral("Seznam oseb"));
        // The criterion's description becomes the subtitle, and the job gets the query itself
        // rather than a copy of its rows.
        QCOMPARE(jobs[0].subtitle, QStringList{QStringLiteral("Leto : 2013")});
        QCOMPARE(jobs[0].data, &f.query());
        QCOMPARE(jobs[0].columns.size(), 3);
        QCOMPARE(jobs[0].columns.first()->FieldName, QStringLiteral("P_Oseba"));
        // the column of the sort order prints first, as the grid shows it
        InstallListPrinting({[&](const ListPrintJob &j) { jobs << j; }, {}});
        QTest::keyClick(f.list->CBUredi, Qt::Key_Down);
        f.list->ANatisni->trigger();
        QCOMPARE(jobs.size(), 3);
        InstallListPrinting({});
        QCOMPARE(jobs.last().columns.first()->FieldName, QStringLiteral("Sedez"));
    }

    void criterionDialogDesign()
    {
        TFRM000Kxxx k;
        QCOMPARE(k.windowTitle(), QStringLiteral("FRM000Kxxx - Kriterij"));
        QCOMPARE(k.minimumWidth(), 180);
        QCOMPARE(k.BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(k.BitBtn2->text(), QStringLiteral("Prekliči"));
        QVERIFY(k.Conditions.isEmpty() && k.HiddenFields.isEmpty() && k.Description.isEmpty());
        // callers give the OK button another caption for a while
        k.BitBtn1->setText(QStringLiteral("Tiskaj"));
        k.show();
        QVERIFY(test::activate(&k));
        // Escape closes the dialog with result 2. BitBtn1 still gives 1 after its caption is
        // changed.
        QTest::keyClick(&k, Qt::Key_Escape);
        QVERIFY(!k.isVisible());
        QCOMPARE(k.result(), 2);
        k.show();
        QTest::mouseClick(k.BitBtn1, Qt::LeftButton);
        QCOMPARE(k.result(), 1);
    }

    // The controls a derived dialog adds are never cut off by the design size, also when a
    // command shows more of them the next time; an empty dialog keeps its design size.
    void criterionGrowsToFitItsControls()
    {
        TFRM000Kxxx k;
        k.show();
        QVERIFY(test::activate(&k));
        // With no added controls, the dialog opens at its design size of 201 by 215.
        QCOMPARE(k.size(), QSize(201, 215));
        k.hide();
        // The controls go into the dialog's client area. The second is hidden at first so both
        // runs of the loop can be compared.
        auto *layout = new QVBoxLayout(k.clientArea());
        auto *first = new QWidget;
        first->setMinimumSize(420, 120);
        auto *second = new QWidget;
        second->setMinimumSize(300, 200);
        second->hide();
        layout->addWidget(first);
        layout->addWidget(second);
        for (bool both : {false, true}) {
            second->setVisible(both);
            k.show();
            QVERIFY(test::activate(&k));
            // The needed height is the sum of the visible controls' minimum heights plus the
            // button panel's: with both visible, 120 + 200 + the panel's height.
            const int tall = 120 + (both ? 200 : 0) + k.Panel1->sizeHint().height();
            QVERIFY2(k.width() >= 420 && k.height() >= tall, qPrintable(QStringLiteral("%1x%2").arg(k.width()).arg(k.height())));
            QVERIFY(k.size().width() >= k.minimumSizeHint().width() && k.size().height() >= k.minimumSizeHint().height());
            k.hide();
        }
    }
};

KQZ_TEST_MAIN(TestF000Sxxx)
#include "tst_f000sxxx.moc"
