// What the engine opens at a database's names: only files. It opens the file, its journal, its
// write-ahead log and that log's index by their names whenever it looks at them (the journal at
// every read), long after the program looked at them; a pipe or a device put at one of those
// names since fails the open at once, whichever connection opens it.

#include "../tavra/keptcopy.h"
#include "besidefiles.h"
#include "statementjournal.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace kqz;
using namespace kqz::test;

namespace {

// Runs the statements on the file through a connection of its own; answers the first failure's
// code (SQLITE_OK when all ran).
int run(const QString &file, int flags, const char *sql)
{
    sqlite3 *h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, flags, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && h)
        rc = sqlite3_extended_errcode(h);
    sqlite3_close(h);
    return rc;
}

bool isPipe(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

class TestEngineFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installStatementJournal(); }

    void whatIsNoFileIsNeverOpened_data()
    {
        QTest::addColumn<QString>("name");   // after the database's name
        QTest::addColumn<QString>("shape");  // "pipe", "device" (a link to one), "" (nothing there)
        QTest::addColumn<bool>("writeAhead"); // the file keeps a write-ahead log
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("nothing beside the file") << "-journal" << "" << false << false;
        QTest::newRow("nothing beside a file in write-ahead mode") << "-wal" << "" << true << false;
        QTest::newRow("pipe in place of the database, read-only") << "" << "pipe" << false << true;
        QTest::newRow("pipe in place of the database") << "" << "pipe" << false << false;
        QTest::newRow("link to a device in place of the database") << "" << "device" << false << true;
        QTest::newRow("pipe at the journal, read-only") << "-journal" << "pipe" << false << true;
        QTest::newRow("pipe at the journal") << "-journal" << "pipe" << false << false;
        QTest::newRow("link to a device at the journal") << "-journal" << "device" << false << false;
        QTest::newRow("pipe at the write-ahead log of a rollback file") << "-wal" << "pipe" << false << false;
        QTest::newRow("pipe at the write-ahead log") << "-wal" << "pipe" << true << false;
        QTest::newRow("pipe at the index of the write-ahead log") << "-shm" << "pipe" << true << false;
    }

    void whatIsNoFileIsNeverOpened()
    {
        QFETCH(QString, name);
        QFETCH(QString, shape);
        QFETCH(bool, writeAhead);
        QFETCH(bool, readOnly);
        TestEnvironment env;
        const QString file = QDir(env.dataDir()).filePath(QStringLiteral("morvik.db"));
        QCOMPARE(run(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                     writeAhead ? "PRAGMA journal_mode = WAL; CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);"
                                : "CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);"),
                 SQLITE_OK);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")) && !QFileInfo::exists(file + QStringLiteral("-journal")));
        const QString at = file + name;
        if (name.isEmpty() && !shape.isEmpty())
            QVERIFY(QFile::remove(file));
        if (shape == QLatin1String("pipe"))
            QVERIFY(makePipe(at));
        else if (shape == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at));
        // (the test reads no pipe either)
        const QByteArray given = name.isEmpty() ? QByteArray() : fileHash(file);

        PipeWatchdog watch({at}, std::chrono::seconds(20));
        const int rc = run(file, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                           readOnly ? "SELECT count(*) FROM t" : "SELECT count(*) FROM t; INSERT INTO t VALUES (3);");
        QVERIFY2(!watch.stop(), "the engine waited on a pipe");
        if (shape.isEmpty()) {
            QCOMPARE(rc, SQLITE_OK);
            return;
        }
        QVERIFY2(rc != SQLITE_OK, qPrintable(QString::number(rc)));
        QVERIFY2((rc & 0xff) == SQLITE_CANTOPEN || rc == SQLITE_READONLY_ROLLBACK, qPrintable(QString::number(rc)));
        // Nothing was taken away or written: the thing is where it was, the file as it was.
        if (shape == QLatin1String("pipe"))
            QVERIFY(isPipe(at));
        else
            QVERIFY(QFileInfo(at).isSymLink());
        if (!name.isEmpty())
            QCOMPARE(fileHash(file), given);
    }
};

KQZ_TEST_MAIN(TestEngineFiles)
#include "tst_enginefiles.moc"
