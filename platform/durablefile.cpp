#include "durablefile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kqz {

QString fileErrorText(int e)
{
    switch (e) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Na disku ni več prostora.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Ni dovoljenja za pisanje ali branje.");
#ifdef EROFS
    case EROFS:
        return QStringLiteral("Disk je zaščiten pred pisanjem.");
#endif
    case ENOENT:
        return QStringLiteral("Datoteka ali mapa ne obstaja.");
    case EISDIR:
        return QStringLiteral("Ime pripada mapi, ne datoteki.");
    case ENOTDIR:
        return QStringLiteral("Del poti ni mapa.");
    case ENAMETOOLONG:
        return QStringLiteral("Ime datoteke ali poti je predolgo.");
    case EFBIG:
        return QStringLiteral("Datoteka je prevelika.");
    case EIO:
        return QStringLiteral("Napaka naprave pri branju ali pisanju.");
    default:
        return QStringLiteral("Sistemska napaka %1.").arg(e);
    }
}

QString fileErrorText(const QFileDevice &f)
{
    switch (f.error()) {
    case QFileDevice::NoError:
        return QString();
    case QFileDevice::ResourceError:   // what a full disk gives
        return QStringLiteral("Na disku ni več prostora.");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Ni dovoljenja za pisanje ali branje.");
    case QFileDevice::OpenError:
        return QStringLiteral("Datoteke ni mogoče odpreti.");
    case QFileDevice::ReadError:
        return QStringLiteral("Napaka pri branju.");
    case QFileDevice::WriteError:
        return QStringLiteral("Napaka pri pisanju.");
    case QFileDevice::ResizeError:
        return QStringLiteral("Velikosti datoteke ni mogoče spremeniti.");
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return QStringLiteral("Datoteke ni mogoče postaviti na njeno mesto.");
    case QFileDevice::RemoveError:
        return QStringLiteral("Datoteke ni mogoče zbrisati.");
    case QFileDevice::AbortError:
        return QStringLiteral("Pisanje je bilo prekinjeno.");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Čas za dostop je potekel.");
    case QFileDevice::PositionError:
    case QFileDevice::UnspecifiedError:
    case QFileDevice::FatalError:
        break;
    }
    return QStringLiteral("Napaka pri dostopu do datoteke.");
}

namespace {
void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

QString kFolderMissing() { return QStringLiteral("Mapa datoteke ne obstaja ali ni dosegljiva."); }
QString kFileMissing() { return QStringLiteral("Datoteke ni; morda je na nosilcu podatkov, ki ni priključen."); }

// Whether the folder that holds `path` is there (following links).
bool folderExists(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
#ifdef Q_OS_UNIX
    struct stat st;
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
#else
    return QFileInfo(folder).isDir();
#endif
}
} // namespace

bool appendAndSync(const QString &path, QByteArrayView bytes, QString *why)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setWhy(why, fileErrorText(errno));
        return false;
    }
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setWhy(why, fileErrorText(n < 0 ? errno : ENOSPC));
            ::close(fd);
            return false;
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        setWhy(why, fileErrorText(errno));
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        setWhy(why, fileErrorText(errno));
        return false;
    }
    return true;
#else
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        setWhy(why, fileErrorText(f));
        return false;
    }
    if (f.write(bytes.data(), bytes.size()) != bytes.size() || !f.flush()) {
        setWhy(why, fileErrorText(f));
        return false;
    }
    return true;
#endif
}

bool writeAll(QIODevice &out, QByteArrayView bytes, QString *why)
{
    const char *p = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 n = out.write(p, left);
        if (n <= 0) {
            // A file's reason in the user's words; another device (one of ours) says its own.
            const auto *file = qobject_cast<const QFileDevice *>(&out);
            const QString text = file ? fileErrorText(*file) : out.errorString();
            setWhy(why, text.isEmpty() ? QStringLiteral("Napaka pri pisanju.") : text);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool syncWritten(QFileDevice &file, QString *why)
{
    if (!file.flush()) {
        const QString text = fileErrorText(file);
        setWhy(why, text.isEmpty() ? QStringLiteral("Napaka pri pisanju.") : text);
        return false;
    }
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    if (fd >= 0) {
        int r;
        do
            r = ::fsync(fd);
        while (r != 0 && errno == EINTR);
        // A file system that cannot sync (EINVAL) has nothing more to say.
        if (r != 0 && errno != EINVAL) {
            setWhy(why, fileErrorText(errno));
            return false;
        }
    }
#endif
    return true;
}

namespace {
bool writeWhole(const QString &path, QByteArrayView bytes, QString *why, bool ownerOnly, LinkAtName links)
{
    // The new file writes to where a link at its name leads: without the link it takes the
    // name itself.
    if (links == LinkAtName::Replace) {
        removeLink(path);
        if (isLink(path)) {
            setWhy(why, QStringLiteral("Na mestu datoteke je povezava, ki je ni mogoče odstraniti."));
            return false;
        }
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setWhy(why, fileErrorText(f));
        return false;
    }
    // The new file is closed to others before it holds a byte; it takes the place of the old
    // one with these rights, whatever the old one had.
    if (ownerOnly)
        keepPrivate(f);
    if (!writeAll(f, bytes, why) || !syncWritten(f, why)) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        const QString text = fileErrorText(f);
        setWhy(why, text.isEmpty() ? QStringLiteral("Napaka pri pisanju.") : text);
        return false;
    }
    return true;
}
} // namespace

void keepPrivate(QFileDevice &file) { file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); }

void preparePrivateFile(const QString &path)
{
    QFile f(path);
    // Opened without cutting: whoever writes the file next decides what it holds. A file that
    // cannot be opened is left to that writer, who reports it.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        keepPrivate(f);
}

bool writeFileWhole(const QString &path, QByteArrayView bytes, QString *why, LinkAtName links) { return writeWhole(path, bytes, why, false, links); }

bool writePrivateFileWhole(const QString &path, QByteArrayView bytes, QString *why, LinkAtName links)
{
    return writeWhole(path, bytes, why, true, links);
}

bool truncateAndSync(const QString &path, qint64 length, QString *why)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        // A missing file is not cut: its folder may be away (a stick or a share not mounted yet,
        // or a mount point that is there and empty without its medium) and hold it again later.
        setWhy(why, e != ENOENT ? fileErrorText(e) : folderExists(path) ? kFileMissing() : kFolderMissing());
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && S_ISREG(st.st_mode) && st.st_size > length)
        ok = ::ftruncate(fd, off_t(length)) == 0 && ::fsync(fd) == 0;
    if (!ok)
        setWhy(why, fileErrorText(errno));
    ::close(fd);
    return ok;
#else
    QFile f(path);
    if (!f.exists()) {
        setWhy(why, folderExists(path) ? kFileMissing() : kFolderMissing());
        return false;
    }
    if (f.size() <= length)
        return true;
    if (!f.resize(length)) {
        setWhy(why, fileErrorText(f));
        return false;
    }
    return true;
#endif
}

qint64 fileLength(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.size() : 0;
}

bool isRegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
#else
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
#endif
}

bool isLink(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
#else
    const QFileInfo fi(path);
    return fi.isSymbolicLink() || fi.isJunction();
#endif
}

bool removeLink(const QString &path)
{
    if (!isLink(path))
        return false;
#ifdef Q_OS_UNIX
    // unlink() takes the link itself.
    ::unlink(QFile::encodeName(path).constData());
#else
    QFile::remove(path);
#endif
    return true;
}

} // namespace kqz
