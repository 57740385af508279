#pragma once
// The data directory: made private, probed for writing, and claimed by the lock of the running
// main program.

#include <QString>
#include <memory>

class QLockFile;

namespace kqz {

// Creates the directory and every missing parent, each new one readable by its owner only
// (0700): the data directory holds third parties' tax data. True when it exists afterwards.
bool makePrivateDirectory(const QString &path);

// Why a directory cannot hold the data.
enum class DirectoryFailure { None, HeldElsewhere, NoAccess, ReadOnlyDisk, DiskFull, Other };
DirectoryFailure directoryFailureOf(int systemError);

// Creates, writes and removes a small file in the directory: whether the program can write
// there. `why` receives the system's words when it cannot.
DirectoryFailure probeWritableDirectory(const QString &directory, QString *why = nullptr);

// The lock file by which a running main program claims its data directory. The lock dies with
// its holder, however that ends; a lock file that no running program holds is taken over.
//
// The file itself tells how the last holder ended: an orderly end removes it, so a file found
// when the lock is taken was left by a holder that was killed or lost its power. A holder that
// wants the next one to take its own end as unclean (its data is not known to be sound) leaves
// the file behind with setEndsClean(false).
class DataDirectoryLock {
public:
    explicit DataDirectoryLock(const QString &directory);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock &) = delete;
    DataDirectoryLock &operator=(const DataDirectoryLock &) = delete;
    // Takes the lock without waiting; false when another program holds it or the lock file
    // cannot be made (failure() tells which).
    bool tryLock();
    void unlock();
    bool isLocked() const;
    QString filePath() const;
    // Whether the lock file was there when tryLock() took it: the holder before did not end
    // in order.
    bool previousEndUnclean() const { return m_previousEndUnclean; }
    // Whether unlock() removes the file (the default) or leaves it for the next holder.
    void setEndsClean(bool clean) { m_endsClean = clean; }
    DirectoryFailure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

    // For the utilities: whether a running main program holds the directory.
    static bool isHeldElsewhere(const QString &directory);
    static QString lockFileName();

private:
    std::unique_ptr<QLockFile> m_lock;   // Windows
    int m_fd = -1;                       // elsewhere: the open, locked lock file
    QString m_path;
    DirectoryFailure m_failure = DirectoryFailure::None;
    QString m_error;
    bool m_previousEndUnclean = false;
    bool m_endsClean = true;
};

} // namespace kqz
