// Which logs beside a database file are its own, and what at its names is no file: judged from
// the header and the file system alone, and another database's log moved aside under a name of
// its own, never over anything.

#include "databasefiles.h"
#include "durablefile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kqz;

namespace {

// Returns true only when the file opened, truncated and took every byte; an empty array still
// leaves a file of zero bytes and returns true, which the "empty" database case relies on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The first page of a database whose header gives these read and write versions (1 rollback
// journal, 2 write-ahead log).
QByteArray header(char read, char write)
{
    // The 16 bytes include the terminating NUL of the literal, filling the magic prefix; the rest
    // of the page is zeroed.
    QByteArray h("SQLite format 3", 16);
    h.resize(4096, '\0');
    // Bytes 16 and 17 hold the page size big-endian, so 0x10 then 0x00 gives 0x1000, which is
    // 4096, matching the page length resized above.
    h[16] = 0x10;
    // Every call here passes the same value for both bytes, so a database is wholly in one mode or
    // the other.
    h[18] = read;
    h[19] = write;
    return h;
}

} // namespace

// Each slot builds its files in a fresh temporary directory, so no case sees another's leftovers.
class TestDatabaseFiles : public QObject {
    Q_OBJECT

private slots:
    void foreignWriteAheadLog_data()
    {
        QTest::addColumn<QString>("database"); // "rollback", "wal", "empty", "short", "missing"
        QTest::addColumn<int>("walBytes");     // -1: no log
        QTest::addColumn<bool>("foreign");
        // Only a log holding bytes beside a database that is not in write-ahead mode counts as
        // foreign; an empty log or a missing one never does, and a database without a readable
        // header counts as not in write-ahead mode.
        QTest::newRow("rollback file, log with writes") << "rollback" << 4128 << true;
        QTest::newRow("rollback file, empty log") << "rollback" << 0 << false;
        QTest::newRow("rollback file, no log") << "rollback" << -1 << false;
        QTest::newRow("file in write-ahead mode, its log") << "wal" << 4128 << false;
        QTest::newRow("file of no bytes, log with writes") << "empty" << 4128 << true;
        QTest::newRow("file too short for a header, log with writes") << "short" << 4128 << true;
        QTest::newRow("no file, log with writes") << "missing" << 4128 << true;
    }

    void foreignWriteAheadLog()
    {
        QFETCH(QString, database);
        QFETCH(int, walBytes);
        QFETCH(bool, foreign);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("morvik.db"));
        if (database == QLatin1String("rollback"))
            QVERIFY(writeFile(file, header(1, 1)));
        else if (database == QLatin1String("wal"))
            QVERIFY(writeFile(file, header(2, 2)));
        else if (database == QLatin1String("empty"))
            QVERIFY(writeFile(file, QByteArray()));
        else if (database == QLatin1String("short"))
            QVERIFY(writeFile(file, QByteArray("SQLite format 3", 16)));
        // qMax keeps the -1 "no log" marker from becoming a negative size; the empty array is then
        // simply not written.
        const QByteArray wal(qMax(walBytes, 0), 'w');
        if (walBytes >= 0)
            QVERIFY(writeFile(file + QStringLiteral("-wal"), wal));
        // The index and the journal exist in every row, so the check shows whether the log decides
        // the case and whether the journal is left alone.
        QVERIFY(writeFile(file + QStringLiteral("-shm"), QByteArray(32768, 's')));
        QVERIFY(writeFile(file + QStringLiteral("-journal"), QByteArray(512, 'j')));

        const DatabaseFiles files = inspectDatabaseFiles(file);
        // Each row is usable, the missing database included; being foreign is reported beside
        // usability, not as a refusal.
        QVERIFY(files.usable());
        QCOMPARE(files.foreignWriteAheadLog, foreign);
        const QStringList moved = setForeignLogsAside(file);
        if (!foreign) {
            QVERIFY(moved.isEmpty());
            // When nothing is foreign, no set-aside name may appear in the directory at all.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".tuj-")), QStringList());
            return;
        }
        // The log and its index, under one dated name each; the journal is no business of this.
        QCOMPARE(moved.size(), 2);
        // The log comes first and its index second, and the two set-aside names differ only in
        // that suffix, so they can be paired again later.
        QVERIFY(QFileInfo(moved.at(0)).fileName().startsWith(QStringLiteral("morvik.db-wal.tuj-")));
        QCOMPARE(QFileInfo(moved.at(1)).fileName(), QFileInfo(moved.at(0)).fileName().replace(QStringLiteral("-wal"), QStringLiteral("-shm")));
        QFile kept(moved.at(0));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The moved log keeps its bytes unchanged.
        QCOMPARE(kept.readAll(), wal);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")) && !QFileInfo::exists(file + QStringLiteral("-shm")));
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-journal")));
        // With the log gone, a second inspection finds nothing foreign, so setting aside twice
        // moves nothing more.
        QVERIFY(!inspectDatabaseFiles(file).foreignWriteAheadLog);
        // The text must name the moved log in the platform's separators, since it is shown to
        // people.
        const QString text = foreignLogsText(file, moved, QStringLiteral(" "));
        QVERIFY2(text.contains(QDir::toNativeSeparators(moved.at(0))), qPrintable(text));
    }

    // A name taken, by a file or by a link leading anywhere, is never written over or through.
    void setAsideNeverOverwrites()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("morvik.db"));
        QVERIFY(writeFile(file, header(1, 1)));
        QStringList all;
        // Each round writes a fresh log filled with its own letter, 'a' then 'b' then 'c', so each
        // set-aside file can be told apart by content.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(writeFile(file + QStringLiteral("-wal"), QByteArray(100, char('a' + round))));
            if (round == 1) {
                // a link where the next name would be: passed over, and what it leads to untouched
                const QString target = dir.filePath(QStringLiteral("drugje"));
                QVERIFY(writeFile(target, "tuje"));
                // The first round's name with "~2" is the name the test expects to be taken next;
                // putting a link there checks that it is skipped and not followed.
                const QString next = all.first() + QStringLiteral("~2");
                QVERIFY(QFile::link(target, next));
                all << next;
            }
            const QStringList moved = setForeignLogsAside(file);
            QCOMPARE(moved.size(), 1); // no index beside it
            // Listing the link among the taken names makes this fail if the second round wrote
            // through it.
            QVERIFY2(!all.contains(moved.first()), qPrintable(moved.first()));
            QFile f(moved.first());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray(100, char('a' + round)));
            all << moved.first();
        }
        QFile target(dir.filePath(QStringLiteral("drugje")));
        QVERIFY(target.open(QIODevice::ReadOnly));
        // The link's target still holds its four bytes after all three rounds.
        QCOMPARE(target.readAll(), QByteArray("tuje"));
    }

    // What is no file is told by what it is, after links, without being opened.
    void notFilesAreNamed_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind"); // empty: usable
        QTest::newRow("pipe at the journal") << "pipe" << "-journal" << "cev (FIFO)";
        QTest::newRow("pipe in place of the database") << "pipe" << "" << "cev (FIFO)";
        QTest::newRow("directory at the write-ahead log") << "directory" << "-wal" << "mapa";
        QTest::newRow("socket at the log's index") << "socket" << "-shm" << "vtičnica";
        QTest::newRow("device in place of the database") << "device" << "" << "naprava";
        QTest::newRow("link leading nowhere at the journal") << "broken link" << "-journal" << "povezava, ki ne vodi do nobene datoteke";
        QTest::newRow("link to a pipe at the journal") << "link to pipe" << "-journal" << "cev (FIFO)";
        QTest::newRow("link to a file in place of the database") << "link to file" << "" << QString();
        QTest::newRow("no database yet") << "missing" << "" << QString();
    }

    void notFilesAreNamed()
    {
        QFETCH(QString, shape);
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("morvik.db"));
        // Side-file cases need a real database beside them; in database cases the shape itself
        // takes the database's name, and "missing" leaves nothing there.
        if (!suffix.isEmpty())
            QVERIFY(writeFile(file, header(1, 1)));
        const QString at = file + suffix;
        const QByteArray name = QFile::encodeName(at);
        if (shape == QLatin1String("pipe")) {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (shape == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(at));
        } else if (shape == QLatin1String("socket")) {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // sun_path is a fixed array that must also hold the terminating NUL, so a path of its
            // full length or longer cannot be bound.
            if (size_t(name.size()) >= sizeof(addr.sun_path))
                QSKIP("the temporary directory's path is too long for a socket");
            qstrcpy(addr.sun_path, name.constData());
            // Binding creates the socket's entry in the file system; it stays after the descriptor
            // is closed.
            QVERIFY(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0);
            ::close(s);
        } else if (shape == QLatin1String("device")) {
            // The device is reached through a link, so this case also checks that the kind is
            // judged after following links.
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), at));
        } else if (shape == QLatin1String("broken link")) {
            // The link points at a name that is never created.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nikjer")), at));
        } else if (shape == QLatin1String("link to pipe")) {
            QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("cev"))).constData(), 0600) == 0);
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("cev")), at));
        } else if (shape == QLatin1String("link to file")) {
            QVERIFY(writeFile(dir.filePath(QStringLiteral("prava.db")), header(1, 1)));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("prava.db")), at));
        }
        const DatabaseFiles files = inspectDatabaseFiles(file);
        if (kind.isEmpty()) {
            QVERIFY(files.usable());
            QCOMPARE(files.refusal(QStringLiteral(" ")), QString());
            return;
        }
        // Exactly one entry is expected: the database or side file that is not a regular file is
        // reported, and nothing else.
        QCOMPARE(files.notFiles.size(), 1);
        QCOMPARE(files.notFiles.first().path, at);
        // isDatabase is true only for the database's own name, never for a side file.
        QCOMPARE(files.notFiles.first().isDatabase, suffix.isEmpty());
        QCOMPARE(fileKindText(files.notFiles.first().kind), kind);
        const QString text = files.refusal(QStringLiteral("\n"));
        // With a newline as the separator, the refusal puts the path on a line of its own.
        QVERIFY2(text.contains(QLatin1Char('\n') + QDir::toNativeSeparators(at) + QLatin1Char('\n')), qPrintable(text));
        QVERIFY2(text.contains(kind), qPrintable(text));
    }
};

KQZ_TEST_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
