#include "dbwidgets.h"
#include "errors.h"
#include "records.h"
#include "testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kqz;

namespace {

// A small register: key, a required name of 10 characters, an amount, a date and a code.
void makeTables(QSqlDatabase &db)
{
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE Oseba (ID_Oseba REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(10), Znesek REAL, Datum DATE, "
                   "Sifra INTEGER, Rezident VARCHAR(1))"));
    QVERIFY(q.exec("CREATE TABLE Vrsta (ID_Vrsta REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(20))"));
    QVERIFY(q.exec("INSERT INTO Oseba VALUES (1,'Cvet',10.5,'2013-03-05',7,'R'),(2,'Dan',NULL,NULL,NULL,'N'),(3,'Čebela',0,NULL,1,'R')"));
    QVERIFY(q.exec("INSERT INTO Vrsta VALUES (1,'Prva'),(2,'Druga')"));
}

struct Db {
    test::TestEnvironment env;
    QSqlDatabase db;
    Db()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MORVIK"));
        db.setDatabaseName(env.dataDir() + QStringLiteral("/morvik.db"));
        db.open();
        makeTables(db);
    }
    ~Db()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("MORVIK"));
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        q.exec(sql);
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }
};

void recordEvents(DataSet &ds, QStringList &log)
{
    ds.BeforeInsert = [&](DataSet &) { log << "BeforeInsert"; };
    ds.OnNewRecord = [&](DataSet &) { log << "OnNewRecord"; };
    ds.AfterInsert = [&](DataSet &) { log << "AfterInsert"; };
    ds.BeforeEdit = [&](DataSet &) { log << "BeforeEdit"; };
    ds.AfterEdit = [&](DataSet &) { log << "AfterEdit"; };
    ds.BeforePost = [&](DataSet &) { log << "BeforePost"; };
    ds.AfterPost = [&](DataSet &) { log << "AfterPost"; };
    ds.BeforeCancel = [&](DataSet &) { log << "BeforeCancel"; };
    ds.AfterCancel = [&](DataSet &) { log << "AfterCancel"; };
    ds.BeforeDelete = [&](DataSet &) { log << "BeforeDelete"; };
    ds.AfterDelete = [&](DataSet &) { log << "AfterDelete"; };
    ds.BeforeScroll = [&](DataSet &) { log << "BeforeScroll"; };
    ds.AfterScroll = [&](DataSet &) { log << "AfterScroll"; };
    ds.OnDataChange = [&](Field *f) { log << (f ? "DataChange " + f->FieldName : QStringLiteral("DataChange")); };
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void eventOrder_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("append") << "append" << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "DataChange"};
        QTest::newRow("append, set, post")
            << "append set post"
            << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "DataChange", "DataChange ID_Oseba", "DataChange Naziv",
                           "BeforePost", "AfterPost", "DataChange"};
        QTest::newRow("append, cancel") << "append cancel"
                                        << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "DataChange", "BeforeCancel",
                                                       "AfterCancel", "DataChange"};
        QTest::newRow("edit, cancel") << "edit cancel" << QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "DataChange"};
        QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "AfterScroll", "DataChange"};
        QTest::newRow("delete") << "delete" << QStringList{"BeforeDelete", "AfterDelete", "DataChange"};
    }

    void eventOrder()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, events);
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QStringList log;
        recordEvents(ds, log);
        for (const QString &s : steps.split(QLatin1Char(' '))) {
            if (s == QLatin1String("append"))
                ds.append();
            else if (s == QLatin1String("set")) {
                ds.fieldByName(QStringLiteral("ID_Oseba")).setValue(9);
                ds.fieldByName(QStringLiteral("Naziv")).setValue(QStringLiteral("Nova"));
            } else if (s == QLatin1String("post"))
                ds.post();
            else if (s == QLatin1String("cancel"))
                ds.cancel();
            else if (s == QLatin1String("edit"))
                ds.edit();
            else if (s == QLatin1String("next"))
                ds.next();
            else if (s == QLatin1String("delete"))
                ds.deleteRecord();
        }
        QCOMPARE(log, events);
    }

    void postWritesAndPositions()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.IndexFieldNames = QStringLiteral("Naziv");
        ds.open();
        QCOMPARE(ds.KeyField, QStringLiteral("ID_Oseba"));
        QCOMPARE(ds.recordCount(), 3);
        ds.append();
        ds.fieldByName(QStringLiteral("ID_Oseba")).setValue(4);
        ds.fieldByName(QStringLiteral("Naziv")).setAsString(QStringLiteral("Avto"));
        ds.fieldByName(QStringLiteral("Znesek")).setAsString(QStringLiteral("1234,56"));
        ds.fieldByName(QStringLiteral("Datum")).setAsString(QStringLiteral("5.3.2013"));
        ds.post();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.recNo(), 0); // "Avto" sorts first
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).asString(), QStringLiteral("Avto"));
        QCOMPARE(db.scalar("SELECT Datum FROM Oseba WHERE ID_Oseba=4").toString(), QStringLiteral("2013-03-05"));
        QCOMPARE(db.scalar("SELECT Znesek FROM Oseba WHERE ID_Oseba=4").toDouble(), 1234.56);
        ds.fieldByName(QStringLiteral("Znesek")).DisplayFormat = QStringLiteral("#,##0.00");
        QCOMPARE(ds.fieldByName(QStringLiteral("Znesek")).asString(), QStringLiteral("1.234,56"));
        QCOMPARE(ds.fieldByName(QStringLiteral("Datum")).asString(), QStringLiteral("5.3.2013"));
        QCOMPARE(ds.recordCount(), 4);
    }

    void silentAbortInBeforePostKeepsTheEdits()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        ds.BeforePost = [](DataSet &) { throw SilentAbort(); };
        ds.append();
        ds.fieldByName(QStringLiteral("ID_Oseba")).setValue(8);
        ds.fieldByName(QStringLiteral("Naziv")).setValue(QStringLiteral("Osem"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.post());
        QCOMPARE(ds.state(), DataSetState::Insert);
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).value().toString(), QStringLiteral("Osem"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Oseba").toInt(), 3);
        ds.BeforePost = nullptr;
        ds.post();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Oseba").toInt(), 4);
    }

    void dataChangeHandlerDoesNotRecurse()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        int calls = 0;
        ds.OnDataChange = [&](Field *f) {
            ++calls;
            QVERIFY(calls < 20);
            if (f && f->FieldName == QLatin1String("Znesek"))
                ds.fieldByName(QStringLiteral("Sifra")).setValue(qint64(ds.fieldByName(QStringLiteral("Znesek")).asFloat()));
            if (f && f->FieldName == QLatin1String("Sifra"))
                ds.fieldByName(QStringLiteral("Znesek")).setValue(double(ds.fieldByName(QStringLiteral("Sifra")).asInteger()));
        };
        ds.edit();
        ds.fieldByName(QStringLiteral("Znesek")).setValue(5.0);
        QCOMPARE(ds.fieldByName(QStringLiteral("Sifra")).asInteger(), 5);
        QCOMPARE(calls, 2); // Znesek, then Sifra; setting Znesek to the same 5 reports nothing
    }

    void requiredAndTagAtRunTime()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        Field &naziv = ds.fieldByName(QStringLiteral("Naziv"));
        naziv.Required = true;
        naziv.Tag = 1;
        ds.append();
        ds.fieldByName(QStringLiteral("ID_Oseba")).setValue(5);
        naziv.setValue(QString());
        try {
            ds.post();
            QFAIL("posted without a required value");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Naziv' must have a value"));
        }
        QCOMPARE(ds.state(), DataSetState::Insert);
        naziv.Required = false;
        ds.post();
        QVERIFY(db.scalar("SELECT Naziv FROM Oseba WHERE ID_Oseba=5").isNull());
        // metadata survives a reopen
        ds.close();
        ds.open();
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).Tag, 1);
    }

    void stringsAreCutAndEmptyIsNull()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).Size, 10);
        ds.locateKey(2);
        ds.edit();
        ds.fieldByName(QStringLiteral("Naziv")).setValue(QStringLiteral("ČŠŽčšžABCDEFG"));
        ds.fieldByName(QStringLiteral("Rezident")).setValue(QString());
        ds.post();
        QCOMPARE(db.scalar("SELECT Naziv FROM Oseba WHERE ID_Oseba=2").toString(), QStringLiteral("ČŠŽčšžABCD"));
        QVERIFY(db.scalar("SELECT Rezident FROM Oseba WHERE ID_Oseba=2").isNull());
    }

    void badNumberIsRefused()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(ConversionError, ds.fieldByName(QStringLiteral("Znesek")).setAsString(QStringLiteral("12a")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, ds.fieldByName(QStringLiteral("Datum")).setAsString(QStringLiteral("32.13.2013")));
        QCOMPARE(ds.fieldByName(QStringLiteral("Znesek")).asFloat(), 10.5);
        // null reads as 0
        ds.cancel();
        ds.locateKey(2);
        QCOMPARE(ds.fieldByName(QStringLiteral("Znesek")).asFloat(), 0.0);
        // browse mode refuses a write
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.fieldByName(QStringLiteral("Znesek")).setValue(1.0));
    }

    void locateAfterRefresh()
    {
        Db db;
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = QStringList{QStringLiteral("SELECT ID_Oseba, Naziv, Znesek"), QStringLiteral("FROM Oseba"), QStringLiteral("ORDER BY Naziv")};
        ds.KeyField = QStringLiteral("ID_Oseba");
        ds.open();
        QVERIFY(ds.locateKey(3));
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).asString(), QStringLiteral("Čebela"));
        QSqlQuery(db.db).exec(QStringLiteral("INSERT INTO Oseba (ID_Oseba, Naziv) VALUES (10, 'Ana')"));
        ds.refresh();
        QCOMPARE(ds.fieldByName(QStringLiteral("ID_Oseba")).asInteger(), 3); // stays on its row
        QVERIFY(ds.locateKey(10));
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(!ds.locateKey(99));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.edit());
        // bound values
        ds.close();
        ds.SQL = QStringList{QStringLiteral("SELECT Naziv FROM Oseba"), QStringLiteral("WHERE Naziv = :n")};
        ds.Params = QVariantMap{{QStringLiteral("n"), QStringLiteral("x' OR '1'='1")}};
        ds.open();
        QVERIFY(ds.isEmpty());
    }

    void memoryRecords()
    {
        DataSet ds(DataSet::Kind::Memory);
        ds.addFieldDef({QStringLiteral("ID_Izp"), FieldType::Float, 0, false});
        ds.addFieldDef({QStringLiteral("Opis"), FieldType::String, 5, false});
        ds.open();
        QVERIFY(ds.isEmpty());
        ds.append();
        ds.fieldByName(QStringLiteral("Opis")).setValue(QStringLiteral("abcdefgh"));
        ds.post();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.fieldByName(QStringLiteral("Opis")).asString(), QStringLiteral("abcde"));
    }

    void longQueryIsFetchedAsNeeded()
    {
        Db db;
        QSqlQuery q(db.db);
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i < 5099) "
                              "INSERT INTO Oseba (ID_Oseba, Naziv) SELECT i, 'N' || i FROM n"));
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = QStringList{QStringLiteral("SELECT ID_Oseba, Naziv"), QStringLiteral("FROM Oseba")};
        ds.open();
        QVERIFY(ds.fetchedCount() < 1000);
        QCOMPARE(ds.recordCount(), 5003);
        QVERIFY(ds.fetchedCount() < 1000);
        ds.last();
        QCOMPARE(ds.fetchedCount(), 5003);
        QCOMPARE(ds.fieldByName(QStringLiteral("ID_Oseba")).asInteger(), 5099);
    }

    // Counting leaves out a final ORDER BY but keeps one that a subquery or a LIMIT needs.
    // (More rows than the first fetch, so that the count is the engine's.)
    void countWithOrder_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<int>("count");
        QTest::newRow("final order") << QStringList{"SELECT Naziv", "FROM Oseba", "ORDER BY Naziv,", "  Znesek"} << 1003;
        QTest::newRow("order and limit") << QStringList{"SELECT Naziv", "FROM Oseba", "ORDER BY Naziv", "LIMIT 500"} << 500;
        QTest::newRow("order inside a subquery") << QStringList{"SELECT * FROM (SELECT Naziv FROM Oseba", "ORDER BY Naziv", "LIMIT 400)"} << 400;
        QTest::newRow("a name holding order") << QStringList{"SELECT Naziv AS order_by", "FROM Oseba", "WHERE ID_Oseba >= 100"} << 1000;
    }

    void countWithOrder()
    {
        QFETCH(QStringList, sql);
        QFETCH(int, count);
        Db db;
        QSqlQuery q(db.db);
        QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i < 1099) "
                       "INSERT INTO Oseba (ID_Oseba, Naziv) SELECT i, 'N' || i FROM n"));
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = sql;
        ds.open();
        QVERIFY(ds.canFetchMore());
        QCOMPARE(ds.recordCount(), count);
    }

    // Another row's value in the display form of its field, without moving to that row.
    void textOfAnotherRow()
    {
        Db db;
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = QStringList{QStringLiteral("SELECT Naziv, Znesek, Datum"), QStringLiteral("FROM Oseba"), QStringLiteral("ORDER BY ID_Oseba")};
        ds.open();
        Field &znesek = ds.fieldByName(QStringLiteral("Znesek"));
        znesek.DisplayFormat = QStringLiteral("#,##0.00");
        Field &datum = ds.fieldByName(QStringLiteral("Datum"));
        QCOMPARE(znesek.textOf(ds.valueAt(0, znesek.index())), QStringLiteral("10,50"));
        QCOMPARE(datum.textOf(ds.valueAt(0, datum.index())), QStringLiteral("5.3.2013"));
        QCOMPARE(znesek.textOf(ds.valueAt(1, znesek.index())), QString());
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).textOf(ds.valueAt(2, 0)), QStringLiteral("Čebela"));
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(znesek.asString(), znesek.textOf(znesek.value()));
    }

    void lookupComboFollowsItsKey()
    {
        Db db;
        DataSet list(DataSet::Kind::Query);
        list.SQL = QStringList{QStringLiteral("SELECT ID_Vrsta, Naziv"), QStringLiteral("FROM Vrsta"), QStringLiteral("ORDER BY Naziv")};
        list.open();
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        DBLookupCombo combo;
        combo.setList(&list, QStringLiteral("ID_Vrsta"), QStringLiteral("Naziv"));
        combo.bind(&ds, QStringLiteral("Sifra"));
        ds.locateKey(3); // Sifra 1
        QCOMPARE(combo.currentText(), QStringLiteral("Prva"));
        // the list gains a row and is refreshed; the key held shows its new name
        QSqlQuery(db.db).exec(QStringLiteral("UPDATE Vrsta SET Naziv='Prvič' WHERE ID_Vrsta=1"));
        QSqlQuery(db.db).exec(QStringLiteral("INSERT INTO Vrsta VALUES (7,'Sedma')"));
        list.refresh();
        combo.reloadList();
        QCOMPARE(combo.currentText(), QStringLiteral("Prvič"));
        // choosing an entry writes the key; Delete empties it
        combo.setKeyValue(7);
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(ds.fieldByName(QStringLiteral("Sifra")).asInteger(), 7);
        combo.show();
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_Delete);
        QVERIFY(ds.fieldByName(QStringLiteral("Sifra")).isNull());
        QCOMPARE(combo.currentIndex(), -1);
    }

    void editWritesOnLeaveAndRunsExitAfter()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QWidget w;
        auto *edit = new DBEdit(&w);
        auto *other = new QLineEdit(&w);
        ds.fieldByName(QStringLiteral("Znesek")).DisplayFormat = QStringLiteral("#,##0.00");
        edit->bind(&ds, QStringLiteral("Znesek"));
        QString seenOnExit;
        connect(edit, &DBEdit::exited, [&] { seenOnExit = ds.fieldByName(QStringLiteral("Znesek")).asString(); });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        other->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("10,50"));
        edit->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("10,5")); // typed without the display format
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1234,5"));
        QCOMPARE(ds.state(), DataSetState::Edit);
        other->setFocus();
        QCOMPARE(seenOnExit, QStringLiteral("1.234,50"));
        QCOMPARE(edit->text(), QStringLiteral("1.234,50"));
        // letters in a number: the handler's box, the field keeps its value
        bool reported = false;
        setExceptionHandler([&](QObject *, const std::exception &e) {
            reported = dynamic_cast<const ConversionError *>(&e) != nullptr;
        });
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        other->setFocus();
        QVERIFY(reported);
        QCOMPARE(ds.fieldByName(QStringLiteral("Znesek")).asFloat(), 1234.5);
        setExceptionHandler(nullptr);
        // a post hands over what the edit holds
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("7"));
        ds.post();
        QCOMPARE(db.scalar("SELECT Znesek FROM Oseba WHERE ID_Oseba=1").toDouble(), 7.0);
    }

    void checkRadioAndDate()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        DBRadioGroup radio;
        radio.setItems({QStringLiteral("Rezident"), QStringLiteral("Nerezident")}, {QStringLiteral("R"), QStringLiteral("N")});
        radio.bind(&ds, QStringLiteral("Rezident"));
        QCOMPARE(radio.itemIndex(), 0);
        ds.locateKey(2);
        QCOMPARE(radio.itemIndex(), 1);
        DBCheckBox check;
        check.ValueChecked = QStringLiteral("R");
        check.ValueUnchecked = QStringLiteral("N");
        check.bind(&ds, QStringLiteral("Rezident"));
        QVERIFY(!check.isChecked());
        check.click();
        QCOMPARE(ds.fieldByName(QStringLiteral("Rezident")).asString(), QStringLiteral("R"));
        QCOMPARE(radio.itemIndex(), 0);

        DBDateEdit date;
        date.setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
        date.bind(&ds, QStringLiteral("Datum"));
        QVERIFY(!date.value().isValid()); // row 2 has no date
        ds.cancel();
        ds.locateKey(1);
        QCOMPARE(date.value(), QDate(2013, 3, 5));
        QCOMPARE(date.minimum(), QDate(2013, 1, 1));
    }

    void gridShowsVisibleFieldsAndFollowsTheRow()
    {
        Db db;
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = QStringList{QStringLiteral("SELECT ID_Oseba, Naziv, Znesek"), QStringLiteral("FROM Oseba"), QStringLiteral("ORDER BY ID_Oseba")};
        ds.KeyField = QStringLiteral("ID_Oseba");
        ds.open();
        ds.fieldByName(QStringLiteral("ID_Oseba")).Visible = false;
        ds.fieldByName(QStringLiteral("Naziv")).DisplayLabel = QStringLiteral("Naziv osebe");
        DBGrid grid;
        grid.setDataSet(&ds);
        QCOMPARE(grid.model()->columnCount(), 2);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Naziv osebe"));
        QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), QStringLiteral("10,5"));
        ds.locateKey(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(ds.fieldByName(QStringLiteral("ID_Oseba")).asInteger(), 2);
    }
};

KQZ_TEST_MAIN(TestRecords)
#include "tst_records.moc"
