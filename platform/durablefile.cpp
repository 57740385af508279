#include "durablefile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>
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
#ifdef ELOOP
    case ELOOP:   // what an open that does not follow a link at the name gives
        return QStringLiteral("Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše.");
#endif
    case ENXIO:   // what a FIFO or a device opened without waiting gives
    case ENODEV:
        return notRegularFileText();
    case EEXIST:
        return QStringLiteral("Datoteka s tem imenom že obstaja.");
    case ENOTEMPTY:
        return QStringLiteral("Mapa ni prazna.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Datoteko ali mapo uporablja drug program.");
    case EAGAIN:
        return QStringLiteral("Datoteka trenutno ni dosegljiva; poskusite znova.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Odprtih je preveč datotek.");
    case ENOMEM:
        return QStringLiteral("Zmanjkalo je pomnilnika.");
    case EXDEV:
        return QStringLiteral("Datoteka in njeno novo mesto nista na istem disku.");
    case EINVAL:
        return QStringLiteral("Datotečni sistem tega ne dopušča.");
#ifdef ESTALE
    case ESTALE:
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT:
#endif
        return QStringLiteral("Omrežni disk ni dosegljiv.");
    default:
        // A cause the user could act on has its words above; this one the user can only pass on.
        return QStringLiteral("Napaka sistema pri dostopu do datoteke (številka napake %1).").arg(e);
    }
}

QString notRegularFileText()
{
    return QStringLiteral("Na mestu datoteke ni navadna datoteka, ampak cev ali naprava; program je ne odpre.");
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

// Less room than this left on a disk after a writer cut its file short: the disk was full.
constexpr qint64 kFullDiskBytes = 64 * 1024;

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

#ifdef Q_OS_UNIX
namespace {
// Opens a file of the program's own: never through a link at its name (ELOOP), and never
// waiting on a FIFO or a device put there in its place (opened without blocking, then refused
// unless it is a regular file). The descriptor then blocks as usual; -1 with the reason.
int openRegular(const QString &path, int flags, QString *why, bool followLink = false)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | (followLink ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        setWhy(why, fileErrorText(errno));
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        setWhy(why, fileErrorText(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        setWhy(why, S_ISDIR(st.st_mode) ? fileErrorText(EISDIR) : notRegularFileText());
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        setWhy(why, fileErrorText(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Hands the open descriptor to the file, which closes it from then on; when that fails, the
// descriptor is closed here.
bool adopt(QFile &file, int fd, QIODevice::OpenMode mode, QString *why)
{
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    setWhy(why, fileErrorText(file));
    return false;
}
} // namespace
#endif

bool appendAndSync(const QString &path, QByteArrayView bytes, QString *why)
{
#ifdef Q_OS_UNIX
    // A link at the name (one someone else put there) is not written through: the append
    // fails with ELOOP. A FIFO there is refused, not waited on.
    const int fd = openRegular(path, O_WRONLY | O_APPEND | O_CREAT, why);
    if (fd < 0)
        return false;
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
    if (isLink(path)) {
        setWhy(why, QStringLiteral("Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše."));
        return false;
    }
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        setWhy(why, notRegularFileText());
        return false;
    }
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

bool openOwnFile(QFile &file, QIODevice::OpenMode mode, QString *why)
{
    removeLink(file.fileName());
#ifdef Q_OS_UNIX
    int flags = O_CREAT;
    flags |= (mode & QIODevice::ReadWrite) == QIODevice::ReadWrite ? O_RDWR : O_WRONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    // Cut only once it is known to be a regular file.
    const int fd = openRegular(file.fileName(), flags, why);
    if (fd < 0)
        return false;
    if ((mode & QIODevice::Truncate) && ::ftruncate(fd, 0) != 0) {
        setWhy(why, fileErrorText(errno));
        ::close(fd);
        return false;
    }
    return adopt(file, fd, mode, why);
#else
    if (isLink(file.fileName())) {
        setWhy(why, QStringLiteral("Na mestu datoteke je povezava, ki je ni mogoče odstraniti."));
        return false;
    }
    if (QFileInfo::exists(file.fileName()) && !QFileInfo(file.fileName()).isFile()) {
        setWhy(why, notRegularFileText());
        return false;
    }
    if (!file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        setWhy(why, fileErrorText(file));
        return false;
    }
    return true;
#endif
}

bool openOwnFileForReading(QFile &file, QString *why)
{
#ifdef Q_OS_UNIX
    const int fd = openRegular(file.fileName(), O_RDONLY, why);
    return fd >= 0 && adopt(file, fd, QIODevice::ReadOnly, why);
#else
    if (isLink(file.fileName())) {
        setWhy(why, QStringLiteral("Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše."));
        return false;
    }
    if (!QFileInfo(file.fileName()).isFile()) {
        setWhy(why, notRegularFileText());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setWhy(why, fileErrorText(file));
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

// Copies the bytes of an open file into a new file only the owner may read, as the database
// itself; never over anything at the name (a link there included).
bool copyIntoNewFile(QFile &in, const QString &to, QString *why)
{
    QFile out(to);
    // Unbuffered: a full disk shows at the write, not in a flush at the close.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        setWhy(why, fileErrorText(out));
        return false;
    }
    if (!in.seek(0)) {
        setWhy(why, fileErrorText(in));
        return false;
    }
    for (;;) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                setWhy(why, fileErrorText(in));
                return false;
            }
            return true;
        }
        if (!writeAll(out, block, why))
            return false;
    }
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
std::function<void(const QString &)> &besideCreatedHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

QString kSwappedBeside()
{
    return QStringLiteral("Novo datoteko ob ciljni je med pisanjem zamenjala druga datoteka ali povezava; "
                          "program je ni postavil na mesto ciljne.");
}

bool writeWhole(const QString &path, QByteArrayView bytes, QString *why, bool ownerOnly, LinkAtName links)
{
    // In place of a link: the new file is made beside the name and renamed over it, which takes
    // the link away and never follows one, however late it was put there.
    if (links == LinkAtName::Replace) {
        FileBeside f(path, LinkAtName::Replace);
        if (!f.create()) {
            // As for the other writes: the new file could not be opened.
            setWhy(why, QStringLiteral("Datoteke ni mogoče odpreti."));
            return false;
        }
        return writeAll(f.device(), bytes, why) && f.commit({}, why);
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

void keepRightsOf(QFileDevice &file, const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (file.handle() >= 0 && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(file.handle(), st.st_mode & 0666);
#else
    const QFileInfo fi(path);
    if (fi.isFile() && !fi.isSymbolicLink())
        file.setPermissions(fi.permissions() & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
#endif
}

void setFileBesideCreatedHook(std::function<void(const QString &)> hook) { besideCreatedHook() = std::move(hook); }

FileBeside::FileBeside(const QString &target, LinkAtName links) : m_target(QFileInfo(target).absoluteFilePath())
{
    // The user's own link leads to the file meant; a chain of them ends somewhere (a loop gives up).
    if (links == LinkAtName::Follow)
        for (int depth = 0; depth < 32 && isLink(m_target); ++depth)
            m_target = QFileInfo(m_target).symLinkTarget();
}

FileBeside::~FileBeside() { discard(); }

bool FileBeside::holdsOwnFile() const
{
    if (!m_file)
        return false;
#ifdef Q_OS_UNIX
    // The very file that was made: the name is no link, and device and inode are those of the
    // open descriptor.
    struct stat opened, named;
    return ::fstat(m_file->handle(), &opened) == 0 && ::lstat(QFile::encodeName(m_temporary).constData(), &named) == 0
           && S_ISREG(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
#else
    return !isLink(m_temporary) && QFileInfo(m_temporary).isFile();
#endif
}

void FileBeside::discard()
{
    // Only the file this object made goes: whatever else stands at its name now is not ours.
    if (m_file && holdsOwnFile())
        QFile::remove(m_temporary);
    if (m_file)
        m_file->close();
    m_file.reset();
    m_temporary.clear();
}

bool FileBeside::create(QString *why)
{
    discard();
    const QFileInfo target(m_target);
    // In the target's folder, so that it takes the target's place by a rename on the same disk;
    // with the target's suffix, by which some writers choose their format.
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() + QLatin1Char('.');
#ifdef Q_OS_UNIX
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
        name = stem + random + suffix;
        // A new file or none: O_EXCL never opens what stands at the name, a link included.
        fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            setWhy(why, fileErrorText(errno));
            return false;
        }
    }
    if (fd < 0) {
        setWhy(why, fileErrorText(EEXIST));
        return false;
    }
    // Its owner's alone whatever the umask; a file system without rights of its own refuses
    // this and is no worse for it.
    ::fchmod(fd, 0600);
    auto file = std::make_unique<QFile>(name);
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(name).constData());
        setWhy(why, fileErrorText(*file));
        return false;
    }
    m_file = std::move(file);
    m_temporary = name;
#else
    auto file = std::make_unique<QTemporaryFile>(stem + QStringLiteral("XXXXXX") + suffix);
    file->setAutoRemove(false);
    if (!file->open()) {
        setWhy(why, fileErrorText(*file));
        return false;
    }
    keepPrivate(*file);
    m_temporary = file->fileName();
    m_file = std::move(file);
#endif
    if (besideCreatedHook())
        besideCreatedHook()(m_temporary);
    return true;
}

QFile &FileBeside::device()
{
    Q_ASSERT(m_file);
    return *m_file;
}

bool FileBeside::commit(const std::function<bool(QByteArrayView)> &whole, QString *why)
{
    if (!m_file) {
        setWhy(why, QStringLiteral("Datoteke ni mogoče odpreti."));
        return false;
    }
    QFile &f = *m_file;
    bool ok = syncWritten(f, why);
    if (ok && whole) {
        // The writer says nothing of a write that failed: only the bytes on the disk tell.
        // They are read through the file that was made, whatever stands at its name now.
        const qint64 size = f.size();
        const uchar *bytes = size > 0 ? f.map(0, size) : nullptr;
        if (size > 0 && !bytes) {
            setWhy(why, fileErrorText(f));
            ok = false;
        } else if (!whole(QByteArrayView(reinterpret_cast<const char *>(bytes), size))) {
            // A disk left without room is what cuts a file short; anything else is the writer's.
            const QStorageInfo disk(QFileInfo(m_temporary).absolutePath());
            const bool full = disk.isValid() && disk.bytesAvailable() < kFullDiskBytes;
            setWhy(why, full ? fileErrorText(ENOSPC) : QStringLiteral("Datoteka ni bila zapisana cela."));
            ok = false;
        }
        if (bytes)
            f.unmap(const_cast<uchar *>(bytes));
    }
    // What the rename puts in place is what stands at the name: only the file that was made
    // and written may stand there.
    if (ok && !holdsOwnFile()) {
        setWhy(why, kSwappedBeside());
        ok = false;
    }
    if (!ok) {
        discard();
        return false;
    }
#ifdef Q_OS_UNIX
    // rename() takes the name as it is: a link at it goes, the file it led to stays.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        setWhy(why, fileErrorText(errno));
        discard();
        return false;
    }
    f.close();
#else
    f.close();
    // QFile::rename() does not replace: the old file steps aside and comes back when the new one
    // cannot take its place.
    const QString aside = m_temporary + QStringLiteral(".old");
    const bool had = QFile::exists(m_target);
    if ((had && !QFile::rename(m_target, aside)) || !QFile::rename(m_temporary, m_target)) {
        if (had)
            QFile::rename(aside, m_target);
        setWhy(why, QStringLiteral("Datoteke ni mogoče postaviti na njeno mesto."));
        QFile::remove(m_temporary);
        m_file.reset();
        m_temporary.clear();
        return false;
    }
    if (had)
        QFile::remove(aside);
#endif
    m_file.reset();
    m_temporary.clear();
    return true;
}

bool writeFileWhole(const QString &path, QByteArrayView bytes, QString *why, LinkAtName links) { return writeWhole(path, bytes, why, false, links); }

bool writePrivateFileWhole(const QString &path, QByteArrayView bytes, QString *why, LinkAtName links)
{
    return writeWhole(path, bytes, why, true, links);
}

bool truncateAndSync(const QString &path, qint64 length, QString *why)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        // A missing file is not cut: its folder may be away (a stick or a share not mounted yet,
        // or a mount point that is there and empty without its medium) and hold it again later.
        setWhy(why, e != ENOENT ? fileErrorText(e) : folderExists(path) ? kFileMissing() : kFolderMissing());
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        // A FIFO or a device in the file's place is not the file that was written.
        ::close(fd);
        setWhy(why, notRegularFileText());
        return false;
    }
    if (ok && st.st_size > length)
        ok = ::ftruncate(fd, off_t(length)) == 0 && ::fsync(fd) == 0;
    if (!ok)
        setWhy(why, fileErrorText(errno));
    ::close(fd);
    return ok;
#else
    if (isLink(path)) {
        setWhy(why, QStringLiteral("Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše."));
        return false;
    }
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

bool syncFileAt(const QString &path, QString *why)
{
#ifdef Q_OS_UNIX
    const int fd = openRegular(path, O_RDONLY, why);
    if (fd < 0)
        return false;
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        setWhy(why, fileErrorText(errno));
    ::close(fd);
    return r == 0;
#else
    QFile f(path);
    if (isLink(path) || !f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        setWhy(why, fileErrorText(f));
        return false;
    }
    return syncWritten(f, why);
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

bool isSpecialFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0
           && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode));
#else
    const QFileInfo fi(path);
    return fi.exists() && !fi.isFile() && !fi.isDir() && !fi.isSymbolicLink() && !fi.isJunction();
#endif
}

bool openRegularFileForReading(QFile &file, const QString &path, QString *why)
{
#ifdef Q_OS_UNIX
    // Never waits for a pipe's other end, and never acts on a device: what was opened is asked.
    // What stands there instead is named.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    const bool found = ::stat(name.constData(), &st) == 0;
    if (!found || !S_ISREG(st.st_mode)) {
        if (found)
            setWhy(why, S_ISDIR(st.st_mode) ? fileErrorText(EISDIR) : notRegularFileText());
        else if (::lstat(name.constData(), &st) == 0)
            setWhy(why, QStringLiteral("Na tem mestu je povezava, ki ne vodi do datoteke."));
        else
            setWhy(why, QStringLiteral("Na tem mestu ni datoteke."));
        return false;
    }
    file.setFileName(path);
    const int fd = openRegular(path, O_RDONLY | O_NOCTTY, why, true);
    return fd >= 0 && adopt(file, fd, QIODevice::ReadOnly, why);
#else
    file.setFileName(path);
    if (!isRegularFile(path)) {
        if (why)
            *why = QStringLiteral("Na tem mestu ni datoteke.");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = fileErrorText(file);
        return false;
    }
    return true;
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
