#include "datadirectory.h"

#include "durablefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kqz {

bool makePrivateDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString cur = target; !QFileInfo::exists(cur);) {
        missing.prepend(cur);
        const QString parent = QFileInfo(cur).path();
        if (parent == cur)
            break;
        cur = parent;
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &dir : std::as_const(missing))
        if (!QDir().mkdir(dir, ownerOnly) && !QFileInfo(dir).isDir())
            return false;
    return QFileInfo(target).isDir();
}

DirectoryFailure directoryFailureOf(int error)
{
    switch (error) {
    case 0:
        return DirectoryFailure::None;
    case EACCES:
    case EPERM:
        return DirectoryFailure::NoAccess;
    case EROFS:
        return DirectoryFailure::ReadOnlyDisk;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return DirectoryFailure::DiskFull;
    default:
        return DirectoryFailure::Other;
    }
}

DirectoryFailure probeWritableDirectory(const QString &directory, QString *why)
{
    // A file of our own is created and removed: only that tells a read-only disk or a directory
    // without the right to write apart from a writable one (the right alone does not: a
    // read-only mount grants it).
    const QByteArray probe = QFile::encodeName(QDir(directory).filePath(QStringLiteral(".morvik-proba-%1").arg(QCoreApplication::applicationPid())));
#ifdef Q_OS_WIN
    QFile f(QString::fromLocal8Bit(probe));
    if (!f.open(QIODevice::WriteOnly)) {
        if (why)
            *why = fileErrorText(f);
        return DirectoryFailure::Other;
    }
    f.close();
    f.remove();
    return DirectoryFailure::None;
#else
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(probe.constData());
        return probeWritableDirectory(directory, why);
    }
    if (fd < 0) {
        const int e = errno;
        if (why)
            *why = fileErrorText(e);
        return directoryFailureOf(e);
    }
    ::close(fd);
    ::unlink(probe.constData());
    return DirectoryFailure::None;
#endif
}

DataDirectoryLock::DataDirectoryLock(const QString &directory) : m_path(QDir(directory).filePath(lockFileName()))
{
#ifdef Q_OS_WIN
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age never makes the lock stale: the program may run for days. Only a holder that no
    // longer runs gives it up.
    m_lock->setStaleLockTime(0);
#endif
}

DataDirectoryLock::~DataDirectoryLock() { unlock(); }

#ifdef Q_OS_WIN

bool DataDirectoryLock::tryLock()
{
    if (m_lock->isLocked())
        return true;
    // QLockFile always removes its file: a holder that ends unclean on purpose leaves a mark
    // file beside it instead.
    const QString mark = m_path + QStringLiteral(".unclean");
    const bool existed = QFileInfo::exists(m_path) || QFileInfo::exists(mark);
    if (m_lock->tryLock(0)) {
        m_previousEndUnclean = existed;
        QFile::remove(mark);
        return true;
    }
    m_failure = m_lock->error() == QLockFile::LockFailedError ? DirectoryFailure::HeldElsewhere : DirectoryFailure::Other;
    if (m_failure == DirectoryFailure::Other)
        m_error = QStringLiteral("datoteke %1 ni mogoče ustvariti; če jo kaj zadržuje, jo odstranite").arg(QDir::toNativeSeparators(m_path));
    return false;
}

void DataDirectoryLock::unlock()
{
    if (!m_lock->isLocked())
        return;
    if (!m_endsClean) {
        QFile mark(m_path + QStringLiteral(".unclean"));
        if (mark.open(QIODevice::WriteOnly))
            mark.close();
    }
    m_lock->unlock();
}

bool DataDirectoryLock::isLocked() const { return m_lock->isLocked(); }

bool DataDirectoryLock::isHeldElsewhere(const QString &directory)
{
    DataDirectoryLock probe(directory);
    if (probe.tryLock()) {
        probe.unlock();
        return false;
    }
    return probe.m_failure == DirectoryFailure::HeldElsewhere;
}

#else

// The lock is an advisory lock on the open lock file: the system drops it when the holder ends
// however it ends, so a lock file that no running program holds (empty, garbage, left by a
// killed program) is simply taken over.
bool DataDirectoryLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    m_failure = DirectoryFailure::None;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    const QString shown = QDir::toNativeSeparators(m_path);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Whether the file was there before us tells how the holder before ended.
        bool existed = false;
        // The lock is the program's own file: a link at its name (to a file of the user, or to
        // nowhere) is never followed, and a FIFO there never stops the start.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0 && errno == ENOENT)
                continue;   // removed by its holder meanwhile
        }
        if (fd < 0 && errno == ELOOP) {
            // Someone else's link: it goes, and the lock is made as a plain file in its place.
            if (::unlink(path.constData()) == 0 || errno == ENOENT)
                continue;
            m_failure = DirectoryFailure::Other;
            m_error = QStringLiteral("na mestu datoteke %1 je povezava, ki je program ne more odstraniti; odstranite jo").arg(shown);
            return false;
        }
        struct stat opened;
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(fd);
            m_failure = DirectoryFailure::Other;
            m_error = QStringLiteral("datoteka %1 ni navadna datoteka; odstranite jo").arg(shown);
            return false;
        }
        if (fd < 0) {
            const int e = errno;
            m_error = e == EISDIR ? QStringLiteral("na mestu datoteke %1 je mapa; odstranite jo").arg(shown) : fileErrorText(e);
            m_failure = directoryFailureOf(e);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            m_error = fileErrorText(e);
            m_failure = e == EWOULDBLOCK ? DirectoryFailure::HeldElsewhere : directoryFailureOf(e);
            return false;
        }
        // The holder before us may have removed the file between our open and our lock: the
        // lock counts only on the file that bears the name.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // Who holds it, for people who look; nothing depends on it, so a full disk may refuse it.
            const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                     QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(fd, 0) == 0) {
                const ssize_t written = ::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
                Q_UNUSED(written);
            }
            if (!existed) {
                // The file is the mark of this run until it ends in order: it must outlive a
                // loss of power.
                const int dir = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dir >= 0) {
                    ::fsync(dir);
                    ::close(dir);
                }
            }
            m_previousEndUnclean = existed;
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    m_failure = DirectoryFailure::Other;
    m_error = QStringLiteral("datoteka %1 se ves čas spreminja; če noben program ne teče na teh podatkih, jo odstranite").arg(shown);
    return false;
}

void DataDirectoryLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one takes a lock on a file that is going away. Left
    // behind, it tells the next holder that this one did not end in order.
    if (m_endsClean)
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool DataDirectoryLock::isLocked() const { return m_fd >= 0; }

bool DataDirectoryLock::isHeldElsewhere(const QString &directory)
{
    // Only looks: creates nothing and writes nothing. A link or a FIFO at the name is no lock of
    // a running program (tryLock takes the link away).
    const QByteArray path = QFile::encodeName(QDir(directory).filePath(lockFileName()));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

#endif

QString DataDirectoryLock::filePath() const { return m_path; }

QString DataDirectoryLock::lockFileName() { return QStringLiteral("morvik.lock"); }

} // namespace kqz
