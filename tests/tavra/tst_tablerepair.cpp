#include "TextCollations.h"
#include "database.h"
#include "dbdamage.h"
#include "durablefile.h"
#include "besidefiles.h"
#include "keptcopy.h"
#include "pagebytes.h"
#include "schemastatement.h"
#include "tablerepair.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <sqlite3.h>

#include <cerrno>

using namespace kqz;
using namespace kqz::test;

namespace {

QByteArray readAllBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run {
    QStringList log;
    int progressCalls = 0;
    int lastPercent = -1;
};

// The sample database's own statements, as the program that made it knows them.
QList<TableRepair::KnownTable> sampleCatalogue()
{
    return {{QStringLiteral("Osebe"),
             {QStringLiteral("CREATE TABLE Osebe (ID REAL NOT NULL PRIMARY KEY, Ime TEXT COLLATE SL, Opis TEXT)"),
              QStringLiteral("CREATE INDEX Osebe_Ime ON Osebe (Ime COLLATE SL_CI)")}},
            {QStringLiteral("Dohodki"),
             {QStringLiteral("CREATE TABLE Dohodki (ID REAL NOT NULL PRIMARY KEY, ID_Osebe REAL, Znesek REAL)"),
              QStringLiteral("CREATE INDEX Dohodki_Osebe ON Dohodki (ID_Osebe)")}}};
}

// Runs statements on the database of the directory with its schema open to writing, as a
// hostile file is made.
void rewriteSchema(const QString &dir, const QStringList &statements)
{
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
        execSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
        for (const QString &sql : statements)
            execSql(db, sql);
    }
    closeDatabase(QStringLiteral("raw"));
}

// The texts of the schema of the directory's database.
QStringList schemaTexts(const QString &dir)
{
    QStringList out;
    {
        QSqlDatabase db = openDatabaseFileReadOnly(QStringLiteral("schema"), QDir(dir).filePath(databaseFileName()));
        QSqlQuery q = execSql(db, QStringLiteral("SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_schema"));
        while (q.next())
            out << q.value(0).toString();
    }
    closeDatabase(QStringLiteral("schema"));
    return out;
}

// Every file below the directory, as paths relative to it.
QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

void attach(TableRepair &r, Run &run)
{
    r.OnRepairLog = [&run](const QString &m) { run.log << m; };
    r.OnRepairProgress = [&run](qint64, int p) {
        ++run.progressCalls;
        run.lastPercent = p;
    };
}

// Each table repaired and opened in turn, as the window does.
void repairEveryTable(TableRepair &r)
{
    for (const QString &t : r.tables()) {
        r.repair(t);
        r.openAndClose(t);
    }
}

// Every row of a table, "rowid|values...", through a connection of its own.
QStringList rowsOf(const QString &dir, const QString &table)
{
    QStringList out;
    {
        QSqlDatabase db = openDatabaseFileReadOnly(QStringLiteral("rows"), QDir(dir).filePath(databaseFileName()));
        QSqlQuery q = execSql(db, QStringLiteral("SELECT rowid || '|' || quote(ID) || '|' || quote(%1) || '|' || quote(%2) FROM %3 ORDER BY rowid")
                                      .arg(table == QLatin1String("Osebe") ? QStringLiteral("Ime") : QStringLiteral("ID_Osebe"),
                                           table == QLatin1String("Osebe") ? QStringLiteral("Opis") : QStringLiteral("Znesek"), table));
        while (q.next())
            out << q.value(0).toString();
    }
    closeDatabase(QStringLiteral("rows"));
    return out;
}

// Points the `child`-th child of the table's root page at another page: one four-byte change.
bool pointChildAt(const QString &dir, const QString &table, int child, int page)
{
    const int root = interiorPages(dir, table).first();
    const int size = pageSize(dir);
    QFile f(QDir(dir).filePath(databaseFileName()));
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(root - 1) * size))
        return false;
    QByteArray bytes = f.read(size);
    if (bytes.size() != size || uchar(bytes[0]) != 0x05 || int(be16(bytes, 3)) <= child)
        return false;
    put32(bytes, be16(bytes, 12 + 2 * child), quint32(page));
    return f.seek(qint64(root - 1) * size) && f.write(bytes) == size;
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
        const QByteArray given = databaseHash(dir);
        TableRepair r(dir);
        Run run;
        attach(r, run);
        QCOMPARE(r.tables(), (QStringList{QStringLiteral("Osebe"), QStringLiteral("Dohodki")}));
        repairEveryTable(r);
        r.close();
        QVERIFY(r.keptDamagedFile().isEmpty());
        QVERIFY(run.log.contains(QStringLiteral("Tabela Osebe je brez napak.")));
        QVERIFY(run.log.contains(QStringLiteral("Tabela Dohodki je brez napak.")));
        QVERIFY(run.progressCalls > 0);
        QCOMPARE(run.lastPercent, 100);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{databaseFileName()});
        KQZ_VERIFY_KEPT_COPY(dir, given, false);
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
            QVERIFY(pages.size() > 3);
            QVERIFY(damagePage(dir, pages.at(pages.size() / 2)));
        } else {
            // The stored definition changed under the index: its entries no longer match.
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
            execSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
            execSql(db, QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX Osebe_Ime ON Osebe (Opis)' WHERE name = 'Osebe_Ime'"));
            db = QSqlDatabase();
            closeDatabase(QStringLiteral("raw"));
        }
        QVERIFY(!integrityProblems(dir).isEmpty());
        const QByteArray given = databaseHash(dir);

        TableRepair r(dir);
        Run run;
        attach(r, run);
        r.repair(QStringLiteral("Osebe"));
        r.openAndClose(QStringLiteral("Osebe"));
        r.close();
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3000);
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        QVERIFY(std::any_of(run.log.cbegin(), run.log.cend(), [](const QString &l) { return l.startsWith(QLatin1String("Napaka v tabeli Osebe")) || l.startsWith(QLatin1String("Tabele Osebe")); }));
        if (!pageOverwritten)
            QVERIFY(run.log.contains(QStringLiteral("Indeksi tabele Osebe bodo zgrajeni v novi bazi.")));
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
        QVERIFY(pages.size() > 25);
        for (int at : damaged)
            QVERIFY(damagePage(dir, pages.at(at < 0 ? pages.size() - 1 : at)));
        const QByteArray given = databaseHash(dir);

        TableRepair r(dir);
        Run run;
        attach(r, run);
        repairEveryTable(r);
        r.close();
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        const QList<qint64> kept = keys(dir, QStringLiteral("Osebe"));
        // A leaf holds some tens of rows: what was lost is about the damaged pages, no more.
        const int perPage = 3000 / int(pages.size());
        QVERIFY2(kept.size() < 3000 && kept.size() >= 3000 - int(damaged.size()) * (perPage + 10),
                 qPrintable(QString::number(kept.size()) + QLatin1Char('\n') + run.log.join(QLatin1Char('\n'))));
        if (!damaged.contains(0))
            QCOMPARE(kept.first(), 1);
        if (!damaged.contains(-1))
            QCOMPARE(kept.last(), 3000);
        // The other table came over whole, with its index.
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        QVERIFY(QFileInfo::exists(r.keptDamagedFile()));
        QVERIFY(!integrityProblems(dir).size());
        QVERIFY(run.log.contains(QStringLiteral("Tabela Osebe je obnovljena.")));
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(databaseFileName() + QStringLiteral(".obnova"))));
    }

    // A file's schema is data, never code. Each hostile file is a sound one whose schema rows
    // were rewritten; it is rebuilt by the engine (the free-page list points at a live page) and
    // from its pages. Nothing reaches a file outside the data directory, the rows of the sound
    // statement come back, and the loss is said.
    void hostileSchemaIsNeverRun_data()
    {
        QTest::addColumn<QString>("hostile");   // the rewriting; %1 is the path of a file outside
        QTest::addColumn<bool>("catalogue");    // the program knows the tables
        QTest::addColumn<QString>("path");      // "engine" or "pages"
        QTest::addColumn<QString>("refused");   // the table whose schema was refused, or empty
        QTest::addColumn<qint64>("osebe");      // rows of Osebe afterwards
        QTest::addColumn<QString>("absent");    // a schema object that must not be in the new file

        const QString second = QStringLiteral("UPDATE sqlite_schema SET sql = sql || '; ATTACH ''%1'' AS x; CREATE TABLE x.t(a)' WHERE name = 'Osebe'");
        const QString secondOnIndex = QStringLiteral("UPDATE sqlite_schema SET sql = sql || '; ATTACH ''%1'' AS x; CREATE TABLE x.t(a)' WHERE name = 'Osebe_Ime'");
        const QString notCreate = QStringLiteral("UPDATE sqlite_schema SET sql = 'ATTACH ''%1'' AS x' WHERE name = 'Osebe'");
        const QString writesElsewhere = QStringLiteral("CREATE TRIGGER Osebe_brisi AFTER UPDATE ON Osebe BEGIN DELETE FROM Dohodki; END");
        const QString tempTrigger = QStringLiteral("INSERT INTO sqlite_schema VALUES ('trigger', 'Osebe_ven', 'Osebe', 0, "
                                                   "'CREATE TEMP TRIGGER Osebe_ven AFTER INSERT ON main.Osebe BEGIN INSERT INTO x.t VALUES (NEW.ID); END')");
        const QString ownTrigger = QStringLiteral("CREATE TRIGGER Osebe_opis AFTER INSERT ON Osebe BEGIN UPDATE Osebe SET Opis = trim(Opis) WHERE rowid = NEW.rowid; END");
        for (const QString &path : {QStringLiteral("engine"), QStringLiteral("pages")}) {
            auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, %s", name, qPrintable(path)); };
            row("second statement on a table") << second << true << path << "Osebe" << qint64(3000) << QString();
            row("second statement on an index") << secondOnIndex << true << path << "Osebe" << qint64(3000) << QString();
            row("not a CREATE") << notCreate << true << path << "Osebe" << qint64(3000) << QString();
            row("trigger writing to another table") << writesElsewhere << true << path << "Osebe" << qint64(3000) << "Osebe_brisi";
            row("temporary trigger into another file") << tempTrigger << true << path << "Osebe" << qint64(3000) << "Osebe_ven";
            // Without the program's tables a refused table cannot be rebuilt: its rows stay in
            // the kept damaged file only, and the loss says so.
            row("second statement, table unknown") << second << false << path << "Osebe" << qint64(0) << QString();
            // A trigger that writes to its own table only is no danger: it comes over.
            row("trigger on its own table") << ownTrigger << false << path << QString() << qint64(3000) << QString();
        }
    }

    void hostileSchemaIsNeverRun()
    {
        QFETCH(QString, hostile);
        QFETCH(bool, catalogue);
        QFETCH(QString, path);
        QFETCH(QString, refused);
        QFETCH(qint64, osebe);
        QFETCH(QString, absent);
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString outside = env.root() + QStringLiteral("/zunaj");
        QVERIFY(QDir().mkpath(outside));
        const QString other = outside + QStringLiteral("/OTHER.db");
        makeSampleDatabase(dir, 3000);
        const int live = leafPages(dir, QStringLiteral("Osebe")).at(3);
        rewriteSchema(dir, {hostile.contains(QLatin1String("%1")) ? hostile.arg(other) : hostile});
        if (path == QLatin1String("engine"))
            QVERIFY(writeHeader(dir, 32, QByteArray::fromHex(QByteArray::number(live, 16).rightJustified(8, '0') + "00000003")));
        const QByteArray given = databaseHash(dir);

        TableRepair r(dir);
        if (catalogue)
            r.KnownTables = sampleCatalogue();
        Run run;
        attach(r, run);
        if (path == QLatin1String("engine"))
            QVERIFY(r.repairWholeFile());
        else
            r.salvageFromPages();
        r.close();
        const QString log = run.log.join(QLatin1Char('\n'));

        QVERIFY2(!QFileInfo::exists(other), qPrintable(log));
        QCOMPARE(filesBelow(outside), QStringList());
        QCOMPARE(filesBelow(dir), (QStringList{databaseFileName(), QFileInfo(r.keptDamagedFile()).fileName()}));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        const QStringList schema = schemaTexts(dir);
        for (const QString &text : schema)
            QVERIFY2(!text.contains(QLatin1String("ATTACH")) && !text.contains(QLatin1String("TEMP")), qPrintable(text));
        if (!absent.isEmpty())
            QVERIFY2(!schema.join(QLatin1Char('\n')).contains(absent), qPrintable(schema.join(QLatin1Char('\n'))));
        if (osebe > 0) {
            QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), osebe);
            // The index of the program's statement is there, whatever the file said of it.
            QVERIFY2(schema.contains(QStringLiteral("index Osebe_Ime: CREATE INDEX Osebe_Ime ON Osebe (Ime COLLATE SL_CI)")),
                     qPrintable(schema.join(QLatin1Char('\n'))));
        } else {
            QVERIFY(!schema.join(QLatin1Char('\n')).contains(QLatin1String("table Osebe:")));
            QCOMPARE(r.droppedTables(), QStringList{QStringLiteral("Osebe")});
            // Every row the file held is counted (from the pages the count is what they hold).
            QCOMPARE(r.lossOf(QStringLiteral("Osebe")).lost, qint64(3000));
        }
        if (refused.isEmpty()) {
            QVERIFY2(!r.lossOf(QStringLiteral("Osebe")).schemaRefused, qPrintable(log));
            QVERIFY2(!log.contains(QLatin1String("ni izveden")), qPrintable(log));
            QVERIFY2(schema.join(QLatin1Char('\n')).contains(QLatin1String("trigger Osebe_opis")), qPrintable(schema.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(r.lossOf(refused).schemaRefused, qPrintable(log));
            QVERIFY2(log.contains(QLatin1String("v zgradbi baze ni izveden")), qPrintable(log));
        }
        // The kept damaged file is the user's alone.
        QCOMPARE(QFile::permissions(r.keptDamagedFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    // A table the program knows is built by the program's statement, never by the file's, and
    // its rows are copied column by column by name: a sound CREATE in the file with a CHECK that
    // refuses every row, or with its columns in another order, does not shape the rebuilt file.
    void knownTableIsBuiltByTheProgramsStatement_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("path");
        for (const char *path : {"engine", "pages"}) {
            QTest::addRow("CHECK refusing every row, %s", path) << "check" << path;
            QTest::addRow("columns in another order, %s", path) << "order" << path;
        }
    }

    void knownTableIsBuiltByTheProgramsStatement()
    {
        QFETCH(QString, shape);
        QFETCH(QString, path);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        const QString rowsQuery = QStringLiteral("SELECT ID || '|' || Ime || '|' || Opis FROM Osebe ORDER BY ID");
        const auto osebe = [&] {
            QStringList out;
            {
                QSqlDatabase db = openDatabaseFileReadOnly(QStringLiteral("rows"), QDir(dir).filePath(databaseFileName()));
                QSqlQuery q = execSql(db, rowsQuery);
                while (q.next())
                    out << q.value(0).toString();
            }
            closeDatabase(QStringLiteral("rows"));
            return out;
        };
        const QStringList before = osebe();
        if (shape == QLatin1String("check")) {
            rewriteSchema(dir, {QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE TABLE Osebe (ID REAL NOT NULL PRIMARY KEY, Ime TEXT COLLATE SL, "
                                               "Opis TEXT, CHECK (ID < 0))' WHERE name = 'Osebe'")});
        } else {
            {
                QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
                for (const char *sql : {"CREATE TABLE Osebe2 (Opis TEXT, ID REAL NOT NULL PRIMARY KEY, Ime TEXT COLLATE SL)",
                                        "INSERT INTO Osebe2 (Opis, ID, Ime) SELECT Opis, ID, Ime FROM Osebe", "DROP TABLE Osebe",
                                        "ALTER TABLE Osebe2 RENAME TO Osebe", "CREATE INDEX Osebe_Ime ON Osebe (Ime COLLATE SL_CI)"})
                    execSql(db, QString::fromLatin1(sql));
            }
            closeDatabase(QStringLiteral("raw"));
        }
        if (path == QLatin1String("engine")) {
            const int live = leafPages(dir, QStringLiteral("Dohodki")).at(3);
            QVERIFY(writeHeader(dir, 32, QByteArray::fromHex(QByteArray::number(live, 16).rightJustified(8, '0') + "00000003")));
        }
        const QByteArray given = databaseHash(dir);

        TableRepair r(dir);
        r.KnownTables = sampleCatalogue();
        Run run;
        attach(r, run);
        if (path == QLatin1String("engine"))
            QVERIFY(r.repairWholeFile());
        else
            r.salvageFromPages();
        r.close();
        const QString log = run.log.join(QLatin1Char('\n'));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        const QStringList schema = schemaTexts(dir);
        QVERIFY2(schema.contains(QStringLiteral("table Osebe: CREATE TABLE Osebe (ID REAL NOT NULL PRIMARY KEY, Ime TEXT COLLATE SL, Opis TEXT)")),
                 qPrintable(schema.join(QLatin1Char('\n'))));
        QVERIFY2(schema.contains(QStringLiteral("index Osebe_Ime: CREATE INDEX Osebe_Ime ON Osebe (Ime COLLATE SL_CI)")), qPrintable(schema.join(QLatin1Char('\n'))));
        QCOMPARE(osebe(), before);
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        QVERIFY2(!r.lossOf(QStringLiteral("Osebe")).any(), qPrintable(log));
        // The rebuilt table takes new rows.
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
            execSql(db, QStringLiteral("INSERT INTO Osebe (ID, Ime, Opis) VALUES (5000, 'Nova', 'oseba')"));
        }
        closeDatabase(QStringLiteral("raw"));
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3001);
    }

    // A file whose trigger an earlier version of the program made is in the program's own form:
    // the rebuilt file gets the program's present trigger and nothing counts as lost; a trigger of
    // any other text is still reported.
    void earlierVersionsTriggerIsTheProgramsOwn_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("refused");
        QTest::newRow("earlier version's") << "CREATE TRIGGER Osebe_fit AFTER INSERT ON Osebe FOR EACH ROW WHEN typeof(NEW.ID) NOT IN ('real', 'integer', 'null') "
                                              "BEGIN SELECT RAISE(ABORT, 'ne'); END"
                                           << false;
        // a trigger of a name the program no longer makes: left out, the program's own in its place
        QTest::newRow("earlier version's, a name no longer made")
            << "CREATE TRIGGER Osebe_fit_update AFTER UPDATE OF ID ON Osebe FOR EACH ROW WHEN typeof(NEW.ID) NOT IN ('real', 'integer', 'null') "
               "BEGIN SELECT RAISE(ABORT, 'ne'); END"
            << false;
        QTest::newRow("another text") << "CREATE TRIGGER Osebe_fit AFTER INSERT ON Osebe FOR EACH ROW WHEN typeof(NEW.ID) = 'text' "
                                         "BEGIN SELECT RAISE(ABORT, 'ne'); END"
                                      << true;
    }

    void earlierVersionsTriggerIsTheProgramsOwn()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, refused);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 300);
        const QString now = QStringLiteral("CREATE TRIGGER Osebe_fit AFTER INSERT ON Osebe FOR EACH ROW WHEN (typeof(NEW.ID) = 'text' OR typeof(NEW.ID) = 'blob') "
                                           "BEGIN SELECT RAISE(ABORT, 'ne'); END");
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
            execSql(db, trigger);
        }
        closeDatabase(QStringLiteral("raw"));
        QList<TableRepair::KnownTable> known = sampleCatalogue();
        known[0].statements << now;
        known[0].formerStatements << QStringLiteral("CREATE TRIGGER Osebe_fit AFTER INSERT ON Osebe FOR EACH ROW WHEN typeof(NEW.ID) NOT IN ('real', 'integer', 'null') "
                                                    "BEGIN SELECT RAISE(ABORT, 'ne'); END");
        known[0].formerStatements << QStringLiteral("CREATE TRIGGER Osebe_fit_update AFTER UPDATE OF ID ON Osebe FOR EACH ROW "
                                                    "WHEN typeof(NEW.ID) NOT IN ('real', 'integer', 'null') BEGIN SELECT RAISE(ABORT, 'ne'); END");
        TableRepair r(dir);
        r.KnownTables = known;
        Run run;
        attach(r, run);
        r.salvageFromPages();
        r.close();
        const QString log = run.log.join(QLatin1Char('\n'));
        QCOMPARE(r.lossOf(QStringLiteral("Osebe")).schemaRefused, refused);
        QCOMPARE(log.contains(QLatin1String("Osebe_fit")), refused);
        QVERIFY2(schemaTexts(dir).contains(QStringLiteral("trigger Osebe_fit: ") + now), qPrintable(schemaTexts(dir).join(QLatin1Char('\n'))));
        QVERIFY(!schemaTexts(dir).join(QLatin1Char('\n')).contains(QLatin1String("Osebe_fit_update")));
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 300);
    }

    // The program's own case functions in an index of the file: the connection that treats the
    // file's schema as data reads and rebuilds it all the same.
    void indexOnTheProgramsCaseFunction()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(dir).filePath(databaseFileName()));
            execSql(db, QStringLiteral("CREATE INDEX Osebe_velike ON Osebe (upper(Ime))"));
            execSql(db, QStringLiteral("CREATE INDEX Dohodki_male ON Dohodki (lower(ID_Osebe))"));
        }
        closeDatabase(QStringLiteral("raw"));
        const QList<int> pages = leafPages(dir, QStringLiteral("Osebe"));
        const int lost = cellsOnPage(dir, pages.at(5));
        QVERIFY(damagePage(dir, pages.at(5)));
        const QByteArray given = databaseHash(dir);

        TableRepair r(dir);
        Run run;
        attach(r, run);
        repairEveryTable(r);
        r.close();
        const QString log = run.log.join(QLatin1Char('\n'));
        QVERIFY2(!log.contains(QLatin1String("unsafe")), qPrintable(log));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3000 - lost);
        QCOMPARE(r.lossOf(QStringLiteral("Osebe")).lost, qint64(lost));
        QVERIFY(schemaTexts(dir).contains(QStringLiteral("index Osebe_velike: CREATE INDEX Osebe_velike ON Osebe (upper(Ime))")));
    }

    // A write the program did not finish: the journal beside the file is played back in a copy,
    // never in the file. A file that is sound once the write is undone is left as it is (the
    // program undoes the write at its start); a damaged one is rebuilt from the undone copy and
    // kept with its journal.
    void unfinishedWriteIsUndoneInACopy_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("a leaf page of another table damaged") << true;
    }

    void unfinishedWriteIsUndoneInACopy()
    {
        QFETCH(bool, damaged);
        TestEnvironment env;
        const QString sound = env.dataDir();
        const QString dir = env.dataDir();
        makeSampleDatabase(sound, 3000);
        const QList<qint64> amounts = keys(sound, QStringLiteral("Dohodki"));
        // Damaged before the write: opening the copy to damage it would undo the write.
        const QList<int> pages = leafPages(sound, QStringLiteral("Osebe"));
        const int lost = damaged ? cellsOnPage(sound, pages.at(7)) : 0;
        if (damaged)
            QVERIFY(damagePage(sound, pages.at(7)));
        {
            // Killed in the middle of a write that spilled to the file.
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(QDir(sound).filePath(databaseFileName())).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; UPDATE Dohodki SET Znesek = -1, ID = ID + 100000;", nullptr, nullptr, nullptr), SQLITE_OK);
            for (const QString &name : {databaseFileName(), databaseFileName() + QStringLiteral("-journal")})
                QVERIFY(QFile::copy(QDir(sound).filePath(name), QDir(dir).filePath(name)));
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const QByteArray given = databaseHash(dir);
        const QByteArray journal = fileHash(QDir(dir).filePath(databaseFileName() + QStringLiteral("-journal")));

        QString kept;
        Run run;
        {
            TableRepair r(dir);
            attach(r, run);
            repairEveryTable(r);
            r.repairWholeFile();
            kept = r.keptDamagedFile();
        }
        const QString log = run.log.join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("dnevnik nedokončanega zapisa")), qPrintable(log));
        if (!damaged) {
            KQZ_VERIFY_KEPT_COPY(dir, given, false);
            QCOMPARE(fileHash(QDir(dir).filePath(databaseFileName() + QStringLiteral("-journal"))), journal);
            QCOMPARE(filesBelow(dir), (QStringList{databaseFileName(), databaseFileName() + QStringLiteral("-journal")}));
        } else {
            KQZ_VERIFY_KEPT_COPY(dir, given);
            QCOMPARE(filesBelow(dir), (QStringList{databaseFileName(), QFileInfo(kept).fileName(), QFileInfo(kept).fileName() + QStringLiteral("-journal")}));
            QCOMPARE(fileHash(kept + QStringLiteral("-journal")), journal);
        }
        // The rows are those before the unfinished write.
        QCOMPARE(keys(dir, QStringLiteral("Dohodki")), amounts);
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3000 - lost);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
    }

    // A child pointer of one table's interior page changed to a leaf of the other table: the
    // engine would read that leaf as the table's own rows. The table is taken from its pages:
    // no row of the other table comes into it, its own leaf is found again, and what it keeps is
    // what it held.
    void leafUnderTwoTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("other");
        QTest::newRow("persons pointing at an income leaf") << "Osebe" << "Dohodki";
        QTest::newRow("incomes pointing at a persons leaf") << "Dohodki" << "Osebe";
    }

    void leafUnderTwoTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, other);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        const QStringList before = rowsOf(dir, table), otherBefore = rowsOf(dir, other);
        QVERIFY(pointChildAt(dir, table, 2, leafPages(dir, other).at(4)));
        const QByteArray given = databaseHash(dir);

        TableRepair r(dir);
        Run run;
        attach(r, run);
        repairEveryTable(r);
        r.repairWholeFile();
        r.close();
        const QString log = run.log.join(QLatin1Char('\n'));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        const QStringList after = rowsOf(dir, table);
        for (const QString &row : after)
            QVERIFY2(before.contains(row), qPrintable(QStringLiteral("a row not of %1: %2\n%3").arg(table, row, log)));
        QCOMPARE(rowsOf(dir, other), otherBefore);
        // What it lost is told, never more, never less.
        QCOMPARE(r.lossOf(table).lost + qint64(after.size()), qint64(before.size()));
        QVERIFY2(log.contains(QStringLiteral("strani njenega drevesa ni njenih")), qPrintable(log));
    }

    // A file in write-ahead mode: its log is never folded into it. The kept copy is the file as
    // it was, its log and the log's index go beside it untouched, and the rows committed to the
    // log are in the rebuilt file.
    void writeAheadLogIsKeptWithTheFile()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 3000);
        const QList<int> pages = leafPages(dir, QStringLiteral("Osebe"));
        const int lost = cellsOnPage(dir, pages.at(6));
        QVERIFY(damagePage(dir, pages.at(6)));
        const QString file = QDir(dir).filePath(databaseFileName());
        {
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(h, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; BEGIN;"
                                     "WITH RECURSIVE c(x) AS (SELECT 3001 UNION ALL SELECT x + 1 FROM c WHERE x < 3050) "
                                     "INSERT INTO Dohodki SELECT x, x, x * 2.5 FROM c; COMMIT;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-shm")));
        const QByteArray given = databaseHash(dir);
        const QByteArray wal = fileHash(file + QStringLiteral("-wal"));

        TableRepair r(dir);
        Run run;
        attach(r, run);
        repairEveryTable(r);
        r.repairWholeFile();
        const QString kept = r.keptDamagedFile();
        r.close();
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QCOMPARE(fileHash(kept + QStringLiteral("-wal")), wal);
        QVERIFY(QFileInfo::exists(kept + QStringLiteral("-shm")));
        QCOMPARE(filesBelow(dir), (QStringList{databaseFileName(), QFileInfo(kept).fileName(), QFileInfo(kept).fileName() + QStringLiteral("-shm"),
                                               QFileInfo(kept).fileName() + QStringLiteral("-wal")}));
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3050);
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 3000 - lost);
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
    }

    // A journal of another file beside a sound database: played into a copy, it breaks it. It
    // is not this file's: the database is read as it stands and stays as the user had it, and the
    // journal is set aside with a kept copy, so that no open plays it in.
    void journalOfAnotherFileIsSetAside()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString elsewhere = env.dataDir();
        makeSampleDatabase(dir, 3000);
        makeSampleDatabase(elsewhere, 1500);
        const QList<qint64> persons = keys(dir, QStringLiteral("Osebe"));
        {
            // The other file is killed in the middle of a write that spilled to it.
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(QDir(elsewhere).filePath(databaseFileName())).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; UPDATE Dohodki SET Znesek = -1, ID = ID + 100000;", nullptr, nullptr, nullptr), SQLITE_OK);
            QVERIFY(QFile::copy(QDir(elsewhere).filePath(databaseFileName() + QStringLiteral("-journal")),
                                QDir(dir).filePath(databaseFileName() + QStringLiteral("-journal"))));
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const QByteArray given = databaseHash(dir);
        const QByteArray journal = fileHash(QDir(dir).filePath(databaseFileName() + QStringLiteral("-journal")));

        QString kept, aside;
        Run run;
        {
            TableRepair r(dir);
            attach(r, run);
            repairEveryTable(r);
            r.repairWholeFile();
            kept = r.keptDamagedFile();
            aside = r.foreignJournal();
        }
        const QString log = run.log.join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("ne pripada tej bazi")), qPrintable(log));
        // The user's file as it was, and one kept copy of it with the journal.
        QCOMPARE(databaseHash(dir), given);
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QCOMPARE(aside, kept + QStringLiteral("-journal"));
        QCOMPARE(fileHash(aside), journal);
        QCOMPARE(filesBelow(dir), (QStringList{databaseFileName(), QFileInfo(kept).fileName(), QFileInfo(aside).fileName()}));
        QCOMPARE(keys(dir, QStringLiteral("Osebe")), persons);
        QCOMPARE(rowCount(dir, QStringLiteral("Dohodki")), 3000);
        QVERIFY(startCheckProblems(dir).isEmpty());
    }

    // A journal beside a damaged file, as a directory comes to hold one: another database's,
    // copied or restored beside it (of the same page size, or of another), or the file's own of
    // a write cut off, with its header's page size damaged, and with a record damaged as well.
    // Another database's is set aside and named, its rows never come in; the file's own is
    // played back where its records read at the file's page size; one that cannot be read
    // leaves the write unfinished, and that is said and the journal kept. Never a row the file
    // did not hold before the write.
    void journalBesideADamagedFile_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("outcome"); // aside, undone, unusable
        QTest::newRow("another database's journal") << "other" << "aside";
        QTest::newRow("another database's journal, pages of 1024 bytes") << "other1024" << "aside";
        QTest::newRow("own journal, page size 4096 written as 1024") << "pagesize" << "undone";
        QTest::newRow("own journal, page size and a record damaged") << "record" << "unusable";
    }

    void journalBesideADamagedFile()
    {
        QFETCH(QString, shape);
        QFETCH(QString, outcome);
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString source = env.dataDir();
        const QString journalName = databaseFileName() + QStringLiteral("-journal");
        makeSampleDatabase(dir, 3000);
        const QStringList persons = rowsOf(dir, QStringLiteral("Osebe")), incomes = rowsOf(dir, QStringLiteral("Dohodki"));
        const QList<int> leaves = leafPages(dir, QStringLiteral("Osebe"));
        const int lost = cellsOnPage(dir, leaves.at(5));
        QVERIFY(damagePage(dir, leaves.at(5)));
        const bool own = !shape.startsWith(QLatin1String("other"));
        if (own) {
            QVERIFY(QFile::copy(QDir(dir).filePath(databaseFileName()), QDir(source).filePath(databaseFileName())));
        } else {
            // A database of its own, of other rows.
            if (shape == QLatin1String("other1024"))
                QVERIFY(createEmptyDatabase(QDir(source).filePath(databaseFileName()), 1024));
            makeSampleDatabase(source, 1700, 200);
        }
        {
            // Killed in the middle of a write that spilled to the file.
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(QDir(source).filePath(databaseFileName())).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; DELETE FROM Dohodki WHERE ID % 3 <> 0;", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
            if (own)
                QVERIFY(QFile::remove(QDir(dir).filePath(databaseFileName())) && QFile::copy(QDir(source).filePath(databaseFileName()), QDir(dir).filePath(databaseFileName())));
            QVERIFY(QFile::copy(QDir(source).filePath(journalName), QDir(dir).filePath(journalName)));
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        if (own) {
            QFile j(QDir(dir).filePath(journalName));
            QVERIFY(j.open(QIODevice::ReadWrite));
            QByteArray bytes = j.readAll();
            QCOMPARE(be32(bytes, 24), quint32(4096));
            put32(bytes, 24, 1024);
            // A byte the first record's checksum counts.
            if (shape == QLatin1String("record"))
                bytes[be32(bytes, 20) + 4 + 4096 - 200] = char(bytes[be32(bytes, 20) + 4 + 4096 - 200] ^ 0x5A);
            QVERIFY(j.seek(0) && j.write(bytes) == bytes.size());
        }
        const QByteArray given = databaseHash(dir);
        const QByteArray journal = fileHash(QDir(dir).filePath(journalName));

        QString kept, aside, unusable;
        Run run;
        {
            TableRepair r(dir);
            attach(r, run);
            repairEveryTable(r);
            r.repairWholeFile();
            kept = r.keptDamagedFile();
            aside = r.foreignJournal();
            unusable = r.unusableJournal();
        }
        const QString log = run.log.join(QLatin1Char('\n'));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        // The journal is kept as it was, beside the kept copy of the file; none is left beside
        // the file to be played in at the next open.
        QCOMPARE(fileHash(kept + QStringLiteral("-journal")), journal);
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(journalName)));
        QCOMPARE(aside, outcome == QLatin1String("aside") ? kept + QStringLiteral("-journal") : QString());
        QCOMPARE(unusable, outcome == QLatin1String("unusable") ? kept + QStringLiteral("-journal") : QString());
        if (outcome == QLatin1String("aside"))
            QVERIFY2(log.contains(QStringLiteral("ne pripada tej bazi")), qPrintable(log));
        if (outcome == QLatin1String("unusable"))
            QVERIFY2(log.contains(QStringLiteral("morda manjkajo vrstice")), qPrintable(log));
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        QVERIFY(startCheckProblems(dir).isEmpty());
        const QStringList personsAfter = rowsOf(dir, QStringLiteral("Osebe")), incomesAfter = rowsOf(dir, QStringLiteral("Dohodki"));
        for (const QString &row : personsAfter)
            QVERIFY2(persons.contains(row), qPrintable(QStringLiteral("a person the file never held: %1\n%2").arg(row, log)));
        for (const QString &row : incomesAfter)
            QVERIFY2(incomes.contains(row), qPrintable(QStringLiteral("an income the file never held: %1\n%2").arg(row, log)));
        if (outcome == QLatin1String("undone")) {
            // The write undone: every row as before it, but those of the damaged page.
            QCOMPARE(incomesAfter, incomes);
            QCOMPARE(personsAfter.size(), persons.size() - lost);
        }
        if (outcome == QLatin1String("aside")) {
            // The file as it stood: only the damaged page's rows are gone.
            QCOMPARE(incomesAfter, incomes);
            QCOMPARE(personsAfter.size(), persons.size() - lost);
        }
    }

    // Something put at the name of the journal's copy the moment it is made (a FIFO, a link to
    // another file of the user's) is not read, nor played into the file: the unfinished write
    // stays so, is said with the reason, and the journal is kept beside the kept copy; the
    // linked file stays as it was, and the run never waits on the FIFO. A link put in place of
    // the file's copy is not opened: the journal is never played into what it leads to.
    void aSwappedJournalCopyIsNotRead_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("fileCopy");  // put in place of the file's copy, else the journal's
        QTest::addColumn<QString>("said");
        const QString unread = QStringLiteral("njegove kopije %1 ni mogoče prebrati (%2)");
        QTest::newRow("pipe") << "pipe" << false << unread.arg(QStringLiteral("%1"), notRegularFileText().chopped(1));
        QTest::newRow("link to another file") << "link" << false << unread.arg(QStringLiteral("%1"), fileErrorText(ELOOP).chopped(1));
        QTest::newRow("link to another database in place of the file's copy")
            << "link" << true << QStringLiteral("ni mogoče uporabiti: kopije baze z njim ni bilo mogoče odpreti ali prebrati.");
    }

    void aSwappedJournalCopyIsNotRead()
    {
        QFETCH(QString, shape);
        QFETCH(bool, fileCopy);
        QFETCH(QString, said);
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString journalName = databaseFileName() + QStringLiteral("-journal");
        makeSampleDatabase(dir, 3000);
        const QList<int> leaves = leafPages(dir, QStringLiteral("Osebe"));
        QVERIFY(damagePage(dir, leaves.at(5)));
        QVERIFY(!leftByAKilledWrite(QDir(dir).filePath(databaseFileName()), QStringLiteral("DELETE FROM Dohodki WHERE ID % 3 <> 0")).isEmpty());
        const QByteArray given = databaseHash(dir);
        const QByteArray journal = fileHash(QDir(dir).filePath(journalName));
        // Another file of the user's: for the file's copy, another database.
        const QString theirs = env.root() + QStringLiteral("/drugje.db");
        QVERIFY(QFile::copy(QDir(dir).filePath(databaseFileName()), theirs));
        const QByteArray theirBytes = readAllBytes(theirs);
        QString swapped;
        Run run;
        QString kept, unusable;
        {
            TableRepair r(dir);
            attach(r, run);
            r.OnJournalCopied = [&](const QString &journalCopy) {
                const QString copy = fileCopy ? journalCopy.chopped(QStringLiteral("-journal").size()) : journalCopy;
                swapped = copy;
                QFile::remove(copy);
                if (shape == QLatin1String("pipe"))
                    QVERIFY(makePipe(copy));
                else
                    QVERIFY(QFile::link(theirs, copy));
            };
            PipeWatchdog watch({QDir(dir).filePath(databaseFileName() + QStringLiteral(".obnova-branje-journal"))}, std::chrono::seconds(30));
            repairEveryTable(r);
            r.repairWholeFile();
            QVERIFY2(!watch.stop(), "the repair waited on a pipe");
            kept = r.keptDamagedFile();
            unusable = r.unusableJournal();
        }
        const QString log = run.log.join(QLatin1Char('\n'));
        QVERIFY(!swapped.isEmpty());
        QVERIFY2(log.contains(said.contains(QLatin1String("%1")) ? said.arg(QDir::toNativeSeparators(swapped)) : said), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("morda manjkajo vrstice")), qPrintable(log));
        QCOMPARE(unusable, kept + QStringLiteral("-journal"));
        KQZ_VERIFY_KEPT_COPY(dir, given);
        QCOMPARE(fileHash(kept + QStringLiteral("-journal")), journal);
        QCOMPARE(readAllBytes(theirs), theirBytes);
        QVERIFY(!QFileInfo::exists(swapped) && !QFileInfo(swapped).isSymLink());
        QVERIFY(startCheckProblems(dir).isEmpty());
    }

    // The journal reader on a journal of a cut-off write, damaged field by field: it reads no
    // record the bytes do not hold whole, and says so.
    void journalReaderTakesOnlyWholeRecords_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("records"); // any record read
        QTest::newRow("as written") << "" << true << true << true;
        QTest::newRow("no mark") << "mark" << false << false << false;
        QTest::newRow("cut inside the first record") << "cut" << true << false << false;
        QTest::newRow("record count beyond the file") << "count" << true << false << true;
        QTest::newRow("sector size 0") << "sector0" << true << false << false;
        QTest::newRow("sector size not a power of two") << "sector3" << true << false << false;
        QTest::newRow("page number 0") << "page0" << true << false << false;
        QTest::newRow("read at another page size") << "size" << true << false << false;
    }

    void journalReaderTakesOnlyWholeRecords()
    {
        QFETCH(QString, damage);
        QFETCH(bool, hot);
        QFETCH(bool, whole);
        QFETCH(bool, records);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 2000);
        QByteArray bytes;
        {
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(QDir(dir).filePath(databaseFileName())).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; DELETE FROM Dohodki WHERE ID % 2 = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
            QFile j(QDir(dir).filePath(databaseFileName() + QStringLiteral("-journal")));
            QVERIFY(j.open(QIODevice::ReadOnly));
            bytes = j.readAll();
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const qint64 sector = be32(bytes, 20);
        int pageSize = 4096;
        if (damage == QLatin1String("mark"))
            bytes[0] = 0;
        else if (damage == QLatin1String("cut"))
            bytes.truncate(sector + 100);
        else if (damage == QLatin1String("count"))
            put32(bytes, 8, 0xfffffff0);
        else if (damage == QLatin1String("sector0"))
            put32(bytes, 20, 0);
        else if (damage == QLatin1String("sector3"))
            put32(bytes, 20, 3 * 512);
        else if (damage == QLatin1String("page0"))
            put32(bytes, sector, 0);
        else if (damage == QLatin1String("size"))
            pageSize = 1024;
        const RollbackJournal j = RollbackJournal::read(bytes, pageSize);
        QCOMPARE(j.hot, hot);
        QCOMPARE(j.whole, whole);
        QCOMPARE(!j.pages.isEmpty(), records);
        QVERIFY(qint64(j.pages.size()) * (pageSize + 8) <= bytes.size());
        if (hot)
            QCOMPARE(j.pageSize, 4096);
    }

    // Mending the page size in the headers of a journal's copy writes only into the copy itself:
    // a link at its name leads to another file, which stays byte for byte as it was; a FIFO is
    // not waited on; a name that holds nothing is not made into a file.
    void pageSizeMendedOnlyInTheCopyItself_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("mended");
        QTest::newRow("the copy") << "file" << true;
        QTest::newRow("link to a journal elsewhere") << "link" << false;
        QTest::newRow("pipe") << "pipe" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("nothing") << "missing" << false;
    }

    void pageSizeMendedOnlyInTheCopyItself()
    {
        QFETCH(QString, shape);
        QFETCH(bool, mended);
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 2000);
        QByteArray bytes = leftByAKilledWrite(QDir(dir).filePath(databaseFileName()), QStringLiteral("DELETE FROM Dohodki WHERE ID % 2 = 0"));
        QVERIFY(!bytes.isEmpty());
        // The header's page size damaged: 4096 written as 1024.
        put32(bytes, 24, 1024);
        QVERIFY(RollbackJournal::read(bytes, 4096).whole);
        const QString elsewhere = env.root() + QStringLiteral("/drugje.db-journal");
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write(bytes) == bytes.size());
        other.close();
        const QString copy = QDir(dir).filePath(databaseFileName() + QStringLiteral(".obnova-branje-journal"));
        if (shape == QLatin1String("file"))
            QVERIFY(QFile::copy(elsewhere, copy));
        else if (shape == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere, copy));
        else if (shape == QLatin1String("pipe"))
            QVERIFY(::mkfifo(QFile::encodeName(copy).constData(), 0600) == 0);
        else if (shape == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(copy));
        test::PipeWatchdog watch({copy}, std::chrono::seconds(30));
        QCOMPARE(RollbackJournal::setPageSize(copy, 4096), mended);
        QVERIFY2(!watch.stop(), "waited on a pipe");
        QCOMPARE(readAllBytes(elsewhere), bytes);
        if (mended) {
            const QByteArray after = readAllBytes(copy);
            QCOMPARE(be32(after, 24), quint32(4096));
            QCOMPARE(RollbackJournal::read(after, 4096).pageSize, 4096);
            return;
        }
        const QFileInfo at(copy);
        QCOMPARE(at.isSymLink(), shape == QLatin1String("link"));
        QCOMPARE(at.exists() || at.isSymLink(), shape != QLatin1String("missing"));
    }

    // The statement check alone: exactly one CREATE of the kind and name its row says.
    void schemaStatementCheck_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("table") << "table" << "u" << "CREATE TABLE u (a REAL NOT NULL PRIMARY KEY, b TEXT)" << true;
        QTest::newRow("trailing semicolons and a comment") << "table" << "u" << "CREATE TABLE u (a) ; ; -- konec" << true;
        QTest::newRow("name in another case") << "table" << "U" << "CREATE TABLE u (a)" << true;
        QTest::newRow("index") << "index" << "t_a" << "CREATE INDEX t_a ON t (a)" << true;
        QTest::newRow("trigger") << "trigger" << "t_x" << "CREATE TRIGGER t_x AFTER INSERT ON t BEGIN SELECT 1; END" << true;
        QTest::newRow("view") << "view" << "v" << "CREATE VIEW v AS SELECT a FROM t" << true;
        QTest::newRow("second statement") << "table" << "u" << "CREATE TABLE u (a); DROP TABLE t" << false;
        QTest::newRow("attach") << "table" << "u" << "ATTACH ':memory:' AS x" << false;
        QTest::newRow("another name") << "table" << "u" << "CREATE TABLE w (a)" << false;
        QTest::newRow("another kind") << "table" << "u" << "CREATE VIEW u AS SELECT 1" << false;
        QTest::newRow("temporary table") << "table" << "u" << "CREATE TEMP TABLE u (a)" << false;
        QTest::newRow("table from a query") << "table" << "u" << "CREATE TABLE u AS SELECT * FROM t" << false;
        QTest::newRow("index on another table") << "index" << "t_a" << "CREATE INDEX t_a ON u2 (a)" << false;
        QTest::newRow("not SQL") << "table" << "u" << "\\x01\\x02 nesmisel" << false;
        QTest::newRow("empty") << "table" << "u" << "" << false;
        QTest::newRow("statement after a NUL") << "table" << "u" << QStringLiteral("CREATE TABLE u (a)") + QChar(0) + QStringLiteral("; DROP TABLE t") << false;
    }

    void schemaStatementCheck()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        sqlite3 *h = nullptr;
        QCOMPARE(sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        const auto close = qScopeGuard([h] { sqlite3_close(h); });
        QCOMPARE(sqlite3_exec(h, "CREATE TABLE t (a); CREATE TABLE u2 (a)", nullptr, nullptr, nullptr), SQLITE_OK);
        const QString table = type == QLatin1String("index") || type == QLatin1String("trigger") ? QStringLiteral("t") : QString();
        const QString why = schemaStatementRefusal(h, type, name, table, sql);
        QVERIFY2(why.isEmpty() == accepted, qPrintable(why));
        // Nothing was run.
        sqlite3_stmt *q = nullptr;
        QCOMPARE(sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_schema", -1, &q, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(q), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(q, 0), 2);
        sqlite3_finalize(q);
    }

    // A rebuild that a kill cut off leaves its new file beside the database: it goes at the
    // next start of the main program or of the repair, never taken for the user's data.
    void unfinishedRebuildIsRemoved()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 10);
        QFile fresh(unfinishedRebuildFile(dir));
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        fresh.write(QByteArray(4096, 'x'));
        fresh.close();
        QCOMPARE(QFileInfo(fresh).fileName(), QStringLiteral("morvik.db.obnova"));
        removeUnfinishedRebuild(dir);
        QCOMPARE(filesBelow(dir), QStringList{databaseFileName()});
        QCOMPARE(rowCount(dir, QStringLiteral("Osebe")), 10);
    }

    void unreadableListOfTablesIsRefused()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        makeSampleDatabase(dir, 200);
        // Page 1 holds the list of tables.
        QVERIFY(damagePage(dir, 1));
        const QByteArray given = databaseHash(dir);
        TableRepair r(dir);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r.tables());
        r.close();
        KQZ_VERIFY_KEPT_COPY(dir, given, false);
    }

    void missingDatabaseIsNotCreated()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        TableRepair r(dir);
        QVERIFY(!r.databaseExists());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r.tables());
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(databaseFileName())));
    }
};

KQZ_TEST_MAIN(TestTableRepair)
#include "tst_tablerepair.moc"
