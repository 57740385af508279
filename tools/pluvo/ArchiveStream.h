#pragma once
// The archive format and the stream that carries it. An archive is one byte stream: a 263-byte
// header, the file list (an int32 count and 150-byte entries), then each file's blocks (a
// 10-byte block header and the stored bytes) ended by an end block. The stream cuts it into
// whole 4096-byte buffers and hands them to a medium: a disk file, optionally spread over
// numbered volumes, a SCSI tape or a file on an FTP server, each behind TArchiveMedium.

#include "UBackProErrors.h"

#include <QFile>
#include <QString>
#include <array>
#include <bit>
#include <memory>

namespace kqz {

inline constexpr int kArchiveBufferSize = 4096;
inline constexpr quint32 kArchiveMagic = 0x7ABBCCDD;
inline constexpr int kArchiveHeaderSize = 263;
inline constexpr int kArchiveEntrySize = 150;
inline constexpr int kBlockHeaderSize = 10;
inline constexpr int kMaxArchivePath = 128;
inline constexpr int kMaxArchiveComment = 255;

struct ArchiveHeader {
    quint32 Magic = kArchiveMagic;
    quint8 Compressed = 0;
    quint8 Encrypted = 0;
    quint8 Spanned = 0;
    QString Comment;

    // The comment is cut to 255 characters.
    void encode(char *out) const;
    static ArchiveHeader decode(const char *in);
};

struct ArchiveFileEntry {
    QString Path;
    qint32 Size = 0;
    quint32 Crc = 0;
    quint32 Attributes = 0;
    double Modified = 0;
    quint8 Skip = 0;
    // In memory only: why a read entry is damaged (empty when it is sound), and whether the
    // damage is in its path, so that no include line can judge it.
    QString Damage;
    bool DamagedPath = false;

    void encode(char *out) const;
    // Damage of one entry (a path longer than its capacity, empty or with bytes that code page
    // 1250 leaves undefined, a negative size) is kept in Damage: it stays with that entry.
    static ArchiveFileEntry decode(const char *in);
};

struct BlockHeader {
    qint32 SourceLength = 0;
    qint32 StoredLength = 0;
    quint8 Compressed = 0;
    quint8 Reserved = 0;

    void encode(char *out) const;
    static BlockHeader decode(const char *in);
};

// The file checksum: the reflected CRC-32 register without the final inversion, so an empty
// file gives FFFFFFFF. A file that cannot be opened or read whole gives 0, and *read (when
// given) says whether it was read. Only a regular file is read: a link at the name is not
// followed, and a FIFO or a device there is refused, never waited on.
quint32 FileCrc(const QString &path, bool *read = nullptr);
// The same register carried over a piece of data (start with 0xFFFFFFFF).
quint32 CrcUpdate(quint32 crc, const char *data, qint64 length);

// Modification times are stored as OLE Automation dates (days since 30.12.1899, local time)
// in the two-second precision of a DOS file date.
double ToArchiveDate(const QDateTime &time);
// Invalid when the stored value is no usable date.
QDateTime FromArchiveDate(double value);

// The FTP endpoint of an archive on an FTP server.
struct TFTPConnection {
    QString HostName;
    int Port = 21;
    QString UserName;
    QString Password;
};

// What the stream needs from the engine that owns it.
class TArchiveStreamOwner {
public:
    virtual ~TArchiveStreamOwner() = default;
    virtual bool streamSpanDisks() const = 0;
    virtual bool streamEraseTargetDir() const = 0;
    virtual bool streamToTape() const { return false; }
    virtual bool streamToFTP() const { return false; }
    virtual TFTPConnection streamFTPConnection() const { return {}; }
    // Unload the tape when the stream ends.
    virtual bool streamEjectTape() const { return false; }
    // Whether a volume that cannot be created or opened ends the work (AW_ABORT) or is asked for again.
    virtual TReaction streamVolumeOpenReaction() const = 0;
    // Bytes a volume takes before its writes fail; 0: as many as the medium takes.
    virtual qint64 streamVolumeCapacity() const { return 0; }
    // Read every written buffer back from the medium and compare it.
    virtual bool streamVerifyWrites() const { return false; }
    // Disk prompt: AW_ABORT stops, anything else continues.
    virtual TReaction streamAskForDisk(int diskNo) = 0;
    virtual void streamBytesWritten(qint64 count) = 0;
    virtual void streamBytesRead(qint64 count) = 0;
    virtual void streamBytesVerified(qint64) {}
};

// A transport of whole buffers.
class TArchiveMedium {
public:
    virtual ~TArchiveMedium() = default;
    virtual void writeBuffer(const char *buffer) = 0;
    virtual void readBuffer(char *buffer) = 0;
    // Tape media start every file on a fresh buffer and end it with a file mark.
    virtual bool isTape() const { return false; }
    virtual void writeFileMark() {}
    // Reading a tape: moves past count file marks.
    virtual void spaceFileMarks(int) {}
    // After writing: push everything to the device and close. May raise.
    virtual void finish() = 0;
    // After a failed write: leave nothing that a reader could take for a whole archive.
    virtual void discard() {}
};

// A disk file, or with spanning numbered volumes base.001, base.002, ... (the tape and FTP
// media are in Tape.h and FTP.h)
class TDiskMedium final : public TArchiveMedium {
public:
    TDiskMedium(TArchiveStreamOwner &owner, bool writing, const QString &path);
    ~TDiskMedium() override;
    void writeBuffer(const char *buffer) override;
    void readBuffer(char *buffer) override;
    // Flushes and closes; an archive in one file then takes its name.
    void finish() override;
    // Removes the file being written, or the volumes of this archive still in the drive.
    void discard() override;

    int volume() const { return m_volume; }
    // An archive in one file is written under this name and renamed once it is complete, so
    // that a backup that fails, or is killed, never leaves a cut archive under the real name.
    static QString partialName(const QString &path) { return path + QStringLiteral(".nepopoln"); }
    QString volumeName(int volume) const;

private:
    void eraseTargetDir() const;
    bool openVolume();
    void nextVolumeForWriting();
    void nextVolumeForReading();

    TArchiveStreamOwner &m_owner;
    bool m_writing;
    bool m_span;
    QString m_base;
    int m_volume = 1;
    QFile m_file;
    qint64 m_volumeBytes = 0;
    std::array<char, 16 * kArchiveBufferSize> m_ahead{};
    qint64 m_aheadPos = 0;
    qint64 m_aheadLength = 0;
};

// The volume name of a spanned archive: base (without extension) + "." + at least three digits.
QString ArchiveVolumeName(const QString &base, int volume);

class TArchiveStream {
public:
    enum Direction { Writing, Reading };

    // Opens the medium; raises the stream-creation error when it cannot.
    TArchiveStream(TArchiveStreamOwner &owner, Direction direction, const QString &path);
    // Closes quietly; a stream that was not closed after a failure leaves the medium as it is.
    ~TArchiveStream();

    void Write(const void *data, qint64 count);
    // Delivers count bytes or raises the archive-read error.
    qint64 Read(void *data, qint64 count);
    void WriteEntry(const ArchiveFileEntry &entry);
    ArchiveFileEntry ReadEntry();
    void FlushBuffer();
    void FillBuffer();
    // After a failed backup, writing: closes the medium without completing the archive and
    // leaves no part of it that looks whole.
    void Discard();
    void EndOfFile();
    void WriteFileMark();
    // Tape, reading: passes over count file marks and drops the rest of the buffer.
    void SpaceFileMarks(int count);
    // After writing: writes a partly filled buffer whole and closes the medium.
    void Close();

    bool isTape() const { return m_medium->isTape(); }
    TArchiveMedium &medium() { return *m_medium; }
    // Logical bytes written or read so far.
    qint64 position() const { return m_position; }

private:
    TArchiveStreamOwner &m_owner;
    Direction m_direction;
    std::unique_ptr<TArchiveMedium> m_medium;
    std::array<char, kArchiveBufferSize> m_buffer{};
    int m_pos = 0;
    int m_filled = 0;
    bool m_dirty = false;
    bool m_failed = false;
    bool m_closed = false;
    qint64 m_position = 0;
};

} // namespace kqz
