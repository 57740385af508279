#include "ArchiveStream.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using namespace kqz;

namespace {

// An engine stand-in: media settings, a scripted disk drive and the statistics.
struct FakeOwner : TArchiveStreamOwner {
    bool span = false;
    qint64 capacity = 0;
    TReaction openReaction = AW_ABORT;
    bool verify = false;
    std::function<TReaction(int)> onDisk;
    QList<int> asked;
    qint64 written = 0, read = 0, verified = 0;

    bool streamSpanDisks() const override { return span; }
    bool streamEraseTargetDir() const override { return false; }
    TReaction streamVolumeOpenReaction() const override { return openReaction; }
    qint64 streamVolumeCapacity() const override { return capacity; }
    bool streamVerifyWrites() const override { return verify; }
    TReaction streamAskForDisk(int diskNo) override
    {
        asked << diskNo;
        return onDisk ? onDisk(diskNo) : AW_ABORT;
    }
    void streamBytesWritten(qint64 c) override { written += c; }
    void streamBytesRead(qint64 c) override { read += c; }
    void streamBytesVerified(qint64 c) override { verified += c; }
};

QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 4096) & 0xFF);
    return b;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestArchiveStream : public QObject {
    Q_OBJECT

private slots:
    void fileCrc_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<quint32>("crc");
        QTest::newRow("empty") << QByteArray() << 0xFFFFFFFFu;
        QTest::newRow("abc") << QByteArray("abc") << 0xCADBBE3Du;
        QTest::newRow("digits") << QByteArray("123456789") << 0x340BC6D9u;
    }

    void fileCrc()
    {
        QFETCH(QByteArray, content);
        QFETCH(quint32, crc);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("x")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(FileCrc(f.fileName()), crc);
        // The same register carried over pieces.
        quint32 r = 0xFFFFFFFFu;
        for (char c : content)
            r = CrcUpdate(r, &c, 1);
        QCOMPARE(r, crc);
    }

    void fileCrcOfMissingFileIsZero() { QCOMPARE(FileCrc(QStringLiteral("/nonexistent/file")), 0u); }

    void recordsRoundTripAndRefuseDamage()
    {
        ArchiveFileEntry e;
        e.Path = QStringLiteral("/dir/čšž.dat");
        e.Size = 4097;
        e.Crc = 0x12345678;
        e.Attributes = 0x21;
        e.Modified = 41621.5;
        char bytes[kArchiveEntrySize];
        e.encode(bytes);
        QCOMPARE(quint8(bytes[0]), quint8(12));
        QCOMPARE(QByteArray(bytes + 129, 4), QByteArray("\x01\x10\x00\x00", 4));
        const ArchiveFileEntry back = ArchiveFileEntry::decode(bytes);
        QCOMPARE(back.Path, e.Path);
        QCOMPARE(back.Size, e.Size);
        QCOMPARE(back.Crc, e.Crc);
        QCOMPARE(back.Attributes, e.Attributes);
        QCOMPARE(back.Modified, e.Modified);

        QVERIFY(back.Damage.isEmpty());
        // Damage of an entry is kept with it; the list goes on.
        char damaged[kArchiveEntrySize];
        std::memcpy(damaged, bytes, sizeof damaged);
        damaged[0] = char(129);   // longer than its capacity
        QVERIFY(ArchiveFileEntry::decode(damaged).DamagedPath);
        std::memcpy(damaged, bytes, sizeof damaged);
        damaged[132] = char(0x80);   // negative size
        const ArchiveFileEntry negative = ArchiveFileEntry::decode(damaged);
        QCOMPARE(negative.Damage, QStringLiteral("Damaged entry: negative file size"));
        QVERIFY(!negative.DamagedPath);
        QCOMPARE(negative.Path, e.Path);

        // A long comment is cut to 255 characters.
        ArchiveHeader h;
        h.Comment = QString(300, QLatin1Char('x'));
        char header[kArchiveHeaderSize];
        h.encode(header);
        QCOMPARE(QByteArray(header, 4), QByteArray("\xDD\xCC\xBB\x7A", 4));
        QCOMPARE(quint8(header[7]), quint8(255));
        QCOMPARE(ArchiveHeader::decode(header).Comment.size(), 255);
    }

    void archiveDates()
    {
        // Two-second precision, local time, days since 30.12.1899.
        const QDateTime t(QDate(2013, 12, 13), QTime(14, 5, 7, 600), Qt::LocalTime);
        const double v = ToArchiveDate(t);
        QCOMPARE(std::floor(v), double(QDate(1899, 12, 30).daysTo(QDate(2013, 12, 13))));
        QCOMPARE(FromArchiveDate(v), QDateTime(QDate(2013, 12, 13), QTime(14, 5, 6), Qt::LocalTime));
        QCOMPARE(FromArchiveDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::LocalTime));
        QVERIFY(!FromArchiveDate(std::nan("")).isValid());
        QVERIFY(!FromArchiveDate(1e300).isValid());
    }

    void volumeNames()
    {
        QCOMPARE(ArchiveVolumeName(QStringLiteral("A121326"), 1), QStringLiteral("A121326.001"));
        QCOMPARE(ArchiveVolumeName(QStringLiteral("A121326"), 10), QStringLiteral("A121326.010"));
        QCOMPARE(ArchiveVolumeName(QStringLiteral("A121326"), 1000), QStringLiteral("A121326.1000"));
    }

    void writesWholeBuffers()
    {
        QTemporaryDir dir;
        FakeOwner owner;
        const QString path = dir.filePath(QStringLiteral("sub/arh"));
        {
            TArchiveStream s(owner, TArchiveStream::Writing, path);
            s.Write("abc", 3);
            s.Close();
        }
        QCOMPARE(QFileInfo(path).size(), qint64(kArchiveBufferSize));
        QCOMPARE(owner.written, qint64(kArchiveBufferSize));   // the filler counts as written
        QCOMPARE(readFile(path).left(3), QByteArray("abc"));
    }

    void shortArchiveIsEarlyEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arh"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pattern(5000));
        f.close();
        FakeOwner owner;
        TArchiveStream s(owner, TArchiveStream::Reading, path);
        char buffer[5000];
        try {
            s.Read(buffer, 5000);
            QFAIL("no error");
        } catch (const EUB_BackupReadError &e) {
            QCOMPARE(e.message(), QStringLiteral("Early end of file detected"));
        }
    }

    void missingArchiveCannotBeOpened()
    {
        FakeOwner owner;
        QVERIFY_THROWS_EXCEPTION(EUB_CreateStreamError, TArchiveStream(owner, TArchiveStream::Reading, QStringLiteral("/nonexistent/arh")));
    }

    void fullDiskWithoutSpanning()
    {
        QTemporaryDir dir;
        FakeOwner owner;
        owner.capacity = 2 * kArchiveBufferSize + 100;
        TArchiveStream s(owner, TArchiveStream::Writing, dir.filePath(QStringLiteral("arh")));
        const QByteArray data = pattern(5 * kArchiveBufferSize);
        try {
            s.Write(data.constData(), data.size());
            QFAIL("no error");
        } catch (const EUB_DiskFullError &e) {
            QCOMPARE(e.message(), QStringLiteral("Disk full during write of archive"));
        }
    }

    // Three "diskettes": a volume leaves the drive when the next one is asked for.
    void spansVolumesAndReadsThemBack()
    {
        QTemporaryDir dir;
        const QString drive = dir.filePath(QStringLiteral("a"));
        QVERIFY(QDir().mkpath(drive));
        FakeOwner owner;
        owner.span = true;
        owner.verify = true;
        owner.capacity = 3 * kArchiveBufferSize + 1000;   // every volume ends with a piece of a buffer
        owner.onDisk = [&](int disk) {
            const QString name = QStringLiteral("arh.%1").arg(disk - 1, 3, 10, QLatin1Char('0'));
            QDir().mkpath(dir.filePath(QStringLiteral("disk%1").arg(disk - 1)));
            QFile::rename(drive + QLatin1Char('/') + name, dir.filePath(QStringLiteral("disk%1/").arg(disk - 1)) + name);
            return AW_IGNORE;
        };
        const QByteArray data = pattern(8 * kArchiveBufferSize + 123);
        {
            // An extension given with spanning is dropped.
            TArchiveStream s(owner, TArchiveStream::Writing, drive + QStringLiteral("/arh.xyz"));
            s.Write(data.constData(), data.size());
            s.Close();
        }
        QCOMPARE(owner.asked, (QList<int>{2, 3}));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("disk1/arh.001"))).size(), qint64(3 * kArchiveBufferSize + 1000));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("disk2/arh.002"))).size(), qint64(3 * kArchiveBufferSize + 1000));
        QCOMPARE(QFileInfo(drive + QStringLiteral("/arh.003")).size(), qint64(3 * kArchiveBufferSize));
        QCOMPARE(owner.verified, qint64(9 * kArchiveBufferSize));

        // Reading: the diskettes go back into the drive when asked for; short pieces are skipped.
        FakeOwner reader;
        reader.span = true;
        QFile::rename(drive + QStringLiteral("/arh.003"), dir.filePath(QStringLiteral("disk3.003")));
        QFile::rename(dir.filePath(QStringLiteral("disk1/arh.001")), drive + QStringLiteral("/arh.001"));
        reader.onDisk = [&](int disk) {
            const QString name = QStringLiteral("arh.%1").arg(disk - 1, 3, 10, QLatin1Char('0'));
            QFile::remove(drive + QLatin1Char('/') + name);
            if (disk == 2)
                QFile::rename(dir.filePath(QStringLiteral("disk2/arh.002")), drive + QStringLiteral("/arh.002"));
            else
                QFile::rename(dir.filePath(QStringLiteral("disk3.003")), drive + QStringLiteral("/arh.003"));
            return AW_IGNORE;
        };
        TArchiveStream s(reader, TArchiveStream::Reading, drive + QStringLiteral("/arh"));
        QByteArray back(data.size(), Qt::Uninitialized);
        QCOMPARE(s.Read(back.data(), back.size()), qint64(data.size()));
        QCOMPARE(back, data);
        QCOMPARE(reader.asked, (QList<int>{2, 3}));
    }

    void missingVolume_data()
    {
        QTest::addColumn<int>("reaction");
        QTest::addColumn<bool>("abortAtPrompt");
        QTest::addColumn<int>("code");
        QTest::newRow("prompt aborted") << int(AW_RETRY) << true << 12;
        QTest::newRow("open error aborts") << int(AW_ABORT) << false << 7;
    }

    void missingVolume()
    {
        QFETCH(int, reaction);
        QFETCH(bool, abortAtPrompt);
        QFETCH(int, code);
        QTemporaryDir dir;
        FakeOwner writer;
        writer.span = true;
        writer.capacity = 2 * kArchiveBufferSize;
        writer.onDisk = [&](int disk) {
            QFile::rename(dir.filePath(QStringLiteral("arh.%1").arg(disk - 1, 3, 10, QLatin1Char('0'))),
                          dir.filePath(QStringLiteral("gone%1").arg(disk - 1)));
            return AW_IGNORE;
        };
        const QByteArray data = pattern(5 * kArchiveBufferSize);
        {
            TArchiveStream s(writer, TArchiveStream::Writing, dir.filePath(QStringLiteral("arh")));
            s.Write(data.constData(), data.size());
            s.Close();
        }
        QFile::rename(dir.filePath(QStringLiteral("gone1")), dir.filePath(QStringLiteral("arh.001")));
        // Volume 2 is lost.
        FakeOwner reader;
        reader.span = true;
        reader.openReaction = TReaction(reaction);
        // The first diskette comes out, and no second one goes in.
        reader.onDisk = [&](int) {
            QFile::remove(dir.filePath(QStringLiteral("arh.001")));
            return abortAtPrompt ? AW_ABORT : AW_IGNORE;
        };
        TArchiveStream s(reader, TArchiveStream::Reading, dir.filePath(QStringLiteral("arh")));
        QByteArray back(data.size(), Qt::Uninitialized);
        try {
            s.Read(back.data(), back.size());
            QFAIL("no error");
        } catch (const EUB_Error &e) {
            QCOMPARE(e.code(), code);
        }
    }
};

KQZ_TEST_MAIN(TestArchiveStream)
#include "tst_archivestream.moc"
