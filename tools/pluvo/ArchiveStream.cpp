/*
 * Turns the archive into a stream of whole 4096-byte buffers on a disk file, a spanned set of disk
 * volumes, a tape or an FTP file, and encodes the fixed-size header, entry and block records that
 * travel in it. TArchiveStream collects the bytes written into m_buffer and hands each full buffer
 * to its TArchiveMedium, or refills m_buffer from the medium on reading. TDiskMedium switches
 * volumes by asking the owner for the next disk, and reads through a read-ahead of sixteen
 * buffers. A writer ends with Close, which pads and sends the last buffer and then finishes the
 * medium, or with Discard after a failure. Any failure in the medium marks the stream as failed,
 * so that its destructor no longer tries to close it.
 */
#include "ArchiveStream.h"

#include "durablefile.h"

#include "FTP.h"
#include "Tape.h"

#include "codepage.h"
#include "datadirectory.h"
#include "fileattributes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <zlib.h>

namespace kqz {

namespace {

const QString kCreateStreamText = QStringLiteral("Backup file could not be created/accessed");
const QString kDamagedText = QStringLiteral("Truncated or damaged backup file");

// A counted string: a length byte, the characters in code page 1250, zero filler up to capacity.
void putCounted(char *out, const QString &text, int capacity)
{
    // Characters are cut to capacity first; the byte truncation that follows only matters if the
    // conversion yields more bytes than characters.
    QByteArray bytes = toCp1250(text.left(capacity));
    if (bytes.size() > capacity)
        bytes.truncate(capacity);
    // The whole field, length byte included, is zeroed, so bytes after the text are always filler
    // and never left over from an earlier record.
    std::memset(out, 0, size_t(capacity) + 1);
    out[0] = char(quint8(bytes.size()));
    std::memcpy(out + 1, bytes.constData(), size_t(bytes.size()));
}

// Reads the length byte and rejects a length beyond the field's capacity as a damaged archive,
// rather than reading past the field.
QString getCounted(const char *in, int capacity)
{
    const int length = quint8(in[0]);
    if (length > capacity)
        throw EUB_BackupReadError(kDamagedText);
    return fromCp1250(QByteArray(in + 1, length));
}

void put32(char *out, quint32 v) { qToLittleEndian<quint32>(v, out); }
quint32 get32(const char *in) { return qFromLittleEndian<quint32>(in); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Format

void ArchiveHeader::encode(char *out) const
{
    // Header layout: 4 bytes magic, three flag bytes at 4 to 6, then the comment as 1 length byte
    // plus 255 bytes, which makes the 263 bytes of kArchiveHeaderSize.
    put32(out, Magic);
    out[4] = char(Compressed);
    out[5] = char(Encrypted);
    out[6] = char(Spanned);
    putCounted(out + 7, Comment, kMaxArchiveComment);
}

ArchiveHeader ArchiveHeader::decode(const char *in)
{
    ArchiveHeader h;
    h.Magic = get32(in);
    h.Compressed = quint8(in[4]);
    h.Encrypted = quint8(in[5]);
    h.Spanned = quint8(in[6]);
    h.Comment = getCounted(in + 7, kMaxArchiveComment);
    return h;
}

void ArchiveFileEntry::encode(char *out) const
{
    // Entry layout: the path takes 1 + 128 = 129 bytes, then size at 129, CRC at 133, attributes
    // at 137, the date's 8 bytes at 141 and the skip byte at 149, which makes 150 bytes.
    putCounted(out, Path, kMaxArchivePath);
    put32(out + 129, quint32(Size));
    put32(out + 133, Crc);
    put32(out + 137, Attributes);
    // The double is stored as its raw 64-bit pattern in little-endian order, so it reads back bit
    // for bit.
    qToLittleEndian<quint64>(std::bit_cast<quint64>(Modified), out + 141);
    out[149] = char(Skip);
}

ArchiveFileEntry ArchiveFileEntry::decode(const char *in)
{
    ArchiveFileEntry e;
    const int length = quint8(in[0]);
    // Only up to 128 bytes are taken even when the length byte says more, so an overlong length
    // never reads beyond the path field.
    e.Path = fromCp1250(QByteArray(in + 1, std::min(length, kMaxArchivePath)));
    // The first matching case wins: overlength, then undefined bytes, then a path that is empty or
    // made only of slashes (all_of is true for an empty path).
    if (length > kMaxArchivePath)
        e.Damage = QStringLiteral("Damaged entry: path longer than 128 characters");
    else if (e.Path.contains(QChar(QChar::ReplacementCharacter)))
        e.Damage = QStringLiteral("Damaged entry: path with bytes that code page 1250 does not define");
    else if (std::all_of(e.Path.begin(), e.Path.end(), [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }))
        e.Damage = QStringLiteral("Damaged entry: empty path");
    // DamagedPath is fixed before the size check, so a negative size alone marks the entry damaged
    // without marking its path.
    e.DamagedPath = !e.Damage.isEmpty();
    e.Size = qint32(get32(in + 129));
    // A size above 0x7FFFFFFF turns negative through the qint32 cast; it is reported only when no
    // path damage was already recorded.
    if (e.Size < 0 && e.Damage.isEmpty())
        e.Damage = QStringLiteral("Damaged entry: negative file size");
    e.Crc = get32(in + 133);
    e.Attributes = get32(in + 137);
    e.Modified = std::bit_cast<double>(qFromLittleEndian<quint64>(in + 141));
    e.Skip = quint8(in[149]);
    return e;
}

void BlockHeader::encode(char *out) const
{
    // Block header layout: two 32-bit lengths, then the compression byte at 8 and the reserved
    // byte at 9, which makes 10 bytes.
    put32(out, quint32(SourceLength));
    put32(out + 4, quint32(StoredLength));
    out[8] = char(Compressed);
    out[9] = char(Reserved);
}

BlockHeader BlockHeader::decode(const char *in)
{
    BlockHeader b;
    b.SourceLength = qint32(get32(in));
    b.StoredLength = qint32(get32(in + 4));
    b.Compressed = quint8(in[8]);
    b.Reserved = quint8(in[9]);
    return b;
}

// The register is kept without the final inversion, so it is inverted on the way into and out of
// zlib; starting from 0xFFFFFFFF, zlib gets its usual starting value 0.
quint32 CrcUpdate(quint32 crc, const char *data, qint64 length)
{
    // zlib keeps the usual (inverted) form of the same register.
    uLong c = ~crc & 0xFFFFFFFFu;
    while (length > 0) {
        // zlib takes a uInt length, so large inputs are fed in pieces of at most 2^30 bytes.
        const uInt piece = uInt(std::min<qint64>(length, 1 << 30));
        c = crc32(c, reinterpret_cast<const Bytef *>(data), piece);
        data += piece;
        length -= piece;
    }
    return ~quint32(c);
}

quint32 FileCrc(const QString &path, bool *read)
{
    if (read)
        *read = false;
    QFile f(path);
    if (!openOwnFileForReading(f))
        return 0;
    // With no bytes read the loop ends at once and the start value 0xFFFFFFFF is returned, which
    // is why an empty file gives FFFFFFFF.
    quint32 crc = 0xFFFFFFFFu;
    char buffer[65536];
    for (;;) {
        const qint64 n = f.read(buffer, sizeof buffer);
        // A read error returns 0 with *read left false, the same as a file that cannot be opened.
        if (n < 0)
            return 0;
        if (n == 0)
            break;
        crc = CrcUpdate(crc, buffer, n);
    }
    if (read)
        *read = true;
    return crc;
}

namespace {
const QDate kOleEpoch(1899, 12, 30);
}

double ToArchiveDate(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QTime t = local.time();
    // Clearing the lowest bit rounds seconds down to even, giving two-second precision: 13:05:37
    // is stored as 13:05:36.
    const int seconds = t.hour() * 3600 + t.minute() * 60 + (t.second() & ~1);
    const qint64 days = kOleEpoch.daysTo(local.date());
    const double fraction = seconds / 86400.0;
    // Before the epoch an OLE date keeps the time as a positive fraction behind a negative day, so
    // -1.25 is 29.12.1899 at 06:00; the fraction is therefore subtracted there.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime FromArchiveDate(double value)
{
    // 1.1.100 to 31.12.9999, the range of an OLE date.
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return {};
    const double days = std::trunc(value);
    // The fraction is taken as its absolute value to match the negative-date form; rounding can
    // give 86400 just before midnight, and that is held at 23:59:59.
    qint64 seconds = std::llround(std::fabs(value - days) * 86400.0);
    if (seconds > 86399)
        seconds = 86399;
    return QDateTime(kOleEpoch.addDays(qint64(days)), QTime(0, 0).addSecs(int(seconds)), Qt::LocalTime);
}

// ---------------------------------------------------------------------------------------------
// Disk medium

QString ArchiveVolumeName(const QString &base, int volume)
{
    return base + QLatin1Char('.') + QStringLiteral("%1").arg(volume, 3, 10, QLatin1Char('0'));
}

TDiskMedium::TDiskMedium(TArchiveStreamOwner &owner, bool writing, const QString &path)
    : m_owner(owner), m_writing(writing), m_span(owner.streamSpanDisks()), m_base(path)
{
    // The directory is prepared before any volume is opened, and files are erased before opening,
    // so the new archive is never among the files removed.
    const QFileInfo info(path);
    // A directory made for the archive is its owner's alone, as the archive is.
    if (writing && !makePrivateDirectory(info.absolutePath()))
        throw EUB_CreateStreamError(kCreateStreamText);
    if (m_span) {
        // Volumes carry the number as their extension: drop any extension given.
        const QString name = info.fileName();
        // With spanning, a path like backup.arc becomes the base backup, whose volumes are
        // backup.001, backup.002 and so on.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            m_base.chop(name.size() - dot);
    }
    if (writing)
        eraseTargetDir();
    if (!openVolume())
        throw EUB_CreateStreamError(kCreateStreamText);
}

TDiskMedium::~TDiskMedium() = default;

QString TDiskMedium::volumeName(int volume) const { return m_span ? ArchiveVolumeName(m_base, volume) : m_base; }

void TDiskMedium::eraseTargetDir() const
{
    if (!m_owner.streamEraseTargetDir())
        return;
    const QDir dir = QFileInfo(m_base).absoluteDir();
    // The root directory is left alone however the owner is set.
    if (dir.isRoot())
        return;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : files) {
        // Each file's attributes are set to FileAttrArchive alone just before it is removed.
        setFileAttributes(f.absoluteFilePath(), FileAttrArchive);
        QFile::remove(f.absoluteFilePath());
    }
}

bool TDiskMedium::openVolume()
{
    m_file.close();
    // A single-file archive being written goes to the partial name; spanned volumes and read
    // archives use their real names.
    m_file.setFileName(m_writing && !m_span ? partialName(m_base) : volumeName(m_volume));
    // Volume byte count and read-ahead belong to the file just closed, so both start again at
    // zero.
    m_volumeBytes = 0;
    m_aheadPos = m_aheadLength = 0;
    // Unbuffered: every buffer reaches the medium as one write, so a full disk shows at once.
    // The archive holds the whole database: only its owner may read it, from its first byte on
    // (a file left from before is closed to others before it is written again).
    if (m_writing) {
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // A name of the program's own (its archive and the parts of one): never written through
        // a link someone put there.
        if (!openOwnFile(m_file, QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        // A medium without rights of its own (a FAT diskette) refuses this and is no worse for it.
        m_file.setPermissions(ownerOnly);
        return true;
    }
    // The user names the archive, so a link to it is followed; a FIFO or a device at its name is
    // refused, never waited on.
    const QString name = m_file.fileName();
    return openRegularFileForReading(m_file, name);
}

void TDiskMedium::writeBuffer(const char *buffer)
{
    for (;;) {
        // With capacity 10000 and 8192 bytes already on the volume, room is 1808: that piece is
        // written, n falls short of a buffer, and the whole buffer is written again on the next
        // volume.
        qint64 room = kArchiveBufferSize;
        const qint64 capacity = m_owner.streamVolumeCapacity();
        if (capacity > 0)
            room = std::clamp<qint64>(capacity - m_volumeBytes, 0, kArchiveBufferSize);
        const qint64 start = m_file.pos();
        const qint64 n = room > 0 ? m_file.write(buffer, room) : 0;
        if (n > 0)
            m_volumeBytes += n;
        if (n == kArchiveBufferSize) {
            if (m_owner.streamVerifyWrites()) {
                char back[kArchiveBufferSize];
                // The file is open for reading and writing so that the buffer can be read back;
                // after the comparison the position is again just past the buffer.
                if (!m_file.seek(start) || m_file.read(back, kArchiveBufferSize) != kArchiveBufferSize
                    || std::memcmp(back, buffer, kArchiveBufferSize) != 0)
                    throw EUB_VerificationFailed(QStringLiteral("Verification of the written archive failed"));
            }
            return;
        }
        // A volume that cannot take even one buffer would be asked for without end.
        if (!m_span || m_volumeBytes < kArchiveBufferSize)
            throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
        // The loop then writes the same whole buffer again from its start, on the new volume.
        nextVolumeForWriting();
    }
}

void TDiskMedium::nextVolumeForWriting()
{
    ++m_volume;
    m_file.flush();
    m_file.close();
    for (;;) {
        if (m_owner.streamAskForDisk(m_volume) == AW_ABORT)
            throw EUB_UserAbortion(QStringLiteral("Terminated by user during disk change"));
        // The same diskette is still in the drive.
        if (QFile::exists(volumeName(m_volume - 1)))
            continue;
        // The new disk's directory is erased before the volume is opened, so the volume itself is
        // not removed.
        eraseTargetDir();
        if (openVolume())
            return;
        if (m_owner.streamVolumeOpenReaction() == AW_ABORT)
            throw EUB_CreateStreamError(kCreateStreamText);
    }
}

void TDiskMedium::readBuffer(char *buffer)
{
    for (;;) {
        // Whole buffers come from a read-ahead of several at a time.
        if (m_aheadLength - m_aheadPos < kArchiveBufferSize) {
            // Bytes left over from the last fill (less than one buffer) move to the front, and the
            // rest of the 65536-byte read-ahead is refilled until the file ends.
            const qint64 kept = m_aheadLength - m_aheadPos;
            std::memmove(m_ahead.data(), m_ahead.data() + m_aheadPos, size_t(kept));
            m_aheadPos = 0;
            m_aheadLength = kept;
            while (m_aheadLength < qint64(m_ahead.size())) {
                const qint64 r = m_file.read(m_ahead.data() + m_aheadLength, qint64(m_ahead.size()) - m_aheadLength);
                if (r < 0)
                    throw EUB_BackupReadError(QStringLiteral("File I/O error during read of backup archive"));
                if (r == 0)
                    break;
                m_aheadLength += r;
            }
        }
        const qint64 n = std::min<qint64>(m_aheadLength - m_aheadPos, kArchiveBufferSize);
        if (n == kArchiveBufferSize) {
            std::memcpy(buffer, m_ahead.data() + m_aheadPos, kArchiveBufferSize);
            m_aheadPos += kArchiveBufferSize;
            return;
        }
        // The short remainder at the end of a volume is dropped, since the writer repeats that
        // buffer whole at the start of the next volume.
        m_aheadPos = m_aheadLength = 0;
        if (!m_span)
            throw EUB_BackupReadError(QStringLiteral("Early end of file detected"));
        // A short piece at the end of a volume is written again at the start of the next one.
        nextVolumeForReading();
    }
}

void TDiskMedium::nextVolumeForReading()
{
    ++m_volume;
    m_file.close();
    // The owner is asked only when the next volume's file is not already there; after a failed
    // open it is always asked.
    bool ask = !QFile::exists(volumeName(m_volume));
    for (;;) {
        if (ask) {
            if (m_owner.streamAskForDisk(m_volume) == AW_ABORT)
                throw EUB_UserAbortion(QStringLiteral("Terminated by user during disk change"));
            // No new volume, but the old one still present, means the disk was not changed: the
            // prompt is repeated.
            if (!QFile::exists(volumeName(m_volume)) && QFile::exists(volumeName(m_volume - 1)))
                continue;
        }
        if (openVolume())
            return;
        if (m_owner.streamVolumeOpenReaction() == AW_ABORT)
            throw EUB_CreateStreamError(kCreateStreamText);
        ask = true;
    }
}

void TDiskMedium::finish()
{
    // A failed flush is taken as a full disk, before the file is closed and renamed.
    if (m_writing && m_file.isOpen() && !m_file.flush())
        throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
    const bool wasOpen = m_file.isOpen();
    m_file.close();
    if (m_writing && !m_span && wasOpen) {
        // In one step, replacing an archive of the same name.
        std::error_code ec;
        // Only a complete archive receives its real name, and an existing archive of that name is
        // replaced by the rename.
        std::filesystem::rename(std::filesystem::path(partialName(m_base).toStdU16String()), std::filesystem::path(m_base.toStdU16String()), ec);
        if (ec)
            throw EUB_CreateStreamError(kCreateStreamText);
    }
}

void TDiskMedium::discard()
{
    if (!m_writing)
        return;
    m_file.close();
    if (!m_span) {
        // Only the partial file is removed; an earlier archive under the real name stays.
        QFile::remove(partialName(m_base));
        return;
    }
    // Earlier volumes went away with their diskettes; those still here are removed.
    for (int v = 1; v <= m_volume; ++v)
        QFile::remove(volumeName(v));
}

// ---------------------------------------------------------------------------------------------
// Stream

TArchiveStream::TArchiveStream(TArchiveStreamOwner &owner, Direction direction, const QString &path)
    : m_owner(owner), m_direction(direction)
{
    const bool writing = direction == Writing;
    try {
        if (owner.streamToTape())
            m_medium = std::make_unique<TTapeMedium>(owner, writing);
        else if (owner.streamToFTP())
            m_medium = std::make_unique<TFTPMedium>(owner.streamFTPConnection(), writing, path);
        else
            m_medium = std::make_unique<TDiskMedium>(owner, writing, path);
    } catch (const EUB_Error &) {
        // The program's own errors pass unchanged; any other std::exception from opening a medium
        // becomes the stream-creation error.
        throw;
    } catch (const std::exception &) {
        // A missing SCSI driver, for one.
        throw EUB_CreateStreamError(kCreateStreamText);
    }
    // Tape blocks are padded with FF.
    if (m_medium->isTape())
        m_buffer.fill(char(0xFF));
}

TArchiveStream::~TArchiveStream()
{
    if (m_closed)
        return;
    // A destructor must not throw, so any failure of the final Close is swallowed here.
    try {
        // After a failure the medium is left as it is; otherwise the last buffer still goes out.
        if (m_direction == Writing && !m_failed)
            Close();
    } catch (...) {
    }
}

void TArchiveStream::Write(const void *data, qint64 count)
{
    const char *p = static_cast<const char *>(data);
    qint64 left = count;
    while (left > 0) {
        // A piece fills at most the rest of the buffer: at m_pos 4000 a 200-byte write puts 96
        // bytes, flushes, then puts 104.
        const int piece = int(std::min<qint64>(left, kArchiveBufferSize - m_pos));
        std::memcpy(m_buffer.data() + m_pos, p, size_t(piece));
        m_pos += piece;
        m_dirty = true;
        p += piece;
        left -= piece;
        if (m_pos == kArchiveBufferSize)
            FlushBuffer();
    }
    // The position and the owner's count move only after every piece is buffered; a flush that
    // throws leaves both unchanged.
    m_position += count;
    m_owner.streamBytesWritten(count);
}

qint64 TArchiveStream::Read(void *data, qint64 count)
{
    char *p = static_cast<char *>(data);
    qint64 left = count;
    while (left > 0) {
        // m_filled starts at 0, so the first Read fills the buffer; Read never returns short, as
        // FillBuffer throws instead.
        if (m_pos >= m_filled)
            FillBuffer();
        const int piece = int(std::min<qint64>(left, m_filled - m_pos));
        std::memcpy(p, m_buffer.data() + m_pos, size_t(piece));
        m_pos += piece;
        p += piece;
        left -= piece;
    }
    m_position += count;
    m_owner.streamBytesRead(count);
    return count;
}

void TArchiveStream::WriteEntry(const ArchiveFileEntry &entry)
{
    char bytes[kArchiveEntrySize];
    entry.encode(bytes);
    Write(bytes, kArchiveEntrySize);
}

ArchiveFileEntry TArchiveStream::ReadEntry()
{
    char bytes[kArchiveEntrySize];
    try {
        Read(bytes, kArchiveEntrySize);
    } catch (const EUB_BackupReadError &) {
        // Only a read error is replaced by this message; other errors pass unchanged.
        throw EUB_BackupReadError(QStringLiteral("Lesefehler aus Stream"));
    }
    return ArchiveFileEntry::decode(bytes);
}

void TArchiveStream::FlushBuffer()
{
    try {
        m_medium->writeBuffer(m_buffer.data());
    } catch (...) {
        // The stream is marked failed so that its destructor does not try to close a broken
        // medium.
        m_failed = true;
        throw;
    }
    // The owner is told of m_pos verified bytes only when verification is on, and 0 otherwise.
    m_owner.streamBytesVerified(m_owner.streamVerifyWrites() ? m_pos : 0);
    m_pos = 0;
    m_dirty = false;
    if (m_medium->isTape())
        m_buffer.fill(char(0xFF));
}

void TArchiveStream::FillBuffer()
{
    try {
        m_medium->readBuffer(m_buffer.data());
    } catch (...) {
        m_failed = true;
        throw;
    }
    m_pos = 0;
    // A medium always delivers a whole buffer, so the buffer counts as full.
    m_filled = kArchiveBufferSize;
}

void TArchiveStream::Discard()
{
    if (m_closed || m_direction != Writing)
        return;
    m_closed = true;
    // Marked failed and closed, so neither the destructor nor a later Close writes anything more.
    m_failed = true;
    if (m_medium)
        m_medium->discard();
    m_medium.reset();
}

void TArchiveStream::EndOfFile()
{
    if (!m_medium->isTape())
        return;
    if (m_direction == Writing) {
        if (m_dirty) {
            // On tape a file ends on a buffer boundary: the rest, already FF from the last fill,
            // is counted as written and sent with the buffer.
            m_owner.streamBytesWritten(kArchiveBufferSize - m_pos);
            m_pos = kArchiveBufferSize;
            FlushBuffer();
        }
    } else {
        // When reading, the rest of the buffer is dropped, so the next Read starts on a fresh
        // buffer.
        m_pos = m_filled;
    }
    m_buffer.fill(char(0xFF));
}

void TArchiveStream::SpaceFileMarks(int count)
{
    if (!m_medium->isTape() || m_direction != Reading || count <= 0)
        return;
    try {
        m_medium->spaceFileMarks(count);
    } catch (...) {
        m_failed = true;
        throw;
    }
    // Bytes still buffered come from before the file marks, so they are dropped.
    m_pos = m_filled;
    m_buffer.fill(char(0xFF));
}

void TArchiveStream::WriteFileMark()
{
    if (m_medium->isTape() && m_direction == Writing)
        m_medium->writeFileMark();
}

void TArchiveStream::Close()
{
    if (m_closed)
        return;
    if (m_direction == Writing) {
        if (m_dirty) {
            // The filler of the last buffer counts as written.
            const int filler = kArchiveBufferSize - m_pos;
            // Tape filler is FF as in its blocks; a disk archive is padded with zeros.
            std::memset(m_buffer.data() + m_pos, m_medium->isTape() ? 0xFF : 0, size_t(filler));
            m_owner.streamBytesWritten(filler);
            m_pos = kArchiveBufferSize;
            FlushBuffer();
        }
        try {
            // Only a written archive needs finishing; a reading stream just releases its medium.
            m_medium->finish();
        } catch (...) {
            m_failed = true;
            throw;
        }
    }
    m_closed = true;
    m_medium.reset();
}

} // namespace kqz
