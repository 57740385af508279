/*
 * Tests TableRepair on a sample database of two tables, Osebe and Dohodki, each filled with 3000
 * rows and sometimes damaged first, either by overwriting a page or by rewriting an index
 * definition in the schema. Each test builds a TableRepair on the data directory and hooks its log
 * and progress callbacks into a Run record. It calls repair and then openAndClose for each table,
 * then close, and checks integrity, row counts, log lines and whether a damaged copy is kept. The
 * refusal cases expect DatabaseError from tables() and check that the file is neither emptied nor
 * created.
 */
#include "TextCollations.h"
#include "database.h"
#include "dbdamage.h"
#include "tablerepair.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>

using namespace kqz;
using namespace kqz::test;

namespace {

// Collects what the callbacks report, so a test can check the log lines and the last percentage
// once the repair is done.
struct Run {
    QStringList log;
    int progressCalls = 0;
    int lastPercent = -1;
};

// Both lambdas capture run by reference, so run must outlive every callback the repair makes; each
// test keeps r and run in the same scope.
void attach(TableRepair &r, Run &run)
{
    r.OnRepairLog = [&run](const QString &m) { run.log << m; };
    // Only the percentage is kept, so lastPercent reads 100 only when the final report is 100.
    r.OnRepairProgress = [&run](qint64, int p) {
        ++run.progressCalls;
        run.lastPercent = p;
    };
}

} // namespace

class TestTableRepair : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installTextCollations(); }

    void soundTablesAreLeftAsTheyAre()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        const QByteArray before = QFileInfo(QDir(dir).filePath(databaseFileName())).lastModified().toString().toUtf8();
        TableRepair r(dir);
        Run run;
        attach(r, run);
        // The list comes back in this order, Osebe before Dohodki.
        QCOMPARE(r.tables(), (QStringList{QStringLiteral("Osebe"), QStringLiteral("Dohodki")}));
        for (const QString &t : r.tables()) {
            r.repair(t);
            r.openAndClose(t);
        }
        r.close();
        QVERIFY(r.keptDamagedFile().isEmpty());
        QVERIFY(run.log.contains(QStringLiteral("Tabela Osebe je brez napak.")));
        QVERIFY(run.log.contains(QStringLiteral("Tabela Dohodki je brez napak.")));
        QVERIFY(run.progressCalls > 0);
        QCOMPARE(run.lastPercent, 100);
        // Only the database file remains: a sound table leaves neither a kept damaged copy nor a
        // working file behind.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{databaseFileName()});
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3000);
    }

    // Damage in an index: the table's rows are all there, the index is built anew.
    void damagedIndexIsRebuiltKeepingEveryRow_data()
    {
        QTest::addColumn<bool>("pageOverwritten");
        QTest::newRow("index page overwritten") << true;
        QTest::newRow("index out of step with its table") << false;
    }

    void damagedIndexIsRebuiltKeepingEveryRow()
    {
        QFETCH(bool, pageOverwritten);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        if (pageOverwritten) {
            const QList<int> pages = leafPages(dir, QStringLiteral("Osebe_Ime"));
            // With more than three leaves, the middle one at size/2 (2 of 4, say) is neither the
            // first nor the last.
            QVERIFY(pages.size() > 3);
            QVERIFY(damagePage(dir, pages.at(pages.size() / 2)));
        } else {
            // The stored definition changed under the index: its entries no longer match.
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
            // writable_schema lets the stored CREATE INDEX be rewritten in place, leaving the
            // index's entries built for another definition.
            execSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
            execSql(db, QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX Osebe_Ime ON Osebe (Opis)' WHERE name = 'Osebe_Ime'"));
            // The handle is released before closeDatabase, so no live QSqlDatabase still refers to
            // the connection.
            db = QSqlDatabase();
            closeDatabase(QStringLiteral("raw"));
        }
        // The damage must show before the repair, or a clean result afterwards would prove
        // nothing.
        QVERIFY(!integrityProblems(dir).isEmpty());

        TableRepair r(dir);
        Run run;
        attach(r, run);
        r.repair(QStringLiteral("Osebe"));
        r.openAndClose(QStringLiteral("Osebe"));
        r.close();
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3000);
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        // Either prefix is accepted, since the logged message depends on what the repair found.
        QVERIFY(std::any_of(run.log.cbegin(), run.log.cend(), [](const QString &l) { return l.startsWith(QLatin1String("Napaka v tabeli Osebe")) || l.startsWith(QLatin1String("Tabele Osebe")); }));
        if (!pageOverwritten)
            QVERIFY(run.log.contains(QStringLiteral("Indeksi tabele Osebe so obnovljeni.")));
    }

    // Damage in the table's own pages: every row that can be read is kept, on both sides of
    // the damage, and the damaged file stays beside the new one.
    void damagedTablePagesKeepTheReadableRows_data()
    {
        QTest::addColumn<QList<int>>("damaged"); // positions among the table's leaf pages, -1: the last
        QTest::newRow("one page in the middle") << QList<int>{10};
        QTest::newRow("two pages apart") << QList<int>{3, 20};
        QTest::newRow("first leaf") << QList<int>{0};
        QTest::newRow("last leaf") << QList<int>{-1};
    }

    void damagedTablePagesKeepTheReadableRows()
    {
        QFETCH(QList<int>, damaged);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        const QList<int> pages = leafPages(dir, QStringLiteral("Osebe"));
        // More than 25 leaves makes position 20 exist and keeps it apart from the last leaf.
        QVERIFY(pages.size() > 25);
        // -1 picks the last leaf: with 30 leaves, pages.at(29).
        for (int at : damaged)
            QVERIFY(damagePage(dir, pages.at(at < 0 ? pages.size() - 1 : at)));

        TableRepair r(dir);
        Run run;
        attach(r, run);
        for (const QString &t : r.tables()) {
            r.repair(t);
            r.openAndClose(t);
        }
        r.close();
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        const QList<qint64> kept = keys(dir, QStringLiteral("Osebe"));
        // A leaf holds some tens of rows: what was lost is about the damaged pages, no more.
        const int perPage = 3000 / int(pages.size());
        QVERIFY2(kept.size() < 3000 && kept.size() >= 3000 - int(damaged.size()) * (perPage + 10),
                 qPrintable(QString::number(kept.size()) + QLatin1Char('\n') + run.log.join(QLatin1Char('\n'))));
        // Key 1 must survive unless the first leaf was damaged, and 3000 unless the last was: rows
        // on both sides of the damage are kept.
        if (!damaged.contains(0))
            QCOMPARE(kept.first(), 1);
        if (!damaged.contains(-1))
            QCOMPARE(kept.last(), 3000);
        // The other table came over whole, with its index.
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        QVERIFY(QFileInfo::exists(r.keptDamagedFile()));
        QVERIFY(!integrityProblems(dir).size());
        QVERIFY(run.log.contains(QStringLiteral("Tabela Osebe je obnovljena.")));
        // The ".obnova" working file must be gone after close.
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(databaseFileName() + QStringLiteral(".obnova"))));
    }

    void unreadableListOfTablesIsRefused()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 200);
        // Page 1 holds the list of tables.
        QVERIFY(damagePage(dir, 1));
        TableRepair r(dir);
        // Reading the list of tables throws instead of returning a partial list.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r.tables());
        r.close();
        // The refused repair leaves the original file in place and not empty.
        QVERIFY(QFileInfo(QDir(dir).filePath(databaseFileName())).size() > 0);
    }

    void missingDatabaseIsNotCreated()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        TableRepair r(dir);
        // databaseExists only reports; it must not create the file, which the last check confirms.
        QVERIFY(!r.databaseExists());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r.tables());
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(databaseFileName())));
    }
};

KQZ_TEST_MAIN(TestTableRepair)
#include "tst_tablerepair.moc"
