// The database step of start-up under faults: locks left behind or held, directories that
// cannot be written, full disks, damaged databases. Each case says what the user is told and
// that no file changed unless the case says so.

#include "D022Osnova.h"
#include "dbstart.h"
#include "besidefiles.h"
#include "journalshapes.h"
#include "pagebytes.h"
#include "rollbackjournal.h"
#include "journalfit.h"
#include "U022Baze.h"
#include "database.h"
#include "givingway.h"
#include "dbdamage.h"
#include "tables.h"
#include "testenv.h"
#include "UUvozVirDat.h"
#include "codepage.h"
#include "lookupmodel.h"
#include "records.h"
#include "../delivery/importlines.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <atomic>
#include <unistd.h>

using namespace kqz;

namespace {

QSqlDatabase db() { return openConnection(ImeBaze); }

QMap<QString, QString> snapshot(const QString &dir) { return test::snapshot(dir, false); }

using Outcome = test::StartOutcome;

using test::addPersons;

Outcome start(const QString &dir) { return test::startOutcome(dir); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

using Environment = test::DataEnvironment;

QString damaged(const QString &dir)
{
    return QStringLiteral("Podatkovna baza v mapi\n%1\nje poškodovana, zato je program ne odpre in vanjo ne piše.\n"
                          "Popravite jo s programom Tavra (popravilo tabel) in Morvik2013 nato znova zaženite.")
        .arg(QDir::toNativeSeparators(dir));
}

// Reads as from a cold disk, a network share or a USB stick: every read of a database file opened
// for reading only (the program's own check) waits a little first. The program's connection
// reads at full speed.
namespace slowdisk {
sqlite3_vfs g_vfs;
sqlite3_vfs *g_real = nullptr;
sqlite3_io_methods g_methods;
const sqlite3_io_methods *g_realMethods = nullptr;
std::atomic<bool> g_on{false};
std::atomic<qint64> g_reads{0};
std::atomic<int> g_delayUs{200};

int slowRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    if (g_on) {
        ++g_reads;
        usleep(useconds_t(g_delayUs.load()));
    }
    return g_realMethods->xRead(f, buffer, amount, offset);
}

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    const int rc = g_real->xOpen(g_real, name, f, flags, outFlags);
    if (rc == SQLITE_OK && f->pMethods && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY)) {
        if (!g_realMethods) {
            g_realMethods = f->pMethods;
            g_methods = *f->pMethods;
            g_methods.xRead = slowRead;
        }
        if (f->pMethods == g_realMethods)
            f->pMethods = &g_methods;
    }
    return rc;
}

// Installed once, as the default, before the connections of the test open.
void install()
{
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "kqz-slow-disk";
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = open;
    sqlite3_vfs_register(&g_vfs, 1);
}
} // namespace slowdisk

// A valid tax number from seven digits (the ones whose remainder is 0 have none).
QString taxNumber(int seven)
{
    const QString d = QStringLiteral("%1").arg(seven, 7, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += d.at(i).digitValue() * (8 - i);
    const int r = sum % 11;
    if (r == 0)
        return QString();
    return d + QString::number(r == 1 ? 0 : 11 - r);
}

} // namespace

class TestStartFaults : public QObject {
    Q_OBJECT

    QString helperOutput(QProcess &p) { return test::helperLine(p); }

private slots:
    void cleanup()
    {
        delete DM022Osnova;
        SetTableBuildHook({});
    }

    void startFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told"); // %D the data directory, %F the database file; empty: it starts
        QTest::addColumn<bool>("unchanged");
        const QString inUse = QStringLiteral("Podatke v mapi\n%D\nže uporablja drug zagnan program Morvik2013.\n"
                                             "Dokler ta teče, drugega zagona na istih podatkih ni mogoče izvesti.");
        QTest::newRow("empty lock file") << "empty lock" << QString() << true;
        QTest::newRow("garbage lock file") << "garbage lock" << QString() << true;
        QTest::newRow("lock of a killed program") << "killed holder" << QString() << true;
        QTest::newRow("lock of a live other program") << "live holder" << inUse << true;
        QTest::newRow("read-only data directory")
            << "read-only directory"
            << QStringLiteral("V mapo s podatki\n%D\nprogram nima dovoljenja za pisanje.\nPreverite pravice do mape ali v nastavitvah "
                              "izberite drugo mapo.")
            << true;
        QTest::newRow("database cut short") << "cut short" << damaged(QStringLiteral("%D")) << true;
        QTest::newRow("random bytes") << "random bytes" << damaged(QStringLiteral("%D")) << true;
        QTest::newRow("damaged middle page") << "damaged page" << damaged(QStringLiteral("%D")) << true;
        QTest::newRow("a directory in its place")
            << "directory" << QStringLiteral("Na mestu datoteke podatkovne baze\n%F\nje mapa, zato podatkovne baze ni mogoče odpreti.") << true;
        QTest::newRow("later start writes nothing") << "nothing" << QString() << true;
        QTest::newRow("changed hints are built anew") << "hints" << QString() << false;
    }

    void startFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        QFETCH(bool, unchanged);
        Environment env;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        // some rows of the user's, over several pages
        addPersons(400);
        delete DM022Osnova;

        QProcess holder;
        if (fault == QLatin1String("empty lock")) {
            writeFile(lock, QByteArray());
        } else if (fault == QLatin1String("garbage lock")) {
            writeFile(lock, QByteArray("\x01\xff garbage \n\n\n", 13));
        } else if (fault == QLatin1String("killed holder") || fault == QLatin1String("live holder")) {
            holder.start(QStringLiteral(DBSTART_HELPER), {QStringLiteral("hold"), dir});
            QCOMPARE(helperOutput(holder), QStringLiteral("ready"));
            if (fault == QLatin1String("killed holder")) {
                holder.kill();
                QVERIFY(holder.waitForFinished(30000));
                QVERIFY(QFileInfo::exists(lock));
            }
        } else if (fault == QLatin1String("read-only directory")) {
            if (geteuid() == 0)
                QSKIP("the superuser may write into any directory");
            QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (fault == QLatin1String("cut short")) {
            // Damage comes with an end that was not in order: its lock file is left behind.
            writeFile(lock, QByteArray());
            QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
        } else if (fault == QLatin1String("random bytes")) {
            writeFile(lock, QByteArray());
            QByteArray bytes(65536, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            writeFile(file, bytes);
        } else if (fault == QLatin1String("damaged page")) {
            writeFile(lock, QByteArray());
            const QList<int> pages = test::leafPages(dir, QStringLiteral("posebe"));
            QVERIFY(pages.size() > 4);
            QVERIFY(test::damagePage(dir, pages.at(pages.size() / 2)));
        } else if (fault == QLatin1String("directory")) {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));
        } else if (fault == QLatin1String("hints")) {
            QSqlDatabase raw = openDatabase(QStringLiteral("raw"), dir);
            execSql(raw, QStringLiteral("UPDATE sporocila SET Text = 'spremenjeno' WHERE Ident = 2"));
            raw = QSqlDatabase();
            closeDatabase(QStringLiteral("raw"));
        }
        const QMap<QString, QString> before = snapshot(dir);
        QTest::qWait(20); // so that a write would show in the times

        const Outcome o = start(dir);
        QString expected = told;
        expected.replace(QStringLiteral("%D"), QDir::toNativeSeparators(dir)).replace(QStringLiteral("%F"), QDir::toNativeSeparators(file));
        QCOMPARE(o.text, expected);
        QCOMPARE(snapshot(dir) == before, unchanged);
        if (told.isEmpty()) {
            QVERIFY(DM022Osnova);
            QCOMPARE(selectValue(db(), QStringLiteral("SELECT count(*) FROM posebe")).toInt(), 400);
            QCOMPARE(selectValue(db(), QStringLiteral("SELECT count(*) FROM sporocila WHERE Text = 'spremenjeno'")).toInt(), 0);
            QVERIFY(DataDirectoryLock::isHeldElsewhere(dir));
            // A lock file left behind means an end that was not in order: the whole file was
            // checked before anything was written. After an orderly end the check waits.
            const bool unclean = fault.endsWith(QLatin1String(" lock")) || fault == QLatin1String("killed holder");
            QCOMPARE(DM022Osnova->CheckIsPending(), !unclean);
            QVERIFY(!DM022Osnova->CheckPending());
            QVERIFY(!DM022Osnova->CheckIsPending());
        } else {
            QVERIFY(!DM022Osnova);
            QVERIFY(!QSqlDatabase::contains(ImeBaze));
            if (told.startsWith(QLatin1String("Podatkovna baza"))) // the engine's own words go with it
                QVERIFY(!o.details.isEmpty());
        }
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(30000));
        }
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Damage after an orderly end is found by the check once the main window shows; that run
    // then ends as one that was not in order, so the next start checks before it writes and
    // refuses with the same words until the file is repaired.
    void damageAfterAnOrderlyEnd()
    {
        Environment env;
        const QString dir = env.dataDir();
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        addPersons(400);
        delete DM022Osnova;
        QVERIFY(!QFileInfo::exists(lock));
        const QList<int> pages = test::leafPages(dir, QStringLiteral("posebe"));
        QVERIFY(pages.size() > 4);
        QVERIFY(test::damagePage(dir, pages.at(pages.size() / 2)));

        QVERIFY(start(dir).text.isEmpty());
        QVERIFY(DM022Osnova->CheckIsPending());
        const std::optional<Error> found = DM022Osnova->CheckPending();
        QVERIFY(found);
        QCOMPARE(found->message(), damaged(dir));
        QVERIFY(!found->details().isEmpty());
        delete DM022Osnova;
        QVERIFY(QFileInfo::exists(lock));

        for (int again = 0; again < 2; ++again) {
            const QMap<QString, QString> before = snapshot(dir);
            QTest::qWait(20);
            const Outcome o = start(dir);
            QCOMPARE(o.text, damaged(dir));
            QVERIFY(!DM022Osnova);
            QCOMPARE(snapshot(dir), before);
        }
    }

    // The check after an orderly end runs beside the windows, on a connection of its own: it
    // finds the same damage and ends the run as one that was not in order; a whole file is
    // passed; a program that ends while the check still runs stops it and ends in order.
    void checkInTheBackground_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<bool>("endsAtOnce");
        QTest::newRow("whole file") << false << false;
        QTest::newRow("damaged file") << true << false;
        QTest::newRow("program ends during the check") << false << true;
    }

    void checkInTheBackground()
    {
        QFETCH(bool, broken);
        QFETCH(bool, endsAtOnce);
        Environment env;
        const QString dir = env.dataDir();
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        addPersons(4000);
        delete DM022Osnova;
        if (broken) {
            const QList<int> pages = test::leafPages(dir, QStringLiteral("posebe"));
            QVERIFY(test::damagePage(dir, pages.at(pages.size() / 2)));
        }

        QVERIFY(start(dir).text.isEmpty());
        QVERIFY(DM022Osnova->CheckIsPending());
        int calls = 0;
        std::optional<Error> found;
        DM022Osnova->CheckPendingInBackground([&](const std::optional<Error> &damage) {
            ++calls;
            found = damage;
        });
        QVERIFY(!DM022Osnova->CheckIsPending());
        if (endsAtOnce) {
            delete DM022Osnova;
            QCoreApplication::processEvents();
            QCOMPARE(calls, 0);
            QVERIFY(!QFileInfo::exists(lock));
            QVERIFY(!QSqlDatabase::contains(QStringLiteral("MORVIK_PREGLED")));
            return;
        }
        // the windows go on meanwhile: the module's own connection reads
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT count(*) FROM davcna")).toInt() > 0, true);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
        QCOMPARE(bool(found), broken);
        if (broken) {
            QCOMPARE(found->message(), damaged(dir));
            QVERIFY(!found->details().isEmpty());
        }
        // a second request finds nothing pending
        DM022Osnova->CheckPendingInBackground([&](const std::optional<Error> &) { ++calls; });
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        delete DM022Osnova;
        // damage found leaves the lock: the next start checks before it writes
        QCOMPARE(QFileInfo::exists(lock), broken);
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("MORVIK_PREGLED")));
    }

    // The program's own check never gets in the way of the user's work: a save, an import and
    // the first lookup of the taxpayers while the check reads a large register slowly all go
    // through; the check gives way, runs again once the program is quiet and judges the file
    // only when it ran to its end.
    void ownCheckGivesWay_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("save") << "save";
        QTest::newRow("import of 1 000 lines") << "import";
        QTest::newRow("first lookup of the taxpayers") << "lookup";
    }
    void ownCheckGivesWay()
    {
        QFETCH(QString, work);
        slowdisk::install();
        Environment env;
        const QString dir = env.dataDir();
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        addPersons(100000);
        execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) VALUES (100001, 'PODJETJE', 'Kraj', '12345679', 'P')"));
        delete DM022Osnova;
        QVERIFY(!QFileInfo::exists(lock));

        QString file;
        if (work == QLatin1String("import")) {
            QByteArray bytes;
            for (int i = 0, n = 1000000; i < 1000; ++n) {
                const QString davSt = taxNumber(n);
                if (davSt.isEmpty())
                    continue;
                test::Vir v;
                v.taxpayer = davSt;
                v.surname = QStringLiteral("UVOŽEN %1").arg(i);
                v.number = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
                bytes += toCp1250(v.text()) + "\r\n";
                ++i;
            }
            file = QDir(env.root()).filePath(QStringLiteral("VIR.DAT"));
            writeFile(file, bytes);
        }

        QVERIFY(start(dir).text.isEmpty());
        QVERIFY(DM022Osnova->CheckIsPending());
        int calls = 0;
        std::optional<Error> found;
        slowdisk::g_reads = 0;
        slowdisk::g_delayUs = 200;
        slowdisk::g_on = true;
        DM022Osnova->CheckPendingInBackground([&](const std::optional<Error> &damage) {
            ++calls;
            found = damage;
        });
        // the check reads
        QTRY_VERIFY_WITH_TIMEOUT(slowdisk::g_reads > 100, 30000);
        QCOMPARE(calls, 0);

        QElapsedTimer took;
        took.start();
        if (work == QLatin1String("save")) {
            const QString failure = test::errorOf([] {
                Transaction t(db());
                execSql(db(), QStringLiteral("UPDATE posebe SET Sedez = 'Maribor' WHERE ID_POsebe = 5000"));
                t.commit();
            });
            qInfo("the save took %lld ms while the check read", took.elapsed());
            QCOMPARE(failure, QStringLiteral("<no error>"));
            QCOMPARE(selectValue(db(), QStringLiteral("SELECT Sedez FROM posebe WHERE ID_POsebe = 5000")).toString(), QStringLiteral("Maribor"));
        } else if (work == QLatin1String("import")) {
            TUvozVirDat engine;
            int imported = -1;
            const QString failure = test::errorOf([&] { imported = engine.UvoziDatoteko(file, 100001); });
            qInfo("the import took %lld ms while the check read", took.elapsed());
            QCOMPARE(failure, QStringLiteral("<no error>"));
            QCOMPARE(imported, 1000);
            QCOMPARE(selectValue(db(), QStringLiteral("SELECT count(*) FROM virdoh")).toInt(), 1000);
        } else {
            DataSet list(DataSet::Kind::Query);
            list.SQL = QStringList{QStringLiteral("SELECT Id_Posebe, COALESCE(priimek, '') || ' ' || COALESCE(P_oseba, '') AS p_oseba, DavSt"),
                                   QStringLiteral("FROM Posebe"), QStringLiteral("WHERE pf = 'Z'"), QStringLiteral("ORDER BY p_oseba")};
            const auto model = LookupModel::forList(list, QStringLiteral("Id_Posebe"), {QStringLiteral("p_oseba")});
            QVERIFY(model->paged());
            const QString first = model->data(model->index(0), Qt::DisplayRole).toString();
            qInfo("the first lookup took %lld ms while the check read", took.elapsed());
            QVERIFY2(first.contains(QStringLiteral("Oseba številka 1 ")), qPrintable(first));
            // its index was made, not given up
            QCOMPARE(selectValue(db(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'posebe_lookup_%'")).toInt(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(DM022Osnova->CheckGaveWay() >= 1, 30000);
        QVERIFY(DM022Osnova->CheckIsPending());

        // once the program is quiet the check runs again, to its end, and finds the file whole
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 120000);
        slowdisk::g_on = false;
        QVERIFY(!found);
        QVERIFY(!DM022Osnova->CheckIsPending());
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        delete DM022Osnova;
        // a check that ran to its end: the next start need not check before it writes
        QVERIFY(!QFileInfo::exists(lock));
    }

    // A lock that the program's check does not explain still fails the write, said by what holds
    // it: another program seen to hold the file as before ("Record locked by another user" is
    // what the user then reads as "Iste podatke že spreminja ali pregleduje nekdo drug."); a lock
    // that nothing of this computer is seen to hold names the file. A check that gave way and
    // never ran to its end leaves the end unclean: the next start checks before it writes.
    void lockNotOfTheCheck_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("checking");
        QTest::newRow("another program writes") << "process" << false;
        QTest::newRow("another program writes during the check") << "process" << true;
        QTest::newRow("a lock nothing is seen to hold") << "unseen" << true;
    }
    void lockNotOfTheCheck()
    {
        QFETCH(QString, holder);
        QFETCH(bool, checking);
        slowdisk::install();
        Environment env;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        addPersons(20000);
        delete DM022Osnova;
        QVERIFY(start(dir).text.isEmpty());

        QProcess other;
        QSqlDatabase unseen;
        if (holder == QLatin1String("process")) {
            other.start(QStringLiteral(DBSTART_HELPER), {QStringLiteral("write"), file});
            QCOMPARE(helperOutput(other), QStringLiteral("ready"));
        } else {
            // held in this process, but not by the program's own connection or its check: the
            // system shows no other holder
            unseen = openDatabaseFile(QStringLiteral("unseen"), file);
            execSql(unseen, QStringLiteral("BEGIN IMMEDIATE"));
        }
        int calls = 0;
        if (checking) {
            slowdisk::g_reads = 0;
            slowdisk::g_delayUs = 2000;
            slowdisk::g_on = true;
            DM022Osnova->CheckPendingInBackground([&](const std::optional<Error> &) { ++calls; });
            QTRY_VERIFY_WITH_TIMEOUT(slowdisk::g_reads > 20, 30000);
        }
        const QString failure = test::errorOf([] {
            Transaction t(db());
            execSql(db(), QStringLiteral("UPDATE posebe SET Sedez = 'Maribor' WHERE ID_POsebe = 5000"));
            t.commit();
        });
        slowdisk::g_on = false;
        if (holder == QLatin1String("process")) {
            QCOMPARE(failure, QStringLiteral("Record locked by another user"));
            other.closeWriteChannel();
            QVERIFY(other.waitForFinished(30000));
        } else {
            QCOMPARE(failure, unexplainedLockText(file));
            QCOMPARE(failure, QStringLiteral("Datoteka s podatki\n%1\nje zaklenjena, zato program do nje trenutno ne more dostopati.\n"
                                             "Zaklene jo lahko drug program, ki ima datoteko odprto, na primer program za varnostne "
                                             "kopije ali pregledovalnik podatkovnih baz. Zaprite programe, ki uporabljajo to datoteko, "
                                             "in poskusite znova.")
                                  .arg(QDir::toNativeSeparators(file)));
            execSql(unseen, QStringLiteral("ROLLBACK"));
            unseen = QSqlDatabase();
            closeDatabase(QStringLiteral("unseen"));
        }
        // the lock is gone: the same save goes through
        {
            Transaction t(db());
            execSql(db(), QStringLiteral("UPDATE posebe SET Sedez = 'Maribor' WHERE ID_POsebe = 5000"));
            t.commit();
        }
        QCOMPARE(calls, 0);
        // ends before the check's end is known: an unjudged check counts as such all the same
        delete DM022Osnova;
        // ended before the check could run again to its end
        QCOMPARE(QFileInfo::exists(lock), checking);
        QVERIFY(start(dir).text.isEmpty());
        QCOMPARE(DM022Osnova->CheckIsPending(), !checking);
    }

    // The system's request to end (a logout, a shut-down) ends the program in order; a hard
    // kill does not, and the next start checks the whole file before it writes.
    void endRequestIsAnOrderlyEnd_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("asked to end") << false;
        QTest::newRow("killed") << true;
    }
    void endRequestIsAnOrderlyEnd()
    {
        QFETCH(bool, killed);
        Environment env;
        const QString dir = env.dataDir();
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QProcess program;
        program.start(QStringLiteral(DBSTART_HELPER), {QStringLiteral("run"), dir});
        QCOMPARE(helperOutput(program), QStringLiteral("ready"));
        QVERIFY(DataDirectoryLock::isHeldElsewhere(dir));
        if (killed)
            program.kill();
        else
            program.terminate();
        QVERIFY(program.waitForFinished(30000));
        if (killed) {
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(program.readAll()).trimmed(), QStringLiteral("ended"));
        }
        QCOMPARE(QFileInfo::exists(lock), killed);
        QVERIFY(start(dir).text.isEmpty());
        QCOMPARE(DM022Osnova->CheckIsPending(), !killed);
    }

    // The engine refuses a write while the first start builds the tables. A disk that is full
    // (or whose temporary files' disk is) is said as such; with room on both, the engine's
    // refusal is said in its words, and the user is not sent to free space. The next start, with
    // room again, completes the database.
    void diskFullOnTheFirstStart_data()
    {
        QTest::addColumn<QString>("shortOf"); // the disk without room: "data", "temp" or none
        QTest::newRow("data disk full") << QStringLiteral("data");
        QTest::newRow("temporary files' disk full") << QStringLiteral("temp");
        QTest::newRow("room on both") << QString();
    }
    void diskFullOnTheFirstStart()
    {
        QFETCH(QString, shortOf);
        Environment env;
        const QString dir = env.dataDir();
        const QString temp = engineTemporaryDirectory();
        QVERIFY(QFileInfo(temp).isDir());
        setFreeBytesProbe([&](const QString &d) -> qint64 {
            const bool data = QFileInfo(d).canonicalFilePath() == QFileInfo(dir).canonicalFilePath();
            if ((data && shortOf == QLatin1String("data")) || (!data && shortOf == QLatin1String("temp")))
                return 8192;
            return qint64(1) << 36;
        });
        SetTableBuildHook([](const QString &table) {
            if (table.compare(QLatin1String("vrstaopro"), Qt::CaseInsensitive) == 0)
                execSql(db(), QStringLiteral("PRAGMA max_page_count = ") + selectValue(db(), QStringLiteral("PRAGMA page_count")).toString());
        });
        const Outcome o = start(dir);
        SetTableBuildHook({});
        setFreeBytesProbe({});
        if (shortOf.isEmpty())
            QCOMPARE(o.text, QStringLiteral("Podatkovna baza je zavrnila zapis v mapo s podatki\n%1\nz besedami »database or disk is full«, "
                                            "čeprav je na disku dovolj prostora.\nVzrok ni poln disk, zato sproščanje prostora ne pomaga.")
                                 .arg(QDir::toNativeSeparators(dir)));
        else
            QCOMPARE(o.text, QStringLiteral("Na disku z mapo s podatki\n%1\nni več prostora.\nSprostite prostor na disku in program znova zaženite.")
                                 .arg(QDir::toNativeSeparators(dir)));
        QVERIFY2(o.details.contains(QLatin1String("database or disk is full")), qPrintable(o.details));
        QVERIFY2(o.details.contains(QStringLiteral("ni več prostora")) != shortOf.isEmpty(), qPrintable(o.details));
        delete DM022Osnova; // the program ends here
        QVERIFY(!DataDirectoryLock::isHeldElsewhere(dir));
        QVERIFY(start(dir).text.isEmpty());
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(tableNames(db()).size(), 37);
    }

    // What a data directory may come to hold beside the database: another database's write-ahead
    // log (the program never keeps one) is moved aside and named, and the file opens as it
    // stands; something that is no file at the database's name or a log's is refused by name,
    // never opened, and nothing is written.
    void whatLiesBesideTheDatabase_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("name"); // where the shape stands, after the database's name
        QTest::addColumn<QString>("told"); // %F the database file; empty: it starts
        const QString log = QStringLiteral("Na mestu dnevnika podatkovne baze\n%F%1\nje %2, ne datoteka, zato podatkovne baze ni mogoče "
                                           "odpreti; program je ni odprl. Odstranite jo in poskusite znova.");
        QTest::newRow("another database's write-ahead log") << "foreign log" << "-wal" << QString();
        QTest::newRow("pipe at the journal") << "pipe" << "-journal" << log.arg(QStringLiteral("-journal"), QStringLiteral("cev (FIFO)"));
        QTest::newRow("pipe at the log's index") << "pipe" << "-shm" << log.arg(QStringLiteral("-shm"), QStringLiteral("cev (FIFO)"));
        QTest::newRow("link leading nowhere at the write-ahead log")
            << "broken link" << "-wal" << log.arg(QStringLiteral("-wal"), QStringLiteral("povezava, ki ne vodi do nobene datoteke"));
        QTest::newRow("link to a file at the journal")
            << "file link" << "-journal" << log.arg(QStringLiteral("-journal"), QStringLiteral("povezava na drugo mesto"));
        QTest::newRow("pipe in place of the database")
            << "pipe" << "" << QStringLiteral("Na mestu datoteke podatkovne baze\n%F\nje cev (FIFO), zato podatkovne baze ni mogoče odpreti.");
    }

    void whatLiesBesideTheDatabase()
    {
        QFETCH(QString, shape);
        QFETCH(QString, name);
        QFETCH(QString, told);
        Environment env;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        QVERIFY(start(dir).text.isEmpty());
        addPersons(400);
        // every row of every table, in order
        const auto content = [] {
            QStringList rows;
            for (const QString &table : tableNames(db())) {
                QSqlQuery q = execSql(db(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
                while (q.next()) {
                    QStringList row{table};
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i).toString();
                    rows << row.join(QLatin1Char('|'));
                }
            }
            return rows;
        };
        const QStringList before = content();
        delete DM022Osnova;
        const QString at = file + name;
        QByteArray wal;
        if (shape == QLatin1String("foreign log")) {
            // Another installation's data, copied in beside the file after a crash left two
            // commits in its log only.
            const QString other = env.dataDir();
            QVERIFY(start(other).text.isEmpty());
            addPersons(300);
            delete DM022Osnova;
            const QString otherFile = QDir(other).filePath(databaseFileName());
            wal = test::commitsInWriteAheadLog(otherFile, {QStringLiteral("UPDATE posebe SET P_Oseba = 'Tuja oseba ' || ID_POsebe"),
                                                          QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) "
                                                                         "SELECT ID_POsebe + 5000, 'Tuja nova', 'Kraj', '12345678', 'Z' FROM posebe "
                                                                         "WHERE ID_POsebe <= 62")});
            QVERIFY(!wal.isEmpty());
            QVERIFY(QFile::copy(otherFile + QStringLiteral("-wal"), at));
            QVERIFY(QFile::copy(otherFile + QStringLiteral("-shm"), file + QStringLiteral("-shm")));
        } else if (shape == QLatin1String("pipe")) {
            if (name.isEmpty())
                QVERIFY(QFile::remove(file));
            QVERIFY(test::makePipe(at));
        } else if (shape == QLatin1String("file link")) {
            // A file elsewhere, of the right kind: still not the file's own journal.
            writeFile(env.root() + QStringLiteral("/drugje"), QByteArray("dnevnik"));
            QVERIFY(QFile::link(env.root() + QStringLiteral("/drugje"), at));
        } else {
            QVERIFY(QFile::link(env.root() + QStringLiteral("/nikjer"), at));
        }
        const QMap<QString, QString> files = snapshot(dir);
        QTest::qWait(20);
        env.dialogs.clear();

        test::PipeWatchdog watch({at}, std::chrono::seconds(30));
        const Outcome o = start(dir);
        QVERIFY2(!watch.stop(), "the start hung on a pipe");

        if (!told.isEmpty()) {
            QCOMPARE(o.text, QString(told).replace(QStringLiteral("%F"), QDir::toNativeSeparators(file)));
            QVERIFY(!DM022Osnova);
            QCOMPARE(snapshot(dir), files);
            return;
        }
        QCOMPARE(o.text, QString());
        QCOMPARE(content(), before);
        QVERIFY(!DM022Osnova->CheckPending());
        const QStringList aside = QDir(dir).entryList({databaseFileName() + QStringLiteral("-wal.tuj-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QDir(dir).entryList({databaseFileName() + QStringLiteral("-shm.tuj-*")}).size(), 1);
        QFile kept(QDir(dir).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), wal);
        // The user is told, once, where it went.
        QCOMPARE(env.dialogs.messages.size(), 1);
        QCOMPARE(env.dialogs.messages.first().kind, MessageKind::Warning);
        QVERIFY2(env.dialogs.texts().first().contains(QDir::toNativeSeparators(kept.fileName())), qPrintable(env.dialogs.texts().first()));
    }

    // A rollback journal beside the database, as a directory comes to hold one: the file's own
    // of a write cut off by a kill, whole or with a field of its header damaged, a header with no
    // record that gives the file another length, and another database's (its first page counting
    // as many changes as the file, its pages as large). Only the file's own that reads whole is
    // played; one that does not read whole is kept where it is and the user is sent to Tavra,
    // the file untouched; another database's is set aside and named. The file is never cut and
    // no row of another version or database comes in.
    void journalBesideTheDatabase_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("outcome"); // played, kept, aside
        QTest::addColumn<QString>("why");     // why it cannot be used; %P the file's pages
        const QString unreadable = QStringLiteral("njegovih zapisov ni mogoče prebrati celih s tem, kar pravi njegova glava (strani po %1 bajtov)");
        QTest::newRow("own journal of a cut-off delete") << "own" << "played" << QString();
        QTest::newRow("own journal, page size 4096 written as 1024") << "page size" << "kept" << unreadable.arg(1024);
        QTest::newRow("own journal of a cut-off update, seed damaged") << "seed" << "kept" << unreadable.arg(4096);
        QTest::newRow("own journal of a cut-off update, sector size damaged") << "sector" << "kept" << unreadable.arg(4096);
        QTest::newRow("a header with no record and fewer pages before")
            << "no records" << "kept"
            << QStringLiteral("v njem ni nobenega zapisa, po njegovi glavi pa bi morala biti baza dolga 8 strani po 4096 bajtov, dolga pa je %P bajtov");
        QTest::newRow("another database's journal, its counter and page size the file's") << "other" << "aside" << QString();
        QTest::newRow("own journal that cannot be tried: a folder at the copy's name") << "no trial" << "unchecked" << QString();
    }

    void journalBesideTheDatabase()
    {
        QFETCH(QString, shape);
        QFETCH(QString, outcome);
        QFETCH(QString, why);
        Environment env;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        const QString journal = file + QStringLiteral("-journal");
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        addPersons(400);
        const auto content = [] {
            QStringList rows;
            QSqlQuery q = execSql(db(), QStringLiteral("SELECT ID_POsebe, P_Oseba, Sedez FROM posebe ORDER BY ID_POsebe"));
            while (q.next())
                rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
            return rows;
        };
        const QStringList before = content();
        delete DM022Osnova;

        QByteArray bytes;
        if (shape == QLatin1String("other")) {
            // Another installation's data, whose program was killed in a write, copied in with
            // its journal.
            const QString other = env.dataDir();
            QVERIFY(start(other).text.isEmpty());
            addPersons(300);
            execSql(db(), QStringLiteral("UPDATE posebe SET Sedez = 'Tuje mesto'"));
            delete DM022Osnova;
            const QString otherFile = QDir(other).filePath(databaseFileName());
            // Its first page counts as many changes as the file, at the field no checksum covers.
            bytes = test::foreignJournalMatching(file, otherFile, QStringLiteral("UPDATE posebe SET P_Oseba = 'Tuja oseba ' || ID_POsebe; "
                                                                                 "DELETE FROM posebe WHERE ID_POsebe % 2 = 0"));
            QVERIFY(!bytes.isEmpty());
        } else if (shape == QLatin1String("no records")) {
            // Only a header: no record, eight pages before, sectors of 512 bytes.
            bytes = test::journalHeaderWithoutRecords(8);
            why.replace(QStringLiteral("%P"), QString::number(QFileInfo(file).size()));
        } else {
            if (shape == QLatin1String("no trial"))
                QVERIFY(QDir().mkdir(journalTrialFile(file)));
            const bool update = shape == QLatin1String("seed") || shape == QLatin1String("sector");
            bytes = test::leftByAKilledWrite(file, update ? QStringLiteral("UPDATE posebe SET Sedez = 'Napol zapisano'")
                                                          : QStringLiteral("DELETE FROM posebe WHERE ID_POsebe % 3 <> 0"));
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(test::be32(bytes, 24), quint32(4096));
            if (shape != QLatin1String("own") && shape != QLatin1String("no trial"))
                QVERIFY(test::damageJournalHeader(bytes, shape));
        }
        if (shape != QLatin1String("own") && shape != QLatin1String("no trial"))
            writeFile(journal, bytes);
        else
            QVERIFY(QFile(journal).size() == bytes.size());
        // A kill leaves the lock file behind.
        writeFile(lock, QByteArray());
        const qint64 sizeBefore = QFileInfo(file).size();
        const QMap<QString, QString> files = snapshot(dir);
        env.dialogs.clear();

        const Outcome o = start(dir);
        QVERIFY(QFileInfo(file).size() >= sizeBefore);
        QVERIFY2(!o.text.contains(QStringLiteral("uspešno")), qPrintable(o.text));
        if (outcome == QLatin1String("kept")) {
            QCOMPARE(o.text, QStringLiteral("Ob podatkovni bazi\n%1\nje dnevnik nedokončanega zapisa, ki ga ni mogoče uporabiti (%2), zato zadnjega zapisa ni "
                                            "mogoče razveljaviti. Program baze ni odprl in vanjo ne piše; dnevnik je ostal, kjer je:\n%1-journal\n"
                                            "Popravite bazo s programom Tavra (popravilo tabel) in Morvik2013 nato znova zaženite.")
                                 .arg(QDir::toNativeSeparators(file), why));
            QVERIFY(!DM022Osnova);
            // Neither the file nor its journal changed, and nothing else came.
            QCOMPARE(snapshot(dir), files);
            QFile j(journal);
            QVERIFY(j.open(QIODevice::ReadOnly));
            QCOMPARE(j.readAll(), bytes);
            return;
        }
        if (outcome == QLatin1String("unchecked")) {
            // Said why, and nothing changed.
            const QString head = QStringLiteral("Dnevnika nedokončanega zapisa ob podatkovni bazi\n%1\nni mogoče preveriti: ").arg(QDir::toNativeSeparators(file));
            QVERIFY2(o.text.startsWith(head) && o.text.contains(QDir::toNativeSeparators(journalTrialFile(file))), qPrintable(o.text));
            QVERIFY2(o.text.endsWith(QStringLiteral("\nProgram baze ni odprl; baza in dnevnik sta ostala, kakršna sta.")), qPrintable(o.text));
            QVERIFY(!DM022Osnova);
            QCOMPARE(snapshot(dir), files);
            return;
        }
        QCOMPARE(o.text, QString());
        QVERIFY(DM022Osnova);
        QVERIFY(!QFileInfo::exists(journal));
        // No row of another version or database.
        QCOMPARE(content(), before);
        QVERIFY(!DM022Osnova->CheckPending());
        const QStringList aside = QDir(dir).entryList({databaseFileName() + QStringLiteral("-journal.*")});
        if (outcome == QLatin1String("played")) {
            QVERIFY(aside.isEmpty());
            QVERIFY(env.dialogs.messages.isEmpty());
            return;
        }
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside.first().startsWith(databaseFileName() + QStringLiteral("-journal.tuj-")));
        QFile kept(QDir(dir).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        // The user is told, once, where it went and why.
        QCOMPARE(env.dialogs.messages.size(), 1);
        QCOMPARE(env.dialogs.messages.first().kind, MessageKind::Warning);
        const QString told = env.dialogs.texts().first();
        QVERIFY2(told.startsWith(QStringLiteral("Ob podatkovni bazi\n%1\nje bil dnevnik nedokončanega zapisa, ki ne pripada tej bazi (")
                                     .arg(QDir::toNativeSeparators(file))),
                 qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral("dnevnik je shranjen kot\n%1.").arg(QDir::toNativeSeparators(kept.fileName()))), qPrintable(told));
    }

    // The engine's English texts reach the user in Slovene, with the engine's words as details.
    void engineTextsInSlovene()
    {
        Environment env;
        const QString dir = env.dataDir();
        QVERIFY(start(dir).text.isEmpty());
        execSql(db(), QStringLiteral("PRAGMA max_page_count = ") + selectValue(db(), QStringLiteral("PRAGMA page_count")).toString());
        try {
            for (int i = 1; i < 100000; ++i)
                execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) VALUES (?, ?, 'Kraj', '12345678', 'Z')"),
                        {i, QString(200, QLatin1Char('x'))});
            QFAIL("the page limit did not hold");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("Na disku ni več prostora za podatke."));
            QCOMPARE(e.details(), QStringLiteral("database or disk is full"));
        }
    }

    // A link someone put at the lock's name, to a file of the user or to nowhere: the start is
    // not locked out, takes the link away and holds its own plain lock file; the file the link
    // led to keeps its bytes and rights, and nothing is made where a dangling link pointed.
    void aLinkAtTheLockDoesNotLockTheUserOut_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file of the user") << false;
        QTest::newRow("to nowhere") << true;
    }
    void aLinkAtTheLockDoesNotLockTheUserOut()
    {
        QFETCH(bool, dangling);
        Environment env;
        const QString dir = env.dataDir();
        const QString lock = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        QVERIFY(start(dir).text.isEmpty());
        delete DM022Osnova;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("bashrc"));
        const QByteArray before("alias ls='ls -l'\n");
        if (!dangling) {
            writeFile(target, before);
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                      | QFileDevice::WriteUser | QFileDevice::ReadOther));
        }
        QVERIFY(QFile::link(target, lock));
        const QFileDevice::Permissions rights = QFile::permissions(target);

        QCOMPARE(start(dir).text, QString());
        QVERIFY(DM022Osnova);
        QVERIFY(DataDirectoryLock::isHeldElsewhere(dir));
        QVERIFY(!QFileInfo(lock).isSymLink());
        QVERIFY(QFileInfo(lock).isFile());
        if (dangling) {
            QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
            QCOMPARE(QFile::permissions(target), rights);
        }
        delete DM022Osnova;
        QVERIFY(!QFileInfo::exists(lock));
    }
};

KQZ_TEST_MAIN(TestStartFaults)
#include "tst_startfaults.moc"
