#include "fileattributes.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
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

} // namespace

std::optional<quint32> fileAttributes(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return std::nullopt;
    quint32 a = 0;
    if (!(st.st_mode & S_IWUSR))
        a |= FileAttrReadOnly;
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        a |= FileAttrHidden;
    if (S_ISDIR(st.st_mode)) {
        a |= FileAttrDirectory;
    } else {
        char value[64];
        const ssize_t n = ::getxattr(native.constData(), kArchivedStamp, value, sizeof value);
        if (n <= 0 || QByteArray(value, int(n)) != stamp(st))
            a |= FileAttrArchive;
    }
    return a == 0 ? quint32(FileAttrNormal) : a;
}

bool setFileAttributes(const QString &path, quint32 attributes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    if (attributes & FileAttrReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(native.constData(), mode) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return true;
    if (attributes & FileAttrArchive) {
        ::removexattr(native.constData(), kArchivedStamp);
    } else {
        const QByteArray s = stamp(st);
        // Without extended attributes the file simply stays "changed".
        ::setxattr(native.constData(), kArchivedStamp, s.constData(), size_t(s.size()), 0);
    }
    return true;
}

#endif

} // namespace kqz
