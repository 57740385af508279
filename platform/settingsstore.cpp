/*
 * Keeps a registry-style settings store in one text file. Keys and values are parsed with
 * parseRegFile, held in a map under lower-cased key paths, and written back whole in registry
 * export format. Reads go through refresh, which reloads only when the file's stamp changes,
 * replays held writes, and mends a damaged file by copying its bytes aside under a dated name
 * before rewriting it. Every write goes through modify, which takes the lock file, rereads under
 * it, applies the change to a copy and writes it whole; between holdWrites and releaseHeldWrites
 * or dropHeldWrites it keeps the change in memory instead.
 */
#include "settingsstore.h"

#include "registryinternal.h"

#include "durablefile.h"

#include "dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <functional>
#include <memory>
#include <utility>
#include <sys/stat.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

// Identity of the file as inode, size, and modification and change times to the nanosecond; a
// change in any of them makes refresh reload. An empty result means stat failed, for example on a
// missing file.
QByteArray fileStamp(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

#ifdef Q_OS_UNIX
// What a file that is no plain file is, in the user's words.
QString notRegularText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("To ni datoteka, ampak mapa.");
    if (S_ISFIFO(mode))
        return QStringLiteral("To ni navadna datoteka, ampak cev (FIFO).");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("To ni navadna datoteka, ampak naprava.");
    if (S_ISSOCK(mode))
        return QStringLiteral("To ni navadna datoteka, ampak vtičnica.");
    return QStringLiteral("To ni navadna datoteka.");
}
#endif

QString tooLargeText(qint64 size)
{
    // Sizes round to the nearest MB, and qMax keeps the shown size above the limit. Example: if
    // kMaxFileSize were 8 MB, a file a little over 8 MB would round to 8 but be shown as 9.
    const qint64 limit = Registry::kMaxFileSize >> 20;
    return QStringLiteral("Datoteka je prevelika (%1 MB, največ %2 MB).").arg(qMax((size + (1 << 19)) >> 20, limit + 1)).arg(limit);
}

// A write refused since the file would pass what the program reads: not the disk's fault.
QString wouldGrowText(qint64 size)
{
    // Same rounding as tooLargeText, worded for a write rather than a read.
    const qint64 limit = Registry::kMaxFileSize >> 20;
    return QStringLiteral("Datoteka bi postala prevelika (%1 MB, program bere največ %2 MB).")
        .arg(qMax((size + (1 << 19)) >> 20, limit + 1))
        .arg(limit);
}

} // namespace

// Reads at most kMaxFileSize bytes into bytes, which is cleared first. On failure it answers
// false, puts the reason in *why when why is given, and may leave in bytes what was read before
// the failure. On Unix, ownFileOnly also refuses a symbolic link or a file owned by another user.
bool Registry::readFileBounded(const QString &path, QByteArray &bytes, QString *why, bool ownFileOnly)
{
    bytes.clear();
#ifdef Q_OS_UNIX
    // Never waits: a FIFO would block the open until a writer comes, and a device never ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (ownFileOnly ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (why)
            *why = fileErrorText(errno);
        return false;
    }
    struct stat st;
    QString problem;
    // fstat on the open descriptor checks the very file being read, not whatever the path names
    // afterwards.
    if (::fstat(fd, &st) != 0)
        problem = fileErrorText(errno);
    else if (!S_ISREG(st.st_mode))
        problem = notRegularText(st.st_mode);
    else if (ownFileOnly && st.st_uid != ::geteuid())
        problem = QStringLiteral("Datoteka pripada drugemu uporabniku.");
    else if (st.st_size > kMaxFileSize)
        problem = tooLargeText(st.st_size);
    else {
        // reserve uses the size at open time; the loop still enforces the cap because the file may
        // grow.
        bytes.reserve(qsizetype(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // An interrupted read is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = fileErrorText(errno);
                break;
            }
            if (n == 0)
                break;
            // it may grow while it is read
            if (bytes.size() + n > kMaxFileSize) {
                problem = tooLargeText(bytes.size() + n);
                break;
            }
            bytes.append(buf, qsizetype(n));
        }
    }
    ::close(fd);
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    return true;
#else
    // Without the descriptor checks, the size is tested twice: before reading, and again by
    // reading one byte past the cap, so a file that grew after the first check is still refused.
    Q_UNUSED(ownFileOnly);
    QFile f(path);
    if (!QFileInfo(path).isFile()) {
        if (why)
            *why = QStringLiteral("To ni navadna datoteka.");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = fileErrorText(f);
        return false;
    }
    if (f.size() > kMaxFileSize) {
        if (why)
            *why = tooLargeText(f.size());
        return false;
    }
    bytes = f.read(kMaxFileSize + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize) {
        if (why)
            *why = bytes.size() > kMaxFileSize ? tooLargeText(bytes.size()) : fileErrorText(f);
        return false;
    }
    return true;
#endif
}

Registry::Registry(const QString &filePath) : m_filePath(filePath) {}

// A non-empty KQZ_REGISTRY overrides the path; otherwise the XDG config folder is used, or
// ~/.config when XDG_CONFIG_HOME is unset or empty.
QString Registry::defaultFilePath()
{
    const QByteArray env = qgetenv("KQZ_REGISTRY");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/KQZ/registry.ini");
}

Registry &Registry::instance()
{
    // Rebuilt whenever defaultFilePath changes, such as after KQZ_REGISTRY is set, so keys cached
    // from the old file are dropped.
    static std::unique_ptr<Registry> reg;
    const QString path = defaultFilePath();
    if (!reg || reg->m_filePath != path)
        reg = std::make_unique<Registry>(path);
    return *reg;
}

bool Registry::lockStore(QLockFile &lock, QString *why)
{
    // A lock older than 10 s is taken as stale, and tryLock waits up to 5 s.
    lock.setStaleLockTime(10000);
    if (lock.tryLock(5000))
        return true;
    // errno is saved at once, before later calls can change it.
    const int e = errno;
    // When another program holds the lock, m_lastError is set but why stays empty; writeProblem
    // and refresh read that as no fault of the folder.
    if (lock.error() == QLockFile::LockFailedError) {
        m_lastError = QStringLiteral("datoteko z nastavitvami %1 ima zaklenjeno drug program").arg(QDir::toNativeSeparators(m_filePath));
        return false;
    }
    // The lock file could not be made: the folder's own trouble, often a full disk. The error
    // number may be a later call's: the folder tells what it is.
    QString reason = fileErrorText(e);
    const QString folder = QFileInfo(m_filePath).absolutePath();
#ifdef Q_OS_UNIX
    // Settings left by a run under another user (an administrator's): said, not just refused.
    struct stat st;
    if ((e == EACCES || e == EPERM) && ::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_uid != ::geteuid()) {
        const QString owner = QFileInfo(folder).owner();
        reason = QStringLiteral("Mapa %1 pripada drugemu uporabniku (%2), zato program vanjo ne sme pisati.")
                     .arg(QDir::toNativeSeparators(folder), owner.isEmpty() ? QString::number(st.st_uid) : owner);
    }
#endif
    // When errno names a cause directly, fileErrorText's text stands. Otherwise the folder and its
    // disk are examined in order: permission, read-only disk, no free space, and finally a generic
    // text.
    if (e != ENOSPC && e != EACCES && e != EPERM && e != EROFS) {
        const QStorageInfo disk(folder);
        if (lock.error() == QLockFile::PermissionError || !QFileInfo(folder).isWritable())
            reason = QStringLiteral("Ni dovoljenja za pisanje v mapo %1.").arg(QDir::toNativeSeparators(folder));
        else if (disk.isValid() && disk.isReadOnly())
            reason = fileErrorText(EROFS);
        else if (disk.isValid() && disk.bytesAvailable() == 0)
            reason = fileErrorText(ENOSPC);
        else
            reason = QStringLiteral("Napaka pri pisanju.");
    }
    m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), reason);
    if (why)
        *why = reason;
    return false;
}

// Also sets m_readProblem, which refresh clears before each reload.
bool Registry::readStore(QByteArray &bytes)
{
    QString why;
    if (!readFileBounded(m_filePath, bytes, &why)) {
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče prebrati: %2").arg(QDir::toNativeSeparators(m_filePath), why);
        m_readProblem = m_lastError;
        return false;
    }
    return true;
}

// Answers empty when the store can be locked or another program holds the lock; only a lock file
// that cannot be made gives a text. The lock taken here is released when lock goes out of scope.
QString Registry::writeProblem()
{
    // a missing file is made by the first write, which says what keeps it from being made
    if (!QFileInfo::exists(m_filePath))
        return QString();
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    QString why;
    if (lockStore(lock, &why) || why.isEmpty())
        return QString();
    return m_lastError;
}

// The copies keptAside names, sorted by modification time, newest first.
QStringList Registry::keptCopies() const
{
    const QFileInfo fi(m_filePath);
    QStringList out;
    const QFileInfoList copies =
        QDir(fi.absolutePath()).entryInfoList({fi.fileName() + QStringLiteral(".poskodovana-*")}, QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo &c : copies)
        out << c.absoluteFilePath();
    return out;
}

// Replaces m_keys with what parsed; the damaged parts are reported in the result's problems and
// never reach the map.
RegParseResult Registry::load(const QByteArray &bytes)
{
    m_keys.clear();
    const RegParseResult r = parseRegFile(bytes, true);
    for (const RegOperation &op : r.operations)
        applyOne(m_keys, op);
    return r;
}

// An equal non-empty stamp returns at once. A missing file yields only the held changes. An
// unreadable one keeps the partial read and sets m_unreadable, so modify refuses to write. A
// damaged one is copied aside while writes are held, and mended under the lock otherwise.
void Registry::refresh()
{
    const QByteArray stamp = fileStamp(m_filePath);
    if (stamp == m_stamp && !stamp.isEmpty())
        return;
    m_stamp = stamp;
    m_keys.clear();
    m_unreadable = false;
    m_readProblem.clear();
    if (stamp.isEmpty()) {
        // Held writes are replayed on every reload, so the keys show them although the file does
        // not hold them.
        for (const Change &change : std::as_const(m_held))
            change(m_keys);
        return;
    }
    QByteArray bytes;
    if (!readStore(bytes)) {
        // Never written over: what it holds is the user's. What was read before a read error
        // is used, never stored.
        m_unreadable = true;
        load(bytes);
        return;
    }
    RegParseResult r = load(bytes);
    for (const Change &change : std::as_const(m_held))
        change(m_keys);
    if (r.headerOk && r.problems.isEmpty())
        return;
    if (m_holding) {
        holdMending(bytes, r.problems);
        return;
    }

    // A damaged file is mended under the lock, from the bytes as they are then: another program
    // may have written the store since.
    std::unique_ptr<QLockFile> lock;
    // When modify calls this it already holds the lock and has just forced a reread, so both are
    // skipped.
    if (!m_holdsLock) {
        lock = std::make_unique<QLockFile>(m_filePath + QStringLiteral(".lock"));
        QString why;
        if (!lockStore(*lock, &why)) {
            m_unreadable = true;
            // Another program holding the store mends it itself; anything else is said.
            if (!why.isEmpty())
                tellDamage(notMendedText(why), r.problems);
            return;
        }
        QByteArray now;
        // The stamp is taken before the reread, so a change made after it still triggers a later
        // reload.
        m_stamp = fileStamp(m_filePath);
        if (!readStore(now)) {
            m_unreadable = true;
            return;
        }
        // Another program changed the file between the two reads; the fresh bytes are judged again
        // and may now be clean.
        if (now != bytes) {
            bytes = now;
            r = load(bytes);
            if (r.headerOk && r.problems.isEmpty())
                return;
        }
    }
    recover(bytes, r.problems);
}

QString Registry::keptAside() const
{
    // Local time to the second. When that name exists, -2, -3 and so on are appended to the stamp
    // until the name is free.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_filePath + QStringLiteral(".poskodovana-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".poskodovana-%1-%2").arg(stamp).arg(n);
    return aside;
}

// While writes are held the store is not rewritten. Only the damaged bytes are copied aside and
// remembered, so recover can later rewrite the store without copying them again.
void Registry::holdMending(const QByteArray &bytes, const QStringList &problems)
{
    // The same damage read again (another look at the same file) is said once.
    if (!m_heldAside.isEmpty() && bytes == m_heldDamage)
        return;
    const QString aside = keptAside();
    QString why;
    QString text;
    // When the copy cannot be made the store is marked unreadable, so modify refuses to write it.
    if (writePrivateFileWhole(aside, bytes, &why)) {
        m_heldDamage = bytes;
        m_heldAside = aside;
        text = QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral vse nastavitve, ki jih je bilo "
                              "mogoče prebrati, in jih bo zapisal znova, ko bo izbrana podatkovna mapa.\nPoškodovana datoteka je "
                              "shranjena kot\n%2")
                   .arg(QDir::toNativeSeparators(m_filePath), QDir::toNativeSeparators(aside));
    } else {
        m_unreadable = true;
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), why);
        text = notMendedText(why);
    }
    tellDamage(text, problems);
}

void Registry::holdWrites()
{
    // Until release or drop, modify keeps each change in m_held and m_keys and writes nothing.
    m_holding = true;
}

bool Registry::releaseHeldWrites()
{
    if (!m_holding)
        return true;
    m_holding = false;
    // m_held is emptied before modify runs, so the refresh inside it replays nothing and the
    // lambda applies each held change once. With no held changes but damage kept aside, modify
    // still runs, so its refresh mends the file.
    const QList<Change> held = std::exchange(m_held, {});
    const bool mend = !m_heldAside.isEmpty();
    if (held.isEmpty() && !mend)
        return true;
    // One write: the mended file with the held writes in it.
    const bool ok = modify([held](QMap<QString, Key> &keys) {
        for (const Change &change : held)
            change(keys);
    });
    // Cleared only after modify, because recover inside it compares against them.
    m_heldDamage.clear();
    m_heldAside.clear();
    return ok;
}

// Forgets the held changes. Clearing m_stamp forces the next refresh to reload from disk, which
// drops the changes kept in m_keys.
void Registry::dropHeldWrites()
{
    m_holding = false;
    m_held.clear();
    // The file was never written: the copy of its bytes is not needed.
    if (!m_heldAside.isEmpty())
        QFile::remove(m_heldAside);
    m_heldDamage.clear();
    m_heldAside.clear();
    m_stamp.clear();
}

// Reached from refresh with a damaged file. It writes serialise(m_keys), which holds only what
// could be read.
void Registry::recover(const QByteArray &bytes, const QStringList &problems)
{
    // Damage already kept aside and told while the writes were held: only the mending is left.
    if (!m_heldAside.isEmpty() && bytes == m_heldDamage) {
        QString why;
        if (writePrivateFileWhole(m_filePath, serialise(m_keys), &why)) {
            m_stamp = fileStamp(m_filePath);
            return;
        }
        m_unreadable = true;
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), why);
        return;
    }
    // A store that cannot be read whole is first kept aside, as the bytes that were read, under
    // a dated name; only then does what could be read from it become the store, and the user is
    // told where the old file is. Without the copy on the disk the store is not written.
    const QString aside = keptAside();
    QString text;
    QString why;
    if (writePrivateFileWhole(aside, bytes, &why)) {
        // The store is replaced only once the copy is on disk; its new stamp keeps the next
        // refresh from rereading this write.
        if (writePrivateFileWhole(m_filePath, serialise(m_keys), &why)) {
            m_stamp = fileStamp(m_filePath);
            text = QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral vse nastavitve, ki jih je bilo "
                                  "mogoče prebrati, in jih zapisal znova.\nPoškodovana datoteka je shranjena kot\n%2")
                       .arg(QDir::toNativeSeparators(m_filePath), QDir::toNativeSeparators(aside));
        } else {
            // the store is as it was, and so the copy is not needed
            QFile::remove(aside);
        }
    }
    // Either write failed, and why holds the reason of the failure.
    if (text.isEmpty()) {
        m_unreadable = true;
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), why);
        text = notMendedText(why);
    }
    tellDamage(text, problems);
}

QString Registry::notMendedText(const QString &why) const
{
    return QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana, na stran pa je ni mogoče shraniti. Program iz nje bere, kar se "
                          "da prebrati, vanjo pa ne piše.\n%2")
        .arg(QDir::toNativeSeparators(m_filePath), why);
}

// Lists at most ten problems, followed by an ellipsis when there are more; text is taken by value
// so it can be extended.
void Registry::tellDamage(QString text, const QStringList &problems)
{
    QStringList unread = problems.mid(0, 10);
    if (problems.size() > 10)
        unread << QStringLiteral("...");
    if (!unread.isEmpty())
        text += QStringLiteral("\nNi bilo mogoče prebrati:\n") + unread.join(QLatin1Char('\n'));
    // A program without windows (or before they can exist) still has the text in its log.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        showMessage(MessageKind::Warning, text);
    else
        qWarning("%s", qPrintable(text));
}

// Example: for path A\B\C with only A present, ends collects the lengths of A\B and A\B\C. Each is
// then inserted under its lower-cased path, keeping its own spelling. An empty path inserts
// nothing.
void Registry::ensureKey(QMap<QString, Key> &keys, const QString &path)
{
    // The key and the parents that are missing, from the deepest one up: a key that exists
    // ends the walk, so a deep key costs its depth only once.
    qsizetype end = path.size();
    QList<qsizetype> ends;
    while (end > 0 && !keys.contains(path.left(end).toLower())) {
        ends.prepend(end);
        end = path.lastIndexOf(QLatin1Char('\\'), end - 1);
    }
    for (qsizetype e : std::as_const(ends))
        keys.insert(path.left(e).toLower(), Key{path.left(e), {}});
}

void Registry::applyOne(QMap<QString, Key> &keys, const RegOperation &given)
{
    // Lone surrogates are stripped from every text first, so the map holds only valid UTF-16.
    RegOperation op = given;
    op.key = withoutLoneSurrogates(op.key);
    op.value.name = withoutLoneSurrogates(op.value.name);
    op.value.text = withoutLoneSurrogates(op.value.text);
    for (QString &s : op.value.strings)
        s = withoutLoneSurrogates(s);
    const QString lk = op.key.toLower();
    switch (op.kind) {
    case RegOperation::CreateKey:
        ensureKey(keys, op.key);
        break;
    case RegOperation::DeleteKey: {
        // Removes the key and every key under it; the trailing backslash keeps a sibling such as
        // ab from being removed along with a.
        const QString prefix = lk + QLatin1Char('\\');
        for (auto it = keys.begin(); it != keys.end();) {
            if (it.key() == lk || it.key().startsWith(prefix))
                it = keys.erase(it);
            else
                ++it;
        }
        break;
    }
    case RegOperation::SetValue: {
        ensureKey(keys, op.key);
        Key &k = keys[lk];
        const QString ln = op.value.name.toLower();
        RegValue v = op.value;
        // A value that is already present keeps the spelling of its stored name.
        if (k.values.contains(ln))
            v.name = k.values[ln].name;
        k.values.insert(ln, v);
        break;
    }
    case RegOperation::DeleteValue:
        // Deleting a value from a missing key does nothing.
        if (keys.contains(lk))
            keys[lk].values.remove(op.value.name.toLower());
        break;
    }
}

// Writes CRLF lines, each key under kRoot. The map is ordered by lower-cased path, so a parent key
// comes before its children.
QByteArray Registry::serialise(const QMap<QString, Key> &keys) const
{
    QString out = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    for (const Key &k : keys) {
        out += QStringLiteral("\r\n[") + kRoot + QLatin1Char('\\') + k.path + QStringLiteral("]\r\n");
        for (const RegValue &v : k.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
            out += QLatin1Char('=');
            switch (v.type) {
            case RegType::String:
                out += quote(v.text);
                break;
            case RegType::DWord:
                // Example: number 255 gives dword:000000ff.
                out += QStringLiteral("dword:%1").arg(v.number & 0xffffffffu, 8, 16, QLatin1Char('0'));
                break;
            default: {
                QByteArray bytes;
                if (v.type == RegType::ExpandString) {
                    // Written as the string's UTF-16 units with a terminating zero unit.
                    QString s = v.text + QChar(0);
                    bytes = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
                } else if (v.type == RegType::MultiString) {
                    // The strings are separated by zero units and ended by two.
                    QString s = v.strings.join(QChar(0)) + QChar(0) + QChar(0);
                    bytes = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
                } else if (v.type == RegType::QWord) {
                    // Lowest byte first.
                    for (int i = 0; i < 8; ++i)
                        bytes.append(char((v.number >> (8 * i)) & 0xff));
                } else {
                    bytes = v.bytes;
                }
                // rawType 3 is written as plain hex:, any other type as hex(n): with n in
                // hexadecimal.
                out += v.rawType == 3 ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.rawType, 0, 16);
                QStringList hex;
                for (char c : bytes)
                    hex << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
                out += hex.join(QLatin1Char(','));
            }
            }
            out += QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

// Order matters: make the folder, take the lock, then force a reread under it. Clearing m_stamp
// forces the reread, and m_holdsLock keeps refresh from locking again. Then it refuses if
// unreadable, changes a copy, checks the size, and either holds the change or writes once. m_keys
// changes only on success.
bool Registry::modify(const std::function<void(QMap<QString, Key> &)> &change)
{
    m_lastError.clear();
    const QFileInfo fi(m_filePath);
    if (!QDir().mkpath(fi.absolutePath())) {
        m_lastError = QStringLiteral("mape %1 ni mogoče ustvariti").arg(QDir::toNativeSeparators(fi.absolutePath()));
        return false;
    }
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    if (!lockStore(lock))
        return false;
    m_stamp.clear();
    m_holdsLock = true;
    refresh();
    m_holdsLock = false;
    // Unreadable also covers damage that could not be mended.
    if (m_unreadable) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče prebrati").arg(QDir::toNativeSeparators(m_filePath));
        return false;
    }
    QMap<QString, Key> keys = m_keys;
    change(keys);
    const QByteArray bytes = serialise(keys);
    // A file the program would not read back is never written.
    if (bytes.size() > kMaxFileSize) {
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), wouldGrowText(bytes.size()));
        return false;
    }
    if (m_holding) {
        // The change itself is kept, to be replayed on later reloads and applied by
        // releaseHeldWrites.
        m_held.append(change);
        m_keys = keys;
        return true;
    }
    // Whole or not at all: every byte written and on the disk before the new file takes the
    // old one's place; on any failure the old file stays as it was.
    QString why;
    if (!writePrivateFileWhole(m_filePath, bytes, &why)) {
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), why);
        return false;
    }
    m_keys = keys;
    // The new stamp lets the next refresh skip reloading the file just written.
    m_stamp = fileStamp(m_filePath);
    return true;
}

const Registry::Key *Registry::findKey(const QString &key)
{
    refresh();
    // Lookups use the normalised, lower-cased path, so key names are matched in any letter case.
    auto it = m_keys.constFind(normaliseKeyPath(key).toLower());
    return it == m_keys.constEnd() ? nullptr : &it.value();
}

bool Registry::keyExists(const QString &key) { return findKey(key) != nullptr; }

bool Registry::createKey(const QString &key)
{
    // Nothing is written when the key already exists.
    if (keyExists(key))
        return true;
    const QString k = normaliseKeyPath(key);
    return modify([k](QMap<QString, Key> &keys) { ensureKey(keys, k); });
}

bool Registry::deleteKey(const QString &key)
{
    RegOperation op;
    op.kind = RegOperation::DeleteKey;
    op.key = normaliseKeyPath(key);
    return modify([op](QMap<QString, Key> &keys) { applyOne(keys, op); });
}

QStringList Registry::subKeyNames(const QString &key)
{
    refresh();
    const QString lk = normaliseKeyPath(key).toLower();
    // An empty key stands for the root, so every top-level key is listed.
    const QString prefix = lk.isEmpty() ? QString() : lk + QLatin1Char('\\');
    QStringList out;
    for (const Key &k : m_keys) {
        const QString lp = k.path.toLower();
        // Only direct children are listed: nothing after the prefix may hold a backslash. The
        // names keep their stored spelling.
        if (lp.startsWith(prefix) && lp != lk && !lp.mid(prefix.size()).contains(QLatin1Char('\\')))
            out << k.path.mid(prefix.size());
    }
    return out;
}

QStringList Registry::valueNames(const QString &key)
{
    QStringList out;
    if (const Key *k = findKey(key))
        for (const RegValue &v : k->values)
            out << v.name;
    return out;
}

bool Registry::valueExists(const QString &key, const QString &name) { return value(key, name).has_value(); }

std::optional<RegValue> Registry::value(const QString &key, const QString &name)
{
    const Key *k = findKey(key);
    if (!k)
        return std::nullopt;
    auto it = k->values.constFind(name.toLower());
    if (it == k->values.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QString> Registry::readString(const QString &key, const QString &name)
{
    auto v = value(key, name);
    if (!v || (v->type != RegType::String && v->type != RegType::ExpandString))
        return std::nullopt;
    return v->text;
}

std::optional<qint64> Registry::readInteger(const QString &key, const QString &name)
{
    auto v = value(key, name);
    if (!v)
        return std::nullopt;
    // A DWORD reads as a signed 32-bit number, so 0xffffffff gives -1.
    if (v->type == RegType::DWord)
        return qint64(qint32(quint32(v->number)));
    if (v->type == RegType::QWord)
        return qint64(v->number);
    return std::nullopt;
}

std::optional<bool> Registry::readBool(const QString &key, const QString &name)
{
    auto n = readInteger(key, name);
    if (!n)
        return std::nullopt;
    return *n != 0;
}

bool Registry::writeString(const QString &key, const QString &name, const QString &value)
{
    RegOperation op;
    op.kind = RegOperation::SetValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    op.value.type = RegType::String;
    op.value.text = value;
    return apply({op});
}

bool Registry::writeInteger(const QString &key, const QString &name, qint64 value)
{
    RegOperation op;
    op.kind = RegOperation::SetValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    op.value.type = RegType::DWord;
    op.value.rawType = 4;
    // Stored as a DWORD, so only the low 32 bits are kept: a value of 2^32 + 5 reads back as 5.
    op.value.number = quint32(qint32(value));
    return apply({op});
}

bool Registry::writeBool(const QString &key, const QString &name, bool value) { return writeInteger(key, name, value ? 1 : 0); }

bool Registry::deleteValue(const QString &key, const QString &name)
{
    RegOperation op;
    op.kind = RegOperation::DeleteValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    return apply({op});
}

// All operations go through one modify, so they are written together or not at all.
bool Registry::apply(const QList<RegOperation> &ops)
{
    return modify([ops](QMap<QString, Key> &keys) {
        for (const RegOperation &op : ops)
            applyOne(keys, op);
    });
}

} // namespace kqz
