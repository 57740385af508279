#pragma once
// The archive engine: Backup collects the files named by include lines into one archive,
// Restore writes the selected files of an archive back. Both run to completion on the caller's
// thread, report progress and ask questions only through events, and return a result code
// (ErrorText gives its English text) instead of raising; only an unexpected error (code 99)
// continues to the caller after its log line.

#include "ArchiveStream.h"
#include "Crypto.h"
#include "LogFile.h"
#include "UBackProErrors.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

struct z_stream_s;

namespace kqz {

enum TLogFileMode { LFM_NoLog, LFM_CreateNew, LFM_Append };
enum TCompressData { CDM_NoCompression, CDM_QuickCompression, CDM_MaxCompression };
enum TBackupMode { BM_Full, BM_Incremental, BM_Differential, BM_Special };
enum TRestoreMode { RM_All, RM_Newer, RM_NewerAndNew };

// Why a file was left out of an archive.
enum TLeftOutReason {
    LO_PathTooLong,    // its path is longer than an entry holds
    LO_Characters,     // its path has characters code page 1250 cannot hold
    LO_NotText,        // its name is not text (bytes that are not UTF-8); a directory's: all below it
    LO_TooLarge,       // larger than an entry's size field holds
    LO_NotAFile,       // at a database's name or its log's stands no file (a pipe, a directory, a link leading nowhere)
};

struct TLeftOutFile {
    QString Path;      // as the user can read it: bytes that are not text written as \xFF
    TLeftOutReason Reason;
};

// OnWarning's TypeOfWarning: an include line found nothing, or a file was left out of the
// archive (the backup goes on with the others unless the handler answers AW_ABORT).
enum { WarnNotFound = 0, WarnLeftOut = 1 };

struct TBackupStatistic {
    int PercentDone = 0;
    qint64 TotalBytes = 0;
    qint64 BytesRead = 0;
    qint64 BytesWritten = 0;
    qint64 BytesVerified = 0;
    int FilesDone = 0;
    QString CurrentFile;
    qint64 CurrentFileSize = 0;
};

class TUBackPro : private TArchiveStreamOwner {
public:
    TUBackPro();
    ~TUBackPro() override;
    TUBackPro(const TUBackPro &) = delete;
    TUBackPro &operator=(const TUBackPro &) = delete;

    // Properties.
    TLogFileMode LogFileMode = LFM_NoLog;
    QString LogFileName;
    bool EncryptData = false;
    QString EncryptKey;
    TCompressData CompressData = CDM_MaxCompression;
    const int ExtendedErrorCode = 0;
    QString Comment;
    bool RunInBackground = true;
    QStringList Messages{QStringLiteral("Please insert the Disk No. %d into drive %s and press OK or ABORT to stop processing")};
    QStringList IncludeNames;
    QStringList ExcludeNames;
    bool RecurseSubDir = false;
    bool BackupHiddenSysFiles = true;
    bool BackupOpenFiles = false;
    TBackupMode BackupMode = BM_Full;
    QDateTime SpecialBackupDate;
    bool VerifyDuringBackup = true;
    TReaction HandleOpenError = AW_RETRY;
    TReaction HandleFileReadError = AW_RETRY;
    QString BackupDestination;
    QString ArchiveBaseName;
    bool BackupToTape = false;
    bool BackupToFTP = false;
    bool EraseTargetDir = false;
    bool SpanDisks = false;
    bool KeepArchiveFlags = false;
    bool AskForFirstDisk = false;
    bool NoFileCRCs = false;
    bool EjectTape = false;
    TFTPConnection FTPConnection;
    bool RedirectRestore = false;
    QString RestoreTo;
    bool FlatRestore = false;
    TRestoreMode RestoreMode = RM_All;
    bool RestoreAttributes = true;
    // Without redirection a restore writes only below these directories; with none given it
    // writes nothing. The program sets the data directories it knows.
    QStringList RestoreRoots;
    // Bytes one volume takes before its writes fail (0: what the medium takes). Tests and media
    // of a known size set it.
    qint64 VolumeCapacity = 0;
    // How often a file that cannot be opened is tried again before the backup gives up on it.
    static constexpr int kOpenRetries = 5;

    // Events.
    std::function<void(const QString &DirName, TReaction &Reaction)> OnStartFileScan;
    std::function<void(const QString &DirName, TReaction &Reaction)> OnScanNextDir;
    std::function<void(const QString &FileName, TReaction &Reaction)> OnScanNextFile;
    std::function<void(const QString &DirName, TReaction &Reaction)> OnEndFileScan;
    std::function<void(int TypeOfWarning, const QString &AtFile, TReaction &Reaction)> OnWarning;
    std::function<void(const TBackupStatistic &StatData, bool &CancelOperation)> OnStatistic;
    std::function<void(const TBackupStatistic &StatData, bool &CancelOperation)> OnResetAttributes;
    std::function<void(const QString &Name, qint64 Done, qint64 Total)> OnNextBlock;
    std::function<void(int DiskNo, TReaction &Reaction)> OnNextDisk;
    std::function<void(const QString &FileName, TReaction &Reaction)> OnCantOpenFile;
    std::function<void(const QString &FileName, TReaction &Reaction)> OnCantReadFromFile;

    // 0, or 16 when the archive was written without the files listed by LeftOut().
    int Backup();
    int Restore();
    static QString ErrorText(int code);
    static QString SizeText(qint64 bytes);
    // The name matching of exclusion and restore selection.
    static bool Matches(const QString &line, const QString &path, bool subDirs);
    // Adds the files of one include line to the file list; answers how many.
    int ScanDirectory(const QString &line, bool subDirs);

    const QList<ArchiveFileEntry> &FileList() const { return m_files; }
    const TBackupStatistic &Statistic() const { return m_stat; }
    int ErrorCount() const { return m_errors; }
    int WarningCount() const { return m_warnings; }
    int UnchangedCount() const { return m_unchanged; }
    // The files the last backup left out of its archive.
    const QList<TLeftOutFile> &LeftOut() const { return m_leftOut; }
    // The archive's paths that the last restore did not write since they lie outside
    // RestoreRoots, as the archive holds them.
    const QStringList &OutsideRestoreRoots() const { return m_outside; }
    // The links on disk that kept the last restore from writing a file (at its name or on the
    // way to it).
    const QStringList &LinksInTheWay() const { return m_linked; }
    // The files the last restore could not write for want of room on the disk.
    const QStringList &NoSpaceLeft() const { return m_noSpace; }
    // The logs (rollback journal, write-ahead log and its index) that stood beside a file the
    // last restore put back and that the archive does not hold: each log's name and where it
    // was set aside. Beside the file put back they would be played into it at its next open.
    const QList<std::pair<QString, QString>> &LogsSetAside() const { return m_logsAside; }

private:
    // TArchiveStreamOwner
    bool streamSpanDisks() const override;
    bool streamEraseTargetDir() const override { return EraseTargetDir; }
    bool streamToTape() const override { return BackupToTape; }
    bool streamToFTP() const override { return BackupToFTP && !BackupToTape; }
    TFTPConnection streamFTPConnection() const override { return FTPConnection; }
    bool streamEjectTape() const override { return EjectTape; }
    TReaction streamVolumeOpenReaction() const override { return HandleFileReadError; }
    qint64 streamVolumeCapacity() const override { return VolumeCapacity; }
    bool streamVerifyWrites() const override { return m_writing && VerifyDuringBackup; }
    TReaction streamAskForDisk(int diskNo) override { return AskForDisk(diskNo); }
    void streamBytesWritten(qint64 count) override;
    void streamBytesRead(qint64 count) override;
    void streamBytesVerified(qint64 count) override;

    TReaction AskForDisk(int diskNo);
    void processMessages() const;
    void prepareCipher();
    int openLog();
    void log(const QString &line);
    void fire(const std::function<void(const QString &, TReaction &)> &event, const QString &arg, const QString &abortText);
    int finish(const std::exception_ptr &error, const QString &prefix);

    bool openForBackup(const ArchiveFileEntry &entry, QFile &file);
    void BackupFile(int index);
    void writeEndBlock();
    void writeBlock(const char *plain, int length);
    // Takes out of the file list what the archive cannot hold, with a warning for each.
    void leaveOutUnfit();
    void leaveOut(const QString &path, TLeftOutReason reason);
    // Files and directories of one directory whose names are not text.
    void findUnreadableNames(const QString &dir, const QString &mask, bool subDirs);
    void clearArchiveFlags();
    void writeSummary(int position);

    QString restoreTarget(const ArchiveFileEntry &entry) const;
    bool restoreWanted(const ArchiveFileEntry &entry, const QString &target) const;
    // Whether this restore writes a file of the archive to `path`.
    bool restoreWrites(const QString &path) const;
    // Sets aside the logs beside `target` that this restore does not write; answers them.
    QList<std::pair<QString, QString>> setReplacedLogsAside(const QString &target);
    // Reads an entry's blocks up to its end block without writing them.
    void skipEntry(const ArchiveFileEntry &entry, bool encrypted);
    // Always reads the entry up to its end block, unless the archive itself is lost.
    void RestoreFile(const ArchiveFileEntry &entry, bool encrypted, const QString &target);
    void readBlockHeader(BlockHeader &header);

    QList<ArchiveFileEntry> m_files;
    QList<bool> m_backedUp;
    // Files the scan could not read for their checksum: the archive's list holds none for them.
    QSet<QString> m_checksumUnread;
    QList<TLeftOutFile> m_leftOut;
    QStringList m_outside;
    QStringList m_linked;
    QStringList m_noSpace;
    QList<std::pair<QString, QString>> m_logsAside;
    // Found by the scan, reported once the exclusions were applied; with each, the path that
    // exclusion lines are matched against (the name as Qt decodes it).
    QList<std::pair<TLeftOutFile, QString>> m_unreadable;
    int m_errors = 0;
    int m_warnings = 0;
    int m_unchanged = 0;
    TBackupStatistic m_stat;
    QElapsedTimer m_ticks;
    QDateTime m_start;
    bool m_running = false;
    bool m_writing = false;
    // A block header or block data could not be read: the entries after it cannot be found.
    bool m_streamLost = false;
    // Tape restore: files passed over since the last one read, and whether one was read.
    int m_tapeSkipped = 0;
    bool m_tapeAfterFile = false;

    TBlowFish m_cipher;
    std::unique_ptr<z_stream_s> m_zip;
    bool m_zipReady = false;
    bool m_inflating = false;
    std::unique_ptr<TArchiveStream> m_stream;
    std::unique_ptr<TLogFile> m_log;
    // Files whose "verified" line waits until their last bytes were read back from the medium.
    std::deque<std::pair<qint64, QString>> m_pendingVerified;
    qint64 m_verified = 0;

    // The block buffer: plain data, the compressor's output and the cipher's output.
    char m_plain[kArchiveBufferSize];
    char m_packed[kArchiveBufferSize];
    char m_ciphered[kArchiveBufferSize + 16];
    // Restored data on its way to the file.
    static constexpr qint64 kGatherSize = 16 * kArchiveBufferSize;
    std::unique_ptr<char[]> m_gather;
};

} // namespace kqz
