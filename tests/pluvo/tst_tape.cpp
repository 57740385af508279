// The tape medium against a tape drive emulated in-process behind the SG_IO interface: the
// engine's SCSI commands arrive here as the kernel's generic SCSI driver would carry them.

#include "UBackPro.h"
#include "scsi_sg.h"
#include "archivefiles.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <scsi/sg.h>

using namespace kqz;
using namespace kqz::test;

namespace {

// A sequential-access device with fixed blocks and file marks, or another kind of device.
class EmulatedDevice {
public:
    // One position on the emulated medium: either a file mark with no data, or a data block
    // holding exactly blockLength bytes as they stood when it was written.
    struct Record {
        bool mark = false;
        QByteArray data;
    };
    int type = 1;   // peripheral device type: 1 sequential access, 0 disk
    // Medium contents in tape order; pos is the index of the next record to read or overwrite, so
    // pos == records.size() means the end of data.
    QList<Record> records;
    int pos = 0;
    // Starts at 0 and changes only through a MODE SELECT block descriptor; READ and WRITE require
    // dxfer_len to equal it exactly.
    int blockLength = 0;
    bool loaded = true;
    // Marks count against this limit too, because WRITE compares it with records.size(); WRITE
    // FILEMARKS never checks it.
    int capacity = 1 << 20;   // blocks and marks the medium holds
    // Every CDB received after a valid header, rejected ones included, in arrival order; tests
    // clear it to count one phase alone.
    QList<QByteArray> cdbs;
    // Each 12-byte MODE SELECT parameter list, kept before its descriptor length is checked.
    QList<QByteArray> modeLists;

    // Answers one request as the generic SCSI driver would: -1 with EINVAL only for a malformed
    // header, otherwise 0, with any SCSI failure reported through CHECK CONDITION status and sense
    // data, so callers must inspect status rather than the return value.
    int sgIo(sg_io_hdr &h)
    {
        // At least 14 sense bytes are needed because check always writes 14.
        if (h.interface_id != 'S' || h.cmd_len < 6 || !h.cmdp || !h.sbp || h.mx_sb_len < 14) {
            errno = EINVAL;
            return -1;
        }
        const QByteArray cdb(reinterpret_cast<const char *>(h.cmdp), h.cmd_len);
        cdbs << cdb;
        h.status = 0;
        h.masked_status = 0;
        h.host_status = 0;
        h.driver_status = 0;
        h.sb_len_wr = 0;
        h.resid = 0;
        const quint8 op = quint8(cdb[0]);
        // The 24-bit length field of the 6-byte READ, WRITE, SPACE and WRITE FILEMARKS; for
        // INQUIRY and MODE SELECT only byte 4 is a length, so bytes 2 and 3 must be zero, e.g.
        // {0x12,0,0,0,32,0} gives 32.
        const quint32 count = (quint8(cdb[2]) << 16) | (quint8(cdb[3]) << 8) | quint8(cdb[4]);
        // Builds fixed-format sense (0x70): key in the low nibble of byte 2, flags above it (0x80
        // file mark, 0x40 end of medium), additional length 6 for 8 + 6 = 14 bytes; status 0x02 is
        // CHECK CONDITION, masked_status is that shifted right by one, and driver_status 0x08
        // flags sense as present.
        auto check = [&](quint8 key, quint8 flags = 0) {
            std::memset(h.sbp, 0, h.mx_sb_len);
            h.sbp[0] = 0x70;
            h.sbp[2] = flags | key;
            h.sbp[7] = 6;
            h.sb_len_wr = 14;
            h.status = 0x02;
            h.masked_status = 0x01;
            h.driver_status = 0x08;
            return 0;
        };
        // Direction and length must match exactly; a buffer is required only when data moves.
        auto wants = [&](int direction, unsigned length) { return h.dxfer_direction == direction && h.dxfer_len == length && (length == 0 || h.dxferp); };
        char *data = static_cast<char *>(h.dxferp);
        if (op == 0x12) {   // INQUIRY
            if (!wants(SG_DXFER_FROM_DEV, count))
                return check(0x05);
            // Standard 36-byte INQUIRY data, space padded, with the peripheral type in byte 0 and
            // identification from byte 8; a 32-byte allocation receives only the first 32 bytes.
            QByteArray answer(36, ' ');
            answer[0] = char(type);
            answer.replace(8, 12, "EMULTAPE    ");
            std::memcpy(data, answer.constData(), std::min<size_t>(count, size_t(answer.size())));
            return 0;
        }
        // A device that is not sequential-access refuses everything but INQUIRY with ILLEGAL
        // REQUEST, so a drive scan learns nothing more from it.
        if (type != 1)
            return check(0x05);
        if (!loaded && op != 0x1B)
            return check(0x02);   // not ready
        switch (op) {
        case 0x00:   // TEST UNIT READY
            return 0;
        case 0x15: {   // MODE SELECT(6)
            if (!wants(SG_DXFER_TO_DEV, count) || count != 12)
                return check(0x05);
            const QByteArray list(data, 12);
            modeLists << list;
            // The block descriptor must be 8 bytes; its last three bytes, list[9..11], hold the
            // block length, e.g. 0x00,0x20,0x00 gives 8192 and 0x00,0x10,0x00 gives 4096.
            if (list[3] != 8)
                return check(0x05);
            blockLength = (quint8(list[9]) << 16) | (quint8(list[10]) << 8) | quint8(list[11]);
            return 0;
        }
        case 0x01:   // REWIND
            pos = 0;
            return 0;
        case 0x0A:   // WRITE(6), fixed blocks
            // Requires the Fixed bit and exactly one block per command.
            if (!(cdb[1] & 1) || count != 1 || !wants(SG_DXFER_TO_DEV, unsigned(blockLength)))
                return check(0x05);
            // Writing cuts off everything after the current position, as recording over a tape
            // does.
            records.resize(pos);
            // With capacity 2, a write fails once two records, blocks or marks, are on the medium;
            // the write is refused with VOLUME OVERFLOW and the end-of-medium bit.
            if (records.size() >= capacity)
                return check(0x0D, 0x40);   // volume overflow at the end of the medium
            records.append(Record{false, QByteArray(data, blockLength)});
            ++pos;
            return 0;
        case 0x08:   // READ(6), fixed blocks
            if (!(cdb[1] & 1) || count != 1 || !wants(SG_DXFER_FROM_DEV, unsigned(blockLength)))
                return check(0x05);
            // BLANK CHECK past the last record leaves pos unchanged.
            if (pos >= records.size())
                return check(0x08);   // blank check: end of data
            // A mark is consumed and reported as NO SENSE with the FILEMARK bit and no data, so
            // the next READ starts in the following tape file.
            if (records[pos++].mark)
                return check(0x00, 0x80);
            std::memcpy(data, records[pos - 1].data.constData(), size_t(blockLength));
            return 0;
        case 0x10:   // WRITE FILEMARKS(6)
            if (!wants(SG_DXFER_NONE, 0))
                return check(0x05);
            // A zero count neither truncates nor moves, which lets it serve as a flush; the backup
            // test expects one as the last write of filemarks.
            if (count > 0) {
                records.resize(pos);
                for (quint32 i = 0; i < count; ++i)
                    records.append(Record{true, QByteArray()});
                pos += int(count);
            }
            return 0;
        case 0x11:   // SPACE(6)
            // Only spacing over file marks (code 1) is accepted; each step stops just past the
            // next mark, and running out of records gives BLANK CHECK with pos left at the end.
            if ((cdb[1] & 7) != 1 || !wants(SG_DXFER_NONE, 0))
                return check(0x05);
            for (quint32 i = 0; i < count; ++i) {
                while (pos < records.size() && !records[pos].mark)
                    ++pos;
                if (pos >= records.size())
                    return check(0x08);
                ++pos;
            }
            return 0;
        case 0x1B:   // LOAD UNLOAD
            // The LOAD bit in byte 4 decides loaded; either way the position returns to the start,
            // and this is the one command accepted while unloaded.
            loaded = cdb[4] & 1;
            pos = 0;
            return 0;
        default:
            return check(0x05);
        }
    }

    // Filters the recorded CDBs by operation code, keeping their order.
    QList<QByteArray> commands(quint8 opcode) const
    {
        QList<QByteArray> out;
        for (const QByteArray &c : cdbs)
            if (quint8(c[0]) == opcode)
                out << c;
        return out;
    }
};

// Forwards to a device owned by the test, so proxies the host creates and drops never affect the
// medium's state.
class DeviceProxy final : public SgDevice {
public:
    explicit DeviceProxy(EmulatedDevice *d) : m_d(d) {}
    int sgIo(sg_io_hdr &hdr) override { return m_d->sgIo(hdr); }

private:
    EmulatedDevice *m_d;
};

// Each call of the node's factory hands out a new proxy to the same device, addressed {host, 0,
// target, 0}.
SgIoHost::Node node(int host, int target, EmulatedDevice *device)
{
    return {{host, 0, target, 0}, [device]() -> std::unique_ptr<SgDevice> { return std::make_unique<DeviceProxy>(device); }};
}

// Each int is truncated to one byte.
QByteArray cdb(std::initializer_list<int> bytes)
{
    QByteArray c;
    for (int b : bytes)
        c.append(char(b));
    return c;
}

// Named so that the scan order is the order of the names.
const QList<std::pair<QString, QByteArray>> kFiles = {
    {QStringLiteral("a_prazna.dat"), QByteArray()},
    {QStringLiteral("b_blok.dat"), randomBytes(4096, 1)},
    {QStringLiteral("c_vec.dat"), randomBytes(9000, 2)},
    {QStringLiteral("d_besedilo.dat"), QByteArray(7000, 'v')},
    {QStringLiteral("e_malo.dat"), QByteArray("pet")},
};

// Tape engine whose verification is off unless a test turns it on.
struct Engine : TUBackPro {
    Engine()
    {
        RunInBackground = false;
        VerifyDuringBackup = false;
        BackupToTape = true;
    }
};

} // namespace

class TestTape : public QObject {
    Q_OBJECT

private slots:
    // Every test starts from blank devices; only the disk is typed 0.
    void init()
    {
        env = std::make_unique<test::TestEnvironment>();
        disk = EmulatedDevice();
        disk.type = 0;
        tape = EmulatedDevice();
        other = EmulatedDevice();
        // A disk at target 0 and the tape drive at target 4 of the first host; another tape on
        // a second host is not looked at.
        setScsiHostFactory([this] {
            // Host 2 holds a disk before the tape, so the scan must skip a non-tape device; host
            // 5's tape must see no command.
            std::vector<SgIoHost::Node> nodes;
            nodes.push_back(node(2, 0, &disk));
            nodes.push_back(node(2, 4, &tape));
            nodes.push_back(node(5, 1, &other));
            return std::make_unique<SgIoHost>(std::move(nodes));
        });
        // Sources go under src, and restores write to out in the same temporary directory.
        srcDir = std::make_unique<QTemporaryDir>();
        QVERIFY(srcDir->isValid());
        for (const auto &[name, content] : kFiles)
            writeFile(srcDir->filePath(QStringLiteral("src/") + name), content);
    }

    void cleanup()
    {
        // Clearing the factory keeps later engines from reaching devices that belong to this test
        // object.
        setScsiHostFactory({});
        env.reset();
    }

    // Every file on tape: its blocks and end block, the last block filled up with FF, a file
    // mark; the header and the list share the first tape file with the first file. Without the
    // padding the tape holds exactly what a disk archive holds.
    void backupAndRestoreATree()
    {
        Engine e;
        e.IncludeNames = {srcDir->filePath(QStringLiteral("src/*.*"))};
        e.CompressData = CDM_QuickCompression;
        e.KeepArchiveFlags = true;   // the disk archive below is to list the same attributes
        QCOMPARE(e.Backup(), 0);

        // Open: find the drive, 8192, rewind and wait, 4096; close: flush, rewind at once.
        QCOMPARE(tape.cdbs.mid(0, 4), (QList<QByteArray>{cdb({0x12, 0, 0, 0, 32, 0}), cdb({0x15, 0, 0, 0, 12, 0}),
                                                        cdb({0x01, 0, 0, 0, 0, 0}), cdb({0x15, 0, 0, 0, 12, 0})}));
        // Block length 8192 first, then 4096; byte 2 of the header is 0x10 in both lists.
        QCOMPARE(tape.modeLists, (QList<QByteArray>{cdb({0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0x20, 0}), cdb({0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0x10, 0})}));
        // A zero-count WRITE FILEMARKS, then REWIND with the Immed bit.
        QCOMPARE(tape.cdbs.mid(tape.cdbs.size() - 2), (QList<QByteArray>{cdb({0x10, 0, 0, 0, 0, 0}), cdb({0x01, 1, 0, 0, 0, 0})}));
        // One mark per archived file plus the final zero-count call.
        QCOMPARE(tape.commands(0x10).size(), kFiles.size() + 1);
        // The first mark is written alone, right after the first file's data.
        QCOMPARE(tape.commands(0x10).first(), cdb({0x10, 1, 0, 0, 1, 0}));
        QCOMPARE(tape.commands(0x0A).first(), cdb({0x0A, 1, 0, 0, 1, 0}));
        // The disk answers only INQUIRY.
        QCOMPARE(disk.cdbs, QList<QByteArray>{cdb({0x12, 0, 0, 0, 32, 0})});
        QVERIFY(other.cdbs.isEmpty());

        // The same sources and compression archived to disk, for a byte comparison.
        const QByteArray onDisk = diskArchive(e.IncludeNames, e.CompressData, srcDir->filePath(QStringLiteral("disk")));
        QVERIFY(!onDisk.isEmpty());

        QByteArray meaningful;
        int file = 0;
        QByteArray piece;
        // Joins blocks into one tape file until each mark, then checks its layout.
        for (const EmulatedDevice::Record &r : std::as_const(tape.records)) {
            if (!r.mark) {
                QCOMPARE(r.data.size(), 4096);
                piece += r.data;
                continue;
            }
            // One tape file: walk its blocks to the end block, then only FF up to the mark.
            qsizetype at = file == 0 ? 263 + 4 + 150 * kFiles.size() : 0;
            // Each entry is a 10-byte head whose bytes 4..7 give a little-endian stored size
            // followed by that many bytes, and size 0 is the end block; with five files the first
            // tape file starts its entries at 263 + 4 + 750 = 1017.
            for (;;) {
                const qint32 stored = qFromLittleEndian<qint32>(piece.constData() + at + 4);
                at += 10 + stored;
                if (stored == 0)
                    break;
            }
            // Padding is always shorter than one block.
            QVERIFY(piece.size() - at < 4096);
            QCOMPARE(piece.mid(at), QByteArray(piece.size() - at, char(0xFF)));
            meaningful += piece.left(at);
            piece.clear();
            ++file;
        }
        QCOMPARE(file, kFiles.size());
        QVERIFY(piece.isEmpty());
        // The meaningful tape bytes equal the start of the disk archive, and whatever the disk
        // archive holds beyond them is zero.
        QCOMPARE(meaningful, onDisk.left(meaningful.size()));
        QCOMPARE(onDisk.mid(meaningful.size()), QByteArray(onDisk.size() - meaningful.size(), '\0'));

        Engine r;
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.FlatRestore = true;
        r.RestoreTo = srcDir->filePath(QStringLiteral("out"));
        // Clearing the log makes the later counts cover the restore only.
        tape.cdbs.clear();
        QCOMPARE(r.Restore(), 0);
        for (const auto &[name, content] : kFiles)
            QCOMPARE(readAll(srcDir->filePath(QStringLiteral("out/") + name)), content);
        QVERIFY(tape.commands(0x11).isEmpty());   // nothing passed over: nothing spaced
        // A restore issues no WRITE.
        QCOMPARE(tape.commands(0x0A).size(), 0);
    }

    // Files that are not restored are not read: their file marks are spaced over.
    void restoreSpacesOverSkippedFiles()
    {
        Engine e;
        e.IncludeNames = {srcDir->filePath(QStringLiteral("src/*.*"))};
        e.CompressData = CDM_NoCompression;
        QCOMPARE(e.Backup(), 0);

        Engine r;
        // Only b and e are wanted, so a, c and d must be passed over.
        r.IncludeNames = {QStringLiteral("b_*.*"), QStringLiteral("e_*.*")};
        r.RedirectRestore = true;
        r.FlatRestore = true;
        r.RestoreTo = srcDir->filePath(QStringLiteral("out"));
        tape.cdbs.clear();
        QCOMPARE(r.Restore(), 0);
        QCOMPARE(QDir(r.RestoreTo).entryList(QDir::Files), (QStringList{QStringLiteral("b_blok.dat"), QStringLiteral("e_malo.dat")}));
        QCOMPARE(readAll(srcDir->filePath(QStringLiteral("out/b_blok.dat"))), kFiles[1].second);
        QCOMPARE(readAll(srcDir->filePath(QStringLiteral("out/e_malo.dat"))), kFiles[4].second);
        // a is passed over inside the first tape file; after b its own mark, c's and d's.
        QCOMPARE(tape.commands(0x11), (QList<QByteArray>{cdb({0x11, 1, 0, 0, 1, 0}), cdb({0x11, 1, 0, 0, 3, 0})}));
        // The first block (header, list, a), b's two blocks (4096 bytes and the end block), e's one.
        QCOMPARE(tape.commands(0x08).size(), 1 + 2 + 1);
    }

    void ejectAtTheEnd()
    {
        Engine e;
        e.EjectTape = true;
        e.IncludeNames = {srcDir->filePath(QStringLiteral("src/e_*.*"))};
        QCOMPARE(e.Backup(), 0);
        // Ejecting is LOAD UNLOAD with the LOAD bit clear.
        QCOMPARE(tape.commands(0x1B), QList<QByteArray>{cdb({0x1B, 0, 0, 0, 0, 0})});
        QVERIFY(!tape.loaded);
        // Reloaded by hand so the restore finds the medium ready.
        tape.loaded = true;
        Engine r;
        r.EjectTape = true;
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = srcDir->filePath(QStringLiteral("out"));
        QCOMPARE(r.Restore(), 0);
        // The restore ejects again with its own command.
        QCOMPARE(tape.commands(0x1B).size(), 2);
        QVERIFY(!tape.loaded);
    }

    // Fault name, whether to restore, expected return code, and log text that must appear; empty
    // text skips the log check.
    void tapeErrors_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("no SCSI driver") << "driver" << false << 7 << "Backup aborted due to Error creating the backup archive";
        QTest::newRow("no host adapter") << "adapter" << false << 10 << "Backup aborted due to Error using the tape device";
        QTest::newRow("no tape drive on the first adapter") << "drive" << false << 10 << "";
        QTest::newRow("medium not loaded") << "unloaded" << false << 10 << "";
        QTest::newRow("verifying a tape backup") << "verify" << false << 1 << "";
        QTest::newRow("end of the medium") << "full" << false << 10 << "";
        QTest::newRow("restore from a blank tape") << "blank" << true << 9 << "Error during read of a backup archive";
        QTest::newRow("restore from a tape cut short") << "cut" << true << 9 << "";
        QTest::newRow("restore spacing past the end") << "cutSpace" << true << 9 << "";
        QTest::newRow("restore without a drive") << "drive" << true << 10 << "";
    }

    void tapeErrors()
    {
        QFETCH(QString, fault);
        QFETCH(bool, restore);
        QFETCH(int, code);
        QFETCH(QString, logLine);
        // Faults in the middle of a restore need a full backup on tape first.
        if (restore && fault != QLatin1String("blank") && fault != QLatin1String("drive")) {
            Engine e;
            e.IncludeNames = {srcDir->filePath(QStringLiteral("src/*.*"))};
            QCOMPARE(e.Backup(), 0);
            // The tape ends in the fourth file (or, when spacing, in its marks).
            const int marks = fault == QLatin1String("cut") ? 3 : 4;
            // Walks to the index just past the marks-th mark.
            int seen = 0, at = 0;
            while (seen < marks)
                seen += tape.records[at++].mark;
            // "cut" keeps one block of the fourth tape file after its third mark; "cutSpace" drops
            // the fourth mark itself, so spacing toward e runs off the end.
            tape.records.resize(fault == QLatin1String("cut") ? at + 1 : at - 1);
        }
        if (fault == QLatin1String("driver"))
            setScsiHostFactory([] { return std::unique_ptr<ScsiHost>(); });
        if (fault == QLatin1String("adapter"))
            setScsiHostFactory([] { return std::make_unique<SgIoHost>(std::vector<SgIoHost::Node>{}); });
        if (fault == QLatin1String("drive"))
            tape.type = 0;
        if (fault == QLatin1String("unloaded"))
            tape.loaded = false;
        if (fault == QLatin1String("full"))
            tape.capacity = 2;

        Engine e;
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = srcDir->filePath(QStringLiteral("t.log"));
        e.VerifyDuringBackup = fault == QLatin1String("verify");
        if (restore) {
            e.IncludeNames = {QStringLiteral("*.*")};
            if (fault == QLatin1String("cutSpace"))
                e.IncludeNames = {QStringLiteral("e_*.*")};
            e.RedirectRestore = true;
            e.RestoreTo = srcDir->filePath(QStringLiteral("out"));
            QCOMPARE(e.Restore(), code);
        } else {
            e.IncludeNames = {srcDir->filePath(QStringLiteral("src/*.*"))};
            QCOMPARE(e.Backup(), code);
        }
        if (!logLine.isEmpty())
            QVERIFY2(readAll(e.LogFileName).contains(logLine.toLatin1()), readAll(e.LogFileName).constData());
    }

private:
    // Recreated in init and destroyed in cleanup around each test.
    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<QTemporaryDir> srcDir;
    EmulatedDevice disk;
    EmulatedDevice tape;
    EmulatedDevice other;
};

KQZ_TEST_MAIN(TestTape)
#include "tst_tape.moc"
