#include "TextCollations.h"
#include "database.h"
#include "dbwidgets.h"
#include "lookupmodel.h"
#include "records.h"
#include "testenv.h"

#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QListView>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kqz;

namespace {

// A persons table as the register keeps it: names in the Slovene order (SL), payers and
// taxpayers in one table.
struct Persons {
    test::TestEnvironment env;
    QSqlDatabase db;
    explicit Persons(int generated = 0)
    {
        installTextCollations();
        db = openDatabase(QStringLiteral("MORVIK"), env.dataDir());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE POsebe (ID_POsebe REAL NOT NULL PRIMARY KEY, P_Oseba TEXT COLLATE SL, Priimek TEXT COLLATE SL, "
                       "DavSt TEXT, PF TEXT)"));
        QVERIFY(q.exec("CREATE TABLE Vir (ID_Vir REAL NOT NULL PRIMARY KEY, ID_Zavezanec REAL)"));
        QVERIFY(q.exec("INSERT INTO Vir VALUES (1, NULL)"));
        const QList<QStringList> people{{"1", "Janez", "Novak", "Z"},    {"2", "Ana", "čuk", "Z"},      {"3", "Marko", "Čuk", "Z"},
                                        {"4", "Eva", "novak", "Z"},      {"5", "Zala", "Zupan", "Z"},   {"6", "Ivan", NULL, "Z"},
                                        {"7", "Banka d.d.", NULL, "P"},  {"8", "Čistilnica", NULL, "P"}, {"9", "avto", NULL, "P"},
                                        {"10", "Šola", NULL, "P"},        {"11", "Cvet", NULL, "P"}};
        q.prepare("INSERT INTO POsebe VALUES (?, ?, ?, ?, ?)");
        for (const QStringList &p : people) {
            q.addBindValue(p[0].toDouble());
            q.addBindValue(p[1]);
            q.addBindValue(p[2].isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(p[2]));
            q.addBindValue(QStringLiteral("1000000") + p[0].right(1));
            q.addBindValue(p[3]);
            QVERIFY(q.exec());
        }
        // a long register of made-up taxpayers, each name unique
        QVERIFY(db.transaction());
        for (int i = 0; i < generated; ++i) {
            q.addBindValue(1000.0 + i);
            q.addBindValue(QStringLiteral("Ime%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Priimek%1").arg((i * 7919) % generated, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("2%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Z"));
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
    }
    ~Persons()
    {
        db = QSqlDatabase();
        closeDatabase(QStringLiteral("MORVIK"));
    }
};

const QStringList kTaxpayers{QStringLiteral("SELECT Id_Posebe, COALESCE(priimek, '') || ' ' || COALESCE(P_oseba, '') AS p_oseba, DavSt"),
                             QStringLiteral("FROM Posebe"), QStringLiteral("WHERE pf = 'Z'"), QStringLiteral("ORDER BY p_oseba")};
const QStringList kPayers{QStringLiteral("SELECT Id_Posebe, P_oseba, DavSt"), QStringLiteral("FROM Posebe"), QStringLiteral("WHERE pf = 'P'"),
                          QStringLiteral("ORDER BY P_oseba")};

QStringList entries(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// The rows of the list query as the dataset reads them, in its order.
QStringList datasetRows(const QStringList &sql, const QString &shown)
{
    DataSet list(DataSet::Kind::Query);
    list.SQL = sql;
    list.open();
    while (list.canFetchMore())
        list.fetchMore(1000);
    QStringList out;
    const int f = list.fieldByName(shown).index();
    for (int r = 0; r < list.fetchedCount(); ++r)
        out << list.valueAt(r, f).toString();
    return out;
}

// Types as the keyboard does, letters beyond Latin-1 too.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestLookupModel : public QObject {
    Q_OBJECT

private slots:
    // The entries are the list query's rows in the query's own order (the Slovene order of the
    // name columns), with the names as the query gives them; the list dataset itself need not
    // be open.
    void entriesAreTheQueryRowsInItsOrder_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("payers") << kPayers << "P_oseba" << QStringList{"avto", "Banka d.d.", "Cvet", "Čistilnica", "Šola"};
        QTest::newRow("taxpayers") << kTaxpayers << "p_oseba"
                                   << QStringList{"Čuk Marko", "čuk Ana", " Ivan", "Novak Janez", "Zupan Zala", "novak Eva"};
    }
    void entriesAreTheQueryRowsInItsOrder()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, shown);
        QFETCH(QStringList, expected);
        Persons p;
        DataSet list(DataSet::Kind::Query);
        list.SQL = sql;
        DBLookupCombo combo;
        combo.setList(&list, QStringLiteral("Id_Posebe"), shown);
        QVERIFY(combo.listReadOnDemand());
        // closed, the list shows nothing until its window reads it on demand
        QCOMPARE(combo.count(), 0);
        combo.reopenList();
        QVERIFY(!list.active());
        QCOMPARE(entries(combo), datasetRows(sql, shown));
        QCOMPARE(entries(combo), expected);
        QCOMPARE(combo.currentIndex(), -1);
    }

    // Bound to a field, the combo shows the key's row and writes the chosen row's key; a key
    // the list does not hold (a payer in a taxpayers' list) shows nothing.
    void showsAndWritesTheKey()
    {
        Persons p;
        DataSet list(DataSet::Kind::Query);
        list.SQL = kTaxpayers;
        DataSet vir(DataSet::Kind::Table);
        vir.TableName = QStringLiteral("Vir");
        vir.open();
        DBLookupCombo combo;
        combo.bind(&vir, QStringLiteral("ID_Zavezanec"));
        combo.setList(&list, QStringLiteral("Id_Posebe"), QStringLiteral("p_oseba"));
        combo.reopenList();
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(combo.setKeyValue(3));
        QCOMPARE(combo.currentText(), QStringLiteral("Čuk Marko"));
        QCOMPARE(vir.fieldByName(QStringLiteral("ID_Zavezanec")).asFloat(), 3.0);
        vir.fieldByName(QStringLiteral("ID_Zavezanec")).setValue(8.0);
        QCOMPARE(combo.currentIndex(), -1);
        // choosing an entry as the user does
        const int novak = combo.findText(QStringLiteral("Novak Janez"));
        QVERIFY(novak >= 0);
        combo.setCurrentIndex(novak);
        emit combo.activated(novak);
        QCOMPARE(vir.fieldByName(QStringLiteral("ID_Zavezanec")).asFloat(), 1.0);
        QCOMPARE(combo.currentText(), QStringLiteral("Novak Janez"));
    }

    // Opened, the list stands below the combo as a list of its entries (not a menu over it),
    // showing the person the field holds; the list is made only when it is first opened.
    void dropDownIsAListBelowTheCombo()
    {
        Persons p;
        DataSet list(DataSet::Kind::Query);
        list.SQL = kTaxpayers;
        QWidget window;
        auto *combo = new DBLookupCombo(&window);
        combo->setList(&list, QStringLiteral("Id_Posebe"), QStringLiteral("p_oseba"));
        combo->reopenList();
        combo->move(10, 10);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(combo->setKeyValue(3));
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QVERIFY(qobject_cast<QListView *>(view));
        QTRY_VERIFY(view->isVisible());
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        QCOMPARE(combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &opt, combo), 0);
        QVERIFY(view->window()->geometry().top() >= combo->mapToGlobal(QPoint(0, combo->height())).y() - 1);
        QCOMPARE(view->model()->rowCount(), combo->count());
        QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Čuk Marko"));
        combo->hidePopup();
        // typing after the list was made still chooses the first entry that begins so
        typeText(combo, QStringLiteral("nov"));
        QCOMPARE(combo->currentText(), QStringLiteral("Novak Janez"));
    }

    // Every combo on the same list query shares one model, which holds only the pages read so
    // far: showing a person deep in a long register reads a page, not the register. The
    // model keeps an index along the list's order on the table.
    void longListIsSharedAndReadOnDemand()
    {
        Persons p(6000);
        DataSet list1(DataSet::Kind::Query), list2(DataSet::Kind::Query);
        list1.SQL = list2.SQL = kTaxpayers;
        DBLookupCombo a, b;
        a.setList(&list1, QStringLiteral("Id_Posebe"), QStringLiteral("p_oseba"));
        b.setList(&list2, QStringLiteral("Id_Posebe"), QStringLiteral("p_oseba"));
        a.reopenList();
        b.reopenList();
        QVERIFY(a.lookupModel());
        QCOMPARE(a.lookupModel(), b.lookupModel());
        QCOMPARE(a.count(), 6006);
        QVERIFY(b.setKeyValue(1000.0 + 4321));
        const QString expected = QStringLiteral("Priimek%1 Ime04321").arg((4321 * 7919) % 6000, 5, 10, QLatin1Char('0'));
        QCOMPARE(b.currentText(), expected);
        QCOMPARE(b.itemText(b.currentIndex()), expected);
        QVERIFY(a.lookupModel()->rowsHeld() <= 3 * 128);
        QSqlQuery q(p.db);
        QVERIFY(q.exec("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'posebe_lookup_%'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // the rows in the order of the dataset, also across pages
        const QStringList all = datasetRows(kTaxpayers, QStringLiteral("p_oseba"));
        for (int row : {0, 127, 128, 129, 3000, 6005})
            QCOMPARE(a.itemText(row), all[row]);
        // a person added elsewhere is listed once the window reads its lists anew
        QVERIFY(q.exec("INSERT INTO POsebe VALUES (99999, 'Novi', 'Aaaa', '12345678', 'Z')"));
        QCOMPARE(a.count(), 6006);
        a.reopenList();
        QCOMPARE(a.count(), 6007);
        QCOMPARE(b.count(), 6007);
        QCOMPARE(b.currentText(), expected);
    }

    // Typing a beginning (after a pause) chooses the first entry that begins so, whatever the
    // case; typing on within the pause goes on with the same beginning. Short lists and long
    // lists (found along the index) answer alike.
    void typingChoosesTheFirstEntryThatBegins_data()
    {
        QTest::addColumn<int>("generated");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        for (int generated : {0, 3000}) {
            const QByteArray size = generated ? "long " : "short ";
            QTest::newRow(size + "novak") << generated << "novak" << "Novak Janez";
            QTest::newRow(size + "novak e") << generated << "novak e" << "novak Eva";
            QTest::newRow(size + "čuk") << generated << "čuk" << "Čuk Marko";
            QTest::newRow(size + "ČUK A") << generated << "ČUK A" << "čuk Ana";
            QTest::newRow(size + "nOvAk E") << generated << "nOvAk E" << "novak Eva";
            QTest::newRow(size + "none") << generated << "Xyz" << "";
        }
        QTest::newRow("long generated") << 3000 << "priimek02999" << QStringLiteral("Priimek02999 Ime%1").arg(
                                                                           [] {
                                                                               for (int i = 0; i < 3000; ++i)
                                                                                   if ((i * 7919) % 3000 == 2999)
                                                                                       return i;
                                                                               return -1;
                                                                           }(),
                                                                           5, 10, QLatin1Char('0'));
    }
    void typingChoosesTheFirstEntryThatBegins()
    {
        QFETCH(int, generated);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Persons p(generated);
        DataSet list(DataSet::Kind::Query);
        list.SQL = kTaxpayers;
        DataSet vir(DataSet::Kind::Table);
        vir.TableName = QStringLiteral("Vir");
        vir.open();
        DBLookupCombo combo;
        combo.bind(&vir, QStringLiteral("ID_Zavezanec"));
        combo.setList(&list, QStringLiteral("Id_Posebe"), QStringLiteral("p_oseba"));
        combo.reopenList();
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.setFocus();
        typeText(&combo, typed);
        QCOMPARE(combo.currentText(), expected);
        if (!expected.isEmpty())
            QCOMPARE(combo.lookupModel()->keyAt(combo.currentIndex()), vir.fieldByName(QStringLiteral("ID_Zavezanec")).value());
        else
            QVERIFY(vir.fieldByName(QStringLiteral("ID_Zavezanec")).isNull());
    }

    // A list the model cannot page by SQL (a table) is copied from its open dataset, as before.
    void tableListIsCopied()
    {
        Persons p;
        DataSet table(DataSet::Kind::Table);
        table.TableName = QStringLiteral("POsebe");
        DBLookupCombo combo;
        combo.setList(&table, QStringLiteral("ID_POsebe"), QStringLiteral("P_Oseba;DavSt"));
        QVERIFY(!combo.listReadOnDemand());
        QCOMPARE(combo.count(), 0);
        table.open();
        QCOMPARE(combo.count(), 11);
        QCOMPARE(combo.itemText(0), QStringLiteral("Janez  10000001"));
        table.close();
        QCOMPARE(combo.count(), 0);
    }
};

KQZ_TEST_MAIN(TestLookupModel)
#include "tst_lookupmodel.moc"
