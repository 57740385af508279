/*
 * Tests the record layer, made up of a packed row store, datasets of three kinds (a table
 * addressed by its key, a query fetched as rows are needed, and rows kept in memory), their
 * fields, and the data-aware controls bound to them. Most tests build a fresh SQLite file, either
 * through Db (a plain QSQLITE connection holding the small Oseba and Vrsta tables) or through
 * IncomeDb (the engine layer's openDatabase and createTable holding income-shaped tables). They
 * then open DataSet objects on it and compare what the dataset shows with what SQL reads back from
 * the file. Values pass from controls into fields, from fields into the file on post, and from the
 * file back through refresh, locate and reopen.
 */
#include "TextCollations.h"
#include "codepage.h"
#include "database.h"
#include "dbwidgets.h"
#include "errors.h"
#include "records.h"
#include "tables.h"
#include "testenv.h"

#include <QClipboard>
#include <QRandomGenerator>
#include <cstring>
#include <limits>
#include <QDropEvent>
#include <QMimeData>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>

using namespace kqz;
using kqz::test::errorOf;

namespace {

// A small register: key, a required name of 10 characters, an amount, a date and a code.
void makeTables(QSqlDatabase &db)
{
    // The datasets read the declared column types, so the schema here sets each field's kind and
    // size.
    QSqlQuery q(db);
    // Naziv VARCHAR(10) becomes a string field of size 10, which the cut, edit-size and paste
    // tests measure against. Rezident VARCHAR(1) holds the R or N code that the radio, check box
    // and combo tests bind to.
    QVERIFY(q.exec("CREATE TABLE Oseba (ID_Oseba REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(10), Znesek REAL, Datum DATE, "
                   "Sifra INTEGER, Rezident VARCHAR(1))"));
    QVERIFY(q.exec("CREATE TABLE Vrsta (ID_Vrsta REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(20))"));
    // Row 2 holds NULL in Znesek, Datum and Sifra. Tests use it for the null cases: an amount that
    // reads as 0, a date edit with no date, and an empty grid cell.
    QVERIFY(q.exec("INSERT INTO Oseba VALUES (1,'Cvet',10.5,'2013-03-05',7,'R'),(2,'Dan',NULL,NULL,NULL,'N'),(3,'Čebela',0,NULL,1,'R')"));
    QVERIFY(q.exec("INSERT INTO Vrsta VALUES (1,'Prva'),(2,'Druga')"));
}

// A fresh database for each test in the environment's data directory, registered under the
// connection name MORVIK, through which the datasets in these tests find their tables.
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
    // The handle in db is dropped before removeDatabase, because Qt warns about removing a
    // connection that a QSqlDatabase still refers to.
    ~Db()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("MORVIK"));
    }
    // Gives the first column of the first row, or the text "<no row>" when the query yields no
    // row. A missing row then fails a comparison rather than passing as a null value.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        q.exec(sql);
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }
};

// Tables shaped like the income tables: a REAL key that is not the rowid, TEXT(n) columns with
// the triggers that fit them, on a connection of the engine layer.
TableDef pn2Table()
{
    // The income table used for the live-cursor tests. Its String sizes (4, 1, 29, 28) are the
    // limits that the field input tests cut to and refuse against.
    TableDef t;
    t.name = QStringLiteral("VirPN2");
    const auto F = FieldType::Float;
    const auto S = FieldType::String;
    const auto D = FieldType::Date;
    // F, S and D stand for FieldType Float, String and Date. Each entry gives a name, a type, a
    // size and a flag. The insert in IncomeDb gives a value for every field whose flag is true and
    // leaves out each one whose flag is false.
    t.fields = {{"ID_VIRPN2", F, 0, true},       {"LLLL", S, 4, true},          {"ID_Delodajalec", F, 0, true},
                {"NacinPlacila", S, 1, false},   {"ID_Zavarovanec", F, 0, true}, {"DatVplacila", D, 0, true},
                {"ZnesekPremije", F, 0, true},   {"ZnesekObvPri", F, 0, false},  {"DatIzstopa", D, 0, false},
                {"OznakaPN", S, 29, true},       {"StevPDR", S, 28, true},       {"StZaposlenih", F, 0, false},
                {"DatVstopaZav", D, 0, false}};
    // The only index is the primary one on a REAL key. In SQLite only an INTEGER PRIMARY KEY is
    // the rowid, so here the key and the rowid differ, which staleRowIsNeverTheNewOne depends on.
    t.indexes = {{QString(), {QStringLiteral("ID_VIRPN2")}, IndexKind::Primary}};
    return t;
}

TableDef vdhTable()
{
    TableDef t;
    t.name = QStringLiteral("VirDoh");
    const auto F = FieldType::Float;
    const auto S = FieldType::String;
    t.fields = {{"ID_VIRDOH", F, 0, true},    {"LL", S, 4, true},    {"ID_POsebe", F, 0, true}, {"ID_Zavezanec", F, 0, true},
                {"ID_VrstaDoh", F, 0, true}, {"Znesek", F, 0, false}, {"Rezident", S, 1, false}};
    t.indexes = {{QString(), {QStringLiteral("ID_VIRDOH")}, IndexKind::Primary}};
    return t;
}

struct IncomeDb {
    test::TestEnvironment env;
    QSqlDatabase db;
    IncomeDb()
    {
        installTextCollations();
        db = openDatabase(QStringLiteral("MORVIK"), env.dataDir());
        createTable(db, pn2Table());
        createTable(db, vdhTable());
        // two insured persons of one employer's plan, and one of another plan
        exec("INSERT INTO VirPN2 (ID_VIRPN2, LLLL, ID_Delodajalec, ID_Zavarovanec, DatVplacila, ZnesekPremije, OznakaPN, StevPDR) VALUES "
             "(1, '2013', 10, 101, '2013-12-31', 100, 'PN1', 'SI56 111'), (2, '2013', 10, 102, '2013-12-31', 200, 'PN1', 'SI56 111'), "
             "(3, '2013', 10, 103, '2013-12-31', 300, 'PN2', 'SI56 333')");
        // The only income row: key 1, taxpayer 20, amount 500, resident R.
        // failedAfterPostLeavesTheRecordUnsaved deletes it as the row being replaced, and
        // fieldInput edits it.
        exec("INSERT INTO VirDoh VALUES (1, '2013', 10, 20, 1, 500, 'R')");
    }
    ~IncomeDb()
    {
        // As in Db, the handle is released before the connection is closed by name.
        db = QSqlDatabase();
        closeDatabase(QStringLiteral("MORVIK"));
    }
    // Both helpers pass values as bound parameters, one for each ? in the SQL, in order.
    void exec(const QString &sql, const QVariantList &values = {}) { execSql(db, sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return selectValue(db, sql, values); }
};

// The fields every income row must have, on a record in insert.
void fillIncome(DataSet &ds, int key, int taxpayer)
{
    // Sets the five fields that VirDoh was created with the flag set for, so the row can be
    // posted. Znesek and Rezident are left null for the caller.
    ds.fieldByName("ID_VIRDOH").setValue(key);
    ds.fieldByName("LL").setValue("2013");
    ds.fieldByName("ID_POsebe").setValue(10);
    ds.fieldByName("ID_Zavezanec").setValue(taxpayer);
    ds.fieldByName("ID_VrstaDoh").setValue(1);
}

// Each handler appends its own name to log, so a test reads the exact order of the events. The
// handlers capture log by reference, so log must outlive every step that fires them.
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
    // A call with a field pointer logs the field's name; a call with null logs a bare DataChange.
    ds.OnDataChange = [&](Field *f) { log << (f ? "DataChange " + f->FieldName : QStringLiteral("DataChange")); };
}

} // namespace

// Most slots make their own database and datasets, so no state is carried between slots.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Rows are kept packed; every kind of value reads back as it was put in, also after rows
    // were inserted, replaced and removed across blocks.
    void rowStoreKeepsValuesExactly()
    {
        // Every kind of value a row may hold, with the nulls kept apart: an invalid QVariant,
        // typed null QString and double, a null QString and an empty one. -9007199254740993 is
        // 2^53 + 1 below zero, which a double cannot hold, so the store must keep it as an
        // integer. -0.0, infinity and NaN must come back bit for bit.
        const QVariantList kinds{QVariant(),
                                 QVariant(QMetaType::fromType<QString>()),
                                 QVariant(QMetaType::fromType<double>()),
                                 QVariant(QString()),
                                 QVariant(QStringLiteral("")),
                                 QVariant(QStringLiteral("Čebela Žan ☺")),
                                 QVariant(-0.0),
                                 QVariant(1234567.891),
                                 QVariant(qint64(-9007199254740993)),
                                 QVariant(42),
                                 QVariant(QDate(2013, 12, 31)),
                                 QVariant(true),
                                 QVariant(false),
                                 QVariant(QByteArray("\0a\xff", 3)),
                                 QVariant(QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5))),
                                 // doubles kept shorter when they read back bit for bit, and those that do not
                                 QVariant(0.0), QVariant(100.0), QVariant(-3.0), QVariant(1000.25), QVariant(-0.07),
                                 QVariant(123.45), QVariant(0.1), QVariant(0.1 + 0.2), QVariant(1e300), QVariant(-1e-300),
                                 QVariant(9007199254740994.0), QVariant(4503599627370495.5), QVariant(92233720368547.75),
                                 QVariant(std::numeric_limits<double>::infinity()), QVariant(std::numeric_limits<double>::quiet_NaN())};
        // Stricter than QVariant equality: the types and the null flags must match, and a null
        // QString is not an empty one. Doubles are compared by their bytes, so -0.0 differs from
        // 0.0 and NaN matches itself.
        auto same = [](const QVariantList &a, const QVariantList &b) {
            if (a.size() != b.size())
                return false;
            for (int i = 0; i < a.size(); ++i) {
                if (a[i].metaType() != b[i].metaType() || a[i].isNull() != b[i].isNull())
                    return false;
                // A QVariant holding a null QString is not itself null, so the string's own null
                // flag is compared apart.
                if (a[i].metaType().id() == QMetaType::QString && a[i].toString().isNull() != b[i].toString().isNull())
                    return false;
                if (a[i].metaType().id() == QMetaType::Double) {
                    const double x = a[i].toDouble(), y = b[i].toDouble();
                    if (memcmp(&x, &y, sizeof x) != 0)
                        return false;
                    continue;
                }
                if (a[i] != b[i])
                    return false;
            }
            return true;
        };
        // plain is the reference copy. Every change made to store is made to plain in the same
        // way, and check compares the two row by row.
        RowStore store;
        std::vector<QVariantList> plain;
        // 700 rows, so the changes below fall at the start, near the middle, past it and at the
        // end of the store.
        for (int r = 0; r < 700; ++r) {
            QVariantList row = kinds;
            // texts met again in the block, and texts of their own
            row << QVariant(QStringLiteral("Izplačevalec %1").arg(r % 7)) << QVariant(QStringLiteral("Oseba %1").arg(r)) << QVariant(r);
            // text as given, also where UTF-8 could not carry it: a pair, halves without their
            // partners (one of them with the same UTF-8 as "abc?"), halves the wrong way round
            row << QVariant(QStringLiteral("Priimek😀")) << QVariant(QStringLiteral("abc?"))
                << QVariant(QStringLiteral("abc") + QChar(0xD83D)) << QVariant(QChar(0xDE00) + QStringLiteral("x%1").arg(r % 3))
                << QVariant(QString(QChar(0xDE00)) + QChar(0xD83D)) << QVariant(QStringLiteral("abc") + QChar(0xD83D));
            store.append(row);
            plain.push_back(row);
        }
        // value() with a column past the row's end, or with a row past the last, gives an invalid
        // QVariant rather than failing.
        auto check = [&] {
            QCOMPARE(store.size(), int(plain.size()));
            for (int r = 0; r < store.size(); ++r) {
                QVERIFY2(same(store.row(r), plain[size_t(r)]), qPrintable(QString::number(r)));
                QCOMPARE(store.value(r, int(plain[size_t(r)].size()) - 1), plain[size_t(r)].last());
            }
            QVERIFY(!store.value(0, 99).isValid());
            QVERIFY(!store.value(store.size(), 0).isValid());
        };
        check();
        QVariantList other{QStringLiteral("vstavljen"), 1.5};
        // Trace: inserting at 300 gives 701 rows; row 5 becomes a one-column row; erasing 600 and
        // then 0 leaves 699; inserting at size() appends, giving 700 again. Rows of very different
        // lengths now stand side by side.
        store.insert(300, other);
        plain.insert(plain.begin() + 300, other);
        store.replace(5, {QStringLiteral("zamenjan")});
        plain[5] = {QStringLiteral("zamenjan")};
        store.erase(600);
        plain.erase(plain.begin() + 600);
        store.erase(0);
        plain.erase(plain.begin());
        store.insert(int(plain.size()), other);
        plain.push_back(other);
        check();
    }

    // Each row gives the steps run in order and the full event log they must produce. Every step
    // ends with a bare DataChange. edit alone adds no DataChange; each field set in insert adds
    // one named for it, before the post events.
    void eventOrder_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("events");
        // append fires BeforeInsert, OnNewRecord and AfterInsert before the record's bare
        // DataChange, so OnNewRecord can fill defaults before any control redraws.
        QTest::newRow("append") << "append" << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "DataChange"};
        QTest::newRow("append, set, post")
            << "append set post"
            << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "DataChange", "DataChange ID_Oseba", "DataChange Naziv",
                           "BeforePost", "AfterPost", "DataChange"};
        QTest::newRow("append, cancel") << "append cancel"
                                        << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "DataChange", "BeforeCancel",
                                                       "AfterCancel", "DataChange"};
        // cancel of an edit gives BeforeCancel and AfterCancel and then the bare DataChange that
        // redraws the restored values.
        QTest::newRow("edit, cancel") << "edit cancel" << QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "DataChange"};
        QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "AfterScroll", "DataChange"};
        QTest::newRow("delete") << "delete" << QStringList{"BeforeDelete", "AfterDelete", "DataChange"};
    }

    // The handlers are attached after open, so the events of open itself are not in the log.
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

    // With IndexFieldNames set to Naziv, the table dataset keeps its rows in that order and puts a
    // posted row in its place. KeyField is taken from the table's primary key without being set.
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
        // setAsString takes the Slovene typed forms: a decimal comma, and a date as d.m.yyyy. The
        // file then holds the REAL 1234.56 and the ISO text 2013-03-05.
        ds.fieldByName(QStringLiteral("Znesek")).setAsString(QStringLiteral("1234,56"));
        ds.fieldByName(QStringLiteral("Datum")).setAsString(QStringLiteral("5.3.2013"));
        ds.post();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.recNo(), 0); // "Avto" sorts first
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).asString(), QStringLiteral("Avto"));
        QCOMPARE(db.scalar("SELECT Datum FROM Oseba WHERE ID_Oseba=4").toString(), QStringLiteral("2013-03-05"));
        QCOMPARE(db.scalar("SELECT Znesek FROM Oseba WHERE ID_Oseba=4").toDouble(), 1234.56);
        // DisplayFormat changes only the text asString gives; the value stays 1234.56. The date
        // shows as d.m.yyyy with no leading zeros.
        ds.fieldByName(QStringLiteral("Znesek")).DisplayFormat = QStringLiteral("#,##0.00");
        QCOMPARE(ds.fieldByName(QStringLiteral("Znesek")).asString(), QStringLiteral("1.234,56"));
        QCOMPARE(ds.fieldByName(QStringLiteral("Datum")).asString(), QStringLiteral("5.3.2013"));
        QCOMPARE(ds.recordCount(), 4);
    }

    // Throwing SilentAbort from BeforePost stops the post before anything is written. The record
    // stays in Insert with its typed values, so the same record posts once the handler is removed:
    // the count goes from 3 to 4.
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
        // The exception passes through post to the caller as it was thrown.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.post());
        QCOMPARE(ds.state(), DataSetState::Insert);
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).value().toString(), QStringLiteral("Osem"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Oseba").toInt(), 3);
        ds.BeforePost = nullptr;
        ds.post();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Oseba").toInt(), 4);
    }

    // The handler copies Znesek into Sifra and Sifra back into Znesek. The loop ends because
    // setting a field to the value it already holds reports no change. The check at 20 calls makes
    // a runaway loop fail the test rather than recurse without end.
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
        // Trace: Znesek set to 5.0 gives call 1, which sets Sifra to 5 and gives call 2. That sets
        // Znesek to 5.0, which it already holds, so nothing more is reported.
        ds.fieldByName(QStringLiteral("Znesek")).setValue(5.0);
        QCOMPARE(ds.fieldByName(QStringLiteral("Sifra")).asInteger(), 5);
        QCOMPARE(calls, 2); // Znesek, then Sifra; setting Znesek to the same 5 reports nothing
    }

    // Required set on the field after open is checked by post, which throws DatabaseError and
    // leaves the record in Insert. Once Required is cleared, the null name is written as NULL.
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
        // Tag set at run time is kept on the Field object through close and open.
        ds.open();
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).Tag, 1);
    }

    // Size comes from the declared VARCHAR(10). A value longer than that is cut when it is set,
    // counted in characters and not in UTF-8 bytes, and an empty string is stored as NULL.
    void stringsAreCutAndEmptyIsNull()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).Size, 10);
        ds.locateKey(2);
        ds.edit();
        // 13 characters, the first six taking two UTF-8 bytes each, cut to ten characters:
        // ČŠŽčšžABCD.
        ds.fieldByName(QStringLiteral("Naziv")).setValue(QStringLiteral("ČŠŽčšžABCDEFG"));
        ds.fieldByName(QStringLiteral("Rezident")).setValue(QString());
        ds.post();
        QCOMPARE(db.scalar("SELECT Naziv FROM Oseba WHERE ID_Oseba=2").toString(), QStringLiteral("ČŠŽčšžABCD"));
        QVERIFY(db.scalar("SELECT Rezident FROM Oseba WHERE ID_Oseba=2").isNull());
    }

    // On row 1 (amount 10.5) in edit, a text that does not parse throws ConversionError before the
    // field changes, as the amount still reading 10.5 shows. A day and month out of range are
    // refused the same way.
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

    // A query dataset with KeyField set by hand can locate by it. refresh runs the query again and
    // comes back to the same key, although a new row now sorts before it. locateKey returns false
    // and does not move when no row has the key, and edit on a query throws DatabaseError.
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
        // Ana sorts before Čebela, so after refresh the current row moves down by one but keeps
        // key 3.
        ds.refresh();
        QCOMPARE(ds.fieldByName(QStringLiteral("ID_Oseba")).asInteger(), 3); // stays on its row
        QVERIFY(ds.locateKey(10));
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(!ds.locateKey(99));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ds.edit());
        // bound values
        ds.close();
        // Params are bound as values, so the quoted text is compared as a whole name. No name
        // equals it, and the dataset opens empty.
        ds.SQL = QStringList{QStringLiteral("SELECT Naziv FROM Oseba"), QStringLiteral("WHERE Naziv = :n")};
        ds.Params = QVariantMap{{QStringLiteral("n"), QStringLiteral("x' OR '1'='1")}};
        ds.open();
        QVERIFY(ds.isEmpty());
    }

    // A Memory dataset needs no database; its fields are only those given with addFieldDef. The
    // String field of size 5 cuts abcdefgh to abcde when it is set.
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
        // The recursive CTE adds keys 100 to 5099, which is 5000 rows, to the three already there:
        // 5003 in all.
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i < 5099) "
                              "INSERT INTO Oseba (ID_Oseba, Naziv) SELECT i, 'N' || i FROM n"));
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = QStringList{QStringLiteral("SELECT ID_Oseba, Naziv"), QStringLiteral("FROM Oseba")};
        ds.open();
        // recordCount answers 5003 while fewer than 1000 rows are fetched, so it counts through
        // the engine rather than by fetching. last then fetches every row to reach the end.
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
        // 1000 rows are added (keys 100 to 1099), giving 1003. The count must drop an ORDER BY
        // that spans two lines and ends in a comma. It must keep the ORDER BY that LIMIT 500 or
        // the subquery's LIMIT 400 depends on. It must not take the alias order_by for an ORDER
        // BY; the WHERE there keeps just the 1000 added rows.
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
        // canFetchMore shows that open did not read every row, so the count cannot be the number
        // fetched.
        QVERIFY(ds.canFetchMore());
        QCOMPARE(ds.recordCount(), count);
    }

    // Another row's value in the display form of its field, without moving to that row.
    void textOfAnotherRow()
    {
        // valueAt reads a fetched row by its index without moving the dataset, and textOf formats
        // a value the way the field shows its own.
        Db db;
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = QStringList{QStringLiteral("SELECT Naziv, Znesek, Datum"), QStringLiteral("FROM Oseba"), QStringLiteral("ORDER BY ID_Oseba")};
        ds.open();
        // an open reads the current row; the others are read as a grid asks for them
        QCOMPARE(ds.fetchedCount(), 1);
        // fetchMore returns how many rows it added: 10 were asked for, but only 2 remain after the
        // first.
        QCOMPARE(ds.fetchMore(10), 2);
        Field &znesek = ds.fieldByName(QStringLiteral("Znesek"));
        znesek.DisplayFormat = QStringLiteral("#,##0.00");
        Field &datum = ds.fieldByName(QStringLiteral("Datum"));
        // Row 0's 10.5 formats as 10,50 under #,##0.00, and its date as 5.3.2013; row 1's null
        // amount gives an empty text.
        QCOMPARE(znesek.textOf(ds.valueAt(0, znesek.index())), QStringLiteral("10,50"));
        QCOMPARE(datum.textOf(ds.valueAt(0, datum.index())), QStringLiteral("5.3.2013"));
        QCOMPARE(znesek.textOf(ds.valueAt(1, znesek.index())), QString());
        QCOMPARE(ds.fieldByName(QStringLiteral("Naziv")).textOf(ds.valueAt(2, 0)), QStringLiteral("Čebela"));
        QCOMPARE(ds.recNo(), 0);
        // asString on the current row and textOf on its value give the same text.
        QCOMPARE(znesek.asString(), znesek.textOf(znesek.value()));
    }

    // The list is ordered by Naziv, so Druga comes before Prva, and Sifra holds the ID_Vrsta the
    // combo looks up. Binding shows the name of the key in the current row, and stays in step as
    // the dataset moves.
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
        // The list was refreshed with a renamed entry and a new one. reloadList reads the list
        // into the combo again, and the key held, 1, now shows its new name.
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

    // A DBEdit shows the display form while it has no focus and the plain form while it does.
    // Typing starts an edit; leaving the control writes its text into the field before exited is
    // emitted, so the handler already sees the new value, formatted.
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
        // Leaving turns 1234,5 into the value 1234.5; exited then sees 1.234,50, and the edit
        // shows it in that form.
        other->setFocus();
        QCOMPARE(seenOnExit, QStringLiteral("1.234,50"));
        QCOMPARE(edit->text(), QStringLiteral("1.234,50"));
        // letters in a number: the handler's box, the field keeps its value
        bool reported = false;
        // A ConversionError raised on leave goes to the installed exception handler, not up
        // through Qt's event code, and the field keeps 1234.5.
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
        // post takes the edit's text 7 while the edit still has the focus.
        ds.post();
        QCOMPARE(db.scalar("SELECT Znesek FROM Oseba WHERE ID_Oseba=1").toDouble(), 7.0);
    }

    // The size limits what the user types, never the field's value as the edit shows it: an
    // amount of ten million or more is shown whole without the focus, typed in its edit form
    // with it, and a keystroke past the size is refused.
    void sizeLimitsTypingNeverTheDisplayForm_data()
    {
        // Trace: 12345678.91 shows as 12.345.678,91 (13 characters) without the focus and as
        // 12345678,91 (11) with it. With a max length of 12, one of the two typed 9s gets in. The
        // "largest" text is already 12 characters, so nothing more is taken, and a text of 13 is
        // shown whole and does not grow.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::newRow("ten million") << 12345678.91 << QStringLiteral("12.345.678,91") << QStringLiteral("12345678,91");
        QTest::newRow("largest") << 999999999.99 << QStringLiteral("999.999.999,99") << QStringLiteral("999999999,99");
        QTest::newRow("negative") << -99999999.99 << QStringLiteral("-99.999.999,99") << QStringLiteral("-99999999,99");
        // longer than the size even as typed: shown whole, and it grows no further
        QTest::newRow("negative largest") << -999999999.99 << QStringLiteral("-999.999.999,99") << QStringLiteral("-999999999,99");
    }

    void sizeLimitsTypingNeverTheDisplayForm()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        Db db;
        // SQL writes the amount with two decimals, so row 2 starts with it.
        QSqlQuery(db.db).exec(QStringLiteral("UPDATE Oseba SET Znesek=%1 WHERE ID_Oseba=2").arg(value, 0, 'f', 2));
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        Field &znesek = ds.fieldByName(QStringLiteral("Znesek"));
        // DisplayFormat groups by thousands for showing; EditFormat gives the ungrouped form put
        // in the edit on focus.
        znesek.DisplayFormat = QStringLiteral("#,###,###,##0.00");
        znesek.EditFormat = QStringLiteral("#########0.00");
        QWidget w;
        auto *edit = new DBEdit(&w);
        auto *other = new QLineEdit(&w);
        // The max length is set before bind. The shown value is longer than 12 characters and must
        // not be cut by it.
        edit->setMaxLength(12);
        edit->bind(&ds, QStringLiteral("Znesek"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        other->setFocus();
        QVERIFY(ds.locateKey(2));
        QCOMPARE(edit->text(), shown);
        // a size set again while the value shows keeps it whole
        edit->setMaxLength(12);
        QCOMPARE(edit->text(), shown);
        edit->setFocus();
        QCOMPARE(edit->text(), typed);
        // The cursor goes to the end before typing, so the keys extend the text rather than
        // replace it.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("99"));
        QCOMPARE(edit->text(), (typed + QStringLiteral("99")).left(std::max(12, int(typed.size()))));
        other->setFocus();
        // On leave the typed text goes into the field, and the edit then shows the field's text.
        QCOMPARE(edit->text(), znesek.asString());
        // cancel restores the stored amount, and the edit shows it in display form again.
        ds.cancel();
        QCOMPARE(edit->text(), shown);
    }

    // A size set on an edit that already holds a longer text cuts it, whether the program put it
    // there or the user typed it.
    void aSizeCutsTheTextTheEditHolds()
    {
        // setMaxLength cuts a text longer than the new size, both on an unbound edit and on a
        // bound one whose text was typed.
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QWidget w;
        auto *plain = new DBEdit(&w);
        plain->setText(QStringLiteral("Čebelica"));
        // Čebelica cut to 4 characters is Čebe.
        plain->setMaxLength(4);
        QCOMPARE(plain->text(), QStringLiteral("Čebe"));
        auto *bound = new DBEdit(&w);
        bound->bind(&ds, QStringLiteral("Naziv"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bound->setFocus();
        bound->selectAll();
        QTest::keyClicks(bound, QStringLiteral("Cmrlj"));
        // The cut text, not the typed one, is what post hands to the field and the file stores.
        bound->setMaxLength(3);
        QCOMPARE(bound->text(), QStringLiteral("Cmr"));
        ds.post();
        QCOMPARE(db.scalar("SELECT Naziv FROM Oseba WHERE ID_Oseba=1").toString(), QStringLiteral("Cmr"));
    }

    // A post takes what every changed control holds, each in turn, also past one whose text the
    // field refuses: the refusal reaches the caller of post() (never through Qt's signal code),
    // the record stays in edit with every other control's value in its field, nothing is
    // written, and the refused control keeps its text until the user corrects it.
    void postHandsOverEveryControlPastARefusedOne_data()
    {
        // Each row refuses the control at another position, so the refusal is met before, between
        // and after the accepted ones.
        QTest::addColumn<int>("refused");
        QTest::newRow("first control refused") << 0;
        QTest::newRow("middle control refused") << 1;
        QTest::newRow("last control refused") << 2;
    }

    void postHandsOverEveryControlPastARefusedOne()
    {
        QFETCH(int, refused);
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open(); // row 1: 10.5, code 7, 5 March 2013
        QWidget w;
        const QStringList fields{QStringLiteral("Znesek"), QStringLiteral("Sifra"), QStringLiteral("Datum")};
        // typed is what the user enters; stored is how the field's value reads back as text: 12,5
        // as 12.5, and 6.3.2013 as 2013-03-06.
        const QStringList typed{QStringLiteral("12,5"), QStringLiteral("42"), QStringLiteral("6.3.2013")};
        const QStringList stored{QStringLiteral("12.5"), QStringLiteral("42"), QStringLiteral("2013-03-06")};
        // The refusal message depends on the field's type: floating point, integer or date.
        const QStringList refusal{QStringLiteral("'abc' is not a valid floating point value"),
                                  QStringLiteral("'abc' is not a valid integer value"), QStringLiteral("'abc' is not a valid date")};
        QList<DBEdit *> edits;
        for (const QString &field : fields) {
            edits << new DBEdit(&w);
            edits.last()->bind(&ds, field);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto type = [&](int i, const QString &text) {
            edits[i]->selectAll();
            QTest::keyClicks(edits[i], text);
        };
        // Each edit gets its text, and the refused position gets abc. Typing puts the dataset in
        // Edit.
        for (int i = 0; i < edits.size(); ++i)
            type(i, i == refused ? QStringLiteral("abc") : typed[i]);
        QCOMPARE(ds.state(), DataSetState::Edit);
        const QString row = QStringLiteral("SELECT Znesek || '/' || Sifra || '/' || Datum FROM Oseba WHERE ID_Oseba=1");

        // errorOf gives the message of what post threw; the refusal arrives there and not through
        // a signal.
        QCOMPARE(errorOf([&] { ds.post(); }), refusal[refused]);
        QCOMPARE(ds.state(), DataSetState::Edit);
        for (int i = 0; i < edits.size(); ++i) {
            if (i == refused)
                continue;
            QCOMPARE(ds.fieldByName(fields[i]).value().toString(), stored[i]);
            // link().dirty() is false once a control's text is in its field. It stays true on the
            // refused control, so the next post hands that control over again.
            QVERIFY(!edits[i]->link().dirty());
        }
        QCOMPARE(edits[refused]->text(), QStringLiteral("abc"));
        QVERIFY(edits[refused]->link().dirty());
        // The file still holds row 1 as it was, so one refused control keeps post from writing any
        // field.
        QCOMPARE(db.scalar(row).toString(), QStringLiteral("10.5/7/2013-03-05"));

        // corrected, the next post takes it with the others
        type(refused, typed[refused]);
        // With abc replaced, all three controls hand over their values, the record is posted, and
        // the row holds every stored value.
        ds.post();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(db.scalar(row).toString(), stored.join(QLatin1Char('/')));
    }

    // Three kinds of control on the one Rezident field, each following what the others write
    // through it.
    void checkRadioAndDate()
    {
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        DBRadioGroup radio;
        // The radio maps the value R to item 0 and N to item 1; row 1 holds R and row 2 holds N.
        radio.setItems({QStringLiteral("Rezident"), QStringLiteral("Nerezident")}, {QStringLiteral("R"), QStringLiteral("N")});
        radio.bind(&ds, QStringLiteral("Rezident"));
        QCOMPARE(radio.itemIndex(), 0);
        ds.locateKey(2);
        QCOMPARE(radio.itemIndex(), 1);
        DBCheckBox check;
        // The check box maps checked to R and unchecked to N, so on row 2 it starts unchecked.
        check.ValueChecked = QStringLiteral("R");
        check.ValueUnchecked = QStringLiteral("N");
        check.bind(&ds, QStringLiteral("Rezident"));
        QVERIFY(!check.isChecked());
        // click writes R, and the radio on the same field follows it to item 0.
        check.click();
        QCOMPARE(ds.fieldByName(QStringLiteral("Rezident")).asString(), QStringLiteral("R"));
        QCOMPARE(radio.itemIndex(), 0);

        // A fixed list: the field's text chooses the item, one that is not among them none;
        // choosing an item writes its text.
        DBComboBox combo;
        // DBComboBox matches the field's text against its items: R is item 1, and X matches none,
        // so the index is -1. Choosing item 0 writes N.
        combo.setItems({QStringLiteral("N"), QStringLiteral("R")});
        combo.bind(&ds, QStringLiteral("Rezident"));
        QCOMPARE(combo.currentText(), QStringLiteral("R"));
        ds.fieldByName(QStringLiteral("Rezident")).setValue(QStringLiteral("X"));
        QCOMPARE(combo.currentIndex(), -1);
        combo.setCurrentIndex(0);
        emit combo.activated(0);
        QCOMPARE(ds.fieldByName(QStringLiteral("Rezident")).asString(), QStringLiteral("N"));
        ds.fieldByName(QStringLiteral("Rezident")).setValue(QStringLiteral("R"));

        // setRange before bind. The range is kept on the control, and row 2's null date leaves the
        // edit without a valid date.
        DBDateEdit date;
        date.setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
        date.bind(&ds, QStringLiteral("Datum"));
        QVERIFY(!date.value().isValid()); // row 2 has no date
        // cancel leaves the changes made to row 2 unwritten before the dataset moves to row 1.
        ds.cancel();
        ds.locateKey(1);
        QCOMPARE(date.value(), QDate(2013, 3, 5));
        QCOMPARE(date.minimum(), QDate(2013, 1, 1));
    }

    // Visible=false drops the key column from the grid's model, so column 0 is Naziv with its
    // DisplayLabel and column 1 is Znesek, shown as 10,5. Moving the dataset moves the grid's
    // current row, and choosing a grid row moves the dataset.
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

    // ---- a table is a live cursor on the database, addressed by its key ----

    // A row that SQL changed after it became current is edited and written as it is now.
    void editReadsTheRowAsItIsNow()
    {
        // edit reads the current row from the file again, so the changes SQL made after locateKey
        // (StevPDR, and ZnesekObvPri to 7) are in the record and survive the post.
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirPN2");
        ds.open();
        QVERIFY(ds.locateKey(2));
        QCOMPARE(ds.fieldByName("StevPDR").asString(), QStringLiteral("SI56 111"));
        db.exec("UPDATE VirPN2 SET StevPDR = 'SI56 999', ZnesekObvPri = 7 WHERE ID_VIRPN2 = 2");
        ds.edit();
        QCOMPARE(ds.fieldByName("StevPDR").asString(), QStringLiteral("SI56 999"));
        ds.fieldByName("ZnesekPremije").setValue(250.0);
        ds.post();
        QCOMPARE(db.scalar("SELECT StevPDR FROM VirPN2 WHERE ID_VIRPN2 = 2").toString(), QStringLiteral("SI56 999"));
        QCOMPARE(db.scalar("SELECT ZnesekObvPri FROM VirPN2 WHERE ID_VIRPN2 = 2").toDouble(), 7.0);
        QCOMPARE(db.scalar("SELECT ZnesekPremije FROM VirPN2 WHERE ID_VIRPN2 = 2").toDouble(), 250.0);
        // what SQL changes while a row is being edited stays, unless the edit changed it too
        ds.edit();
        ds.fieldByName("ZnesekPremije").setValue(260.0);
        db.exec("UPDATE VirPN2 SET StevPDR = 'SI56 777' WHERE ID_VIRPN2 = 2");
        // post writes only the field this edit changed. So the StevPDR that SQL changed during the
        // edit stays SI56 777, and the record then reads the stored row.
        ds.post();
        QCOMPARE(db.scalar("SELECT StevPDR FROM VirPN2 WHERE ID_VIRPN2 = 2").toString(), QStringLiteral("SI56 777"));
        QCOMPARE(ds.fieldByName("StevPDR").asString(), QStringLiteral("SI56 777"));
    }

    // A second table dataset on the same table finds what the first one posted, by one field
    // or several, and a refresh shows what SQL wrote.
    void secondDatasetFindsWhatTheFirstPosted()
    {
        // ds appends key 4 and group, a second dataset on the same table, finds it by key and by
        // four fields. locate matches values exactly: pn1 finds nothing, and group stays where it
        // was.
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table), group(DataSet::Kind::Table);
        ds.TableName = group.TableName = QStringLiteral("VirPN2");
        ds.open();
        group.open();
        ds.append();
        for (auto [f, v] : std::initializer_list<std::pair<const char *, QVariant>>{
                 {"ID_VIRPN2", 4}, {"LLLL", "2013"}, {"ID_Delodajalec", 11}, {"ID_Zavarovanec", 101}, {"DatVplacila", QDate(2013, 12, 31)},
                 {"ZnesekPremije", 40.0}, {"OznakaPN", "PN1"}, {"StevPDR", "SI56 444"}})
            ds.fieldByName(f).setValue(v);
        ds.post();
        QVERIFY(group.locateKey(4));
        QVERIFY(group.locate(QStringLiteral("LLLL;ID_Delodajalec;ID_Zavarovanec;OznakaPN"), QVariantList{"2013", 11, 101, "PN1"}));
        QCOMPARE(group.fieldByName("ID_VIRPN2").asInteger(), 4);
        QVERIFY(!group.locate(QStringLiteral("LLLL;ID_Delodajalec;ID_Zavarovanec;OznakaPN"), QVariantList{"2013", 11, 101, "pn1"}));
        QCOMPARE(group.fieldByName("ID_VIRPN2").asInteger(), 4); // stays where it was
        QCOMPARE(group.recordCount(), 4);
        // refresh reads the current row again, so the 41 written by SQL shows.
        db.exec("UPDATE VirPN2 SET ZnesekPremije = 41 WHERE ID_VIRPN2 = 4");
        group.refresh();
        QCOMPARE(group.fieldByName("ZnesekPremije").asFloat(), 41.0);
        // walking the table sees every row once, in the order asked for
        group.IndexFieldNames = QStringLiteral("OznakaPN;ID_Zavarovanec");
        // Ordered by OznakaPN and then ID_Zavarovanec: keys 1 and 4 are both PN1 with 101, then 2
        // (PN1, 102), then 3 (PN2, 103). After the next past the last row, eof is true and recNo
        // stays 3, on that last row.
        QList<int> keys;
        for (group.first(); !group.eof(); group.next())
            keys << int(group.fieldByName("ID_VIRPN2").asInteger());
        QCOMPARE(keys, (QList<int>{1, 4, 2, 3}));
        QCOMPARE(group.recNo(), 3);
        group.prior();
        QCOMPARE(group.fieldByName("ID_VIRPN2").asInteger(), 2);
        QCOMPARE(group.recNo(), 2);
    }

    // After a row is deleted by SQL and another inserted, the engine may give the new row the
    // old one's rowid: the stale row is then refused, never mistaken for the new one.
    void staleRowIsNeverTheNewOne_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("edit") << "edit";
        QTest::newRow("post an edit") << "post";
        QTest::newRow("delete") << "delete";
    }

    // The rowid of key 3 is taken before SQL deletes it and inserts key 50. The comparison below
    // confirms that SQLite gave key 50 the same rowid, so a row found by rowid alone would be key
    // 50. Each operation must refuse with the gone message and leave key 50 untouched.
    void staleRowIsNeverTheNewOne()
    {
        QFETCH(QString, operation);
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirPN2");
        ds.open();
        QVERIFY(ds.locateKey(3));
        const QVariant rowid = db.scalar("SELECT rowid FROM VirPN2 WHERE ID_VIRPN2 = 3");
        // For the post case, the edit starts, and the amount is set, before the row vanishes.
        if (operation == QLatin1String("post")) {
            ds.edit();
            ds.fieldByName("ZnesekPremije").setValue(999.0);
        }
        db.exec("DELETE FROM VirPN2 WHERE ID_VIRPN2 = 3");
        db.exec("INSERT INTO VirPN2 (ID_VIRPN2, LLLL, ID_Delodajalec, ID_Zavarovanec, DatVplacila, ZnesekPremije, OznakaPN, StevPDR) "
                "VALUES (50, '2013', 12, 120, '2013-12-31', 5, 'PN9', 'SI56 500')");
        QCOMPARE(db.scalar("SELECT rowid FROM VirPN2 WHERE ID_VIRPN2 = 50"), rowid);
        const QString gone = QStringLiteral("Zapisa ni več v tabeli VirPN2: medtem je bil zbrisan.");
        // A refused edit leaves the dataset in Browse. A refused post stays in Edit with the
        // user's 999.0, so nothing typed is lost.
        if (operation == QLatin1String("edit")) {
            QCOMPARE(errorOf([&] { ds.edit(); }), gone);
            QCOMPARE(ds.state(), DataSetState::Browse);
        } else if (operation == QLatin1String("post")) {
            QCOMPARE(errorOf([&] { ds.post(); }), gone);
            QCOMPARE(ds.state(), DataSetState::Edit);
            QCOMPARE(ds.fieldByName("ZnesekPremije").asFloat(), 999.0);
        } else {
            QCOMPARE(errorOf([&] { ds.deleteRecord(); }), gone);
        }
        // Key 50 still has amount 5, and there are 3 rows, so none of the three operations touched
        // the new row.
        QCOMPARE(db.scalar("SELECT ZnesekPremije FROM VirPN2 WHERE ID_VIRPN2 = 50").toDouble(), 5.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM VirPN2").toInt(), 3);
        // a refresh leaves the vanished row for its neighbour
        ds.cancel();
        ds.refresh();
        QCOMPARE(ds.fieldByName("ID_VIRPN2").asInteger(), 50);
    }

    // Posting a new row reads back only that row: what the table stored (cut to its size).
    void postStandsOnTheStoredRow()
    {
        // After post the record is the row VirDoh stored, read back by key 2; 1234,56 typed comes
        // back as 1234.56.
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirDoh");
        ds.open();
        ds.append();
        fillIncome(ds, 2, 21);
        ds.fieldByName("Znesek").setAsString("1234,56");
        ds.post();
        QCOMPARE(ds.fieldByName("ID_VIRDOH").asInteger(), 2);
        QCOMPARE(ds.fieldByName("Znesek").asFloat(), 1234.56);
        // the same key twice is the engine's refusal, and the record keeps its values
        ds.append();
        fillIncome(ds, 2, 22);
        // errorOf returns <no error> when nothing was thrown, so any other text means post threw.
        QVERIFY(errorOf([&] { ds.post(); }) != QLatin1String("<no error>"));
        QCOMPARE(ds.state(), DataSetState::Insert);
        QCOMPARE(ds.fieldByName("ID_Zavezanec").asInteger(), 22);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM VirDoh").toInt(), 2);
    }

    // The duplicate replacement: post the new row, the after-post step deletes the old one,
    // all in one transaction. When the delete fails, nothing is stored and the record is back
    // in insert with the user's values; the next save stores it.
    void failedAfterPostLeavesTheRecordUnsaved_data()
    {
        QTest::addColumn<bool>("outerTransaction");
        QTest::newRow("in the caller's transaction") << true;
        QTest::newRow("alone") << false;
    }

    void failedAfterPostLeavesTheRecordUnsaved()
    {
        // The trigger refuses to delete key 1 with the message zaklenjeno, and AfterPost deletes
        // the row named by replace. The insert of key 2 and the delete run in one transaction. A
        // failed delete therefore undoes the insert too: one row, key 1 still at 500, and the
        // record back in Insert, modified, with 750.
        QFETCH(bool, outerTransaction);
        IncomeDb db;
        db.exec("CREATE TRIGGER VirDoh_keep BEFORE DELETE ON VirDoh WHEN OLD.ID_VIRDOH = 1 BEGIN SELECT RAISE(ABORT, 'zaklenjeno'); END");
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirDoh");
        ds.open();
        double replace = 1;
        // replace 0 turns the after-post step off; any other value is the key it deletes.
        ds.AfterPost = [&](DataSet &) {
            if (replace != 0)
                execSql(db.db, QStringLiteral("DELETE FROM VirDoh WHERE ID_VIRDOH = ?"), {replace});
        };
        ds.append();
        fillIncome(ds, 2, 20);
        ds.fieldByName("Znesek").setValue(750.0);
        // With outerTransaction, post runs inside the caller's Transaction, which commits only
        // when post returns; otherwise post runs alone. Both ways must end the same.
        auto save = [&] {
            if (outerTransaction) {
                Transaction t(db.db);
                ds.post();
                t.commit();
            } else {
                ds.post();
            }
        };
        // The trigger's message reaches the caller unchanged.
        QCOMPARE(errorOf(save), QStringLiteral("zaklenjeno"));
        QCOMPARE(ds.state(), DataSetState::Insert);
        QVERIFY(ds.modified());
        QCOMPARE(ds.fieldByName("Znesek").asFloat(), 750.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM VirDoh").toInt(), 1);
        QCOMPARE(db.scalar("SELECT Znesek FROM VirDoh WHERE ID_VIRDOH = 1").toDouble(), 500.0);
        // the same again once the old row may go: one row, the new one
        db.exec("DROP TRIGGER VirDoh_keep");
        // With the trigger dropped, the same record posts and key 1 is deleted, leaving one row:
        // key 2 with 750.
        save();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM VirDoh").toInt(), 1);
        QCOMPARE(db.scalar("SELECT Znesek FROM VirDoh WHERE ID_VIRDOH = 2").toDouble(), 750.0);
        // an edit whose after-post fails is an edit again, with its values
        replace = 99;
        // Trace for an edit: replace 99 names a new row 99, and the second trigger refuses every
        // delete. Row 2's change to 800 is undone in the file, which keeps 750, and the record is
        // again in Edit, holding 800.
        db.exec("CREATE TRIGGER VirDoh_keep2 BEFORE DELETE ON VirDoh BEGIN SELECT RAISE(ABORT, 'zaklenjeno'); END");
        db.exec("INSERT INTO VirDoh VALUES (99, '2013', 10, 20, 1, 1, 'N')");
        ds.edit();
        ds.fieldByName("Znesek").setValue(800.0);
        QCOMPARE(errorOf(save), QStringLiteral("zaklenjeno"));
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(ds.fieldByName("Znesek").asFloat(), 800.0);
        QCOMPARE(db.scalar("SELECT Znesek FROM VirDoh WHERE ID_VIRDOH = 2").toDouble(), 750.0);
    }

    // Field objects live as long as their dataset: kept across close and open, and across a
    // query re-opened with other SQL (a column it no longer has is only no longer found).
    void fieldsOutliveReopening()
    {
        // The Field pointer taken before close is the same object after open, with its
        // DisplayLabel and DisplayFormat, even under another IndexFieldNames. Row 1's premium of
        // 100 shows as 100,00.
        IncomeDb db;
        DataSet table(DataSet::Kind::Table);
        table.TableName = QStringLiteral("VirPN2");
        table.open();
        Field *premija = &table.fieldByName("ZnesekPremije");
        premija->DisplayLabel = QStringLiteral("Znesek premije");
        premija->DisplayFormat = QStringLiteral("##,###,##0.00");
        table.close();
        table.IndexFieldNames = QStringLiteral("ID_VIRPN2");
        table.open();
        QCOMPARE(&table.fieldByName("ZnesekPremije"), premija);
        QCOMPARE(premija->asString(), QStringLiteral("100,00"));
        QCOMPARE(premija->displayName(), QStringLiteral("Znesek premije"));

        // For a query, a column that the new SQL lacks is no longer found, but its Field object
        // survives. It is used again, with index 0, once a later SQL puts the column first.
        DataSet query(DataSet::Kind::Query);
        query.SQL = {QStringLiteral("SELECT ID_VIRPN2, StevPDR"), QStringLiteral("FROM VirPN2")};
        query.open();
        Field *stev = &query.fieldByName("StevPDR");
        Field *key = &query.fieldByName("ID_VIRPN2");
        query.close();
        query.SQL = {QStringLiteral("SELECT ID_VIRPN2, OznakaPN"), QStringLiteral("FROM VirPN2")};
        query.open();
        QCOMPARE(&query.fieldByName("ID_VIRPN2"), key);
        QCOMPARE(key->index(), 0);
        QVERIFY(!query.findField(QStringLiteral("StevPDR")));
        QCOMPARE(stev->FieldName, QStringLiteral("StevPDR")); // still a valid object
        query.close();
        query.SQL = {QStringLiteral("SELECT StevPDR, ID_VIRPN2"), QStringLiteral("FROM VirPN2")};
        query.open();
        QCOMPARE(&query.fieldByName("StevPDR"), stev);
        QCOMPARE(stev->index(), 0);
        QCOMPARE(stev->asString(), QStringLiteral("SI56 111"));
    }

    // The group rows of one plan: post a row, the after-post step copies its account number to
    // the group by SQL; choosing another insured person moves the form, through a second
    // dataset, to that person's row (re-opening the table, as the entry window does) while the
    // change is being announced; the row is edited and posted. Nothing is undone, and the field
    // whose change was announced is still there when the announcement ends.
    void groupScenario()
    {
        // Two datasets on VirPN2: ds is the form, and group is used only to find rows. ds starts
        // on row 1 (employer 10, 2013, PN1).
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table), group(DataSet::Kind::Table);
        ds.TableName = group.TableName = QStringLiteral("VirPN2");
        ds.open();
        group.open();
        Field *insured = &ds.fieldByName("ID_Zavarovanec");
        Field *premija = &ds.fieldByName("ZnesekPremije");
        Field *account = &ds.fieldByName("StevPDR");
        // AfterPost copies the posted StevPDR to every row with the same employer, year and plan
        // code. IS NOT treats NULL as a value, so rows that already hold the number are skipped.
        // Posting SI56 222 on row 1 changes row 2 (PN1) but not row 3 (PN2).
        ds.AfterPost = [&](DataSet &d) {
            execSql(db.db,
                    QStringLiteral("UPDATE VirPN2 SET StevPDR = ? WHERE ID_Delodajalec = ? AND LLLL = ? AND OznakaPN = ? AND StevPDR IS NOT ?"),
                    {d.fieldByName("StevPDR").value(), d.fieldByName("ID_Delodajalec").value(), d.fieldByName("LLLL").value(),
                     d.fieldByName("OznakaPN").value(), d.fieldByName("StevPDR").value()});
        };
        // guard stops the handler from reacting to the changes it makes itself.
        bool guard = false;
        QStringList announced;
        // A second listener on dataChanged records which field was announced, apart from
        // OnDataChange, which closes and reopens ds while it runs.
        connect(&ds, &DataSet::dataChanged, &ds, [&](Field *f) {
            if (f)
                announced << f->FieldName;
        });
        // Only a change of insured acts. The handler looks in group for a row with the same year,
        // employer and plan and the new insured person. If one is found, it drops the change,
        // reopens ds ordered by key, and puts that row in Edit.
        ds.OnDataChange = [&](Field *f) {
            if (guard || f != insured)
                return;
            guard = true;
            const QVariantList key{ds.fieldByName("LLLL").value(), ds.fieldByName("ID_Delodajalec").value(), f->value(),
                                   ds.fieldByName("OznakaPN").value()};
            // The key is built from ds's current values, with f->value() as the insured person
            // just set.
            if (group.locate(QStringLiteral("LLLL;ID_Delodajalec;ID_Zavarovanec;OznakaPN"), key)) {
                const QVariant found = group.fieldByName("ID_VIRPN2").value();
                // cancel drops the new insured person from row 1, so row 1 keeps 101 in the file.
                ds.cancel();
                ds.close();
                ds.IndexFieldNames = QStringLiteral("ID_VIRPN2");
                ds.open();
                QVERIFY(ds.locateKey(found));
                ds.edit();
            }
            guard = false;
        };
        QVERIFY(ds.locateKey(1));
        ds.edit();
        account->setValue(QStringLiteral("SI56 222"));
        ds.post();
        QCOMPARE(db.scalar("SELECT StevPDR FROM VirPN2 WHERE ID_VIRPN2 = 2").toString(), QStringLiteral("SI56 222"));
        QCOMPARE(db.scalar("SELECT StevPDR FROM VirPN2 WHERE ID_VIRPN2 = 3").toString(), QStringLiteral("SI56 333"));

        ds.edit();
        // Trace: 102 with 2013, employer 10 and PN1 finds row 2, so ds ends on row 2 in Edit,
        // holding SI56 222 from the earlier AfterPost.
        insured->setValue(102);
        QCOMPARE(announced.last(), QStringLiteral("ID_Zavarovanec"));
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(ds.fieldByName("ID_VIRPN2").asInteger(), 2);
        QCOMPARE(account->asString(), QStringLiteral("SI56 222"));
        // The premium goes to row 2. Row 1 keeps 100 and insured 101, so nothing of the first
        // change is written.
        premija->setValue(210.0);
        ds.post();
        QCOMPARE(db.scalar("SELECT StevPDR FROM VirPN2 WHERE ID_VIRPN2 = 2").toString(), QStringLiteral("SI56 222"));
        QCOMPARE(db.scalar("SELECT ZnesekPremije FROM VirPN2 WHERE ID_VIRPN2 = 2").toDouble(), 210.0);
        QCOMPARE(db.scalar("SELECT ZnesekPremije FROM VirPN2 WHERE ID_VIRPN2 = 1").toDouble(), 100.0);
        QCOMPARE(db.scalar("SELECT ID_Zavarovanec FROM VirPN2 WHERE ID_VIRPN2 = 1").toInt(), 101);
    }

    // ---- queries ----

    // A column without a declared type is typed by its values at every open: numbers stay
    // numbers, whatever the first row held.
    void expressionColumnsAreTypedByTheirValues_data()
    {
        // Each row gives SQL with a column v that has no declared type, and v's text for k=1 and
        // then for k=2. The type must come from the values at each open: 0 on the first open does
        // not fix v as an integer field.
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("afterReopen");
        QTest::newRow("CASE ... ELSE 0")
            << QStringList{"SELECT CASE WHEN ID_VIRDOH = :k THEN 0 ELSE 1234.56 END AS v", "FROM VirDoh"} << "0" << "1.234,56";
        // With k=1, SUM runs over no rows and gives NULL, shown empty. With k=2 it sums the one
        // row, 1384.56.
        QTest::newRow("SUM over nothing, then over rows")
            << QStringList{"SELECT SUM(Znesek) AS v", "FROM VirDoh", "WHERE ID_VIRDOH <> :k"} << "" << "1.384,56";
        QTest::newRow("text stays text") << QStringList{"SELECT LL || '/' || :k AS v", "FROM VirDoh"} << "2013/1" << "2013/2";
    }

    void expressionColumnsAreTypedByTheirValues()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, first);
        QFETCH(QString, afterReopen);
        IncomeDb db;
        // Every amount is set to 1384.56, so the CASE and the SUM give known values.
        db.exec("UPDATE VirDoh SET Znesek = 1384.56");
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = sql;
        ds.Params = {{QStringLiteral("k"), 1}};
        ds.open();
        // The same Field object serves both opens, so its DisplayFormat #,##0.## applies to both
        // values.
        Field *v = &ds.fieldByName("v");
        v->DisplayFormat = QStringLiteral("#,##0.##");
        QCOMPARE(v->asString(), first);
        ds.close();
        ds.Params = {{QStringLiteral("k"), 2}};
        ds.open();
        QCOMPARE(&ds.fieldByName("v"), v);
        QCOMPARE(v->asString(), afterReopen);
    }

    // Memo and binary columns are told apart from short text: a memo keeps its whole text
    // (digits stay text), binary data reads as bytes and shows no text.
    void memoAndBinaryColumns()
    {
        // The declared types MEMO TEXT, BLOB and VARCHAR(3) must give Memo, Blob and String
        // fields, both in a query and in a table dataset.
        Db db;
        QSqlQuery q(db.db);
        QVERIFY(q.exec("CREATE TABLE Opomba (ID REAL NOT NULL PRIMARY KEY, Besedilo MEMO TEXT, Slika BLOB, Kratko VARCHAR(3))"));
        const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("\nčšž");
        q.prepare("INSERT INTO Opomba VALUES (1, ?, ?, 'abc'), (2, '0123', NULL, NULL)");
        q.addBindValue(longText);
        q.addBindValue(QByteArray("\x00\x01\xff", 3));
        QVERIFY(q.exec());
        // Each kind is given both SQL and TableName; the kind decides which one open uses.
        for (const DataSet::Kind kind : {DataSet::Kind::Query, DataSet::Kind::Table}) {
            DataSet ds(kind);
            ds.SQL = {QStringLiteral("SELECT ID, Besedilo, Slika, Kratko"), QStringLiteral("FROM Opomba"), QStringLiteral("ORDER BY ID")};
            ds.TableName = QStringLiteral("Opomba");
            ds.IndexFieldNames = QStringLiteral("ID");
            ds.open();
            QCOMPARE(ds.fieldByName("Besedilo").DataType, FieldType::Memo);
            QCOMPARE(ds.fieldByName("Slika").DataType, FieldType::Blob);
            QCOMPARE(ds.fieldByName("Kratko").DataType, FieldType::String);
            QCOMPARE(ds.fieldByName("Besedilo").asString(), longText);
            QCOMPARE(ds.fieldByName("Slika").value().toByteArray(), QByteArray("\x00\x01\xff", 3));
            // Binary data reads as its bytes, but its text is empty.
            QCOMPARE(ds.fieldByName("Slika").asString(), QString());
            ds.next();
            // A memo holding 0123 stays text with its leading zero.
            QCOMPARE(ds.fieldByName("Besedilo").asString(), QStringLiteral("0123"));
        }
    }

    // A step that fails while rows are fetched is raised, not taken for the end of the list.
    void failedFetchIsRaised()
    {
        // A failed step while rows are fetched must come up as an error, not as the end of the
        // rows.
        IncomeDb db;
        DataSet ds(DataSet::Kind::Query);
        // abs() of the smallest integer fails at the 401st row
        ds.SQL = {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"),
                  QStringLiteral("SELECT i, CASE WHEN i = 401 THEN abs(-9223372036854775807 - 1) ELSE i END AS v"), QStringLiteral("FROM n")};
        ds.open();
        // Open fetches 256 rows. last fetches on until the step for row 401 fails, leaving 400
        // rows and nothing more to fetch.
        QCOMPARE(ds.fetchedCount(), 256);
        QVERIFY(errorOf([&] { ds.last(); }).contains(QLatin1String("integer overflow")));
        QCOMPARE(ds.fetchedCount(), 400);
        QVERIFY(!ds.canFetchMore());
    }

    // One pass over a query: the rows the dataset fetched as it holds them, the rest straight
    // from the engine, each value in the form the dataset gives it; afterwards the query, which
    // holds only part of its rows, is closed. On a database in either text encoding.
    void onePassReadsEveryRowInTheLayersForm_data()
    {
        QTest::addColumn<bool>("utf16");
        QTest::newRow("UTF-8 file") << false;
        QTest::newRow("UTF-16 file of the engine layer") << true;
    }

    void onePassReadsEveryRowInTheLayersForm()
    {
        QFETCH(bool, utf16);
        std::unique_ptr<Db> plain;
        std::unique_ptr<IncomeDb> layer;
        QSqlDatabase sql;
        if (utf16) {
            layer = std::make_unique<IncomeDb>();
            sql = layer->db;
            QVERIFY(QSqlQuery(sql).exec("CREATE TABLE Oseba (ID_Oseba REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(10), Znesek REAL, "
                                        "Datum DATE, Sifra INTEGER, Rezident VARCHAR(1))"));
        } else {
            plain = std::make_unique<Db>();
            sql = plain->db;
        }
        QCOMPARE(selectValue(sql, "PRAGMA encoding").toString(), utf16 ? QStringLiteral("UTF-16le") : QStringLiteral("UTF-8"));
        // 700 rows whose values go round the awkward ones: text beyond the code page and
        // outside the BMP, empty text, text in number columns, numbers in text and date
        // columns, dates the layer cannot read, NULLs
        QSqlQuery fill(sql);
        // The keys 10 to 709 run through every branch of each CASE, so every awkward combination
        // of values occurs.
        QVERIFY2(fill.exec(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 709) "
                     "INSERT INTO Oseba (ID_Oseba, Naziv, Znesek, Datum, Sifra, Rezident) SELECT i, "
                     "CASE i % 7 WHEN 0 THEN 'Čebašek' WHEN 1 THEN '' WHEN 2 THEN NULL WHEN 3 THEN 'Жx' "
                     "WHEN 4 THEN char(128512) || 'a' WHEN 5 THEN 123 ELSE '0123' END, "
                     "CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN 0.125 WHEN 2 THEN -12.5 WHEN 3 THEN 1e300 WHEN 4 THEN 7 ELSE 'abc' END, "
                     "CASE i % 5 WHEN 0 THEN '2013-03-05' WHEN 1 THEN NULL WHEN 2 THEN '2013-02-30' WHEN 3 THEN '5.3.2013' "
                     "ELSE '2013-03-05 10:00' END, "
                     "CASE i % 4 WHEN 0 THEN 1 WHEN 1 THEN NULL WHEN 2 THEN 2.5 ELSE 'x' END, "
                     "CASE i % 3 WHEN 0 THEN 'R' WHEN 1 THEN 7 ELSE '' END FROM n")),
                 qPrintable(fill.lastError().text()));
        // Dvojno and Besedilo are expression columns, and Mesano holds 1 for even keys and 'a' for
        // odd ones. So values must be typed one by one as the dataset would, not by the column.
        const QStringList query{QStringLiteral("SELECT ID_Oseba, Naziv, Znesek, Datum, Sifra, Rezident, Znesek * 2 AS Dvojno, "
                                               "Naziv || '' AS Besedilo, CASE WHEN ID_Oseba % 2 = 0 THEN 1 ELSE 'a' END AS Mesano"),
                                QStringLiteral("FROM Oseba"), QStringLiteral("ORDER BY ID_Oseba")};

        // what the dataset gives when it is walked
        DataSet walked(DataSet::Kind::Query);
        walked.SQL = query;
        walked.open();
        QList<QVariantList> expected;
        // expected is built by walking a second dataset over the same query; the walk reaches
        // every row in the dataset's own form.
        for (walked.first(); !walked.eof(); walked.next()) {
            QVariantList row;
            for (const auto &f : walked.fields())
                row << f->value();
            expected << row;
        }
        const int all = selectValue(sql, "SELECT COUNT(*) FROM Oseba").toInt();
        QCOMPARE(expected.size(), all);
        QVERIFY(all >= 700);

        DataSet ds(DataSet::Kind::Query);
        ds.SQL = query;
        ds.open();
        int n = 0, fromEngine = 0;
        {
            // RowPass reads each row once. Rows already fetched come from the dataset, and the
            // rest from the engine; value(f) gives the field's value on the current row of the
            // pass.
            RowPass pass(ds);
            while (pass.next()) {
                QVERIFY(n < expected.size());
                // cursor() is set for the rows that came straight from the engine.
                if (pass.cursor())
                    ++fromEngine;
                for (const auto &f : ds.fields()) {
                    const QVariant v = pass.value(*f);
                    const QVariant &want = expected.at(n).at(f->index());
                    QVERIFY2(v.metaType() == want.metaType() && v == want,
                             qPrintable(QStringLiteral("row %1 %2: %3 instead of %4").arg(n).arg(f->FieldName, v.toString(), want.toString())));
                }
                ++n;
            }
            QVERIFY(!pass.next());
        }
        QCOMPARE(n, all);
        // 256 rows were fetched at open, so every row past them comes from the engine: all - 256.
        QCOMPARE(fromEngine, all - 256);
        // The pass closes the query when it ends, since the dataset holds only part of its rows.
        QVERIFY(!ds.active());
    }

    // A query whose rows were all fetched, a table and an in-memory dataset are read as they
    // stand and stay open.
    void onePassOverRowsTheDatasetHolds()
    {
        // When the dataset already holds every row, the pass reads them as they stand. cursor() is
        // never set, and the dataset stays open afterwards.
        Db db;
        for (const DataSet::Kind kind : {DataSet::Kind::Query, DataSet::Kind::Table, DataSet::Kind::Memory}) {
            DataSet ds(kind);
            ds.SQL = {QStringLiteral("SELECT ID_Oseba, Naziv FROM Oseba ORDER BY ID_Oseba")};
            ds.TableName = QStringLiteral("Oseba");
            ds.IndexFieldNames = QStringLiteral("ID_Oseba");
            // A Memory dataset needs its field definitions and its rows added by hand before the
            // pass.
            if (kind == DataSet::Kind::Memory) {
                ds.addFieldDef({QStringLiteral("ID_Oseba"), FieldType::Integer});
                ds.addFieldDef({QStringLiteral("Naziv"), FieldType::String, 10});
                ds.open();
                for (const auto &[id, name] : {std::pair{1, "Cvet"}, std::pair{2, "Dan"}, std::pair{3, "Čebela"}}) {
                    ds.append();
                    ds.fieldByName("ID_Oseba").setValue(id);
                    ds.fieldByName("Naziv").setValue(QString::fromUtf8(name));
                    ds.post();
                }
            }
            QStringList seen;
            {
                RowPass pass(ds);
                while (pass.next()) {
                    // The three-row query was fetched whole at open, so no row needs the engine.
                    QVERIFY(!pass.cursor());
                    seen << pass.value(ds.fieldByName("ID_Oseba")).toString() + QLatin1Char(' ')
                                + pass.value(ds.fieldByName("Naziv")).toString();
                }
            }
            QCOMPARE(seen, (QStringList{"1 Cvet", "2 Dan", "3 Čebela"}));
            QVERIFY(ds.active());
        }
    }

    // A step that fails past the fetched rows is raised; the query is closed.
    void onePassRaisesAFailedStep()
    {
        // The pass counts 400 rows before the step for row 401 fails. The error leaves RowPass
        // through errorOf, and the query is closed.
        IncomeDb db;
        DataSet ds(DataSet::Kind::Query);
        ds.SQL = {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"),
                  QStringLiteral("SELECT i, CASE WHEN i = 401 THEN abs(-9223372036854775807 - 1) ELSE i END AS v"), QStringLiteral("FROM n")};
        int n = 0;
        const QString error = errorOf([&] {
            RowPass pass(ds);
            while (pass.next())
                ++n;
        });
        QVERIFY2(error.contains(QLatin1String("integer overflow")), qPrintable(error));
        QCOMPARE(n, 400);
        QVERIFY(!ds.active());
    }

    // ---- fields ----

    void fieldInput_data()
    {
        // Each row sets a VirDoh field to a value. error is the message expected, empty when the
        // value is taken, and shown is the field's text after a value is taken.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");     // empty: taken
        QTest::addColumn<QString>("shown");
        QTest::newRow("text into a number, as typed") << "Znesek" << QVariant("1234,56") << "" << "1234,56";
        // A value given as text is parsed as typed, so the C form 1.234 is refused rather than
        // read as 1.234.
        QTest::newRow("C form is no typed number") << "Znesek" << QVariant("1.234") << "'1.234' is not a valid floating point value" << "";
        // 0.1 + 0.2 is not exactly 0.3 in binary; shown with 15 significant digits it reads 0,3.
        QTest::newRow("computed float, 15 digits") << "Znesek" << QVariant(0.1 + 0.2) << "" << "0,3";
        QTest::newRow("Slovene letters") << "LL" << QVariant("ČšŽđ") << "" << "ČšŽđ";
        // ñ is not in code page 1250, so it is refused and named in the message.
        QTest::newRow("beyond code page 1250") << "Rezident" << QVariant("ñ") << "V polje Rezident ni mogoče vnesti znakov: ñ" << "";
        // a pasted tab or line break would split the field's line in a delivery file
        const QString control = QStringLiteral("V polje LL ni mogoče vnesti tabulatorja, preloma vrstice ali drugih kontrolnih znakov.");
        // Each text holds one control character, including the Unicode line and paragraph
        // separators. The last one has its line feed at the sixth character, past LL's size of 4,
        // and is still refused, so control characters are checked before the value is cut.
        const struct {
            const char *name;
            QString text;
        } controls[] = {{"line feed", QStringLiteral("PASTE\nSECOND")}, {"tab", QStringLiteral("SECOND\tTAB")},
                        {"carriage return", QStringLiteral("A\rB")}, {"NUL", QStringLiteral("AB") + QChar(0)},
                        {"unit separator", QStringLiteral("A") + QChar(0x1F)}, {"DEL", QStringLiteral("A") + QChar(0x7F)},
                        {"line separator", QStringLiteral("A") + QChar(0x2028)}, {"paragraph separator", QStringLiteral("A") + QChar(0x2029)},
                        {"beyond the field's size", QStringLiteral("20130") + QChar(0x0A)}};
        for (const auto &c : controls)
            QTest::newRow(c.name) << "LL" << QVariant(c.text) << control << "";
        // A plain blank and a no-break space are taken as they are.
        QTest::newRow("blank and no-break space pass") << "LL" << QVariant(QStringLiteral("A B") + QChar(0xA0)) << "" << QStringLiteral("A B") + QChar(0xA0);
    }

    // The record is in edit on row 1, and before holds the field's value so a refusal can be shown
    // to change nothing.
    void fieldInput()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirDoh");
        ds.open();
        ds.edit();
        Field &f = ds.fieldByName(field);
        const QVariant before = f.value();
        const QString got = errorOf([&] { f.setValue(value); });
        if (error.isEmpty()) {
            QCOMPARE(got, QStringLiteral("<no error>"));
            QCOMPARE(f.asString(), shown);
        } else {
            QCOMPARE(got, error);
            QCOMPARE(f.value(), before);
            // the control's path refuses the same
            if (value.metaType().id() == QMetaType::QString)
                QCOMPARE(errorOf([&] { f.setAsString(value.toString()); }), error);
        }
    }

    // Letters with separate marks are kept composed, and counted so for the field's size; what
    // the code page still cannot hold is refused and named, by its code point where it cannot be
    // shown on its own. The cut at the size never parts a surrogate pair.
    void composedTextInput_data()
    {
        // LL is 4 characters and Rezident 1. A mark after a letter is composed with it before
        // anything else, so a letter and its mark count once toward the size.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");     // empty: taken
        QTest::addColumn<QString>("stored");
        // U+030C is the combining caron and U+0301 the combining acute.
        const QString caron(QChar(0x030C)), acute(QChar(0x0301));
        QTest::newRow("Č") << "LL" << QStringLiteral("C") + caron << "" << QStringLiteral("Č");
        QTest::newRow("Š") << "LL" << QStringLiteral("S") + caron << "" << QStringLiteral("Š");
        QTest::newRow("Ž") << "LL" << QStringLiteral("Z") + caron << "" << QStringLiteral("Ž");
        QTest::newRow("ć") << "LL" << QStringLiteral("c") + acute << "" << QStringLiteral("ć");
        QTest::newRow("đ as it is") << "LL" << QStringLiteral("đ") << "" << QStringLiteral("đ");
        // Unicode has no decomposed đ: a d with a stroke laid over it stays two characters
        QTest::newRow("d with a stroke overlay") << "LL" << QStringLiteral("d") + QChar(0x0335) << "V polje LL ni mogoče vnesti znakov: U+0335" << "";
        // Trace: S with caron followed by olar is 6 units and composes to Šolar, 5 letters, which
        // the size 4 cuts to Šola.
        QTest::newRow("composed before the cut") << "LL" << QStringLiteral("S") + caron + QStringLiteral("olar") << "" << QStringLiteral("Šola");
        // q has no precomposed form with a caron, so the mark stays alone and is refused.
        QTest::newRow("a mark with no letter to take it") << "LL" << QStringLiteral("q") + caron << "V polje LL ni mogoče vnesti znakov: U+030C" << "";
        QTest::newRow("a mark alone") << "Rezident" << caron << "V polje Rezident ni mogoče vnesti znakov: U+030C" << "";
        // abc😀 is 5 units, and a cut at 4 would part the pair, so the cut keeps only abc. ab😀 is
        // exactly 4 units and is not cut, so it is refused for the code page.
        QTest::newRow("a pair is not parted by the cut") << "LL" << QStringLiteral("abc😀") << "" << QStringLiteral("abc");
        QTest::newRow("a pair within the size") << "LL" << QStringLiteral("ab😀") << "V polje LL ni mogoče vnesti znakov: 😀" << "";
        QTest::newRow("a lone high half") << "LL" << QStringLiteral("ab") + QChar(0xD83D) << "V polje LL ni mogoče vnesti znakov: U+D83D" << "";
        QTest::newRow("a lone low half") << "LL" << QChar(0xDE00) + QStringLiteral("ab") << "V polje LL ni mogoče vnesti znakov: U+DE00" << "";
        // Characters that can be shown are listed as they are; a zero-width space, a lone mark or
        // a lone half is named as U+ with its code point.
        QTest::newRow("shown and named together")
            << "LL" << QStringLiteral("ñ") + QChar(0x200B) + QStringLiteral("Øñ") << "V polje LL ni mogoče vnesti znakov: ñ U+200B Ø" << "";
    }

    // Both setValue and setAsString must give the same result for each row.
    void composedTextInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirDoh");
        ds.open();
        ds.edit();
        Field &f = ds.fieldByName(field);
        const QVariant before = f.value();
        for (const bool asString : {false, true}) {
            const QString got = errorOf([&] {
                if (asString)
                    f.setAsString(value);
                else
                    f.setValue(value);
            });
            if (error.isEmpty()) {
                QCOMPARE(got, QStringLiteral("<no error>"));
                QCOMPARE(f.value().toString(), stored);
            } else {
                QCOMPARE(got, error);
                QCOMPARE(f.value(), before);
            }
        }
    }

    // Every refused character is listed once, in the order it appears, and the blank between the
    // words is not. The field keeps SI56 111.
    void textBeyondTheCodePageIsRefused()
    {
        IncomeDb db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("VirPN2");
        ds.open();
        ds.edit();
        QCOMPARE(errorOf([&] { ds.fieldByName("StevPDR").setAsString(QStringLiteral("Muñoz Ørsted")); }),
                 QStringLiteral("V polje StevPDR ni mogoče vnesti znakov: ñØ"));
        QCOMPARE(ds.fieldByName("StevPDR").asString(), QStringLiteral("SI56 111"));
    }

    // ---- data-aware controls ----

    // The combo's entries are the list's rows as they are now: re-opened with a person added
    // and another deleted, the new key shows its name and the deleted one is not offered.
    void lookupComboFollowsItsReopenedList()
    {
        // The combo reads the list again after it is closed and reopened, with no call to
        // reloadList. A key added since then shows its name, and a key deleted since then is not
        // offered.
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
        QSqlQuery(db.db).exec(QStringLiteral("INSERT INTO Vrsta VALUES (8,'Osma')"));
        QSqlQuery(db.db).exec(QStringLiteral("DELETE FROM Vrsta WHERE ID_Vrsta = 2"));
        // Worked: after the changes Vrsta holds Osma (8) and Prva (1), which sort as Osma, Prva.
        list.close();
        list.open();
        ds.edit();
        ds.fieldByName(QStringLiteral("Sifra")).setValue(8);
        QCOMPARE(combo.currentText(), QStringLiteral("Osma"));
        QStringList offered;
        for (int i = 0; i < combo.count(); ++i)
            offered << combo.itemText(i);
        QCOMPARE(offered, (QStringList{"Osma", "Prva"}));
        // a refresh of the list counts the same
        QSqlQuery(db.db).exec(QStringLiteral("UPDATE Vrsta SET Naziv = 'Osmica' WHERE ID_Vrsta = 8"));
        // A refresh of the list is followed the same way: key 8 shows its new name.
        list.refresh();
        QCOMPARE(combo.currentText(), QStringLiteral("Osmica"));
    }

    // Setting a date edit's range leaves the date held alone: a stored date outside the range
    // is shown as it is and saved as it is when another field changes.
    void dateRangeChangesNoRecord()
    {
        // setRange is the program's change, not the user's. It emits no controlChanged, starts no
        // edit, and does not pull 2012-06-15 into 2013. A later post of another field writes the
        // date unchanged.
        Db db;
        QSqlQuery(db.db).exec(QStringLiteral("UPDATE Oseba SET Datum = '2012-06-15' WHERE ID_Oseba = 1"));
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        DBDateEdit date;
        date.bind(&ds, QStringLiteral("Datum"));
        DBEdit naziv;
        naziv.bind(&ds, QStringLiteral("Naziv"));
        bool changed = false;
        connect(&ds, &DataSet::controlChanged, &ds, [&] { changed = true; });
        // The date stays 2012-06-15 outside the new range, while minimum() reports the range.
        date.setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
        QCOMPARE(date.value(), QDate(2012, 6, 15));
        QCOMPARE(date.minimum(), QDate(2013, 1, 1));
        QCOMPARE(ds.state(), DataSetState::Browse);
        QVERIFY(!changed);
        ds.edit();
        ds.fieldByName(QStringLiteral("Naziv")).setValue(QStringLiteral("Cvetka"));
        ds.post();
        QCOMPARE(db.scalar("SELECT Datum FROM Oseba WHERE ID_Oseba=1").toString(), QStringLiteral("2012-06-15"));
        // no date stays no date
        ds.locateKey(2);
        date.setRange(QDate(2014, 1, 1), QDate(2014, 12, 31));
        QVERIFY(!date.value().isValid());
        QCOMPARE(ds.state(), DataSetState::Browse);
        // the user's own change counts
        date.show();
        date.setFocus();
        // A value set by the program starts no edit, even while the control has the focus. The Up
        // key, the user's own step, does, and it emits controlChanged.
        date.setValue(QDate(2014, 5, 5));
        QCOMPARE(ds.state(), DataSetState::Browse);
        QTest::keyClick(&date, Qt::Key_Up);
        QCOMPARE(ds.state(), DataSetState::Edit);
        QVERIFY(changed);
    }

    // A key that changes nothing starts no edit; any change of the text does (typed or pasted).
    void editStateFollowsChanges_data()
    {
        // Each row names an action on an edit whose text is all selected, and whether the action
        // should put the dataset into Edit.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("edits");
        QTest::newRow("Ctrl+C") << "copy" << false;
        QTest::newRow("arrow key") << "left" << false;
        QTest::newRow("typed") << "type" << true;
        QTest::newRow("pasted") << "paste" << true;
        QTest::newRow("cut") << "cut" << true;
        QTest::newRow("dropped") << "drop" << true;
    }

    // notified counts controlChanged. Both it and the Edit state must follow whether the text
    // changed, not whether a key was pressed.
    void editStateFollowsChanges()
    {
        QFETCH(QString, action);
        QFETCH(bool, edits);
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QWidget w;
        auto *edit = new DBEdit(&w);
        edit->bind(&ds, QStringLiteral("Naziv"));
        int notified = 0;
        connect(&ds, &DataSet::controlChanged, &ds, [&] { ++notified; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setFocus();
        edit->selectAll();
        if (action == QLatin1String("copy"))
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        else if (action == QLatin1String("left"))
            QTest::keyClick(edit, Qt::Key_Left);
        else if (action == QLatin1String("type"))
            QTest::keyClicks(edit, QStringLiteral("Ana"));
        else if (action == QLatin1String("paste")) {
            QApplication::clipboard()->setText(QStringLiteral("Prilepljeno"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("cut")) {
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        } else if (action == QLatin1String("drop")) {
            QMimeData mime;
            mime.setText(QStringLiteral("Spuščeno"));
            QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
            QDragMoveEvent move(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &move);
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &drop);
            QVERIFY(edit->text().startsWith(QStringLiteral("Spušče"))); // cut to the field's 10 characters
        }
        // Copying and moving the cursor leave the text alone; typing, pasting, cutting and
        // dropping change it.
        QCOMPARE(ds.state() == DataSetState::Edit, edits);
        QCOMPARE(notified > 0, edits);
        if (action == QLatin1String("paste")) {
            ds.post();
            QCOMPARE(db.scalar("SELECT Naziv FROM Oseba WHERE ID_Oseba=1").toString(), QStringLiteral("Prilepljen")); // cut to 10
        }
    }

    // What is typed, pasted or dropped into an edit is composed before it is fitted to the
    // field's size, and what does not fit goes from the end of what came in, never half a pair.
    void editComposesAndFits_data()
    {
        // Naziv is 10 units. Worked: nine letters and 😀 make 11, so the whole pair goes and the
        // cursor is 9; eight letters and 😀 make exactly 10. With ab held and the cursor at 1, five
        // emoji come in, but only 8 units are free, so four go in and the cursor stops at 9,
        // before b.
        QTest::addColumn<QString>("held");      // the edit's text before, cursor at its end
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("action");    // paste, type or drop
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("cursorAfter");
        const QString caron(QChar(0x030C)), acute(QChar(0x0301));
        const QString decomposed = QStringLiteral("C") + caron + QStringLiteral("S") + caron + QStringLiteral("Z") + caron + QStringLiteral("c") + acute;
        QTest::newRow("pasted pair at the size") << "" << 0 << "paste" << QStringLiteral("abcdefghi😀") << QStringLiteral("abcdefghi") << 9;
        QTest::newRow("pasted pair within it") << "" << 0 << "paste" << QStringLiteral("abcdefgh😀") << QStringLiteral("abcdefgh😀") << 10;
        // Four letters, each with a separate mark, are 8 units and compose to 4 letters; with
        // abcdef added, 14 units become the 10 allowed.
        QTest::newRow("decomposed, 14 units, 10 letters") << "" << 0 << "paste" << decomposed + QStringLiteral("abcdef") << QStringLiteral("ČŠŽćabcdef") << 10;
        QTest::newRow("pasted between letters") << "ab" << 1 << "paste" << QStringLiteral("😀😀😀😀😀") << QStringLiteral("a😀😀😀😀b") << 9;
        QTest::newRow("typed mark joins its letter") << "" << 0 << "type" << QStringLiteral("S") + caron + QStringLiteral("ola") << QStringLiteral("Šola") << 4;
        // A key past the size is refused whole; the text and the cursor stay as they were.
        QTest::newRow("typed beyond the size") << "abcdefghij" << 10 << "type" << QStringLiteral("k") << QStringLiteral("abcdefghij") << 10;
        QTest::newRow("dropped") << "abcdefgh" << 8 << "drop" << QStringLiteral("😀") << QStringLiteral("abcdefgh😀") << 10;
        QTest::newRow("dropped beyond the size") << "abcdefghi" << 9 << "drop" << QStringLiteral("😀") << QStringLiteral("abcdefghi") << 9;
    }

    // Any text at all, halves and marks included, any cursor and size: the text comes out
    // composed, within the size, with the cursor inside it, and the cut adds no lone half.
    void composeAndFitHoldsForAnyText()
    {
        // Random texts from letters, a blank, combining marks, È, both surrogate halves, a
        // zero-width space and NUL, so every case of composing and cutting occurs. Seed 46 fixes
        // the sequence, so a failing round can be run again.
        const char16_t pieces[] = {u'a', u'S', u'c', u' ', 0x030C, 0x0301, 0x0335, 0x00C8, 0xD83D, 0xDE00, 0x200B, 0x0000};
        // Counts surrogates that are not part of a high-low pair; a whole pair is skipped as one.
        const auto loneHalves = [](const QString &t) {
            int n = 0;
            for (qsizetype i = 0; i < t.size(); ++i) {
                if (t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
                    ++i;
                else if (t.at(i).isSurrogate())
                    ++n;
            }
            return n;
        };
        // 20000 rounds of up to 15 pieces, with a cursor anywhere in the text and a size from 0 to
        // 11.
        QRandomGenerator random(46);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            const int length = random.bounded(16);
            for (int i = 0; i < length; ++i)
                text += QChar(pieces[random.bounded(int(std::size(pieces)))]);
            int cursor = random.bounded(length + 1);
            const int size = random.bounded(12);
            QString fitted = text;
            composeAndFit(fitted, cursor, size);
            const QString what = QStringLiteral("round %1").arg(round);
            QVERIFY2(fitted == fitted.normalized(QString::NormalizationForm_C), qPrintable(what));
            // A size of 0 sets no limit.
            QVERIFY2(size == 0 || fitted.size() <= size, qPrintable(what));
            QVERIFY2(cursor >= 0 && cursor <= fitted.size(), qPrintable(what));
            // The cut may drop halves but never make one, so the fitted text has no more lone
            // halves than the composed input.
            QVERIFY2(loneHalves(fitted) <= loneHalves(text.normalized(QString::NormalizationForm_C)), qPrintable(what));
            if (size == 0 || text.normalized(QString::NormalizationForm_C).size() <= size)
                QVERIFY2(fitted == text.normalized(QString::NormalizationForm_C), qPrintable(what));
        }
    }

    // Each row starts from a held text with the cursor placed, does one action, and checks the
    // text and the cursor. When the code page can hold the result, it also checks what post
    // stores.
    void editComposesAndFits()
    {
        QFETCH(QString, held);
        QFETCH(int, cursor);
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(int, cursorAfter);
        Db db;
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        QWidget w;
        auto *edit = new DBEdit(&w);
        edit->bind(&ds, QStringLiteral("Naziv"));
        // bind sets the edit's max length from the field's size, 10.
        QCOMPARE(edit->maxLength(), 10);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setFocus();
        edit->selectAll();
        // With the text selected, Delete empties the edit; otherwise the held text is typed over
        // the selection.
        if (held.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, held);
        edit->setCursorPosition(cursor);
        if (action == QLatin1String("paste")) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("type")) {
            for (const QChar c : input)   // each character as a key gives it, marks included
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(c), Qt::NoModifier);
        } else {
            QMimeData mime;
            mime.setText(input);
            const QPoint at(edit->width() - 3, edit->height() / 2);   // after the text
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &move);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &drop);
        }
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->cursorPosition(), cursorAfter);
        if (!fitsCp1250(shown))
            return;   // refused when stored: composedTextInput
        ds.post();
        QCOMPARE(db.scalar("SELECT Naziv FROM Oseba WHERE ID_Oseba=1").toString(), shown);
    }

    // Controls of a field that takes nothing show only what it holds.
    void readOnlyFieldTakesNoInput()
    {
        // ReadOnly on a field blocks every way in: the arrow keys in the combo, setKeyValue (which
        // returns false), and typing in the edit. The zero amount still shows as 0, and the
        // dataset stays in Browse.
        Db db;
        DataSet list(DataSet::Kind::Query);
        list.SQL = QStringList{QStringLiteral("SELECT ID_Vrsta, Naziv"), QStringLiteral("FROM Vrsta"), QStringLiteral("ORDER BY Naziv")};
        list.open();
        DataSet ds(DataSet::Kind::Table);
        ds.TableName = QStringLiteral("Oseba");
        ds.open();
        ds.locateKey(3); // Sifra 1, Znesek 0
        // Row 3 has Sifra 1, so the combo shows Prva, the second entry of the list ordered by
        // Naziv.
        ds.fieldByName(QStringLiteral("Sifra")).ReadOnly = true;
        ds.fieldByName(QStringLiteral("Znesek")).ReadOnly = true;
        QWidget w;
        auto *combo = new DBLookupCombo(&w);
        combo->setList(&list, QStringLiteral("ID_Vrsta"), QStringLiteral("Naziv"));
        combo->bind(&ds, QStringLiteral("Sifra"));
        auto *amount = new DBEdit(&w);
        amount->bind(&ds, QStringLiteral("Znesek"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(combo->currentText(), QStringLiteral("Prva"));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->currentText(), QStringLiteral("Prva"));
        QVERIFY(!combo->setKeyValue(2));
        QCOMPARE(combo->currentText(), QStringLiteral("Prva"));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("123"));
        QCOMPARE(amount->text(), QStringLiteral("0"));
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.fieldByName(QStringLiteral("Sifra")).asInteger(), 1);
        // a control marked read-only likewise, on a field that could change
        ds.fieldByName(QStringLiteral("Sifra")).ReadOnly = false;
        // The control's own read-only flag blocks input the same way, on a field that is no longer
        // read-only.
        combo->setReadOnly(true);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Prva"));
        QCOMPARE(ds.state(), DataSetState::Browse);
        combo->setReadOnly(false);
        // Cleared, the control takes input. Up moves from Prva to Druga, the entry before it,
        // which starts an edit and writes key 2.
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->currentText(), QStringLiteral("Druga"));
        QCOMPARE(ds.state(), DataSetState::Edit);
        QCOMPARE(ds.fieldByName(QStringLiteral("Sifra")).asInteger(), 2);
    }
};

KQZ_TEST_MAIN(TestRecords)
#include "tst_records.moc"
