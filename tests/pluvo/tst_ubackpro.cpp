/*
 * Exercises the backup engine TUBackPro end to end with Qt Test. Each slot builds source trees or
 * hand-made archives in a temporary directory, runs Backup or Restore through the Engine wrapper,
 * and checks result codes, archive bytes, restored files, logs and file modes. The helpers in the
 * anonymous namespace do the rest of the work. buildArchive lays out an archive byte by byte, so
 * tests can damage exact offsets: a 263-byte header, a 4-byte count, 150-byte entries, then each
 * file's blocks with 10-byte headers and a 10-byte zero end block, padded to 4096. snapshot and
 * compareTrees compare directory trees, and runSql and incomeRows drive SQLite directly. init and
 * cleanup give every test function, and every data row, a fresh TestEnvironment, so dialog answers
 * set on env never carry over.
 */
#include "UBackPro.h"
#include "LogFile.h"
#include "codepage.h"
#include "fileattributes.h"
#include "archivefiles.h"
#include "besidefiles.h"
#include "durablefile.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <QtEndian>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kqz;
using namespace kqz::test;

namespace {
// The file's rights as `ls -l` shows them (0644), -1 when it is missing.
int fileMode(const QString &path)
{
    struct stat st;
    // stat follows links, so a link reports the rights of what it leads to, and a dangling link
    // gives -1. The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file type.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

namespace {

// Deterministic text of exactly `size` bytes. Its repeated numbered lines compress well under
// zlib, unlike randomBytes, which tests use where a block must stay raw.
QByteArray text(int size)
{
    QByteArray b;
    int i = 0;
    // Whole lines are appended until the length is reached or passed; the last line usually
    // overshoots.
    while (b.size() < size)
        b += "Vrstica " + QByteArray::number(i++) + " podatkov za dohodnino;\n";
    // left() trims the overshoot, so text(4096) is exactly one archive block; text(0) is empty.
    return b.left(size);
}

QByteArray le32(quint32 v)
{
    // Four bytes, low byte first: le32(1) is 01 00 00 00, le32(4096) is 00 10 00 00.
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A length-prefixed field: one length byte, the bytes, then zeros up to `capacity`, so capacity +
// 1 bytes in all. counted("Arhiv", 255) is 1 + 5 + 250 = 256 bytes. The length byte is a plain
// char, so it holds sizes up to 255 only.
QByteArray counted(const QByteArray &s, int capacity) { return char(s.size()) + s + QByteArray(capacity - s.size(), '\0'); }

// An archive built by hand: raw blocks, no cipher; paths and contents as given; Crc 0 when the
// checksums are off.
QByteArray buildArchive(const QList<std::pair<QString, QByteArray>> &files, quint8 encrypted = 0, bool crcs = true)
{
    // Header: the four magic bytes, three single bytes with the cipher flag in the middle, and a
    // 256-byte empty comment, 4 + 3 + 256 = 263 bytes. entryAt and the tests' fixed offsets such
    // as 263 and 417 depend on this size.
    QByteArray a = le32(kArchiveMagic) + char(0) + char(encrypted) + char(0) + counted("", 255);
    // The entry count sits at offset 263; tests overwrite it there to fake zero or impossible
    // counts.
    a += le32(quint32(files.size()));
    for (const auto &[path, content] : files) {
        // Each entry encodes to kArchiveEntrySize bytes. oneFileArchiveLayout shows the layout: a
        // 129-byte path field, size at +129, CRC at +133, attributes, an 8-byte date and one
        // closing byte, 150 in all.
        ArchiveFileEntry e;
        e.Path = path;
        e.Size = qint32(content.size());
        // The running CRC starts from all ones and is stored as it ends. For an empty file that is
        // 0xFFFFFFFF itself, which emptyFileAndBlockEdges expects from the engine too. With crcs
        // off the field is 0, and the restore must then be run with NoFileCRCs.
        e.Crc = crcs ? CrcUpdate(0xFFFFFFFFu, content.constData(), content.size()) : 0;
        e.Attributes = 0x20;
        // A fixed date keeps the archive the same on every run, so byte offsets and contents can
        // be compared.
        e.Modified = ToArchiveDate(QDateTime(QDate(2013, 3, 5), QTime(10, 20, 30)));
        char bytes[kArchiveEntrySize];
        e.encode(bytes);
        a += QByteArray(bytes, kArchiveEntrySize);
    }
    for (const auto &f : files) {
        // Content is cut into blocks of at most 4096 bytes. text(6000) gives a 4096-byte block and
        // a 1904-byte block, each with its own 10-byte header.
        for (qsizetype at = 0; at < f.second.size(); at += 4096) {
            const QByteArray piece = f.second.mid(at, 4096);
            // Block header: source length, stored length (equal, since nothing is compressed), a
            // zero flag byte marking the block raw, and a second zero byte, then the bytes. For
            // the first file of a one-entry archive the source length sits at 417, the stored
            // length at 421, the flag at 425 and the data at 427.
            a += le32(quint32(piece.size())) + le32(quint32(piece.size())) + char(0) + char(0) + piece;
        }
        // Ten zero bytes close each file's blocks; an empty file gets this end block alone.
        a += QByteArray(10, '\0');
    }
    // The outer % 4096 makes an archive that is already a whole number of blocks get no padding
    // instead of a full extra block. 6450 bytes become 8192; 4096 stay 4096.
    a += QByteArray((4096 - a.size() % 4096) % 4096, '\0');
    return a;
}

// Offset of the index-th entry of a hand-built archive.
constexpr int entryAt(int index) { return 263 + 4 + 150 * index; }

void writeArchive(const QString &path, const QByteArray &archive)
{
    // Parent directories are made first because tests write archives into folders that do not
    // exist yet, such as arh/.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY returns from this helper only, not from the calling test, so a failed open still
    // lets the test go on to its own checks.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(archive);
}

// Every file, directory and link below a directory with its content or link target.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> all;
    // Hidden and System are included so dotfiles, FIFOs and links show up. Without FollowSymlinks
    // the iterator never descends through a link to a directory, so what a link leads to stays out
    // of the snapshot.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Keys keep the leading slash after the root, for example "/data/dobra.txt", which tests
        // use with take() and remove().
        const QString name = info.filePath().mid(root.size());
        // A link is recorded by its target and never read through, so replacing a link or
        // retargeting it changes the snapshot.
        if (info.isSymLink())
            all[name] = "link " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            all[name] = "dir";
        else
            all[name] = readAll(info.filePath());
    }
    return all;
}

void compareTrees(const QString &original, const QString &restored)
{
    // The check goes one way only: each regular file of `original` must exist in `restored` with
    // equal bytes and modification time, and subdirectories are walked by recursion.
    QDir o(original);
    const QStringList files = o.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &f : files) {
        const QFileInfo a(o.filePath(f));
        const QFileInfo b(restored + QLatin1Char('/') + f);
        QVERIFY2(b.exists(), qPrintable(b.filePath()));
        QCOMPARE(readAll(b.filePath()), readAll(a.filePath()));
        // Times are compared exactly, which only holds for times the archive can keep;
        // timesKeepTwoSecondPrecision shows archived times lose their odd second and milliseconds.
        QCOMPARE(b.lastModified(), a.lastModified());
    }
    for (const QString &d : o.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        compareTrees(o.filePath(d), restored + QLatin1Char('/') + d);
}

// A small tree of data files: empty, one byte, block edges, text and random data.
void makeTree(const QString &root)
{
    // The empty file yields only an end block, and the one-byte file a single short block.
    writeFile(root + QStringLiteral("/prazna.dat"), QByteArray());
    writeFile(root + QStringLiteral("/ena.dat"), QByteArray("x"));
    // 4095, 4096 and 4097 bytes straddle the block size: 4097 is one full block plus a 1-byte
    // block. Together with the three files below, makeTree makes eight files, the count
    // treeRoundTrip expects in FileList.
    writeFile(root + QStringLiteral("/meja4095.dat"), text(4095));
    writeFile(root + QStringLiteral("/meja4096.dat"), text(4096));
    writeFile(root + QStringLiteral("/meja4097.dat"), text(4097));
    // 39000 bytes with text in front and random data behind, so the early blocks shrink under
    // compression and the later ones are stored raw.
    writeFile(root + QStringLiteral("/Podatki/morvik.db"), text(30000) + randomBytes(9000, 1));
    writeFile(root + QStringLiteral("/Podatki/.skrita"), QByteArray("skrito"));
    // An explicit even-second time that the archive date can hold, so compareTrees can match it
    // exactly.
    writeFile(root + QStringLiteral("/Podatki/Leto 2013/vir.dat"), randomBytes(20000, 2), QDateTime(QDate(2012, 12, 31), QTime(23, 59, 58)));
}

// A file whose name is raw bytes, not text: no QString can name it.
void writeRawNamed(const QString &dir, const std::string &name, const QByteArray &content)
{
    // Only the directory part goes through QFile::encodeName; the name bytes are joined by
    // std::filesystem and reach the file system unchanged, for example "ime\xff\xfe.dat".
    QDir().mkpath(dir);
    std::ofstream f(std::filesystem::path(QFile::encodeName(dir).toStdString()) / name, std::ios::binary);
    f.write(content.constData(), content.size());
}


// Runs SQL on a database file through the engine alone; false on any failure.
bool runSql(const QString &file, const char *sql, bool keepLog = false)
{
    sqlite3 *h = nullptr;
    // SQLITE_OPEN_CREATE lets the first call make a new database at `file`.
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // With keepLog, closing the last connection does not checkpoint, so in WAL mode the -wal file
    // and its frames stay beside the database; restoreSetsTheReplacedFilesLogsAside depends on
    // this.
    ok = ok && (!keepLog || sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK);
    ok = ok && sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Close runs whatever failed before it; sqlite3_open_v2 can hand back a handle even when it
    // fails, and closing a null handle does nothing.
    sqlite3_close(h);
    return ok;
}

// The rows of the incomes table, in order.
QStringList incomeRows(const QString &file)
{
    // Each row reads "id|znesek". Row 3 of the table that restoreSetsTheReplacedFilesLogsAside
    // builds holds 3 * 1.5, so it reads "3|4.5". Any failure yields an empty or shorter list.
    QStringList rows;
    sqlite3 *h = nullptr;
    sqlite3_stmt *q = nullptr;
    // The open is read-only, so listing the rows by itself writes no data pages.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(h, "SELECT id, znesek FROM virdoh ORDER BY id", -1, &q, nullptr) == SQLITE_OK)
        while (sqlite3_step(q) == SQLITE_ROW)
            rows << QString::number(sqlite3_column_int64(q, 0)) + QLatin1Char('|') + QString::number(sqlite3_column_double(q, 1));
    // sqlite3_finalize and sqlite3_close accept null, so this cleanup also runs when the open or
    // the prepare failed.
    sqlite3_finalize(q);
    sqlite3_close(h);
    return rows;
}

// A TUBackPro with the fixed base name A121326 in `dest`. Backup writes dest/A121326 there, and a
// second Engine over the same folder restores from it.
struct Engine : TUBackPro {
    explicit Engine(const QString &dest, const QString &base = QStringLiteral("A121326"))
    {
        BackupDestination = dest;
        ArchiveBaseName = base;
        // The tests read result codes, archive bytes and restored files right after Backup or
        // Restore returns, so the run must happen inside the call.
        RunInBackground = false;
        // Off by default so most tests leave BytesVerified aside; spannedOverThreeVolumes and
        // logOfBackup turn it on.
        VerifyDuringBackup = false;
    }
    // Every file of the archive, restored side by side into `folder`.
    void restoreEverythingInto(const QString &folder)
    {
        IncludeNames = {QStringLiteral("*.*")};
        // FlatRestore puts every file straight into `folder` by its name:
        // timesKeepTwoSecondPrecision finds out/f, where treeRoundTrip, without it, finds out
        // followed by the full source path.
        RedirectRestore = true;
        FlatRestore = true;
        RestoreTo = folder;
    }
};

} // namespace

// One slot per behaviour. Slots named *_data feed rows to the slot of the same name, and init and
// cleanup run around every row.
class TestUBackPro : public QObject {
    Q_OBJECT

private slots:
    // A fresh environment per test row; diskPromptWithoutHandler reads the dialogs it showed
    // through env.
    void init() { env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { env.reset(); }

    // header, count, entry, block header, "abc", end block, filler: 4096 bytes in all
    void oneFileArchiveLayout()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("src/abc.txt"));
        writeFile(file, "abc");
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.Comment = QStringLiteral("Arhiv");
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        // A file just written carries the archive mark, and that exact value is expected in the
        // entry's attribute field below.
        const quint32 attributes = fileAttributes(file).value();
        QCOMPARE(attributes, quint32(FileAttrArchive));
        QCOMPARE(e.Backup(), 0);
        QCOMPARE(fileAttributes(file).value(), quint32(FileAttrNormal));   // cleared after the backup
        const QByteArray archive = readAll(dir.filePath(QStringLiteral("dest/A121326")));
        QCOMPARE(archive.size(), 4096);

        // The byte right after the magic is 1 in the engine's own archive, where buildArchive
        // writes 0.
        QByteArray expected = QByteArray("\xDD\xCC\xBB\x7A", 4) + char(1) + char(0) + char(0) + counted("Arhiv", 255);
        QCOMPARE(expected.size(), 263);
        expected += le32(1);
        // The modification time is stored as a double; its 64-bit pattern is written little-endian
        // as the 8-byte date.
        const double modified = ToArchiveDate(QFileInfo(file).lastModified());
        QByteArray date(8, '\0');
        qToLittleEndian(std::bit_cast<quint64>(modified), date.data());
        // Entry: the path converted to code page 1250 in a 129-byte field, size 3, the CRC of
        // "abc", the attributes read before the backup, the date and a zero byte, 150 bytes in
        // all.
        expected += counted(toCp1250(file), 128) + le32(3) + le32(0xCADBBE3D) + le32(attributes) + date + char(0);
        QCOMPARE(expected.size(), 263 + 4 + 150);
        // "abc" does not shrink under zlib: stored as it is
        expected += le32(3) + le32(3) + char(0) + char(0) + "abc";
        expected += QByteArray(10, '\0');
        // 417 + 13 bytes for the block + 10 for the end block = 440, so 3656 zero bytes fill the
        // one 4096-byte block.
        expected += QByteArray(4096 - expected.size(), '\0');
        // Comparing 32-byte rows as hex makes a failure show the one differing row readably
        // instead of two 4096-byte blobs.
        for (int i = 0; i < 4096; i += 32)
            QCOMPARE(archive.mid(i, 32).toHex(' '), expected.mid(i, 32).toHex(' '));
    }

    void emptyFileAndBlockEdges()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/a")), QByteArray());
        writeFile(dir.filePath(QStringLiteral("src/b")), randomBytes(4097, 7));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QCOMPARE(e.Backup(), 0);
        const QByteArray a = readAll(dir.filePath(QStringLiteral("dest/A121326")));
        QCOMPARE(a.size() % 4096, 0);
        // The count at 263 is 2: entries a and b, in that order, starting at 267.
        QCOMPARE(qFromLittleEndian<qint32>(a.constData() + 263), 2);
        const char *first = a.constData() + 267;
        // Entry a's size field at +129 is 0; its CRC at +133 is the untouched starting value.
        QCOMPARE(qFromLittleEndian<qint32>(first + 129), 0);
        QCOMPARE(qFromLittleEndian<quint32>(first + 133), 0xFFFFFFFFu);
        // a: only the end block; b: 4096 and 1 (random data stays raw), then the end block
        qsizetype at = 267 + 300;
        QCOMPARE(a.mid(at, 10), QByteArray(10, '\0'));
        at += 10;
        // Nine bytes are compared: source length, stored length and the flag byte 0 for a raw
        // block; the second flag byte is not checked.
        QCOMPARE(a.mid(at, 9), le32(4096) + le32(4096) + char(0));
        // Skip b's first 10-byte header and its 4096 data bytes to reach the header of the 1-byte
        // block.
        at += 10 + 4096;
        QCOMPARE(a.mid(at, 9), le32(1) + le32(1) + char(0));
        at += 10 + 1;
        QCOMPARE(a.mid(at, 10), QByteArray(10, '\0'));

        // Compressible data: a zlib block, strictly shorter.
        writeFile(dir.filePath(QStringLiteral("src/b")), text(4096));
        // With a gone, b is the only entry, so its first block header moves to 263 + 4 + 150 =
        // 417.
        QFile::remove(dir.filePath(QStringLiteral("src/a")));
        QCOMPARE(e.Backup(), 0);
        const QByteArray c = readAll(dir.filePath(QStringLiteral("dest/A121326")));
        const qint32 stored = qFromLittleEndian<qint32>(c.constData() + 417 + 4);
        QCOMPARE(qFromLittleEndian<qint32>(c.constData() + 417), 4096);
        QVERIFY(stored > 0 && stored < 4096);
        // The flag byte at 417 + 8 is 1 for a compressed block, and the data at 417 + 10 begins
        // with the zlib header.
        QCOMPARE(c[417 + 8], char(1));
        QCOMPARE(c.mid(417 + 10, 2), QByteArray("\x78\xDA"));   // zlib at level 9
    }

    void treeRoundTrip_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<bool>("cipher");
        // The rows cover maximum and quick compression and raw blocks, each with or without the
        // cipher; all use the same key.
        QTest::newRow("level 9") << int(CDM_MaxCompression) << false;
        QTest::newRow("level 1 enciphered") << int(CDM_QuickCompression) << true;
        QTest::newRow("raw enciphered") << int(CDM_NoCompression) << true;
        QTest::newRow("raw") << int(CDM_NoCompression) << false;
    }

    void treeRoundTrip()
    {
        QFETCH(int, compression);
        QFETCH(bool, cipher);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        makeTree(src);
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.CompressData = TCompressData(compression);
        e.EncryptData = cipher;
        e.EncryptKey = QStringLiteral("geslo-123");
        e.RecurseSubDir = true;
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        QCOMPARE(e.Backup(), 0);
        // Eight files: all of makeTree, hidden .skrita included, and subdirectories through
        // RecurseSubDir.
        QCOMPARE(e.FileList().size(), 8);

        Engine r(dir.filePath(QStringLiteral("dest")));
        // The restoring engine must be given the same cipher setting and key as the backup.
        r.EncryptData = cipher;
        r.EncryptKey = QStringLiteral("geslo-123");
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = dir.filePath(QStringLiteral("out"));
        QCOMPARE(r.Restore(), 0);
        // RedirectRestore without FlatRestore keeps each archived absolute path below RestoreTo,
        // so the tree lands at out + src.
        compareTrees(src, dir.filePath(QStringLiteral("out")) + src);
    }

    // Compressed and enciphered over three diskettes, restored elsewhere.
    void spannedOverThreeVolumes()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        makeTree(src);
        const QString drive = dir.filePath(QStringLiteral("a"));
        // The volumes are written into `drive`, which plays the diskette drive.
        Engine e(drive);
        e.SpanDisks = true;
        e.VerifyDuringBackup = true;
        e.EncryptData = true;
        e.EncryptKey = QStringLiteral("geslo-123");
        // 4 * 4096 + 2000 = 18384 bytes per volume; the compressed tree then takes three volumes.
        e.VolumeCapacity = 4 * 4096 + 2000;
        e.RecurseSubDir = true;
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        QList<int> disks;
        // The engine asks for disk 2 when volume 1 is full. The handler moves the finished volume,
        // whose name uses index disk - 1, out of the drive folder, like taking the diskette out.
        // It leaves the reaction as it is.
        e.OnNextDisk = [&](int disk, TReaction &) {
            disks << disk;
            const QString name = ArchiveVolumeName(QStringLiteral("A121326"), disk - 1);
            QDir().mkpath(dir.filePath(QStringLiteral("disks")));
            QFile::rename(drive + QLatin1Char('/') + name, dir.filePath(QStringLiteral("disks/")) + name);
        };
        QCOMPARE(e.Backup(), 0);
        // No prompt comes for the first disk; only disks 2 and 3 are asked for.
        QCOMPARE(disks, (QList<int>{2, 3}));
        // With verification on, every byte written was read back and checked.
        QCOMPARE(e.Statistic().BytesVerified, e.Statistic().BytesWritten);
        // Volumes 1 and 2 go back beside volume 3, which never left, so the restore finds all
        // three without a prompt handler.
        for (int v : {1, 2})
            QFile::rename(dir.filePath(QStringLiteral("disks/")) + ArchiveVolumeName(QStringLiteral("A121326"), v),
                          drive + QLatin1Char('/') + ArchiveVolumeName(QStringLiteral("A121326"), v));

        Engine r(drive);
        r.SpanDisks = true;
        r.EncryptData = true;
        r.EncryptKey = QStringLiteral("geslo-123");
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = dir.filePath(QStringLiteral("out"));
        QCOMPARE(r.Restore(), 0);
        compareTrees(src, dir.filePath(QStringLiteral("out")) + src);

        // A point in the base name is refused before anything is written.
        Engine p(dir.filePath(QStringLiteral("b")), QStringLiteral("A121326.x"));
        p.SpanDisks = true;
        p.IncludeNames = {src + QStringLiteral("/*.*")};
        QCOMPARE(p.Backup(), 1);
        // Not even the destination folder is made before the refusal.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("b"))));
    }

    void timesKeepTwoSecondPrecision()
    {
        QTemporaryDir dir;
        // 08:00:07.900 comes back as 08:00:06: the odd second and the milliseconds are lost, which
        // is the rounding down to an even second the test expects.
        writeFile(dir.filePath(QStringLiteral("src/f")), "x", QDateTime(QDate(2013, 7, 1), QTime(8, 0, 7, 900)));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QCOMPARE(e.Backup(), 0);
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.restoreEverythingInto(dir.filePath(QStringLiteral("out")));
        QCOMPARE(r.Restore(), 0);
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("out/f"))).lastModified(), QDateTime(QDate(2013, 7, 1), QTime(8, 0, 6)));
    }

    // Damaged or hostile archives: a result code, never a crash, and the old target untouched.
    void badArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("code");
        // One file of 6000 text bytes: header and entry end at 417, and the blocks hold 4096 and
        // 1904 bytes.
        const QByteArray good = buildArchive({{QStringLiteral("/d/cilj.txt"), text(6000)}});
        // Cut inside the 263-byte header.
        QTest::newRow("truncated header") << good.left(100) << QString() << 9;
        // Cut inside the entry, which spans 267 to 417.
        QTest::newRow("truncated in the list") << good.left(300) << QString() << 9;
        // Cut inside the first block's data, which runs from 427 to 4523.
        QTest::newRow("truncated in the data") << good.left(4096) << QString() << 9;
        QByteArray magic = good;
        // One magic byte changed gives 8, the header error that texts() spells out.
        magic[3] = 'X';
        QTest::newRow("wrong magic") << magic << QString() << 8;
        QByteArray stored = good;
        // The stored length claims 5000 bytes for a block whose source length is 4096.
        qToLittleEndian<qint32>(5000, stored.data() + 417 + 4);
        QTest::newRow("stored length 5000") << stored << QString() << 9;
        QByteArray source = good;
        qToLittleEndian<qint32>(-1, source.data() + 417);
        QTest::newRow("negative source length") << source << QString() << 9;
        QByteArray count = good;
        // A count of zero is refused as damage, not taken as an empty archive.
        qToLittleEndian<qint32>(0, count.data() + 263);
        QTest::newRow("no entries") << count << QString() << 9;
        QByteArray many = good;
        // A count that the bytes after the header could never hold.
        qToLittleEndian<qint32>(0x7FFFFFFF, many.data() + 263);
        QTest::newRow("impossible count") << many << QString() << 9;
        QByteArray path = good;
        // Length byte 200 in a path field that holds 128 bytes.
        path[267] = char(200);
        QTest::newRow("path longer than its capacity") << path << QString() << 9;
        QByteArray crc = good;
        // Data starts at 417 + 10; one bit of the sixth data byte is flipped, so only the CRC can
        // catch it.
        crc[417 + 10 + 5] ^= 1;
        QTest::newRow("changed data byte") << crc << QString() << 9;
        // The path climbs out of /d with ".." and is refused although it is well formed.
        QTest::newRow("dot dot") << buildArchive({{QStringLiteral("/d/../../cilj.txt"), "evil"}}) << QString() << 9;
        // An embedded NUL in the path counts as a control character.
        QTest::newRow("control character") << buildArchive({{QStringLiteral("/d/cilj.txt") + QChar(0) + QStringLiteral("x"), "evil"}}) << QString() << 9;
        // The header's cipher flag is set, but the restore has no key.
        QTest::newRow("enciphered without key") << buildArchive({{QStringLiteral("/d/cilj.txt"), text(16)}}, 1) << QString() << 14;
        // A 66-character key is refused with the same code as a missing one.
        QTest::newRow("key too long") << good << QString(66, QLatin1Char('k')) << 14;
    }

    void badArchives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, key);
        QFETCH(int, code);
        QTemporaryDir dir;
        // The archive goes straight into the test folder, and Engine(dir.path()) reads A121326
        // from there.
        QFile f(dir.filePath(QStringLiteral("A121326")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();
        // The entry /d/cilj.txt maps to out/d/cilj.txt under RedirectRestore, so this old content
        // must survive every failure.
        writeFile(dir.filePath(QStringLiteral("out/d/cilj.txt")), "OLD");
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = dir.filePath(QStringLiteral("out"));
        // The cipher is switched on only for the row that gives a key; the other rows restore
        // without one.
        r.EncryptData = !key.isEmpty();
        r.EncryptKey = key;
        r.LogFileMode = LFM_CreateNew;
        r.LogFileName = dir.filePath(QStringLiteral("restore.log"));
        QCOMPARE(r.Restore(), code);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/d/cilj.txt"))), QByteArray("OLD"));
        // A path that escaped its place would land beside the archive or directly in out; both
        // must stay absent.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("cilj.txt"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/cilj.txt"))));
        // Nothing but the old file in the target: no temporary files left behind.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("out/d"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cilj.txt")});
        // The log must carry the error text of the very code returned.
        QVERIFY(readAll(r.LogFileName).contains(TUBackPro::ErrorText(code).toLatin1()));
    }

    void wrongKey_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("code");
        // The two block kinds fail with different codes under a wrong key; both rows then check
        // that the old target is left as it was.
        QTest::newRow("compressed blocks") << int(CDM_MaxCompression) << 3;
        QTest::newRow("raw blocks") << int(CDM_NoCompression) << 9;
    }

    void wrongKey()
    {
        QFETCH(int, compression);
        QFETCH(int, code);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/f.txt")), text(10000));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.CompressData = TCompressData(compression);
        e.EncryptData = true;
        e.EncryptKey = QStringLiteral("pravi-kljuc");
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QCOMPARE(e.Backup(), 0);
        // The restore would write out/f.txt; the old content must survive the refused restore.
        writeFile(dir.filePath(QStringLiteral("out/f.txt")), "OLD");
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.EncryptData = true;
        r.EncryptKey = QStringLiteral("napacen-kljuc");
        r.restoreEverythingInto(dir.filePath(QStringLiteral("out")));
        QCOMPARE(r.Restore(), code);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/f.txt"))), QByteArray("OLD"));
    }

    void missingVolumeAbortsRestore()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/f")), randomBytes(30000, 3));
        Engine e(dir.filePath(QStringLiteral("a")));
        e.SpanDisks = true;
        e.CompressData = CDM_NoCompression;
        // 30000 random bytes stored raw do not fit in 16384-byte volumes, so the backup asks for
        // further disks.
        e.VolumeCapacity = 4 * 4096;
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        e.OnNextDisk = [&](int disk, TReaction &) {
            // Each prompt deletes the volume just completed, the one with index disk - 1.
            QFile::remove(dir.filePath(QStringLiteral("a/")) + ArchiveVolumeName(QStringLiteral("A121326"), disk - 1));
        };
        QCOMPARE(e.Backup(), 0);   // volume 1 and 2 are gone, 3 is left
        Engine r(dir.filePath(QStringLiteral("a")));
        r.SpanDisks = true;
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = dir.filePath(QStringLiteral("out"));
        // When the restore asks for a disk, the handler answers abort.
        r.OnNextDisk = [](int, TReaction &reaction) { reaction = AW_ABORT; };
        // Code 13 comes from the first volume being missing, before any prompt for later disks
        // could matter.
        QCOMPARE(r.Restore(), 13);   // the first volume is not there
    }

    void confinedTargets()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        // Five entries: a inside data; b in a sibling folder; c relative; d below a link inside
        // data that leads to elsewhere; e a Windows path.
        const QByteArray archive = buildArchive({{data + QStringLiteral("/a.db"), "A"},
                                                 {dir.filePath(QStringLiteral("drugje/b.db")), "B"},
                                                 {QStringLiteral("relativno/c.db"), "C"},
                                                 {data + QStringLiteral("/povezava/d.db"), "D"},
                                                 {QStringLiteral("C:\\KQZ\\PODATKI\\e.db"), "E"}});
        QFile f(dir.filePath(QStringLiteral("A121326")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();
        QDir().mkpath(data);
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        QFile::link(dir.filePath(QStringLiteral("elsewhere")), data + QStringLiteral("/povezava"));
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        // RestoreRoots without RedirectRestore: each file goes back to its archived path only if
        // that path lies below a listed directory.
        r.RestoreRoots = {data};
        QCOMPARE(r.Restore(), 9);
        // Four refusals, one for each entry but a; the result 9 reports them as a whole.
        QCOMPARE(r.ErrorCount(), 4);
        // The files of another data directory (of this system or another) are named for the user.
        QCOMPARE(r.OutsideRestoreRoots(), QStringList({dir.filePath(QStringLiteral("drugje/b.db")), QStringLiteral("C:\\KQZ\\PODATKI\\e.db")}));
        QCOMPARE(readAll(data + QStringLiteral("/a.db")), QByteArray("A"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("drugje/b.db"))));
        // No file was written through the link into elsewhere.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/d.db"))));
    }

    // A refused first entry must not leave its blocks to the good entry that follows it.
    void refusedEntryIsReadThrough_data()
    {
        QTest::addColumn<QString>("refused");   // the first entry's path below the test directory
        QTest::addColumn<bool>("crcs");
        QTest::addColumn<int>("code");
        // Path-shaped refusals give 9; something standing in the way on disk, such as a link, a
        // directory or a file, gives 11.
        const QList<std::tuple<const char *, const char *, int>> cases = {
            {"dot dot", "/data/../data/zla.txt", 9},
            {"outside the restore roots", "/drugje/zla.txt", 9},
            {"link in the way", "/data/povezava/zla.txt", 11},
            {"directory where the file goes", "/data/mapa", 11},
            {"file where a directory goes", "/data/datoteka/zla.txt", 11},
        };
        // Five cases, each with CRCs on and off, make ten rows.
        for (const auto &[name, path, code] : cases) {
            for (bool crcs : {true, false})
                QTest::addRow("%s, CRC %s", name, crcs ? "on" : "off") << QString::fromLatin1(path) << crcs << code;
        }
    }

    void refusedEntryIsReadThrough()
    {
        QFETCH(QString, refused);
        QFETCH(bool, crcs);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        // The obstacles the cases need: a directory mapa, a link povezava to elsewhere, and the
        // regular file datoteka where a directory would have to go.
        QDir().mkpath(data + QStringLiteral("/mapa"));
        QDir().mkpath(dir.filePath(QStringLiteral("drugje")));
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        QFile::link(dir.filePath(QStringLiteral("elsewhere")), data + QStringLiteral("/povezava"));
        writeFile(data + QStringLiteral("/datoteka"), "navadna datoteka");
        const QByteArray good = text(7000);
        // 9000 random bytes make three raw blocks (4096, 4096, 808), which the restore must read
        // past to find dobra.txt's blocks.
        const QByteArray evil = randomBytes(9000, 11);
        writeArchive(dir.filePath(QStringLiteral("arh/A121326")),
                     buildArchive({{dir.path() + refused, evil}, {data + QStringLiteral("/dobra.txt"), good}}, 0, crcs));
        // The snapshot also takes in the archive, the link and its target, so any stray write,
        // removal or retargeting shows up.
        const QMap<QString, QByteArray> before = snapshot(dir.path());

        Engine r(dir.filePath(QStringLiteral("arh")));
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        // With checksums off, only the block framing keeps the refused entry's bytes out of
        // dobra.txt.
        r.NoFileCRCs = !crcs;
        r.LogFileMode = LFM_CreateNew;
        r.LogFileName = dir.filePath(QStringLiteral("arh/r.log"));
        QCOMPARE(r.Restore(), code);
        QCOMPARE(r.ErrorCount(), 1);
        QCOMPARE(readAll(data + QStringLiteral("/dobra.txt")), good);
        QMap<QString, QByteArray> after = snapshot(dir.path());
        // take() removes the only file that may differ, and the log is dropped too; the rest of
        // the tree must equal the snapshot exactly.
        QCOMPARE(after.take(QStringLiteral("/data/dobra.txt")), good);
        after.remove(QStringLiteral("/arh/r.log"));
        QCOMPARE(after, before);
        const QString log = fromCp1250(readAll(r.LogFileName));
        // Log lines end with CR LF; the refused entry is named by its archived path.
        QVERIFY(log.contains(QStringLiteral(") occured during restore of ") + dir.path() + refused + QStringLiteral("\r\n")));
        QVERIFY(log.contains(data + QStringLiteral("/dobra.txt successfully restored to ") + data + QStringLiteral("/dobra.txt\r\n")));
    }

    // Damage of one entry (its size, its path) stays with that entry; the others restore.
    void damagedEntryStaysWithIt_data()
    {
        QTest::addColumn<QByteArray>("rawPath");   // empty: the path is kept, the size is -1
        QTest::addColumn<QString>("damage");
        QTest::newRow("size -1") << QByteArray() << QStringLiteral("negative file size");
        // Five bytes that code page 1250 leaves undefined, each placed inside an otherwise
        // ordinary name under out.
        for (const char b : {'\x81', '\x83', '\x88', '\x90', '\x98'})
            QTest::addRow("byte %02X", quint8(b)) << QByteArray("out/a") + b + "b.txt" << QStringLiteral("path with bytes that code page 1250 does not define");
        // A single NUL stands for an empty path field, length byte 0.
        QTest::newRow("empty path") << QByteArray("\0", 1) << QStringLiteral("empty path");
        QTest::newRow("only separators") << QByteArray("//\\\\") << QStringLiteral("empty path");
        // 129 bytes with a length byte of 129; only 128 fit the field, so the length alone shows
        // the damage.
        QTest::newRow("longer than its capacity") << QByteArray(129, 'x') << QStringLiteral("path longer than 128 characters");
    }

    void damagedEntryStaysWithIt()
    {
        QFETCH(QByteArray, rawPath);
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QByteArray archive = buildArchive({{out + QStringLiteral("/prva.txt"), text(5000)},
                                           {out + QStringLiteral("/druga.txt"), randomBytes(6000, 4)},
                                           {out + QStringLiteral("/tretja.txt"), text(300)}});
        // Entry 1, druga.txt, is damaged; prva and tretja around it must still restore.
        char *middle = archive.data() + entryAt(1);
        if (rawPath.isEmpty()) {
            // The size field at +129 becomes -1 while the path stays whole.
            qToLittleEndian<qint32>(-1, middle + 129);
        } else {
            // A name starting with "out/" gets the test folder prepended, in code page 1250, so it
            // lands under the root. The NUL marker becomes an empty path, and any other name is
            // used as given.
            const QByteArray full = rawPath == QByteArray("\0", 1) ? QByteArray()
                : rawPath.startsWith("out/") ? toCp1250(dir.path()) + '/' + rawPath : rawPath;
            // The whole 129-byte field, length byte and 128 path bytes, is cleared before the new
            // name goes in.
            std::memset(middle, 0, 129);
            // For the long row, full.size() is 129, written as the length though only 128 bytes
            // follow.
            middle[0] = char(full.size());
            std::memcpy(middle + 1, full.constData(), size_t(std::min<qsizetype>(full.size(), 128)));
        }
        writeArchive(dir.filePath(QStringLiteral("A121326")), archive);
        Engine r(dir.path());
        // *.txt matches all three entries, so none is skipped by the mask before its damage is
        // met.
        r.IncludeNames = {QStringLiteral("*.txt")};
        r.RestoreRoots = {out};
        r.LogFileMode = LFM_CreateNew;
        r.LogFileName = dir.filePath(QStringLiteral("r.log"));
        QCOMPARE(r.Restore(), 9);
        QCOMPARE(r.ErrorCount(), 1);
        QCOMPARE(readAll(out + QStringLiteral("/prva.txt")), text(5000));
        QCOMPARE(readAll(out + QStringLiteral("/tretja.txt")), text(300));
        // Nothing else is in out: no druga.txt under any name and no leftover files.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("prva.txt"), QStringLiteral("tretja.txt")}));
        QVERIFY(fromCp1250(readAll(r.LogFileName)).contains(QStringLiteral("Error (Damaged entry: ") + damage + QStringLiteral(") occured during restore of ")));
    }

    // A damaged block header loses the way through the archive: the restore ends there rather
    // than write what follows as the next files' content.
    void lostBlockHeaderEndsRestore()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        // Both entries, CRC off: a has one 100-byte block, and b spans two blocks after it.
        QByteArray archive = buildArchive({{out + QStringLiteral("/a.txt"), text(100)}, {out + QStringLiteral("/b.txt"), text(8000)}}, 0, false);
        // entryAt(2) is 263 + 4 + 300 = 567, the first block header after the two entries; +4 is
        // its stored length, now 5000 where 100 bytes follow.
        qToLittleEndian<qint32>(5000, archive.data() + entryAt(2) + 4);   // a's stored length
        writeArchive(dir.filePath(QStringLiteral("A121326")), archive);
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {out};
        // Without checksums the engine cannot judge content; it must stop because the framing no
        // longer adds up.
        r.NoFileCRCs = true;
        QCOMPARE(r.Restore(), 9);
        // out stays empty, a included, since its block could not be read as claimed.
        QVERIFY(QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // In place, an archive's absolute paths alone never choose where to write: without the
    // directories to restore to nothing is written, with them only what lies below them.
    void inPlaceRestoreNeedsItsDirectories()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString elsewhere = dir.filePath(QStringLiteral("drugje/b.db"));
        writeArchive(dir.filePath(QStringLiteral("A121326")), buildArchive({{data + QStringLiteral("/a.db"), "A"}, {elsewhere, "B"}}));
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        r.LogFileMode = LFM_CreateNew;
        r.LogFileName = dir.filePath(QStringLiteral("r.log"));
        // No RestoreRoots in place: code 1 and nothing written, not even a.db, which lies in the
        // archive's own data folder.
        QCOMPARE(r.Restore(), 1);
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/a.db")));
        QVERIFY(!QFileInfo::exists(elsewhere));
        QVERIFY(readAll(r.LogFileName).contains("Error due to illegal values of parameters"));
        // A list holding only an empty line still names no directory and gives 1 again.
        r.RestoreRoots = {QString()};   // an empty line names no directory
        QCOMPARE(r.Restore(), 1);
        r.RestoreRoots = {data};
        // With data as the root, a.db goes back, and the entry outside it is refused with 9.
        QCOMPARE(r.Restore(), 9);
        QCOMPARE(readAll(data + QStringLiteral("/a.db")), QByteArray("A"));
        QVERIFY(!QFileInfo::exists(elsewhere));
    }

    // Restored data is third parties' tax data: the directories a restore makes and the files it
    // creates are their owner's alone, whatever the umask; a file that was there keeps the rights
    // it had.
    void restoredFilesArePrivate()
    {
        // Umask 022 would give new files 0644 and new directories 0755, so 0600 and 0700 below can
        // only come from the engine. The guard puts the previous umask back.
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        writeArchive(dir.filePath(QStringLiteral("A121326")),
                     buildArchive({{data + QStringLiteral("/Podatki/morvik.db"), "DB"}, {data + QStringLiteral("/obstojeca.dat"), "NOVA"}}));
        writeFile(data + QStringLiteral("/obstojeca.dat"), "STARA");
        // The existing file is set to 0644 before the restore replaces its content.
        QVERIFY(QFile::setPermissions(data + QStringLiteral("/obstojeca.dat"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        QCOMPARE(r.Restore(), 0);
        QCOMPARE(readAll(data + QStringLiteral("/Podatki/morvik.db")), QByteArray("DB"));
        // Podatki did not exist and was made by the restore.
        QCOMPARE(fileMode(data + QStringLiteral("/Podatki")), 0700);
        QCOMPARE(fileMode(data + QStringLiteral("/Podatki/morvik.db")), 0600);
        QCOMPARE(readAll(data + QStringLiteral("/obstojeca.dat")), QByteArray("NOVA"));
        // The content is replaced, yet the file keeps the 0644 it had.
        QCOMPARE(fileMode(data + QStringLiteral("/obstojeca.dat")), 0644);
    }

    // A link put at a restored file's name after the restore looked (here: the moment the new
    // file beside it is made) is never written through: the restored file takes the name, and
    // what the link leads to stays as it was, or is never made.
    void aLateLinkAtARestoredNameIsReplaced_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<bool>("fileBefore");
        QTest::newRow("to a file of the user, over a file") << false << true;
        QTest::newRow("to a file of the user, new file") << false << false;
        QTest::newRow("to nowhere, new file") << true << false;
    }
    void aLateLinkAtARestoredNameIsReplaced()
    {
        QFETCH(bool, dangling);
        QFETCH(bool, fileBefore);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString restored = data + QStringLiteral("/obstojeca.dat");
        const QString theirs = dir.filePath(dangling ? QStringLiteral("nikjer.dat") : QStringLiteral(".profile"));
        writeArchive(dir.filePath(QStringLiteral("A121326")), buildArchive({{restored, "NOVA"}}));
        if (fileBefore)
            writeFile(restored, "STARA");
        else
            QVERIFY(QDir().mkpath(data));
        if (!dangling)
            writeFile(theirs, "export PATH=/usr/bin\n");
        QStringList made;
        // The hook fires when the engine creates the new file beside the target. At that moment
        // the target is swapped for a link to theirs, after any earlier check of the name.
        setFileBesideCreatedHook([&](const QString &beside) {
            made << beside;
            QFile::remove(restored);
            QFile::link(theirs, restored);
        });
        // The hook is global, so the guard clears it even when a QVERIFY returns early, keeping it
        // away from later tests.
        const auto noHook = qScopeGuard([] { setFileBesideCreatedHook({}); });
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        QCOMPARE(r.Restore(), 0);
        // Exactly one file was made beside the target for the one entry.
        QCOMPARE(made.size(), 1);
        QVERIFY(!QFileInfo(restored).isSymLink());
        QCOMPARE(readAll(restored), QByteArray("NOVA"));
        // A dangling link must not lead to its target being created.
        if (dangling)
            QVERIFY(!QFileInfo::exists(theirs));
        else
            QCOMPARE(readAll(theirs), QByteArray("export PATH=/usr/bin\n"));
        // data holds the restored file alone: neither the link nor the file made beside it is
        // left.
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{QStringLiteral("obstojeca.dat")});
    }

    // A FIFO at the log's name: the run refuses its log at once instead of waiting for a reader
    // for good, restores nothing, and leaves the FIFO where it was.
    void aPipeAtTheLogIsNotWaitedOn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("new log") << int(LFM_CreateNew);
        QTest::newRow("appended log") << int(LFM_Append);
    }
    void aPipeAtTheLogIsNotWaitedOn()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        writeArchive(dir.filePath(QStringLiteral("A121326")), buildArchive({{data + QStringLiteral("/a.db"), "A"}}));
        const QString log = dir.filePath(QStringLiteral("r.log"));
        // A FIFO at the log name; opening it for writing would block until a reader appears.
        QVERIFY(test::makePipe(log));
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        r.LogFileMode = TLogFileMode(mode);
        r.LogFileName = log;
        // The watchdog watches the FIFO for 30 seconds; stop() reports whether the run was found
        // waiting on it.
        test::PipeWatchdog watch({log}, std::chrono::seconds(30));
        bool refused = false;
        // A log that cannot be used makes Restore throw ELogFileError instead of returning a code,
        // for both log modes.
        try {
            r.Restore();
        } catch (const ELogFileError &) {
            refused = true;
        }
        QVERIFY2(!watch.stop(), "the run waited on the pipe at its log");
        QVERIFY(refused);
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/a.db")));
        // The FIFO is still a special file, neither replaced nor removed.
        QVERIFY(isSpecialFile(log));
    }

    // A link below the directory restored to is refused.
    void linkRefusedBelowTheRoot()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("data/povezava")));
        writeArchive(dir.filePath(QStringLiteral("A121326")),
                     buildArchive({{dir.filePath(QStringLiteral("data/povezava/pod/zla.txt")), "evil"},
                                   {dir.filePath(QStringLiteral("data/dobra.txt")), "good"}}));
        Engine r(dir.path());
        r.IncludeNames = {QStringLiteral("*.*")};
        // The whole test folder is the root, so data/povezava lies below it and the path through
        // it is not outside any root.
        r.RestoreRoots = {dir.path()};
        QCOMPARE(r.Restore(), 11);
        QCOMPARE(r.ErrorCount(), 1);
        // The link itself is named, not the archived path below it.
        QCOMPARE(r.LinksInTheWay(), QStringList{dir.filePath(QStringLiteral("data/povezava"))});
        QCOMPARE(readAll(dir.filePath(QStringLiteral("data/dobra.txt"))), QByteArray("good"));
        // Neither pod nor zla.txt was made through the link.
        QVERIFY(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // The archive is written under a name of the program's own beside the one it gets: a link
    // planted at either name is not written through; the archive takes the name and the file
    // the link led to stays as it was.
    void aLinkAtTheArchiveNameIsNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the archive's name") << QStringLiteral("A121326");
        // .nepopoln is the name the archive is written under until it is whole, as
        // failedBackupLeavesNoArchive observes.
        QTest::newRow("the name it is written under") << QStringLiteral("A121326.nepopoln");
    }
    void aLinkAtTheArchiveNameIsNotWrittenThrough()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/abc.txt")), "abc");
        const QString theirs = dir.filePath(QStringLiteral("drugje/moje.txt"));
        writeFile(theirs, "datoteka uporabnika");
        QDir().mkpath(dir.filePath(QStringLiteral("dest")));
        // A link to a file of the user is planted at one of the two names before the backup.
        QVERIFY(QFile::link(theirs, dir.filePath(QStringLiteral("dest/")) + name));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QCOMPARE(e.Backup(), 0);
        QCOMPARE(readAll(theirs), QByteArray("datoteka uporabnika"));
        const QString archive = dir.filePath(QStringLiteral("dest/A121326"));
        QVERIFY(!QFileInfo(archive).isSymLink());
        // One small file gives a one-block archive, as in oneFileArchiveLayout.
        QCOMPARE(QFileInfo(archive).size(), 4096);
        // Only the archive remains: the planted link is gone at either name.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("dest"))).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{QStringLiteral("A121326")});
    }

    void restoreModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("same");    // target with the archived date
        QTest::addColumn<QByteArray>("older");   // target older than the archive
        QTest::addColumn<bool>("missing");       // missing target written
        // RM_All overwrites both targets and writes the missing one.
        QTest::newRow("all") << int(RM_All) << QByteArray("new") << QByteArray("new") << true;
        // RM_Newer replaces only a target older than the archived file and creates nothing.
        QTest::newRow("newer") << int(RM_Newer) << QByteArray("old") << QByteArray("new") << false;
        // RM_NewerAndNew also writes files the target folder lacks.
        QTest::newRow("newer and new") << int(RM_NewerAndNew) << QByteArray("old") << QByteArray("new") << true;
    }

    void restoreModes()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, same);
        QFETCH(QByteArray, older);
        QFETCH(bool, missing);
        QTemporaryDir dir;
        // The three sources get the same content; only the targets' dates and presence differ.
        for (const char *n : {"same", "older", "missing"})
            writeFile(dir.filePath(QStringLiteral("src/") + QLatin1String(n)), "new");
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QCOMPARE(e.Backup(), 0);
        // Written without a date, to the time the column comment calls the archived date, so it is
        // not older.
        writeFile(dir.filePath(QStringLiteral("out/same")), "old");
        // This target gets a time earlier than the archived one.
        writeFile(dir.filePath(QStringLiteral("out/older")), "old", QDateTime(QDate(2013, 3, 5), QTime(10, 20, 28)));
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.restoreEverythingInto(dir.filePath(QStringLiteral("out")));
        r.RestoreMode = TRestoreMode(mode);
        // In every mode the result is 0: files kept back by the mode are not errors.
        QCOMPARE(r.Restore(), 0);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/same"))), same);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/older"))), older);
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("out/missing"))), missing);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<bool>("result");
        // *.* matches a name without any point, as on DOS.
        QTest::newRow("*.* without point") << "*.*" << "/d/abc" << false << true;
        // *.dat also matches when more text follows the extension.
        QTest::newRow("*.dat longer name") << "*.dat" << "/d/x.dat.bak" << false << true;
        QTest::newRow("*.dat other") << "*.dat" << "/d/x.txt" << false << false;
        QTest::newRow("a* abc") << "a*" << "/d/abc" << false << true;
        // a* does not match the bare name a.
        QTest::newRow("a* a") << "a*" << "/d/a" << false << false;
        // Letters match regardless of case, and ? stands for one character.
        QTest::newRow("? and case") << "X?Z.DAT" << "/d/xyz.dat" << false << true;
        QTest::newRow("same dir") << "/d/*.*" << "/d/f" << false << true;
        // A mask with a directory matches only files directly in it, unless sub is set.
        QTest::newRow("sub dir without /S") << "/d/*.*" << "/d/e/f" << false << false;
        QTest::newRow("sub dir with /S") << "/d/*.*" << "/d/e/f" << true << true;
        QTest::newRow("dir within path") << "/d/*.*" << "/x/d/f" << true << true;
        // A trailing blank stays part of the mask, so no name matches.
        QTest::newRow("mask blank") << "/d/*.tmp " << "/d/a.tmp" << false << false;
    }

    void matches()
    {
        QFETCH(QString, line);
        QFETCH(QString, path);
        QFETCH(bool, sub);
        QFETCH(bool, result);
        QCOMPARE(TUBackPro::Matches(line, path, sub), result);
    }

    void scanMasksAndExclusions()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        // Five files, among them the hidden .e.dat and two .tmp files, one of them in Sub.
        for (const char *n : {"a.dat", "b.tmp", "Sub/c.tmp", "Sub/d.dat", ".e.dat"})
            writeFile(src + QLatin1Char('/') + QLatin1String(n), "x");
        // link.dat is a link to a.dat; no scan below lists it.
        QFile::link(src + QStringLiteral("/a.dat"), src + QStringLiteral("/link.dat"));
        // Each scan uses a fresh Engine and ignores Backup's result; names are made relative to
        // src by dropping src and the slash.
        auto scan = [&](const QStringList &include, const QStringList &exclude, bool hidden) {
            Engine e(dir.filePath(QStringLiteral("dest")));
            e.IncludeNames = include;
            e.ExcludeNames = exclude;
            e.BackupHiddenSysFiles = hidden;
            e.Backup();
            QStringList names;
            for (const ArchiveFileEntry &x : e.FileList())
                names << x.Path.mid(src.size() + 1);
            return names;
        };
        // With hidden and system files on, .e.dat is listed, sorted ahead of a.dat.
        QCOMPARE(scan({src + QStringLiteral("/*.dat")}, {}, true), (QStringList{QStringLiteral(".e.dat"), QStringLiteral("a.dat")}));
        QCOMPARE(scan({src + QStringLiteral("/*.dat")}, {}, false), (QStringList{QStringLiteral("a.dat")}));
        // /S on both lines recurses, so Sub/c.tmp is excluded along with b.tmp.
        QCOMPARE(scan({src + QStringLiteral("/*.*/S")}, {src + QStringLiteral("/*.tmp/S")}, false),
                 (QStringList{QStringLiteral("a.dat"), QStringLiteral("Sub/d.dat")}));
        // A lowercase /s recurses too, but the exclusion without a switch covers src itself only,
        // so Sub/c.tmp stays.
        QCOMPARE(scan({src + QStringLiteral("/*.*/s")}, {src + QStringLiteral("/*.tmp")}, false),
                 (QStringList{QStringLiteral("a.dat"), QStringLiteral("Sub/c.tmp"), QStringLiteral("Sub/d.dat")}));
        // A blank before the switch stays in the mask, which then matches no name.
        QCOMPARE(scan({src + QStringLiteral("/*.*/S")}, {src + QStringLiteral("/*.tmp /S")}, false).size(), 4);
    }

    void nothingFoundWritesNothing()
    {
        QTemporaryDir dir;
        Engine e(dir.filePath(QStringLiteral("dest")));
        // The empty include line is skipped without a warning; only the missing folder is warned
        // about.
        e.IncludeNames = {dir.filePath(QStringLiteral("ni/*.*")), QString()};
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = dir.filePath(QStringLiteral("b.log"));
        QList<QString> warned;
        e.OnWarning = [&](int type, const QString &at, TReaction &) {
            // Type 0 is the not-found warning.
            QCOMPARE(type, 0);
            warned << at;
        };
        QCOMPARE(e.Backup(), 0);
        // Nothing was found, so no archive is made, yet the result is 0.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dest/A121326"))));
        QCOMPARE(warned, QList<QString>{dir.filePath(QStringLiteral("ni/*.*"))});
        const QByteArray log = readAll(e.LogFileName);
        QVERIFY(log.contains("WARNING :" + dir.filePath(QStringLiteral("ni/*.*")).toUtf8() + " was not found\r\n"));
        QVERIFY(log.contains("Warnings during backup: 1\r\n"));
        // An engine with no include lines at all refuses to run and gives 1.
        QCOMPARE(Engine(dir.path()).Backup(), 1);   // no include lines
    }

    void incrementalUsesArchiveBit()
    {
        QTemporaryDir dir;
        for (const char *n : {"a", "b"})
            writeFile(dir.filePath(QStringLiteral("src/") + QLatin1String(n)), "x");
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        // Incremental takes only files with the archive mark and clears it.
        e.BackupMode = BM_Incremental;
        QCOMPARE(e.Backup(), 0);
        QCOMPARE(e.FileList().size(), 2);
        QVERIFY(!(fileAttributes(dir.filePath(QStringLiteral("src/a"))).value() & FileAttrArchive));
        // Nothing is marked now: no files, and both are counted as unchanged.
        QCOMPARE(e.Backup(), 0);
        QCOMPARE(e.FileList().size(), 0);
        QCOMPARE(e.UnchangedCount(), 2);
        // Writing b with a new time marks it again.
        writeFile(dir.filePath(QStringLiteral("src/b")), "changed", QDateTime(QDate(2014, 1, 1), QTime(1, 1, 2)));
        // Differential takes the marked b but leaves its mark, so the next differential run takes
        // it again.
        e.BackupMode = BM_Differential;
        QCOMPARE(e.Backup(), 0);
        QCOMPARE(e.FileList().size(), 1);
        QCOMPARE(e.Backup(), 0);   // differential leaves the bits
        QCOMPARE(e.FileList().size(), 1);
    }

    void logOfBackup()
    {
        QTemporaryDir dir;
        for (const char *n : {"a", "b", "c"})
            writeFile(dir.filePath(QStringLiteral("src/") + QLatin1String(n)), text(5000));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        e.VerifyDuringBackup = true;
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = dir.filePath(QStringLiteral("b.log"));
        QCOMPARE(e.Backup(), 0);
        // Lines end with CR LF; the split after the last one leaves an empty string at the end.
        const QStringList lines = fromCp1250(readAll(e.LogFileName)).split(QStringLiteral("\r\n"));
        QVERIFY(lines[0].startsWith(QStringLiteral("Start backup to ") + dir.filePath(QStringLiteral("dest/A121326 at "))));
        QCOMPARE(lines[1], QStringLiteral("Full backup performed"));
        QCOMPARE(lines[2], QStringLiteral("Verifying files during backup"));
        QCOMPARE(lines[4], QStringLiteral("No Errors during backup"));
        QCOMPARE(lines[5], QStringLiteral("Backed up 3 files"));
        // 3 * 5000 = 15000 bytes; 15000 / 1024 = 14.65, shown by SizeText as 14.6k.
        QCOMPARE(lines[6], QStringLiteral("  14.6k read"));
        QVERIFY(lines[8].startsWith(QStringLiteral("Compression : 1:")));
        QVERIFY(lines[9].startsWith(QStringLiteral("Backed up at ")) && lines[9].endsWith(QStringLiteral(" per Minute")));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines[10 + i], QStringLiteral("File ") + dir.filePath(QStringLiteral("src/") + QChar('a' + i)) + QStringLiteral(" backed up and verified successfully"));
        // Ten header and summary lines, three file lines, and the empty tail: 14 entries.
        QCOMPARE(lines.size(), 14);
        // No file named COPYTMP is left beside the log.
        QVERIFY(QDir(dir.path()).entryList(QStringList{QStringLiteral("COPYTMP*")}).isEmpty());

        // Appending: the new summary follows the earlier run's lines.
        e.LogFileMode = LFM_Append;
        e.VerifyDuringBackup = false;
        QCOMPARE(e.Backup(), 0);
        const QStringList more = fromCp1250(readAll(e.LogFileName)).split(QStringLiteral("\r\n"));
        // The first run's 13 lines are kept; the empty tail after them is where the new run
        // starts.
        QCOMPARE(more.mid(0, 13), lines.mid(0, 13));
        QVERIFY(more[13].startsWith(QStringLiteral("Start backup to ")));
        // The appended log also ends with CR LF.
        QCOMPARE(more.last(), QString());
        QCOMPARE(more[more.size() - 2], QStringLiteral("File ") + dir.filePath(QStringLiteral("src/c")) + QStringLiteral(" backed up successfully"));
    }

    void openErrors_data()
    {
        QTest::addColumn<int>("reaction");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("abort") << int(AW_ABORT) << 4 << QStringLiteral("ERROR #1: Backup aborted due to open error of %1");
        // A retry that keeps failing ends as an abort, with the same code and log line.
        QTest::newRow("bounded retry") << int(AW_RETRY) << 4 << QStringLiteral("ERROR #1: Backup aborted due to open error of %1");
        // Ignoring the open error lets the backup finish with 0 and names the file as not backed
        // up.
        QTest::newRow("ignore") << int(AW_IGNORE) << 0 << QStringLiteral("ERROR #1: File %1 not backed up due to open error");
    }

    void openErrors()
    {
        QFETCH(int, reaction);
        QFETCH(int, code);
        QFETCH(QString, logLine);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/a")), "aaa");
        writeFile(dir.filePath(QStringLiteral("src/b")), "bbb");
        writeFile(dir.filePath(QStringLiteral("src/c")), "ccc");
        const QString gone = dir.filePath(QStringLiteral("src/b"));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        e.HandleOpenError = TReaction(reaction);
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = dir.filePath(QStringLiteral("b.log"));
        // The file goes away between the scan and its backup.
        e.OnEndFileScan = [&](const QString &, TReaction &) { QFile::remove(gone); };
        QCOMPARE(e.Backup(), code);
        QVERIFY(fromCp1250(readAll(e.LogFileName)).contains(logLine.arg(gone)));
        if (code != 0)
            return;
        // The archive stays readable; the file that was not backed up is reported.
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.restoreEverythingInto(dir.filePath(QStringLiteral("out")));
        // The restore gives 9 even though a and c come back whole.
        QCOMPARE(r.Restore(), 9);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/a"))), QByteArray("aaa"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/c"))), QByteArray("ccc"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/b"))));
        // The files that went into the archive lose their archive mark.
        QVERIFY(!(fileAttributes(dir.filePath(QStringLiteral("src/a"))).value() & FileAttrArchive));
        // c still exists and its attributes can be read; only a's missing mark is checked.
        QVERIFY(fileAttributes(dir.filePath(QStringLiteral("src/c"))).has_value());
    }

    // A FIFO or a link put at a listed file's name, as the scan reaches it (before its checksum
    // is taken) or after the scan (before it is archived): the backup neither waits on the FIFO
    // nor archives what the link leads to; the file is refused by name through the road of an
    // open error, within the watchdog's time, and the other files are archived.
    void aPipeOrLinkAtAListedFileIsRefusedByName_data()
    {
        QTest::addColumn<QString>("shape");     // what is put at the name
        QTest::addColumn<bool>("atScan");       // as the scan reaches it, else after the scan
        QTest::addColumn<int>("reaction");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("logLine");
        const QString ignored = QStringLiteral("ERROR #1: File %1 not backed up due to open error");
        const QString aborted = QStringLiteral("ERROR #1: Backup aborted due to open error of %1");
        QTest::newRow("pipe at the scan") << "pipe" << true << int(AW_IGNORE) << 0 << ignored;
        QTest::newRow("pipe after the scan") << "pipe" << false << int(AW_IGNORE) << 0 << ignored;
        QTest::newRow("pipe after the scan, retried as the window does") << "pipe" << false << int(AW_RETRY) << 4 << aborted;
        QTest::newRow("link to another file at the scan") << "link" << true << int(AW_IGNORE) << 0 << ignored;
        QTest::newRow("link to another file after the scan") << "link" << false << int(AW_IGNORE) << 0 << ignored;
        QTest::newRow("link to a pipe after the scan") << "link to pipe" << false << int(AW_IGNORE) << 0 << ignored;
    }

    void aPipeOrLinkAtAListedFileIsRefusedByName()
    {
        QFETCH(QString, shape);
        QFETCH(bool, atScan);
        QFETCH(int, reaction);
        QFETCH(int, code);
        QFETCH(QString, logLine);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        writeFile(src + QStringLiteral("/a.dat"), "aaa");
        writeFile(src + QStringLiteral("/b.dat"), "bbb");
        writeFile(src + QStringLiteral("/c.dat"), "ccc");
        // Another file of the user's, and a pipe elsewhere.
        const QString theirs = dir.filePath(QStringLiteral("drugje/zasebno.txt"));
        // A private file the link row points at; its bytes must not turn up in the archive.
        writeFile(theirs, "ZASEBNO DAVCNA 12345678");
        const QString otherPipe = dir.filePath(QStringLiteral("drugje/cev"));
        QVERIFY(test::makePipe(otherPipe));
        const QString at = src + QStringLiteral("/b.dat");
        // b.dat is replaced by a FIFO, a link to theirs, or a link to the other FIFO.
        auto swap = [&] {
            QFile::remove(at);
            if (shape == QLatin1String("pipe"))
                QVERIFY(test::makePipe(at));
            else
                QVERIFY(QFile::link(shape == QLatin1String("link") ? theirs : otherPipe, at));
        };
        Engine e(dir.filePath(QStringLiteral("dest")));
        // Raw blocks keep any archived content verbatim, so the search for its bytes at the end
        // would find it.
        e.CompressData = CDM_NoCompression;
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        e.HandleOpenError = TReaction(reaction);
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = dir.filePath(QStringLiteral("b.log"));
        // At the scan the swap happens just as b.dat is reached; otherwise it happens after the
        // whole scan.
        if (atScan)
            e.OnScanNextFile = [&](const QString &f, TReaction &) {
                if (f == at)
                    swap();
            };
        else
            e.OnEndFileScan = [&](const QString &, TReaction &) { swap(); };
        // Both FIFOs are watched, since a link may lead to the one elsewhere.
        test::PipeWatchdog watch({at, otherPipe}, std::chrono::seconds(30));
        const int result = e.Backup();
        QVERIFY2(!watch.stop(), "the backup waited on a pipe");
        QCOMPARE(result, code);
        QVERIFY2(fromCp1250(readAll(e.LogFileName)).contains(logLine.arg(at)), qPrintable(fromCp1250(readAll(e.LogFileName))));
        QCOMPARE(readAll(theirs), QByteArray("ZASEBNO DAVCNA 12345678"));
        if (code != 0)
            return;
        // What the link leads to is nowhere in the archive; the other files are, whole.
        QVERIFY(!readAll(dir.filePath(QStringLiteral("dest/A121326"))).contains("ZASEBNO"));
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.restoreEverythingInto(dir.filePath(QStringLiteral("out")));
        // 9 because b.dat was left out; a.dat and c.dat come back whole.
        QCOMPARE(r.Restore(), 9);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/a.dat"))), QByteArray("aaa"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/c.dat"))), QByteArray("ccc"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/b.dat"))));
    }

    // A FIFO at the name of the archive to restore (or at its first volume) is refused at once,
    // never waited on for a writer; nothing is restored.
    void aPipeAsTheArchiveIsRefused_data()
    {
        QTest::addColumn<bool>("spanned");
        QTest::newRow("archive") << false;
        QTest::newRow("first volume") << true;
    }

    void aPipeAsTheArchiveIsRefused()
    {
        QFETCH(bool, spanned);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dest"))));
        // In spanned mode the first volume's name, A121326.001, is the one the restore opens
        // first.
        const QString at = dir.filePath(spanned ? QStringLiteral("dest/A121326.001") : QStringLiteral("dest/A121326"));
        QVERIFY(test::makePipe(at));
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        r.SpanDisks = spanned;
        r.LogFileMode = LFM_CreateNew;
        r.LogFileName = dir.filePath(QStringLiteral("r.log"));
        int asked = 0;
        // Counts disk prompts and answers abort; a refused first volume must not lead to any
        // prompt.
        r.OnNextDisk = [&](int, TReaction &reaction) {
            ++asked;
            reaction = AW_ABORT;
        };
        test::PipeWatchdog watch({at}, std::chrono::seconds(30));
        const int result = r.Restore();
        QVERIFY2(!watch.stop(), "the restore waited on a pipe as its archive");
        // The result is the code of a stream creation error.
        QCOMPARE(result, EUB_CreateStreamError(QString()).code());
        QCOMPARE(asked, 0);
        QVERIFY(isSpecialFile(at));
        QVERIFY(QDir(data).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // Attributes go onto the file at the name, never through a link there: a link put at a
    // restored file's name the moment it is in place changes no other file's rights nor its
    // archive mark, and a FIFO there is neither waited on nor changed.
    void attributesNeverGoThroughALink_data()
    {
        QTest::addColumn<QString>("shape");
        // -1 marks the dangling row, where no target exists.
        QTest::addColumn<int>("theirMode");     // the rights of what the link leads to
        QTest::addColumn<quint32>("attributes");
        QTest::newRow("link to a writable file, set read-only") << "link" << 0644 << quint32(FileAttrReadOnly);
        QTest::newRow("link to a read-only file, set writable") << "link" << 0444 << quint32(FileAttrArchive);
        QTest::newRow("link to a file, archive mark cleared") << "link" << 0644 << quint32(FileAttrNormal);
        QTest::newRow("link to a folder, set read-only") << "link to folder" << 0755 << quint32(FileAttrReadOnly);
        QTest::newRow("link to nowhere") << "dangling" << -1 << quint32(FileAttrReadOnly);
        QTest::newRow("pipe") << "pipe" << 0600 << quint32(FileAttrReadOnly);
    }

    void attributesNeverGoThroughALink()
    {
        QFETCH(QString, shape);
        QFETCH(int, theirMode);
        QFETCH(quint32, attributes);
        QTemporaryDir dir;
        const QString theirs = dir.filePath(QStringLiteral("drugje/dokument.txt"));
        if (shape == QLatin1String("link to folder")) {
            QVERIFY(QDir().mkpath(theirs));
        } else if (shape != QLatin1String("dangling")) {
            writeFile(theirs, "dokument");
        }
        // A dangling link has no target to chmod, and the FIFO row has none either.
        if (theirMode >= 0 && shape != QLatin1String("pipe"))
            QVERIFY(::chmod(QFile::encodeName(theirs).constData(), mode_t(theirMode)) == 0);
        // The guard makes the target writable again when the test ends.
        const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(theirs).constData(), 0700); });
        // The target's attributes before, to compare after the failed calls.
        const std::optional<quint32> theirAttributes = fileAttributes(theirs);
        const QString at = dir.filePath(QStringLiteral("data/obnovljena.dat"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
        if (shape == QLatin1String("pipe"))
            QVERIFY(test::makePipe(at));
        else
            QVERIFY(QFile::link(theirs, at));
        test::PipeWatchdog watch({at}, std::chrono::seconds(30));
        // At a link or a FIFO, setting attributes fails and reading them yields nothing.
        QVERIFY(!setFileAttributes(at, attributes));
        QVERIFY(!fileAttributes(at).has_value());
        QVERIFY2(!watch.stop(), "waited on a pipe");
        // The FIFO keeps 0600, and a link target keeps theirMode; for the dangling row fileMode
        // still gives -1, so no target was made.
        const int atMode = shape == QLatin1String("pipe") ? 0600 : theirMode;
        QCOMPARE(fileMode(shape == QLatin1String("pipe") ? at : theirs), atMode);
        QCOMPARE(fileAttributes(theirs), theirAttributes);
        // The link is still a link and the FIFO is no link: neither was replaced.
        QCOMPARE(QFileInfo(at).isSymLink(), shape != QLatin1String("pipe"));
    }

    // What the name holds itself, a file or a folder, still takes its attributes.
    void attributesOfAFileAndAFolder()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.dat"));
        writeFile(file, "f");
        // A new file reads as having the archive mark.
        QCOMPARE(fileAttributes(file), std::optional<quint32>(FileAttrArchive));
        // Read-only clears every write bit, owner, group and other alike.
        QVERIFY(setFileAttributes(file, FileAttrReadOnly));
        QCOMPARE(fileMode(file) & 0222, 0);
        QCOMPARE(fileAttributes(file), std::optional<quint32>(FileAttrReadOnly));
        // The archive mark alone gives the owner write back.
        QVERIFY(setFileAttributes(file, FileAttrArchive));
        QCOMPARE(fileMode(file) & 0200, 0200);
        // One its owner may not read counts as changed (the backup then names it when it cannot
        // read it). The administrator reads every file.
        if (::geteuid() != 0) {
            QVERIFY(setFileAttributes(file, FileAttrNormal));
            QCOMPARE(fileAttributes(file), std::optional<quint32>(FileAttrNormal));
            // Only owner write is left: the owner can no longer read the file, so it reads as
            // archive-marked again.
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
            QCOMPARE(fileAttributes(file), std::optional<quint32>(FileAttrArchive));
        }
        const QString folder = dir.filePath(QStringLiteral("mapa"));
        QVERIFY(QDir().mkpath(folder));
        // The directory flag goes with a folder; read-only is set and cleared on it like on a
        // file.
        QVERIFY(setFileAttributes(folder, FileAttrReadOnly | FileAttrDirectory));
        QCOMPARE(fileAttributes(folder), std::optional<quint32>(FileAttrReadOnly | FileAttrDirectory));
        QVERIFY(setFileAttributes(folder, FileAttrDirectory));
        QCOMPARE(fileAttributes(folder), std::optional<quint32>(FileAttrDirectory));
    }

    // Clearing the folder the archive goes into takes away a link found there, never the rights
    // of what it leads to.
    void erasingTheTargetFolderLeavesWhatALinkLeadsTo()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/a.dat")), "aaa");
        const QString theirs = dir.filePath(QStringLiteral("drugje/samo-za-branje.txt"));
        writeFile(theirs, "dokument");
        // Read-only target of the link; the guard makes it writable again at the end.
        QVERIFY(::chmod(QFile::encodeName(theirs).constData(), 0444) == 0);
        const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(theirs).constData(), 0600); });
        const std::optional<quint32> theirAttributes = fileAttributes(theirs);
        const QString dest = dir.filePath(QStringLiteral("dest"));
        QVERIFY(QDir().mkpath(dest));
        QVERIFY(QFile::link(theirs, dest + QStringLiteral("/povezava.txt")));
        Engine e(dest);
        // EraseTargetDir clears dest before the archive is written; the link found there is
        // removed, not followed.
        e.EraseTargetDir = true;
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QCOMPARE(e.Backup(), 0);
        QCOMPARE(fileMode(theirs), 0444);
        QCOMPARE(fileAttributes(theirs), theirAttributes);
        QCOMPARE(readAll(theirs), QByteArray("dokument"));
        // Only the new archive remains in dest.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{QStringLiteral("A121326")});
    }

    void cancelAndEvents()
    {
        QTemporaryDir dir;
        for (const char *n : {"a", "b"})
            writeFile(dir.filePath(QStringLiteral("src/") + QLatin1String(n)), text(9000));
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        QStringList seen;
        e.OnStartFileScan = [&](const QString &, TReaction &) { seen << QStringLiteral("start"); };
        e.OnScanNextDir = [&](const QString &, TReaction &) { seen << QStringLiteral("dir"); };
        e.OnScanNextFile = [&](const QString &f, TReaction &) { seen << QFileInfo(f).fileName(); };
        e.OnEndFileScan = [&](const QString &, TReaction &) { seen << QStringLiteral("end"); };
        QList<qint64> blocks;
        // done counts a file's bytes so far: a 9000-byte file gives 4096, 8192, 9000. Only a's
        // blocks are seen because the run stops after the first file.
        e.OnNextBlock = [&](const QString &, qint64 done, qint64 total) {
            blocks << done;
            QCOMPARE(total, qint64(9000));
        };
        // Called after the first file: 1 of 2 files done is 50 percent. Cancelling then ends the
        // backup with 12.
        e.OnStatistic = [&](const TBackupStatistic &s, bool &cancel) {
            seen << QString::number(s.PercentDone);
            cancel = true;
        };
        QCOMPARE(e.Backup(), 12);
        // The scan events come in order, start, directory, each file, end, before any statistic.
        QCOMPARE(seen, (QStringList{QStringLiteral("start"), QStringLiteral("dir"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("end"), QStringLiteral("50")}));
        QCOMPARE(blocks, (QList<qint64>{4096, 8192, 9000}));
        // A scan aborted by its event.
        e.OnStatistic = nullptr;
        // Aborting from a scan event also gives 12.
        e.OnScanNextFile = [](const QString &, TReaction &r) { r = AW_ABORT; };
        QCOMPARE(e.Backup(), 12);
    }

    // A file the archive cannot hold is left out with a warning that names it (log and event);
    // every other file is archived and restored byte for byte, and the result says the
    // archive is incomplete.
    void unfitFilesAreLeftOut_data()
    {
        QTest::addColumn<QString>("subPath");      // below the source; empty: a raw name
        QTest::addColumn<QByteArray>("rawName");   // a name of bytes that are not text
        QTest::addColumn<bool>("rawDirectory");    // the raw name is a directory holding a file
        QTest::addColumn<QString>("reported");     // below the source, as the warning names it
        QTest::addColumn<int>("reason");
        QTest::newRow("character outside code page 1250") << QStringLiteral("Podatki/sø.dat") << QByteArray() << false
                                                          << QStringLiteral("Podatki/sø.dat") << int(LO_Characters);
        QTest::newRow("Chinese name") << QStringLiteral("中.txt") << QByteArray() << false << QStringLiteral("中.txt") << int(LO_Characters);
        // The part below src alone is 8 + 60 + 1 + 70 + 4 = 143 characters, over the 128 that fit.
        const QString deep = QStringLiteral("globoko/") + QString(60, QLatin1Char('d')) + QLatin1Char('/') + QString(70, QLatin1Char('f')) + QStringLiteral(".dat");
        QTest::newRow("path over 128 characters") << deep << QByteArray() << false << deep << int(LO_PathTooLong);
        // A byte that is not UTF-8 is reported as a backslash-x escape of its value.
        QTest::newRow("name that is not UTF-8") << QString() << QByteArray("ime\xff\xfe.dat") << false << QStringLiteral("ime\\xFF\\xFE.dat")
                                                << int(LO_NotText);
        // For an undecodable directory the directory is reported, with a trailing slash, not the
        // file in it.
        QTest::newRow("directory that is not UTF-8") << QString() << QByteArray("mapa\xff") << true << QStringLiteral("mapa\\xFF/")
                                                     << int(LO_NotText);
    }

    void unfitFilesAreLeftOut()
    {
        QFETCH(QString, subPath);
        QFETCH(QByteArray, rawName);
        QFETCH(bool, rawDirectory);
        QFETCH(QString, reported);
        QFETCH(int, reason);
        QTemporaryDir dir;
        // Raw names are removed with std::filesystem, which does not need to turn them into
        // QString.
        const auto removeRaw = qScopeGuard([&] { std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString()); });
        const QString src = dir.filePath(QStringLiteral("src"));
        makeTree(src);
        // Every file of makeTree, taken before the unfit one is added.
        const QStringList good = [&] {
            QStringList all;
            for (const auto &[k, v] : snapshot(src).asKeyValueRange())
                if (v != "dir")
                    all << k;
            return all;
        }();
        if (!subPath.isEmpty()) {
            writeFile(src + QLatin1Char('/') + subPath, "ne gre v arhiv");
        } else if (!rawDirectory) {
            writeRawNamed(src, rawName.toStdString(), "ne gre v arhiv");
        } else {
            std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(src).toStdString()) / rawName.toStdString());
            writeRawNamed(src, rawName.toStdString() + "/v.dat", "ne gre v arhiv");
        }
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        e.RecurseSubDir = true;
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = dir.filePath(QStringLiteral("b.log"));
        QStringList warned;
        e.OnWarning = [&](int type, const QString &at, TReaction &) {
            QCOMPARE(type, int(WarnLeftOut));
            warned << at;
        };
        const QString expectedPath = src + QLatin1Char('/') + reported;
        // 16: the backup finished but left something out.
        QCOMPARE(e.Backup(), 16);
        QCOMPARE(warned, QStringList{expectedPath});
        QCOMPARE(e.LeftOut().size(), 1);
        QCOMPARE(e.LeftOut().first().Path, expectedPath);
        QCOMPARE(int(e.LeftOut().first().Reason), reason);
        // Every other file was archived.
        QCOMPARE(e.FileList().size(), good.size());
        const QString log = fromCp1250(readAll(e.LogFileName));
        // The log is in code page 1250: what it cannot hold shows as "?".
        QVERIFY2(log.contains(QStringLiteral("WARNING : File ") + fromCp1250(toCp1250(expectedPath)) + QStringLiteral(" left out: ")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Warnings during backup: 1\r\n")));
        QVERIFY(log.contains(QStringLiteral("Backup incomplete: 1 files left out of the archive\r\n")));
        QCOMPARE(TUBackPro::ErrorText(16), QStringLiteral("Backup incomplete: files were left out of the archive"));

        // Everything else comes back whole.
        Engine r(dir.filePath(QStringLiteral("dest")));
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = dir.filePath(QStringLiteral("out"));
        QCOMPARE(r.Restore(), 0);
        // RedirectRestore without FlatRestore restores below out followed by the full source path.
        const QString restored = r.RestoreTo + src;
        for (const QString &f : good)
            QCOMPARE(readAll(restored + f), readAll(src + f));
        // Counting the restored files shows that the unfit file did not come back under any name.
        QDirIterator it(restored, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        QCOMPARE(count, good.size());
    }

    // The program killed in a write after the archive was made, then yesterday's archive
    // restored over it: the file goes back byte for byte, and the logs of the file it replaced
    // (a write cut off, or writes in a write-ahead log) are set aside under a dated name and
    // named, so that the next open plays none of them into the file put back.
    void restoreSetsTheReplacedFilesLogsAside_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("logs");
        QTest::newRow("journal of a killed write") << "journal" << QStringList{QStringLiteral("-journal")};
        QTest::newRow("write-ahead log and its index") << "wal" << QStringList{QStringLiteral("-wal"), QStringLiteral("-shm")};
    }

    void restoreSetsTheReplacedFilesLogsAside()
    {
        QFETCH(QString, shape);
        QFETCH(QStringList, logs);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("Podatki"));
        QVERIFY(QDir().mkpath(data));
        const QString file = data + QStringLiteral("/morvik.db");
        // 1200 rows with 200-character text make a database of many pages, so a cut-off write
        // leaves many pages in the journal.
        QVERIFY(runSql(file, "CREATE TABLE virdoh (id INTEGER PRIMARY KEY, znesek REAL, opis TEXT);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                             "INSERT INTO virdoh SELECT i, i * 1.5, printf('%0200d', i) FROM n"));
        writeFile(data + QStringLiteral("/drugo.txt"), "drugo");
        // Bytes and rows are taken at the state the backup archives.
        const QByteArray archived = readAll(file);
        const QStringList archivedRows = incomeRows(file);
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {data + QStringLiteral("/*.*")};
        QCOMPARE(e.Backup(), 0);

        // A newer version, then a write cut off in it.
        QVERIFY(runSql(file, "UPDATE virdoh SET znesek = znesek + 1000"));
        QByteArray left;
        if (shape == QLatin1String("journal")) {
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            // A one-page cache pushes changed pages into the file during the open transaction, so
            // the file is half-written and -journal holds the old pages, as after a kill.
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; UPDATE virdoh SET znesek = -1 WHERE id % 5 = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
            // The file as it stood mid-write.
            const QByteArray atKill = readAll(file);
            left = readAll(file + QStringLiteral("-journal"));
            // The rollback and close remove the journal, so the killed state is written back
            // below.
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(h);
            // The half-written file and its journal together form a hot journal.
            writeFile(file, atKill);
            writeFile(file + QStringLiteral("-journal"), left);
        } else {
            // WAL mode, no automatic checkpoint and no checkpoint on close: the -2 updates stay in
            // -wal, with -shm beside it.
            QVERIFY(runSql(file, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; UPDATE virdoh SET znesek = -2 WHERE id % 7 = 0", true));
            left = readAll(file + QStringLiteral("-wal"));
        }
        QVERIFY(!left.isEmpty());

        Engine r(dir.filePath(QStringLiteral("dest")));
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        r.LogFileMode = LFM_CreateNew;
        r.LogFileName = dir.filePath(QStringLiteral("restore.log"));
        QCOMPARE(r.Restore(), 0);

        // The file holds exactly the archived bytes after the restore.
        QCOMPARE(readAll(file), archived);
        // Opened, the file holds the archived rows: nothing of the newer version is played in.
        QCOMPARE(incomeRows(file), archivedRows);
        // The open changed no byte of the file.
        QCOMPARE(readAll(file), archived);
        QCOMPARE(r.LogsSetAside().size(), logs.size());
        const QString log = QString::fromUtf8(readAll(r.LogFileName));
        for (int i = 0; i < logs.size(); ++i) {
            // Set-aside logs are listed in suffix order: -journal, or -wal then -shm.
            const auto &[name, kept] = r.LogsSetAside().at(i);
            QCOMPARE(name, file + logs.at(i));
            QVERIFY(!QFileInfo::exists(name));
            QVERIFY2(kept.startsWith(name + QStringLiteral(".pred-restavriranjem-")), qPrintable(kept));
            // Said where the run's other warnings are.
            QVERIFY2(log.contains(QStringLiteral("WARNING : ") + name + QStringLiteral(" set aside as ") + kept), qPrintable(log));
        }
        // The first log set aside holds exactly what the killed write or the WAL left.
        QCOMPARE(readAll(r.LogsSetAside().first().second), left);
        // One warning per log set aside, and none for drugo.txt.
        QCOMPARE(r.WarningCount(), logs.size());
        // A file with nothing beside it goes back without a word.
        QCOMPARE(readAll(data + QStringLiteral("/drugo.txt")), QByteArray("drugo"));
    }

    // A log the archive holds is put back with its file, over the one there; only the logs it
    // does not hold are set aside.
    void restorePutsBackTheLogsTheArchiveHolds()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("Podatki"));
        const QString file = data + QStringLiteral("/morvik.db");
        writeFile(file, "baza ob arhiviranju");
        // The journal exists at backup time, so it is archived with the database.
        writeFile(file + QStringLiteral("-journal"), "dnevnik ob arhiviranju");
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {data + QStringLiteral("/*.*")};
        QCOMPARE(e.Backup(), 0);
        writeFile(file, "novejša baza");
        writeFile(file + QStringLiteral("-journal"), "novejši dnevnik");
        // -wal is new since the backup and the archive does not hold it.
        writeFile(file + QStringLiteral("-wal"), "novejši dnevnik zapisov");

        Engine r(dir.filePath(QStringLiteral("dest")));
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RestoreRoots = {data};
        QCOMPARE(r.Restore(), 0);
        QCOMPARE(readAll(file), QByteArray("baza ob arhiviranju"));
        QCOMPARE(readAll(file + QStringLiteral("-journal")), QByteArray("dnevnik ob arhiviranju"));
        // The -wal file is gone from its name, moved aside rather than deleted.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        QCOMPARE(r.LogsSetAside().size(), 1);
        QCOMPARE(r.LogsSetAside().first().first, file + QStringLiteral("-wal"));
        QCOMPARE(readAll(r.LogsSetAside().first().second), QByteArray("novejši dnevnik zapisov"));
        // The database, its put-back journal and the set-aside -wal file.
        QCOMPARE(QDir(data).entryList(QDir::Files).size(), 3);
    }

    // Something that is no file at the database's names is never read (a pipe would hold the
    // backup for good) but left out by name, so that an archive without it never reads as whole.
    void databaseNamesThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("name");
        QTest::newRow("pipe at the journal") << "pipe" << "morvik.db-journal";
        QTest::newRow("pipe in place of the database") << "pipe" << "morvik.db";
        QTest::newRow("link leading nowhere at the write-ahead log") << "broken link" << "morvik.db-wal";
    }

    void databaseNamesThatAreNoFiles()
    {
        QFETCH(QString, shape);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        makeTree(src);
        const QString at = src + QStringLiteral("/Podatki/") + name;
        // morvik.db exists in makeTree, and the log names do not; the removal clears the name
        // either way.
        QFile::remove(at);
        if (shape == QLatin1String("pipe"))
            QVERIFY(test::makePipe(at));
        else
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nikjer")), at));
        // every file but that one is archived
        qsizetype files = 0;
        // Counting regular files, links skipped, gives what the backup should archive.
        for (QDirIterator it(src, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++files;
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        e.RecurseSubDir = true;
        QStringList warned;
        // cleanPath lets the warned path match at exactly.
        e.OnWarning = [&](int, const QString &path, TReaction &) { warned << QDir::cleanPath(path); };
        test::PipeWatchdog watch({at}, std::chrono::seconds(30));
        QCOMPARE(e.Backup(), 16);
        QVERIFY2(!watch.stop(), "the backup hung on a pipe");
        // One warning, naming exactly the FIFO or link.
        QCOMPARE(warned, QStringList{at});
        QCOMPARE(e.LeftOut().size(), 1);
        QCOMPARE(int(e.LeftOut().first().Reason), int(LO_NotAFile));
        QCOMPARE(e.FileList().size(), files);
    }

    // An exclusion also keeps a file from being reported; a handler may stop the backup.
    void leftOutFileExcludedOrAborting()
    {
        QTemporaryDir dir;
        const auto removeRaw = qScopeGuard([&] { std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString()); });
        const QString src = dir.filePath(QStringLiteral("src"));
        writeFile(src + QStringLiteral("/a.dat"), "a");
        // One name with a character outside code page 1250, and one below that is not text at all.
        writeFile(src + QStringLiteral("/中.tmp"), "b");
        writeRawNamed(src, "c\xff.tmp", "c");
        Engine e(dir.filePath(QStringLiteral("dest")));
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        // The exclusion covers both unfit names, so neither is reported and the result is 0.
        e.ExcludeNames = {src + QStringLiteral("/*.tmp")};
        const int excluded = e.Backup();
        QVERIFY2(e.LeftOut().isEmpty(), qPrintable(e.LeftOut().value(0).Path));
        QCOMPARE(excluded, 0);
        // Removing the archive lets the next checks show that a run made none.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("dest/A121326"))));
        e.ExcludeNames.clear();
        // Aborting on the first left-out warning gives 12 and leaves no archive.
        e.OnWarning = [](int, const QString &, TReaction &r) { r = AW_ABORT; };
        QCOMPARE(e.Backup(), 12);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dest/A121326"))));
        // All files left out: no archive, and the result still says so.
        QFile::remove(src + QStringLiteral("/a.dat"));
        e.OnWarning = nullptr;
        QCOMPARE(e.Backup(), 16);
        QCOMPARE(e.LeftOut().size(), 2);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dest/A121326"))));
    }

    // A backup that fails leaves nothing on the medium that looks like an archive, and an
    // archive of the same name from before stays as it was.
    void failedBackupLeavesNoArchive_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        QTest::newRow("full disk") << QStringLiteral("full") << 2;
        QTest::newRow("cancelled") << QStringLiteral("cancel") << 12;
        QTest::newRow("file that cannot be opened") << QStringLiteral("open") << 4;
        QTest::newRow("full diskette, no next one") << QStringLiteral("diskette") << 12;
    }

    void failedBackupLeavesNoArchive()
    {
        QFETCH(QString, failure);
        QFETCH(int, code);
        // The archive holds the whole database: private from its first byte, whatever the umask.
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        // 3 * 40000 random bytes stored raw are 120000 bytes, more than 16 * 4096 = 65536.
        writeFile(src + QStringLiteral("/a.dat"), randomBytes(40000, 1));
        writeFile(src + QStringLiteral("/b.dat"), randomBytes(40000, 2));
        writeFile(src + QStringLiteral("/c.dat"), randomBytes(40000, 3));
        const QString dest = dir.filePath(QStringLiteral("dest"));
        // Written under umask 022, the older archive has 0644.
        writeFile(dest + QStringLiteral("/A121326"), "an older archive");
        Engine e(dest);
        e.CompressData = CDM_NoCompression;
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        bool sawPartial = false;
        int partialMode = -1;
        // Each block records whether the partial name exists and its mode; the last call's values
        // are what the test checks.
        e.OnNextBlock = [&](const QString &, qint64, qint64) {
            // While it is written the archive has a name that says it is not whole.
            sawPartial = QFileInfo::exists(dest + QStringLiteral("/A121326.nepopoln"));
            if (sawPartial)
                partialMode = fileMode(dest + QStringLiteral("/A121326.nepopoln"));
        };
        if (failure == QLatin1String("full")) {
            e.VolumeCapacity = 16 * 4096;
        } else if (failure == QLatin1String("cancel")) {
            // Cancelled once two files are done.
            e.OnStatistic = [](const TBackupStatistic &s, bool &cancel) { cancel = s.FilesDone == 2; };
        } else if (failure == QLatin1String("open")) {
            e.HandleOpenError = AW_ABORT;
            // c.dat goes away after the scan; with abort, the open error stops the backup with 4.
            e.OnEndFileScan = [&](const QString &, TReaction &) { QFile::remove(src + QStringLiteral("/c.dat")); };
        } else {
            e.SpanDisks = true;
            e.VolumeCapacity = 16 * 4096;
            // The first diskette fills, and the prompt for the next one is answered with abort.
            e.OnNextDisk = [](int, TReaction &r) { r = AW_ABORT; };
        }
        QCOMPARE(e.Backup(), code);
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{QStringLiteral("A121326")});
        QCOMPARE(readAll(dest + QStringLiteral("/A121326")), QByteArray("an older archive"));
        // The partial-name checks apply to every row but the spanned one.
        if (failure != QLatin1String("diskette")) {
            QVERIFY(sawPartial);
            QCOMPARE(partialMode, 0600);
        }
        // the older archive the failure left in place keeps its rights
        QCOMPARE(fileMode(dest + QStringLiteral("/A121326")), 0644);

        // The same backup with room enough replaces the old archive with a whole one.
        Engine ok(dest);
        ok.IncludeNames = {src + QStringLiteral("/*.*")};
        // Without a capacity limit the same backup succeeds.
        QCOMPARE(ok.Backup(), 0);
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{QStringLiteral("A121326")});
        // The new archive replaces the old one and carries 0600, not the 0644 the old file had.
        QCOMPARE(fileMode(dest + QStringLiteral("/A121326")), 0600);
        Engine r(dest);
        r.restoreEverythingInto(dir.filePath(QStringLiteral("out")));
        QCOMPARE(r.Restore(), 0);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("out/a.dat"))), readAll(src + QStringLiteral("/a.dat")));
    }

    void texts()
    {
        QCOMPARE(TUBackPro::ErrorText(8), QStringLiteral("Error because backup archive contained no valid header and is probably no or a damaged archive"));
        QCOMPARE(TUBackPro::ErrorText(15), QStringLiteral("Error during FTP communication occured"));
        QCOMPARE(TUBackPro::ErrorText(42), QStringLiteral("Other error (Error code 42)"));
        // Below 2048 bytes the number stands plain, right-aligned to six characters.
        QCOMPARE(TUBackPro::SizeText(2047), QStringLiteral("  2047"));
        QCOMPARE(TUBackPro::SizeText(2048), QStringLiteral("   2.0k"));
        // 2097151 / 1024 = 2047.999, shown as 2048.0k; one byte more, 2097152, is 2 MiB and
        // switches to 2.0M.
        QCOMPARE(TUBackPro::SizeText(2097151), QStringLiteral("2048.0k"));
        QCOMPARE(TUBackPro::SizeText(2097152), QStringLiteral("   2.0M"));
    }

    void diskPromptWithoutHandler()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("src/f")), randomBytes(20000, 9));
        Engine e(dir.filePath(QStringLiteral("a")));
        e.SpanDisks = true;
        e.CompressData = CDM_NoCompression;
        // 20000 raw bytes do not fit 8192-byte volumes, so disk 2 is needed.
        e.VolumeCapacity = 2 * 4096;
        // %d becomes the disk number and %s the drive path in the dialog text.
        e.Messages = {QStringLiteral("Vstavite disketo št. %d v pogon %s in pritisnite  OK ali ABORT za prekinitev!")};
        e.IncludeNames = {dir.filePath(QStringLiteral("src/*.*"))};
        // No OnNextDisk handler is set, so the engine asks through a dialog, and the test
        // environment answers it with Abort.
        env->dialogs.answer(Button::Abort);
        QCOMPARE(e.Backup(), 12);
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Vstavite disketo št. 2 v pogon ") + dir.filePath(QStringLiteral("a"))
                                                   + QStringLiteral(" in pritisnite  OK ali ABORT za prekinitev!")});
    }

private:
    // Made in init and dropped in cleanup, so each test row gets its own environment.
    std::unique_ptr<test::TestEnvironment> env;
};

KQZ_TEST_MAIN(TestUBackPro)
#include "tst_ubackpro.moc"
