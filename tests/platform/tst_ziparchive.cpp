// The zip archive of a delivery file: one entry under the file's name, deflated, in a new
// archive each time; failures leave no archive behind.

#include "besidefiles.h"
#include "testenv.h"
#include "ziptools.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kqz;
using kqz::test::zipEntries;

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The file's rights as `ls -l` shows them (0644), -1 when it is missing.
int fileMode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    // The archive holds what the delivery file holds: only its owner may read it, whatever the
    // umask.
    void packsOneFileDeflated()
    {
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("VIR.DAT"));
        QByteArray text;
        for (int i = 0; i < 500; ++i)
            text += "1312345679" + QByteArray::number(i).rightJustified(7, '0') + "76543218JANEZ \x8a\r\n";
        writeFile(file, text);
        const ZipResult r = zipSingleFile(file, dir.filePath(QStringLiteral("VIR.zip")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.size, QFileInfo(dir.filePath(QStringLiteral("VIR.zip"))).size());
        QVERIFY(r.size < text.size() / 4);
        const auto entries = zipEntries(dir.filePath(QStringLiteral("VIR.zip")));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).name, QStringLiteral("VIR.DAT"));
        QCOMPARE(entries.at(0).method, int(ZIP_CM_DEFLATE));
        QCOMPARE(entries.at(0).data, text);
        QCOMPARE(fileMode(dir.filePath(QStringLiteral("VIR.zip"))), 0600);
    }

    void aSecondPackingHoldsOnlyItsOwnFile()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("OUT.zip"));
        writeFile(dir.filePath(QStringLiteral("VIR.DAT")), "first\r\n");
        writeFile(dir.filePath(QStringLiteral("VIROBR.DAT")), "second\r\n");
        QVERIFY(zipSingleFile(dir.filePath(QStringLiteral("VIR.DAT")), archive).ok);
        QVERIFY(zipSingleFile(dir.filePath(QStringLiteral("VIROBR.DAT")), archive).ok);
        const auto entries = zipEntries(archive);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).name, QStringLiteral("VIROBR.DAT"));
        QCOMPARE(entries.at(0).data, QByteArray("second\r\n"));
    }

    void failuresLeaveNoArchive_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("archiveName");
        QTest::newRow("no file") << false << QStringLiteral("VIR.zip");
        QTest::newRow("no directory for the archive") << true << QStringLiteral("missing/VIR.zip");
    }
    void failuresLeaveNoArchive()
    {
        QFETCH(bool, fileThere);
        QFETCH(QString, archiveName);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("VIR.DAT"));
        if (fileThere)
            writeFile(file, "x\r\n");
        // A stale archive of an earlier delivery must not survive to be taken for this one.
        writeFile(dir.filePath(QStringLiteral("VIR.zip")), "stale");
        const ZipResult r = zipSingleFile(file, dir.filePath(archiveName));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(archiveName)));
    }

    // The delivery file's writer has just put a file at the name, taking away any link there: a
    // link, a FIFO or a folder found there now is not that file. It is refused with its reason,
    // never followed into another file of the user nor waited on, and no archive is left.
    void whatIsNoFileOfTheWriterIsRefused_data()
    {
        QTest::addColumn<QString>("put");
        QTest::newRow("a link to a file of the user") << QStringLiteral("link");
        QTest::newRow("a link to a FIFO") << QStringLiteral("link to fifo");
        QTest::newRow("a link to nowhere") << QStringLiteral("dangling");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }
    void whatIsNoFileOfTheWriterIsRefused()
    {
        QFETCH(QString, put);
        QTemporaryDir dir, home;
        const QString file = dir.filePath(QStringLiteral("VIR.DAT"));
        const QString archive = dir.filePath(QStringLiteral("VIR.zip"));
        const QString mine = home.filePath(QStringLiteral("zasebno.txt"));
        const QString pipe = home.filePath(QStringLiteral("cev"));
        writeFile(mine, "davčne številke\r\n");
        QVERIFY(test::makePipe(pipe));
        if (put == QLatin1String("link"))
            QVERIFY(QFile::link(mine, file));
        else if (put == QLatin1String("link to fifo"))
            QVERIFY(QFile::link(pipe, file));
        else if (put == QLatin1String("dangling"))
            QVERIFY(QFile::link(home.filePath(QStringLiteral("nic")), file));
        else if (put == QLatin1String("fifo"))
            QCOMPARE(::link(QFile::encodeName(pipe).constData(), QFile::encodeName(file).constData()), 0);
        else
            QVERIFY(QDir().mkdir(file));
        writeFile(archive, "stale");
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        const ZipResult r = zipSingleFile(file, archive);
        QVERIFY2(!watch.stop(), "the packing waited on a pipe");
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("Datoteke ") + file + QStringLiteral(" ni mogoče prebrati: ")), qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(archive));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral(".zip")).isEmpty());
    }

    // The name swapped in turn for a link to another file of the user and for a FIFO while
    // deliveries are packed: an archive holds the delivery file and nothing else, or there is
    // none; the packing never waits on the pipe.
    void aNameSwappedWhilePackingPacksOnlyTheDeliveryFile()
    {
        QTemporaryDir dir, home;
        const QString file = dir.filePath(QStringLiteral("VIR.DAT"));
        const QString archive = dir.filePath(QStringLiteral("VIR.zip"));
        const QString delivered = dir.filePath(QStringLiteral("vir.datoteka"));
        const QString link = dir.filePath(QStringLiteral("vir.povezava"));
        const QString pipe = dir.filePath(QStringLiteral("vir.cev"));
        const QString mine = home.filePath(QStringLiteral("zasebno.txt"));
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "1312345679" + QByteArray::number(i).rightJustified(7, '0') + "76543218JANEZ\r\n";
        writeFile(delivered, text);
        writeFile(mine, "davčne številke drugih\r\n");
        QVERIFY(QFile::link(mine, link));
        QVERIFY(test::makePipe(pipe));
        QVERIFY(QFile::copy(delivered, file));
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const QByteArray name = QFile::encodeName(file);
            const QByteArray next = QFile::encodeName(dir.filePath(QStringLiteral("VIR.DAT.nov")));
            const QByteArray in[] = {QFile::encodeName(delivered), QFile::encodeName(link), QFile::encodeName(delivered),
                                     QFile::encodeName(pipe)};
            // link() takes a link itself, not what it leads to; the rename puts each at the name at once.
            for (unsigned i = 0; !stop; ++i) {
                ::unlink(next.constData());
                if (::link(in[i % 4].constData(), next.constData()) == 0)
                    ::rename(next.constData(), name.constData());
            }
        });
        const auto joined = qScopeGuard([&] {
            stop = true;
            swapper.join();
        });
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        QStringList wrong;
        int packed = 0;
        for (int i = 0; i < 200; ++i) {
            const ZipResult r = zipSingleFile(file, archive);
            if (!r.ok) {
                if (QFileInfo::exists(archive))
                    wrong << QStringLiteral("an archive left after: ") + r.error;
                continue;
            }
            ++packed;
            const auto entries = zipEntries(archive);
            if (entries.size() != 1 || entries.at(0).data != text)
                wrong << QStringLiteral("packed: ") + QString::fromUtf8(entries.value(0).data.left(40));
        }
        QVERIFY2(!watch.stop(), "the packing waited on a pipe");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        qDebug("%d of 200 packings made an archive", packed);
    }
};

KQZ_TEST_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
