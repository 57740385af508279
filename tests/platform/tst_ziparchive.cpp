// The zip archive of a delivery file: one entry under the file's name, deflated, in a new
// archive each time; failures leave no archive behind.

#include "testenv.h"
#include "ziptools.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>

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
};

KQZ_TEST_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
