#pragma once
// The SCSI tape medium of the archive stream. The tape drive is the first sequential-access
// device among target ids 0 to 7 of host adapter 0; every transfer is one fixed 4096-byte
// block; each archived file ends with a file mark.

#include "ArchiveStream.h"
#include "errors.h"
#include "scsi.h"

#include <memory>

namespace kqz {

class TASPIException : public Error {
public:
    explicit TASPIException(QString message) : Error(std::move(message), QStringLiteral("TASPIException")) {}
};

// The SCSI driver: the host adapters and their devices.
class TASPI32 {
public:
    // Raises TASPIException when the system has no SCSI driver.
    TASPI32();
    ~TASPI32();
    TASPI32(const TASPI32 &) = delete;
    TASPI32 &operator=(const TASPI32 &) = delete;

    bool Available = false;
    int HostAdapters = 0;
    int HostAdapter = 0;

    // Sends one command to a target (logical unit 0) of the adapter in use. The result is byte 2
    // of the sense data (sense key with the file-mark, end-of-medium and length flags), 0 when
    // the target answered GOOD, -1 when the command did not come back or failed otherwise.
    int Execute(int target, ScsiCommand &command);

private:
    std::unique_ptr<ScsiHost> m_host;
};

class TSCSITape {
public:
    // Raises TASPIException when the system has no SCSI driver.
    TSCSITape();
    // Rewinds without waiting.
    ~TSCSITape();
    TSCSITape(const TSCSITape &) = delete;
    TSCSITape &operator=(const TSCSITape &) = delete;

    static constexpr int kFileMark = 0x80;
    static constexpr int kEndOfMedium = 0x40;
    static constexpr int kBlankCheck = 0x08;
    // A result that leaves the command done: no sense key, or a recovered error.
    static bool Succeeded(int result) { return result >= 0 && (result & 0x0F) <= 1; }
    // Blank tape after the last block: an archive that ends before its end.
    static bool BlankCheck(int result) { return result >= 0 && (result & 0x0F) == kBlankCheck; }

    // 0; -1 no SCSI driver available, -2 no host adapter, -3 no tape drive, -9 other failure.
    int Open();
    int SetBlockLength(int length);
    int Rewind(bool wait);
    // -1 without sending when the buffer is longer than the block length.
    int WriteBlock(const char *buffer, int length);
    // Passes over file marks.
    int ReadBlock(char *buffer, int length);
    // A count of 0 only flushes the drive's buffer.
    int WriteFileMarks(int count);
    int SpaceFileMarks(int count);
    int Unload();

    int TargetId = -1;
    int BlockLength = 0;

private:
    int send(const QByteArray &cdb, ScsiDirection direction, char *data, int length, int timeoutMs);

    TASPI32 m_aspi;
};

class TTapeMedium final : public TArchiveMedium {
public:
    // Raises the tape error for a missing drive and TASPIException without a SCSI driver.
    TTapeMedium(TArchiveStreamOwner &owner, bool writing);
    ~TTapeMedium() override;
    void writeBuffer(const char *buffer) override;
    void readBuffer(char *buffer) override;
    bool isTape() const override { return true; }
    void writeFileMark() override;
    void spaceFileMarks(int count) override;
    void finish() override;

private:
    TArchiveStreamOwner &m_owner;
    bool m_writing;
    TSCSITape m_tape;
};

} // namespace kqz
