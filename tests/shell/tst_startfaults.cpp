// The database step of start-up under faults: locks left behind or held, directories that
// cannot be written, full disks, damaged databases. Each case says what the user is told and
// that no file changed unless the case says so.

#include "D022Osnova.h"
#include "dbstart.h"
#include "U022Baze.h"
#include "database.h"
#include "dbdamage.h"
#include "tables.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <unistd.h>

using namespace kqz;

namespace {

QSqlDatabase db() { return openConnection(ImeBaze); }

QMap<QString, QString> snapshot(const QString &dir) { return test::snapshot(dir, false); }

struct Outcome {
    QString text;      // empty when it started
    QString details;
};

// Persons with long names, so that the register spreads over many pages.
void addPersons(int count)
{
    Transaction t(db());
    for (int i = 1; i <= count; ++i)
        execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) VALUES (?, ?, 'Kraj', '12345678', 'Z')"),
                {i, QStringLiteral("Oseba številka %1 z dolgim imenom, da zasede več strani").arg(i)});
    t.commit();
}

Outcome start(const QString &dir)
{
    try {
        StartDatabase(dir);
    } catch (const Error &e) {
        return {e.message(), e.details()};
    }
    return {};
}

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

    // A disk that fills up while the first start builds the tables: said as such, and the next
    // start, with room again, completes the database.
    void diskFullOnTheFirstStart()
    {
        Environment env;
        const QString dir = env.dataDir();
        SetTableBuildHook([](const QString &table) {
            if (table.compare(QLatin1String("vrstaopro"), Qt::CaseInsensitive) == 0)
                execSql(db(), QStringLiteral("PRAGMA max_page_count = ") + selectValue(db(), QStringLiteral("PRAGMA page_count")).toString());
        });
        const Outcome o = start(dir);
        SetTableBuildHook({});
        QCOMPARE(o.text, QStringLiteral("Na disku z mapo s podatki\n%1\nni več prostora.\nSprostite prostor na disku in program znova zaženite.")
                             .arg(QDir::toNativeSeparators(dir)));
        QVERIFY2(o.details.contains(QLatin1String("database or disk is full")), qPrintable(o.details));
        delete DM022Osnova; // the program ends here
        QVERIFY(!DataDirectoryLock::isHeldElsewhere(dir));
        QVERIFY(start(dir).text.isEmpty());
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(tableNames(db()).size(), 37);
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
};

KQZ_TEST_MAIN(TestStartFaults)
#include "tst_startfaults.moc"
