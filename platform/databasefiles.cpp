/*
 * Decides, before the engine opens anything, whether a database file and its three log names can
 * be used. It also moves another database's write-ahead log out of the way. fileKindAt() finds
 * what stands at a name without opening it. inspectDatabaseFiles() runs it over the file and each
 * of its log names, collecting every name that holds something other than a plain file. It also
 * reads the file's header to tell whether a non-empty write-ahead log could belong to it.
 * setForeignLogsAside() acts on that verdict through setLogsAside(), and refusal() and
 * foreignLogsText() turn the results into the user's messages.
 */
#include "databasefiles.h"

#include "durablefile.h"
#include "errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Whether the file's header says it keeps a write-ahead log (its read and write versions, bytes
// 18 and 19, are 2 then; 1 for a rollback journal). A file too short for a header keeps none.
bool headerSaysWriteAheadLog(const QString &file)
{
    // Twenty bytes reach offsets 18 and 19; any shorter read leaves the comparison unmade.
    QByteArray header(20, '\0');
#ifdef Q_OS_UNIX
    // Looked at only when it is a file: opened without waiting, so that a pipe put there since
    // would not hold the program, and let go at once when it is not a file after all.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    ssize_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::pread(fd, header.data(), size_t(header.size()), 0);
    ::close(fd);
    // A failed pread (-1), a short file, or a name that is not a regular file (got stays 0) all
    // end here as "no write-ahead log".
    if (got != header.size())
        return false;
#else
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(header.data(), header.size()) != header.size())
        return false;
#endif
    // These are the SQLite header's write and read format versions; a 2 in either one counts.
    return header.at(18) == 2 || header.at(19) == 2;
}

// Moves `from` to `to` when nothing stands at `to`; never over anything there.
bool moveToFreeName(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    // link() fails with EEXIST when the target name exists, so nothing there is replaced; the old
    // name is removed only after the new one exists.
    if (::link(a.constData(), b.constData()) == 0)
        return ::unlink(a.constData()) == 0;
    // A file system without hard links: the name was found free just before.
    if (errno == EEXIST)
        return false;
    return std::rename(a.constData(), b.constData()) == 0;
#else
    // QFile::rename refuses when the new name already exists, which keeps the same never-overwrite
    // rule.
    return QFile::rename(from, to);
#endif
}

} // namespace

FileKind fileKindAt(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // stat() follows links, so its failure on a name that lstat() still finds as a link means the
    // link leads nowhere. Any other stat failure is reported as Missing.
    if (::stat(name.constData(), &st) != 0) {
        struct stat link;
        return ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode) ? FileKind::BrokenLink : FileKind::Missing;
    }
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Directory;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Pipe;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    return FileKind::Other;
#else
    const QFileInfo fi(path);
    if (!fi.exists())
        return fi.isSymLink() ? FileKind::BrokenLink : FileKind::Missing;
    // Here pipes, sockets and devices are not told apart and all come back as Other.
    return fi.isDir() ? FileKind::Directory : fi.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}

QString fileKindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing: return QStringLiteral("ni ničesar");
    case FileKind::Regular: return QStringLiteral("datoteka");
    case FileKind::Directory: return QStringLiteral("mapa");
    case FileKind::Pipe: return QStringLiteral("cev (FIFO)");
    case FileKind::Socket: return QStringLiteral("vtičnica");
    case FileKind::Device: return QStringLiteral("naprava");
    case FileKind::BrokenLink: return QStringLiteral("povezava, ki ne vodi do nobene datoteke");
    case FileKind::Link: return QStringLiteral("povezava na drugo mesto");
    // Other, and any value outside the enum, fall through to the generic text below.
    case FileKind::Other: break;
    }
    return QStringLiteral("posebna datoteka");
}

const QStringList &databaseLogSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

QString DatabaseFiles::refusal(const QString &around) const
{
    QStringList out;
    for (const NotAFile &n : notFiles) {
        if (n.isDatabase)
            out << QStringLiteral("Na mestu datoteke podatkovne baze%1%2%1je %3, zato podatkovne baze ni mogoče odpreti.")
                       .arg(around, native(n.path), fileKindText(n.kind));
        else
            out << QStringLiteral("Na mestu dnevnika podatkovne baze%1%2%1je %3, ne datoteka, zato podatkovne baze ni mogoče odpreti; "
                                  "program je ni odprl. Odstranite jo in poskusite znova.")
                       .arg(around, native(n.path), fileKindText(n.kind));
    }
    // A newline as `around` keeps one entry per block; anything else joins entries with a single
    // space. With no entries the result is empty.
    return out.join(around == QLatin1String("\n") ? QStringLiteral("\n") : QStringLiteral(" "));
}

DatabaseFiles inspectDatabaseFiles(const QString &databaseFile)
{
    DatabaseFiles out;
    out.database = databaseFile;
    const FileKind kind = fileKindAt(databaseFile);
    // A missing database file is acceptable, because the engine creates it.
    if (kind != FileKind::Missing && kind != FileKind::Regular)
        out.notFiles.append({databaseFile, kind, true});
    for (const QString &suffix : databaseLogSuffixes()) {
        const QString log = databaseFile + suffix;
        const FileKind k = fileKindAt(log);
        // A log reached through a link counts as the link's target kind; a directory behind a link
        // is reported as Directory.
        if (k != FileKind::Missing && k != FileKind::Regular)
            out.notFiles.append({log, k, false});
        // A log the engine would open through a link is not the file's own, wherever it leads.
        else if (k == FileKind::Regular && isLink(log))
            out.notFiles.append({log, FileKind::Link, false});
    }
    const QString wal = databaseFile + QStringLiteral("-wal");
    // The log is foreign when it is a non-empty regular file and the database is not a regular
    // file whose header says it keeps one. For example, header byte 18 of 1 beside a 4096-byte
    // -wal gives true. A missing database file with any non-empty -wal also gives true.
    out.foreignWriteAheadLog = fileKindAt(wal) == FileKind::Regular && QFileInfo(wal).size() > 0
                               && !(kind == FileKind::Regular && headerSaysWriteAheadLog(databaseFile));
    return out;
}

QStringList setLogsAside(const QString &databaseFile, const QStringList &suffixes, const QString &mark)
{
    // isLink() adds names that fileKindAt() would report as Missing even though something stands
    // there.
    const auto present = [](const QString &path) { return fileKindAt(path) != FileKind::Missing || isLink(path); };
    // One date for all of them, so that they stay together; a name taken (a link included) gets
    // a number.
    const QString stamp = mark + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto taken = [&](const QString &tail) {
        for (const QString &suffix : suffixes)
            if (present(databaseFile + suffix + tail))
                return true;
        return false;
    };
    QString tail = stamp;
    // Each candidate tail is checked against every suffix, so all moved logs share one tail. If
    // ".tuj-<stamp>" is taken for -wal or -shm, the next try is "<stamp>~2", then "~3", and so on.
    for (int n = 2; taken(tail); ++n)
        tail = stamp + QLatin1Char('~') + QString::number(n);
    QStringList moved;
    for (const QString &suffix : suffixes) {
        const QString from = databaseFile + suffix;
        // Suffixes with nothing at their name are skipped, so the result can be shorter than
        // `suffixes`.
        if (!present(from))
            continue;
        const QString to = from + tail;
        // errno is read right after the failed move, before anything else can change it.
        if (!moveToFreeName(from, to))
            throw DatabaseError(QStringLiteral("Dnevnika %1 ni mogoče premakniti v %2: %3").arg(native(from), native(to), fileErrorText(errno)));
        moved << to;
    }
    return moved;
}

QStringList setForeignLogsAside(const QString &databaseFile)
{
    const DatabaseFiles files = inspectDatabaseFiles(databaseFile);
    if (!files.foreignWriteAheadLog)
        return {};
    // The rollback journal is left in place; only the write-ahead log and its index move.
    return setLogsAside(databaseFile, {QStringLiteral("-wal"), QStringLiteral("-shm")}, QStringLiteral(".tuj-"));
}

QString foreignLogsText(const QString &databaseFile, const QStringList &setAside, const QString &around)
{
    // Nothing was moved, so there is nothing to tell the user.
    if (setAside.isEmpty())
        return QString();
    QStringList names;
    for (const QString &path : setAside)
        names << native(path);
    return QStringLiteral("Ob podatkovni bazi%1%2%1je bil dnevnik zapisov druge baze (ta baza dnevnika zapisov ne vodi), zato ni bil prenesen vanjo. "
                          "Baza je prebrana taka, kot je; dnevnik je shranjen kot%1%3.")
        .arg(around, native(databaseFile), names.join(QStringLiteral(", ")));
}

} // namespace kqz
