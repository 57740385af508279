// Files written whole or not at all: a file put in place of another keeps the old one on any
// failure, a write that a device takes only in part goes on until the real failure, and every
// reason is given in Slovene.

#include "durablefile.h"
#include "testenv.h"

#include "../delivery/smalldisk.h"
#include "besidefiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include <sys/stat.h>

using namespace kqz;

namespace {

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeRaw(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Takes at most `piece` bytes a write and refuses once `room` bytes are taken, as a full disk
// does.
class SmallDevice : public QIODevice {
public:
    SmallDevice(qint64 piece, qint64 room) : m_piece(piece), m_room(room) {}
    QByteArray taken;
    int writes = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        ++writes;
        const qint64 n = qMin(qMin(len, m_piece), m_room - taken.size());
        if (n <= 0) {
            setErrorString(QStringLiteral("Naprava je polna."));
            return -1;
        }
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_piece;
    qint64 m_room;
};

} // namespace

class TestDurableFile : public QObject {
    Q_OBJECT

private slots:
    // A disk that fills up on the way: false with the cause, the old file as it was and nothing
    // beside it; with room again the new file is written whole.
    void aFullDiskKeepsTheOldFile()
    {
        test::SmallDisk disk;
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        const QString file = disk.path(QStringLiteral("PrepisMorvik2013.log"));
        const QByteArray old = "prej\r\n";
        QVERIFY(writeRaw(file, old));
        QVERIFY(disk.fillLeaving(4096));
        const QByteArray bytes(9000, 'x');
        QString why;
        QVERIFY(!writeFileWhole(file, bytes, &why));
        QCOMPARE(why, QStringLiteral("Na disku ni več prostora."));
        QCOMPARE(readAll(file), old);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral("filler"), QStringLiteral("PrepisMorvik2013.log")}));
        QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
        QVERIFY(writeFileWhole(file, bytes, &why));
        QCOMPARE(readAll(file), bytes);
    }

    void aFileThatCannotBeCreatedSaysWhy()
    {
        QTemporaryDir dir;
        QString why;
        QVERIFY(!writeFileWhole(dir.filePath(QStringLiteral("ni/mape/datoteka.txt")), "abc", &why));
        QCOMPARE(why, QStringLiteral("Datoteke ni mogoče odpreti."));
        // a directory under the name
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mapa")));
        QVERIFY(!writeFileWhole(dir.filePath(QStringLiteral("mapa")), "abc", &why));
        QVERIFY2(!why.isEmpty() && !why.contains(QStringLiteral("rror")), qPrintable(why));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("mapa"))).isDir());
    }

    // A link at the file's name: followed where the user made it (the settings, a delivery
    // file), taken away where the file is the program's own; then what it led to, or was meant
    // to lead to, is left as it was, byte for byte and rights, and the file is at the name.
    void linkAtTheName_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<bool>("privateFile");
        QTest::newRow("followed") << false << false << false;
        QTest::newRow("followed, private") << false << false << true;
        QTest::newRow("replaced") << true << false << false;
        QTest::newRow("replaced, private") << true << false << true;
        QTest::newRow("replaced, leading nowhere") << true << true << true;
    }
    void linkAtTheName()
    {
        QFETCH(bool, replace);
        QFETCH(bool, dangling);
        QFETCH(bool, privateFile);
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("drugje.txt"));
        const QByteArray theirs(3000, 'u');
        const QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (!dangling) {
            QVERIFY(writeRaw(elsewhere, theirs));
            QVERIFY(QFile::setPermissions(elsewhere, rights));
        }
        const QString file = dir.filePath(QStringLiteral("lastna.txt"));
        QVERIFY(QFile::link(elsewhere, file));
        QVERIFY(isLink(file));
        const LinkAtName links = replace ? LinkAtName::Replace : LinkAtName::Follow;
        QString why;
        QVERIFY2(privateFile ? writePrivateFileWhole(file, "novo", &why, links) : writeFileWhole(file, "novo", &why, links), qPrintable(why));
        QCOMPARE(readAll(file), QByteArray("novo"));
        QCOMPARE(isLink(file), !replace);
        if (!replace) {
            QCOMPARE(readAll(elsewhere), QByteArray("novo"));
            return;
        }
        if (dangling) {
            QVERIFY(!QFileInfo::exists(elsewhere));
        } else {
            QCOMPARE(readAll(elsewhere), theirs);
            QCOMPARE(QFile::permissions(elsewhere), rights | QFileDevice::ReadUser | QFileDevice::WriteUser);
        }
        // A file, not a link, is just written.
        QVERIFY(writePrivateFileWhole(file, "spet", &why, links));
        QCOMPARE(readAll(file), QByteArray("spet"));
        QVERIFY(!removeLink(file));
        QVERIFY(QFileInfo::exists(file));
    }

    // A file another writer writes by its name goes beside the target first: only a file found
    // whole takes the target's place, private to its owner, where the user's link leads or in
    // place of a link the program does not follow; one that is not whole leaves the old file
    // and nothing beside it.
    void fileWrittenBeside_data()
    {
        QTest::addColumn<QString>("before");   // "none", "file", "link" (to a file elsewhere)
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("whole");
        QTest::newRow("new file") << QStringLiteral("none") << false << true;
        QTest::newRow("over a file") << QStringLiteral("file") << false << true;
        QTest::newRow("through the user's link") << QStringLiteral("link") << false << true;
        QTest::newRow("in place of a link") << QStringLiteral("link") << true << true;
        QTest::newRow("not whole, over a file") << QStringLiteral("file") << false << false;
        QTest::newRow("not whole, through a link") << QStringLiteral("link") << false << false;
    }
    void fileWrittenBeside()
    {
        QFETCH(QString, before);
        QFETCH(bool, replace);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        QDir().mkdir(dir.filePath(QStringLiteral("drugje")));
        const QString file = dir.filePath(QStringLiteral("izpis.pdf"));
        const QString elsewhere = dir.filePath(QStringLiteral("drugje/izpis.pdf"));
        const QByteArray old(5000, 'o');
        const QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser | QFileDevice::ReadOther;
        if (before != QLatin1String("none")) {
            const QString real = before == QLatin1String("link") ? elsewhere : file;
            QVERIFY(writeRaw(real, old));
            QVERIFY(QFile::setPermissions(real, rights));
            if (before == QLatin1String("link"))
                QVERIFY(QFile::link(elsewhere, file));
        }
        QString why;
        {
            FileBeside beside(file, replace ? LinkAtName::Replace : LinkAtName::Follow);
            QVERIFY2(beside.create(&why), qPrintable(why));
            QVERIFY(QFileInfo(beside.path()).fileName().endsWith(QLatin1String(".pdf")));
            QVERIFY(writeRaw(beside.path(), "novo"));
            QByteArray seen;
            const bool done = beside.commit([&](QByteArrayView bytes) {
                seen = bytes.toByteArray();
                return whole;
            }, &why);
            QCOMPARE(done, whole);
            QCOMPARE(seen, QByteArray("novo"));
            if (!whole)
                QCOMPARE(why, QStringLiteral("Datoteka ni bila zapisana cela."));
        }
        // Nothing beside the file but what was there.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(names, before == QLatin1String("none") && !whole ? QStringList() : QStringList{QStringLiteral("izpis.pdf")});
        QCOMPARE(QDir(dir.filePath(QStringLiteral("drugje"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 before == QLatin1String("link") ? QStringList{QStringLiteral("izpis.pdf")} : QStringList());
        const bool followed = before == QLatin1String("link") && !replace;
        QCOMPARE(isLink(file), followed);
        const QString written = followed ? elsewhere : file;
        QCOMPARE(readAll(written), whole ? QByteArray("novo") : old);
        QCOMPARE(QFile::permissions(written), whole ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                                                    : rights);
        if (replace)
            QCOMPARE(readAll(elsewhere), old);
    }

    // Appending and cutting back never go through a link at the file's name: the file it leads
    // to (or the name it leads to) is left as it was.
    void appendAndCutRefuseALink_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("append, to a file") << true << false;
        QTest::newRow("append, to nowhere") << true << true;
        QTest::newRow("cut back, to a file") << false << false;
    }
    void appendAndCutRefuseALink()
    {
        QFETCH(bool, append);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("drugje.txt"));
        if (!dangling)
            QVERIFY(writeRaw(elsewhere, "0123456789"));
        const QString file = dir.filePath(QStringLiteral("VIR_uvozeni.dat"));
        QVERIFY(QFile::link(elsewhere, file));
        QString why;
        QVERIFY(append ? !appendAndSync(file, "vrstica\r\n", &why) : !truncateAndSync(file, 2, &why));
        QCOMPARE(why, QStringLiteral("Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše."));
        QCOMPARE(readAll(elsewhere), dangling ? QByteArray("<missing>") : QByteArray("0123456789"));
        QVERIFY(isLink(file));
    }

    // Reading only what is a file: a pipe is never waited on, a directory or a device never
    // opened; a link to a file is followed.
    void openingOnlyAFileForReading_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("reason");   // what the user is told stands there instead
        QTest::newRow("file") << "file" << true << QString();
        QTest::newRow("link to a file") << "link" << true << QString();
        QTest::newRow("pipe") << "pipe" << false << notRegularFileText();
        QTest::newRow("directory") << "directory" << false << QStringLiteral("Ime pripada mapi, ne datoteki.");
        QTest::newRow("link to a device") << "device" << false << notRegularFileText();
        QTest::newRow("link to nowhere") << "nowhere" << false << QStringLiteral("Na tem mestu je povezava, ki ne vodi do datoteke.");
        QTest::newRow("nothing") << "" << false << QStringLiteral("Na tem mestu ni datoteke.");
    }
    void openingOnlyAFileForReading()
    {
        QFETCH(QString, shape);
        QFETCH(bool, opened);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("morvik.db"));
        const QString elsewhere = dir.filePath(QStringLiteral("drugje"));
        QVERIFY(writeRaw(elsewhere, "0123456789"));
        if (shape == QLatin1String("file"))
            QVERIFY(writeRaw(file, "0123456789"));
        else if (shape == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere, file));
        else if (shape == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (shape == QLatin1String("directory"))
            QVERIFY(QDir().mkdir(file));
        else if (shape == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        else if (shape == QLatin1String("nowhere"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nikjer")), file));
        QFile f;
        QString why;
        QCOMPARE(openRegularFileForReading(f, file, &why), opened);
        QCOMPARE(f.isOpen(), opened);
        QCOMPARE(why, reason);
        if (opened)
            QCOMPARE(f.readAll(), QByteArray("0123456789"));
    }

    // Cutting a file back: a longer file is cut, a shorter one is done; a missing file is no
    // success, in a folder that is there (an empty mount point) or not: it may come back.
    void cuttingBackAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");   // "<missing>": no file
        QTest::addColumn<bool>("done");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("longer") << QStringLiteral("VIR_uvozeni.dat") << QByteArray("0123456789abcdefghij") << true << QByteArray("0123456789");
        QTest::newRow("as long") << QStringLiteral("VIR_uvozeni.dat") << QByteArray("0123456789") << true << QByteArray("0123456789");
        QTest::newRow("shorter") << QStringLiteral("VIR_uvozeni.dat") << QByteArray("01234") << true << QByteArray("01234");
        QTest::newRow("missing file") << QStringLiteral("VIR_uvozeni.dat") << QByteArray("<missing>") << false << QByteArray("<missing>");
        QTest::newRow("missing folder") << QStringLiteral("USB/VIR_uvozeni.dat") << QByteArray("<missing>") << false << QByteArray("<missing>");
    }
    void cuttingBackAFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(bool, done);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (before != "<missing>")
            QVERIFY(writeRaw(file, before));
        QString why;
        QCOMPARE(truncateAndSync(file, 10, &why), done);
        QCOMPARE(readAll(file), after);
        if (done)
            QVERIFY(why.isEmpty());
        else if (name.contains(QLatin1Char('/')))
            QCOMPARE(why, QStringLiteral("Mapa datoteke ne obstaja ali ni dosegljiva."));
        else
            QCOMPARE(why, QStringLiteral("Datoteke ni; morda je na nosilcu podatkov, ki ni priključen."));
    }

    // A device that takes only a part of each write is given the rest; its refusal ends the
    // writing with its reason.
    void partialWritesGoOn_data()
    {
        QTest::addColumn<qint64>("piece");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("whole");
        QTest::newRow("taken at once") << qint64(1000) << qint64(1000) << true;
        QTest::newRow("in pieces") << qint64(7) << qint64(1000) << true;
        QTest::newRow("full after a part") << qint64(64) << qint64(300) << false;
        QTest::newRow("full from the start") << qint64(64) << qint64(0) << false;
    }
    void partialWritesGoOn()
    {
        QFETCH(qint64, piece);
        QFETCH(qint64, room);
        QFETCH(bool, whole);
        SmallDevice device(piece, room);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QByteArray bytes;
        for (int i = 0; i < 500; ++i)
            bytes += char('a' + i % 26);
        QString why;
        QCOMPARE(writeAll(device, bytes, &why), whole);
        if (whole) {
            QCOMPARE(device.taken, bytes);
            QVERIFY(why.isEmpty());
        } else {
            QCOMPARE(device.taken, bytes.left(room));
            QCOMPARE(why, QStringLiteral("Naprava je polna."));
        }
    }

    // A FIFO at the name of a file of the program's own: every writer refuses it at once, with
    // the reason in words (never a number), instead of waiting for a reader for good, and leaves
    // it there; a write that puts a new file in the name's place takes the FIFO's place.
    void aPipeAtTheNameIsNotWaitedOn_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("append") << QStringLiteral("append");
        QTest::newRow("cut back") << QStringLiteral("cut back");
        QTest::newRow("open own, append") << QStringLiteral("open own, append");
        QTest::newRow("open own, read and write") << QStringLiteral("open own, read and write");
        QTest::newRow("whole, in place of a link") << QStringLiteral("replace");
    }
    void aPipeAtTheNameIsNotWaitedOn()
    {
        QFETCH(QString, writer);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("VIR_uvozeni.dat"));
        QVERIFY(test::makePipe(file));
        test::PipeWatchdog watch({file}, std::chrono::seconds(30));
        QString why;
        bool done = false;
        if (writer == QLatin1String("append")) {
            done = appendAndSync(file, "vrstica\r\n", &why);
        } else if (writer == QLatin1String("cut back")) {
            done = truncateAndSync(file, 0, &why);
        } else if (writer.startsWith(QLatin1String("open own"))) {
            QFile f(file);
            done = openOwnFile(f, writer.endsWith(QLatin1String("append")) ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::ReadWrite | QIODevice::Truncate, &why);
        } else {
            done = writePrivateFileWhole(file, "novo", &why, LinkAtName::Replace);
        }
        QVERIFY2(!watch.stop(), "the writer waited on the pipe");
        if (writer == QLatin1String("replace")) {
            QVERIFY2(done, qPrintable(why));
            QVERIFY(isRegularFile(file));
            QCOMPARE(readAll(file), QByteArray("novo"));
            QCOMPARE(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
            return;
        }
        QVERIFY(!done);
        QCOMPARE(why, QStringLiteral("Na mestu datoteke ni navadna datoteka, ampak cev ali naprava; program je ne odpre."));
        QVERIFY(isSpecialFile(file));
        QVERIFY(!isRegularFile(file));
    }

    // A file of the program's own written in place of a link, with a link put at its name after
    // any check (here: when the new file beside it has been made): the rename takes the link
    // away, never follows it. Something put at the new file's own name instead makes the write
    // fail in words, with nothing written through it, and the old file stays as it was.
    void aLateLinkIsNeverFollowed_data()
    {
        QTest::addColumn<QString>("put");   // what is put where
        QTest::addColumn<bool>("done");
        QTest::newRow("link at the name") << QStringLiteral("link at the name") << true;
        QTest::newRow("link at the new file's name") << QStringLiteral("link beside") << false;
        QTest::newRow("file at the new file's name") << QStringLiteral("file beside") << false;
    }
    void aLateLinkIsNeverFollowed()
    {
        QFETCH(QString, put);
        QFETCH(bool, done);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prenos.log"));
        const QString elsewhere = dir.filePath(QStringLiteral(".profile"));
        const QString foreign = dir.filePath(QStringLiteral("tuja"));
        QVERIFY(writeRaw(file, "staro"));
        QVERIFY(writeRaw(elsewhere, "export PATH=/usr/bin\n"));
        QVERIFY(writeRaw(foreign, "tuja"));
        QString beside;
        setFileBesideCreatedHook([&](const QString &name) {
            beside = name;
            if (put == QLatin1String("link at the name")) {
                QFile::remove(file);
                QFile::link(elsewhere, file);
            } else {
                QFile::remove(name);
                if (put == QLatin1String("link beside"))
                    QFile::link(elsewhere, name);
                else
                    QFile::rename(foreign, name);
            }
        });
        const auto noHook = qScopeGuard([] { setFileBesideCreatedHook({}); });
        QString why;
        QCOMPARE(writePrivateFileWhole(file, "novo", &why, LinkAtName::Replace), done);
        QVERIFY(!beside.isEmpty());
        QCOMPARE(readAll(elsewhere), QByteArray("export PATH=/usr/bin\n"));
        QVERIFY(!isLink(file));
        if (done) {
            QCOMPARE(readAll(file), QByteArray("novo"));
            QVERIFY(!QFileInfo::exists(beside));
            return;
        }
        QCOMPARE(why, QStringLiteral("Novo datoteko ob ciljni je med pisanjem zamenjala druga datoteka ali povezava; "
                                     "program je ni postavil na mesto ciljne."));
        QCOMPARE(readAll(file), QByteArray("staro"));
        // What was put there is not the program's: it stays.
        if (put == QLatin1String("file beside"))
            QCOMPARE(readAll(beside), QByteArray("tuja"));
        else
            QVERIFY(isLink(beside));
    }

    // A cause the user can act on is said in words; one without words of its own still says
    // what failed.
    void reasonsAreWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("FIFO without a reader") << int(ENXIO) << QStringLiteral("Na mestu datoteke ni navadna datoteka, ampak cev ali naprava; program je ne odpre.");
        QTest::newRow("busy") << int(EBUSY) << QStringLiteral("Datoteko ali mapo uporablja drug program.");
        QTest::newRow("too many files") << int(EMFILE) << QStringLiteral("Odprtih je preveč datotek.");
        QTest::newRow("unknown") << int(EDOM) << QStringLiteral("Napaka sistema pri dostopu do datoteke (številka napake %1).").arg(EDOM);
    }
    void reasonsAreWords()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(fileErrorText(error), text);
    }
};

KQZ_TEST_MAIN(TestDurableFile)
#include "tst_durablefile.moc"
