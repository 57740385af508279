// Tavra on a database of real size (120 000 income rows and 30 000 persons, over 40 MB) with
// one damaged page or a damaged header: every row on a page that is still whole comes back, as
// it was, and the program opens the file again.

#include "U022Katalog.h"
#include "TextCollations.h"
#include "database.h"
#include "dbdamage.h"
#include "keptcopy.h"
#include "F015TVRA.h"
#include "tables.h"
#include "testenv.h"

#include "cataloguetables.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace kqz;
using namespace kqz::test;

namespace {

// Names of the two filled tables. FindCatalogueTable must know both, since its result is
// dereferenced without a check in makeProgramDatabase.
const QString kIncome = QStringLiteral("virdoh");
const QString kPersons = QStringLiteral("posebe");
// Persons get a quarter of this, so 30000 rows.
constexpr int kIncomeRows = 120000;

// The program's database with every table of the catalogue, `kIncomeRows` income rows and a
// quarter as many persons, in one transaction; the rows are made by the engine itself.
void makeProgramDatabase(const QString &file, int pageSize)
{
    // The page size is checked after opening because every page offset in the test multiplies a
    // page number by it.
    QVERIFY(createEmptyDatabase(file, pageSize));
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("large"), file);
        QSqlQuery size = execSql(db, QStringLiteral("PRAGMA page_size"));
        QVERIFY(size.next());
        QCOMPARE(size.value(0).toInt(), pageSize);
        size.finish();
        // A negative cache_size is in KiB, so 262144 gives a 256 MiB cache for the bulk insert.
        execSql(db, QStringLiteral("PRAGMA cache_size = -262144"));
        Transaction t(db);
        kqz::test::createCatalogueTables(db);
        // The triggers of the filled tables are made after their rows, which they need not see.
        QStringList triggers;
        {
            // The triggers' SQL is kept so they can be made again at the end. Their names are
            // dropped only after q.finish(), so the schema is not changed while the select over it
            // is still open.
            QSqlQuery q = execSql(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name IN (?, ?) COLLATE NOCASE"),
                                  {kIncome, kPersons});
            QStringList names;
            while (q.next()) {
                names << q.value(0).toString();
                triggers << q.value(1).toString();
            }
            q.finish();
            for (const QString &n : std::as_const(names))
                execSql(db, QStringLiteral("DROP TRIGGER ") + quoteIdentifier(n));
        }
        for (const auto &[name, rows] : {std::pair{kIncome, kIncomeRows}, std::pair{kPersons, kIncomeRows / 4}}) {
            const TableDef &def = FindCatalogueTable(name)->definition;
            QStringList names, values;
            // k is the 1-based position of the field, and it is mixed into each value so that
            // columns of one row differ.
            int k = 0;
            for (const FieldDef &f : def.fields) {
                ++k;
                names << quoteIdentifier(f.name);
                switch (f.type) {
                // Only a Float in the first position is x itself. Other floats are, for x = 3 and
                // k = 2, 3 * 10.25 + 2 = 32.75.
                case FieldType::Float: values << (k == 1 ? QStringLiteral("x * 1.0") : QStringLiteral("x * 10.25 + %1").arg(k)); break;
                // For x = 1234 and k = 3 this gives 234 + 3 = 237.
                case FieldType::Integer: values << QStringLiteral("x % 1000 + %1").arg(k); break;
                case FieldType::Date: values << QStringLiteral("date('2013-01-01', '+' || (x % 365) || ' days')"); break;
                case FieldType::String:
                    // The text is cut to the field's size. For x = 7, k = 2 and size 5,
                    // 'Šč7-ccccc' becomes 'Šč7-c'.
                    values << QStringLiteral("substr('Šč' || x || '-' || '%1', 1, %2)").arg(QString(f.size, QChar(u'a' + k % 26))).arg(f.size);
                    break;
                default: values << QStringLiteral("NULL"); break;
                }
            }
            // The recursive CTE counts x from 1 to rows, and each x becomes one inserted row, so
            // the whole table is written by one statement.
            execSql(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) INSERT INTO %2 (%3) SELECT %4 FROM c")
                            .arg(rows)
                            .arg(quoteIdentifier(def.name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        }
        for (const QString &sql : std::as_const(triggers))
            execSql(db, sql);
        t.commit();
    }
    // The inner block ends the QSqlDatabase and its queries before the connection is closed by
    // name.
    closeDatabase(QStringLiteral("large"));
}

// Every row of a table: "rowid|value|value...", by rowid.
QHash<qint64, QString> rowsOf(const QString &file, const QString &table)
{
    QHash<qint64, QString> out;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("rows"), file);
        QSqlQuery q(db);
        // If the table cannot be read, the hash stays empty and every expected row then counts as
        // missing.
        if (q.exec(QStringLiteral("SELECT rowid, * FROM ") + quoteIdentifier(table))) {
            while (q.next()) {
                QStringList v;
                // Column 0 is the rowid, so each text begins with it. NULLs are written as
                // "<null>" so they differ from empty text.
                for (int i = 0; i < q.record().count(); ++i)
                    v << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                out.insert(q.value(0).toLongLong(), v.join(QLatin1Char('|')));
            }
        }
    }
    closeDatabase(QStringLiteral("rows"));
    return out;
}

// number is the 1-based page number and cells the page's cell count, both as dbstat reports them.
struct Page {
    int number;
    int cells;
};

// The pages of a table or index of one type ('leaf', 'internal'), in key order.
QList<Page> pagesOf(const QString &file, const QString &name, const QString &type)
{
    QList<Page> out;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("pages"), file);
        // dbstat paths sort from left to right through the tree, so leaves come in ascending key
        // order.
        QSqlQuery q = execSql(db, QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY path"), {name, type});
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt()});
    }
    closeDatabase(QStringLiteral("pages"));
    return out;
}

// The keys a table leaf page holds: its leaves hold the keys in order, so the page's share of
// the sorted keys is the cells of the leaves before it on.
QList<qint64> keysOnLeaf(const QList<Page> &leaves, const QList<qint64> &sortedKeys, int page)
{
    // Example: with leaves of 100, 90 and 95 cells, the third leaf gets sortedKeys.mid(190, 95). A
    // page that is not among the leaves gives an empty list.
    qint64 before = 0;
    for (const Page &p : leaves) {
        if (p.number == page)
            return sortedKeys.mid(before, p.cells);
        before += p.cells;
    }
    return {};
}

void writeAt(const QString &file, qint64 offset, const QByteArray &bytes)
{
    // Overwrites bytes in place at an absolute file offset; the file keeps its size.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The repair as Tavra runs it on one data directory.
void repairAsTavra(const QString &dir, QStringList *log)
{
    // The tables are listed first. If that throws, the file is rebuilt from its pages and listed
    // again, and that second throw is not caught. An error in one table is logged and the next
    // table still runs. The whole file comes last.
    TableRepair t1(dir);
    t1.KnownTables = knownTables();
    t1.OnRepairLog = [log](const QString &m) { *log << m; };
    QStringList tables;
    try {
        tables = t1.tables();
    } catch (const DatabaseError &) {
        t1.close();
        t1.salvageFromPages();
        tables = t1.tables();
    }
    t1.close();
    for (const QString &table : std::as_const(tables)) {
        try {
            t1.repair(table);
            t1.openAndClose(table);
        } catch (const DatabaseError &e) {
            *log << QStringLiteral("Tabela %1: %2").arg(table, e.message());
        }
        t1.close();
    }
    try {
        t1.repairWholeFile();
    } catch (const DatabaseError &e) {
        *log << QStringLiteral("Datoteka: %1").arg(e.message());
    }
}

// A sound database per page size, with what each test row compares against after the repair.
struct Fixture {
    QString file;
    QHash<QString, QHash<qint64, QString>> rows;
    QList<Page> incomeLeaves, incomeInterior;
    QList<qint64> incomeKeys;
};

} // namespace

class TestLargeFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    // Built once in initTestCase. Each test row repairs a copy, so these files stay as made.
    QHash<int, Fixture> m_sound; // by page size

private slots:
    void initTestCase()
    {
        // The collations are installed before any database is made or read.
        installTextCollations();
        for (int pageSize : {4096, 1024}) {
            Fixture f;
            f.file = m_fixtures.filePath(QStringLiteral("sound-%1.db").arg(pageSize));
            makeProgramDatabase(f.file, pageSize);
            QVERIFY2(QFileInfo(f.file).size() >= 40 * 1024 * 1024, qPrintable(QString::number(QFileInfo(f.file).size())));
            for (const QString &t : {kIncome, kPersons})
                f.rows.insert(t, rowsOf(f.file, t));
            QCOMPARE(f.rows.value(kIncome).size(), kIncomeRows);
            f.incomeLeaves = pagesOf(f.file, kIncome, QStringLiteral("leaf"));
            f.incomeInterior = pagesOf(f.file, kIncome, QStringLiteral("internal"));
            // QHash order is arbitrary, and keysOnLeaf needs the keys ascending.
            f.incomeKeys = f.rows.value(kIncome).keys();
            std::sort(f.incomeKeys.begin(), f.incomeKeys.end());
            m_sound.insert(pageSize, f);
        }
    }

    void damagedPageCostsOnlyItsRows_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("damage");
        for (int pageSize : {4096, 1024}) {
            QTest::addRow("%d, leaf page of the income table zeroed", pageSize) << pageSize << "leaf";
            QTest::addRow("%d, interior page of the income table zeroed", pageSize) << pageSize << "interior";
            QTest::addRow("%d, header bytes 16-99 overwritten", pageSize) << pageSize << "header";
        }
        // A write torn at a sector: the page's cells read as rows the table refuses.
        QTest::addRow("4096, last 1024 bytes of a leaf page of the income table zeroed") << 4096 << "torn";
    }

    void damagedPageCostsOnlyItsRows()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, damage);
        // Every data row uses 4096 or 1024, both inserted by initTestCase, so operator[] adds no
        // empty fixture.
        const Fixture &sound = m_sound[pageSize];
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        QVERIFY(QFile::copy(sound.file, file));

        QSet<qint64> lost; // income rows on the damaged page
        if (damage == QLatin1String("leaf") || damage == QLatin1String("torn")) {
            // A leaf from the middle of the tree, so intact leaves lie on both sides of it.
            const Page page = sound.incomeLeaves.at(sound.incomeLeaves.size() / 2);
            const QList<qint64> keys = keysOnLeaf(sound.incomeLeaves, sound.incomeKeys, page.number);
            // A short mid() result would mean the leaf counts and the keys disagree.
            QCOMPARE(keys.size(), page.cells);
            lost = QSet<qint64>(keys.cbegin(), keys.cend());
            const int zeroed = damage == QLatin1String("leaf") ? pageSize : 1024;
            // Page n spans from (n - 1) * pageSize to n * pageSize. For page 500 of 4096 bytes,
            // "leaf" zeroes from 2043904 and "torn" from 2046976.
            writeAt(file, qint64(page.number) * pageSize - zeroed, QByteArray(zeroed, '\0'));
        } else if (damage == QLatin1String("interior")) {
            QVERIFY(!sound.incomeInterior.isEmpty());
            // The lost set stays empty here: the rows under a zeroed interior page are all
            // expected back.
            writeAt(file, qint64(sound.incomeInterior.last().number - 1) * pageSize, QByteArray(pageSize, '\0'));
        } else {
            // Bytes 16 to 99 are the rest of the 100-byte database header after its 16-byte magic
            // string.
            writeAt(file, 16, QByteArray(84, char(0xA5)));
        }
        // The start check must see the damage first, or the test would pass without any repair.
        QVERIFY(!startCheckProblems(dir).isEmpty());
        // The hash of the damaged file as given, which the kept copy is checked against after the
        // repair.
        const QByteArray given = databaseHash(dir);

        QStringList log;
        repairAsTavra(dir, &log);
        const QString logText = log.join(QLatin1Char('\n'));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(startCheckProblems(dir).isEmpty(), qPrintable(startCheckProblems(dir).join(QLatin1Char('\n')) + QLatin1Char('\n') + logText));
        for (const QString &t : {kIncome, kPersons}) {
            const QHash<qint64, QString> before = sound.rows.value(t);
            const QHash<qint64, QString> after = rowsOf(file, t);
            qint64 changed = 0, missing = 0;
            // A row with no counterpart before compares with an empty string, so an extra row also
            // counts as changed.
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                changed += before.value(it.key()) != it.value();
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                missing += !after.contains(it.key()) && !(t == kIncome && lost.contains(it.key()));
            QVERIFY2(changed == 0 && missing == 0, qPrintable(QStringLiteral("%1: %2 rows changed, %3 rows of intact pages missing, %4 kept\n%5")
                                                                  .arg(t)
                                                                  .arg(changed)
                                                                  .arg(missing)
                                                                  .arg(after.size())
                                                                  .arg(logText)));
            // A torn page may still yield some of its cells, so only the zeroed leaf and the
            // header and interior cases pin the exact count.
            if (t == kIncome && damage != QLatin1String("torn"))
                QCOMPARE(after.size(), before.size() - lost.size());
        }
    }
};

KQZ_TEST_MAIN(TestLargeFile)
#include "tst_largefile.moc"
