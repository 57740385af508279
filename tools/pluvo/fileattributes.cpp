#include "fileattributes.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace kqz {

#if defined(Q_OS_WIN)

std::optional<quint32> fileAttributes(const QString &path)
{
    const DWORD a = GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()));
    if (a == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return quint32(a);
}

bool setFileAttributes(const QString &path, quint32 attributes)
{
    return SetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()), DWORD(attributes & 0x27)) != 0;
}

#else

namespace {

const char kArchivedStamp[] = "user.kqz.archived";

QByteArray stamp(const struct stat &st)
{
    return QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':'
        + QByteArray::number(qint64(st.st_size));
}

// Opens what stands at `path` to look at or set its attributes: a regular file or a folder
// only. A link at the name is not followed (what it leads to is not this file, and may be any
// file of the user's), and a FIFO or a device is neither waited on nor opened at all (opening a
// tape rewinds it): the name is looked at first, and the descriptor asked again, since the
// name may have been swapped in between. -1 when there is no such file; *unreadable (when
// given) then says that a regular file stands there that its owner may not read, and `st` holds
// what the look at the name saw.
int openForAttributes(const QString &path, struct stat &st, bool *unreadable = nullptr)
{
    if (unreadable)
        *unreadable = false;
    const QByteArray native = QFile::encodeName(path);
    struct stat seen {};
    if (::lstat(native.constData(), &seen) != 0 || !(S_ISREG(seen.st_mode) || S_ISDIR(seen.st_mode)))
        return -1;
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (unreadable && errno == EACCES && S_ISREG(seen.st_mode)) {
            *unreadable = true;
            st = seen;
        }
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct ClosedAtEnd {
    int fd;
    ~ClosedAtEnd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<quint32> fileAttributes(const QString &path)
{
    struct stat st {};
    bool unreadable = false;
    const int fd = openForAttributes(path, st, &unreadable);
    if (fd < 0 && !unreadable)
        return std::nullopt;
    const ClosedAtEnd closed{fd};
    quint32 a = 0;
    if (!(st.st_mode & S_IWUSR))
        a |= FileAttrReadOnly;
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        a |= FileAttrHidden;
    if (S_ISDIR(st.st_mode)) {
        a |= FileAttrDirectory;
    } else {
        // A file its owner may not read counts as changed: the backup then names it when it
        // cannot read it, rather than passing it over.
        char value[64];
        const ssize_t n = fd < 0 ? -1 : ::fgetxattr(fd, kArchivedStamp, value, sizeof value);
        if (n <= 0 || QByteArray(value, int(n)) != stamp(st))
            a |= FileAttrArchive;
    }
    return a == 0 ? quint32(FileAttrNormal) : a;
}

bool setFileAttributes(const QString &path, quint32 attributes)
{
    // Everything goes onto the file that was opened: a link put at the name meanwhile never
    // makes another file of the user's read-only or writable.
    struct stat st {};
    const int fd = openForAttributes(path, st);
    if (fd < 0)
        return false;
    const ClosedAtEnd closed{fd};
    mode_t mode = st.st_mode & 07777;
    if (attributes & FileAttrReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // The mark is written while its owner may still write the file: one that is read-only
    // refuses it.
    auto mark = [&] {
        if (S_ISDIR(st.st_mode))
            return;
        if (attributes & FileAttrArchive) {
            ::fremovexattr(fd, kArchivedStamp);
        } else {
            const QByteArray s = stamp(st);
            // Without extended attributes the file simply stays "changed".
            ::fsetxattr(fd, kArchivedStamp, s.constData(), size_t(s.size()), 0);
        }
    };
    if (!(mode & S_IWUSR))
        mark();
    if (mode != (st.st_mode & 07777) && ::fchmod(fd, mode) != 0)
        return false;
    if (mode & S_IWUSR)
        mark();
    return true;
}

#endif

} // namespace kqz
