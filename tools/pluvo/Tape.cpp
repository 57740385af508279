/*
 * Drives a SCSI tape drive for the archive stream. TASPI32 holds the host opened by openScsiHost
 * and reduces each command's outcome to sense byte 2, 0 or -1. TSCSITape builds six-byte command
 * blocks, finds the drive, sets a fixed block length and offers block transfers, file marks,
 * spacing, rewind and unload. TTapeMedium opens the drive, rewinds with waiting and sets the block
 * to kArchiveBufferSize. Each buffer is then one block; finish flushes when writing, and the
 * destructor unloads when the owner asks.
 */
#include "Tape.h"

namespace kqz {

namespace {

// How long a command may take: moving the tape can take hours on a long medium.
constexpr int kShortCommandMs = 60 * 1000;
// Ten minutes for one block's transfer, and four hours for commands that move the tape.
constexpr int kTransferMs = 10 * 60 * 1000;
constexpr int kMotionMs = 4 * 60 * 60 * 1000;

// Byte 1 carries flags, bytes 2 to 4 hold count24 high byte first, and byte 5 is the control byte.
// A count of 32 becomes 00 00 20.
QByteArray cdb6(quint8 opcode, quint8 b1, quint32 count24, quint8 b5 = 0)
{
    QByteArray c(6, '\0');
    c[0] = char(opcode);
    c[1] = char(b1);
    c[2] = char((count24 >> 16) & 0xFF);
    c[3] = char((count24 >> 8) & 0xFF);
    c[4] = char(count24 & 0xFF);
    c[5] = char(b5);
    return c;
}

} // namespace

TASPI32::TASPI32() : m_host(openScsiHost())
{
    if (!m_host)
        throw TASPIException(QStringLiteral("ASPI-Driver DLL (wnaspi32.dll) not found"));
    // Set only after a host was opened, since the throw above leaves no object.
    Available = true;
    HostAdapters = m_host->adapterCount();
}

TASPI32::~TASPI32() = default;

int TASPI32::Execute(int target, ScsiCommand &command)
{
    // -1 when the command could not be delivered or did not complete.
    if (!m_host->execute(HostAdapter, target, 0, command))
        return -1;
    if (command.status == kScsiGood)
        return 0;
    // senseLength > 2 ensures byte 2 exists; a CHECK CONDITION with shorter sense data gives -1.
    if (command.status == kScsiCheckCondition && command.senseLength > 2)
        return command.sense[2];
    return -1;
}

TSCSITape::TSCSITape() = default;

TSCSITape::~TSCSITape()
{
    // Only when a drive was found; the rewind returns without waiting for the tape.
    if (TargetId >= 0)
        Rewind(false);
}

int TSCSITape::send(const QByteArray &cdb, ScsiDirection direction, char *data, int length, int timeoutMs)
{
    ScsiCommand c;
    c.cdb = cdb;
    c.direction = direction;
    c.data = data;
    c.length = length;
    c.timeoutMs = timeoutMs;
    return m_aspi.Execute(TargetId, c);
}

int TSCSITape::Open()
{
    if (!m_aspi.Available)
        return -1;
    if (m_aspi.HostAdapters < 1)
        return -2;
    // Tries targets 0 to 7 and stops at the first sequential-access device, whose INQUIRY
    // peripheral type (low five bits of byte 0) is 1.
    for (int target = 0; target < 8 && TargetId < 0; ++target) {
        char inquiry[32] = {};
        ScsiCommand c;
        c.cdb = cdb6(0x12, 0, sizeof inquiry);   // INQUIRY, allocation length 32
        c.direction = ScsiDirection::In;
        c.data = inquiry;
        c.length = sizeof inquiry;
        c.timeoutMs = kShortCommandMs;
        if (m_aspi.Execute(target, c) == 0 && (quint8(inquiry[0]) & 0x1F) == 1)
            TargetId = target;
    }
    if (TargetId < 0)
        return -3;
    // 8192 is the starting length; TTapeMedium sets kArchiveBufferSize afterwards.
    return Succeeded(SetBlockLength(8192)) ? 0 : -9;
}

int TSCSITape::SetBlockLength(int length)
{
    // Mode parameter header (buffered mode 1, one block descriptor) and the block descriptor.
    char list[12] = {0, 0, 0x10, 8, 0, 0, 0, 0, 0, char((length >> 16) & 0xFF), char((length >> 8) & 0xFF), char(length & 0xFF)};
    const int r = send(cdb6(0x15, 0, sizeof list), ScsiDirection::Out, list, sizeof list, kShortCommandMs);
    // BlockLength changes only when the drive accepted the new length.
    if (Succeeded(r))
        BlockLength = length;
    return r;
}

// When wait is false, the immediate bit returns the command before the tape has moved.
int TSCSITape::Rewind(bool wait) { return send(cdb6(0x01, wait ? 0 : 1, 0), ScsiDirection::None, nullptr, 0, kMotionMs); }

int TSCSITape::WriteBlock(const char *buffer, int length)
{
    if (length > BlockLength)
        return -1;
    // WRITE(6) in fixed mode, count one block. A full BlockLength bytes are sent whatever length
    // is, so the buffer must hold that many.
    return send(cdb6(0x0A, 1, 1), ScsiDirection::Out, const_cast<char *>(buffer), BlockLength, kTransferMs);
}

int TSCSITape::ReadBlock(char *buffer, int length)
{
    if (length < BlockLength)
        return -1;
    int r;
    // READ(6) in fixed mode for one block. It is repeated while the result is the bare file-mark
    // flag, so marks between archived files are passed over.
    do
        r = send(cdb6(0x08, 1, 1), ScsiDirection::In, buffer, BlockLength, kTransferMs);
    while (r == kFileMark);
    return r;
}

int TSCSITape::WriteFileMarks(int count)
{
    // Marks are written with the immediate bit; the flush (count 0) waits until the drive's
    // buffer is on the medium.
    return send(cdb6(0x10, count > 0 ? 1 : 0, quint32(count)), ScsiDirection::None, nullptr, 0, kMotionMs);
}

int TSCSITape::SpaceFileMarks(int count)
{
    int r;
    do
        r = send(cdb6(0x11, 1, quint32(count) & 0xFFFFFF), ScsiDirection::None, nullptr, 0, kMotionMs);
    while (r == kFileMark);
    return r;
}

// Byte 4 left 0 asks the drive to unload the tape.
int TSCSITape::Unload() { return send(cdb6(0x1B, 0, 0), ScsiDirection::None, nullptr, 0, kMotionMs); }

// ---------------------------------------------------------------------------------------------

TTapeMedium::TTapeMedium(TArchiveStreamOwner &owner, bool writing) : m_owner(owner), m_writing(writing)
{
    switch (m_tape.Open()) {
    case 0: break;
    case -1: throw EUB_TapeError(QStringLiteral("ASPI-Manager not found"));
    case -2: throw EUB_TapeError(QStringLiteral("No SCSI host adapter found"));
    case -3: throw EUB_TapeError(QStringLiteral("No SCSI tape drive found"));
    default: throw EUB_TapeError(QStringLiteral("Other tape error occured"));
    }
    // Waiting for the rewind puts the tape at its start before the block length is set and data
    // moves.
    if (!TSCSITape::Succeeded(m_tape.Rewind(true)) || !TSCSITape::Succeeded(m_tape.SetBlockLength(kArchiveBufferSize)))
        throw EUB_TapeError(QStringLiteral("Other tape error occured"));
}

TTapeMedium::~TTapeMedium()
{
    // The owner is asked only at destruction whether the tape should be ejected.
    if (m_owner.streamEjectTape())
        m_tape.Unload();
}

void TTapeMedium::writeBuffer(const char *buffer)
{
    if (!TSCSITape::Succeeded(m_tape.WriteBlock(buffer, kArchiveBufferSize)))
        throw EUB_TapeError(QStringLiteral("Tape error during write of block"));
}

void TTapeMedium::readBuffer(char *buffer)
{
    const int r = m_tape.ReadBlock(buffer, kArchiveBufferSize);
    if (TSCSITape::Succeeded(r))
        return;
    // A blank check means the tape ends before the archive does.
    if (TSCSITape::BlankCheck(r))
        throw EUB_BackupReadError(QStringLiteral("Early end of file detected"));
    throw EUB_BackupReadError(QStringLiteral("File I/O error during read of backup archive"));
}

void TTapeMedium::writeFileMark()
{
    if (!TSCSITape::Succeeded(m_tape.WriteFileMarks(1)))
        throw EUB_TapeError(QStringLiteral("Tape error during write of filemark"));
}

void TTapeMedium::spaceFileMarks(int count)
{
    // A count of 0 or less moves nothing.
    if (count <= 0)
        return;
    const int r = m_tape.SpaceFileMarks(count);
    if (TSCSITape::Succeeded(r))
        return;
    if (TSCSITape::BlankCheck(r))
        throw EUB_BackupReadError(QStringLiteral("Early end of file detected"));
    throw EUB_TapeError(QStringLiteral("Tape error during space over filemarks"));
}

void TTapeMedium::finish()
{
    // Flushes the drive's buffer to the medium.
    if (m_writing && !TSCSITape::Succeeded(m_tape.WriteFileMarks(0)))
        throw EUB_TapeError(QStringLiteral("Tape error during write of filemark"));
}

} // namespace kqz
