#include "givingway.h"

#include "connection.h"
#include "databaseinternal.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <vector>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

// Readers of the program's own that give way to its writes.
std::mutex g_readersMutex;
std::vector<GivingWayReader::Entry *> g_readers;

} // namespace

// Waits set by setBusyTimeout; every other connection waits kDefaultBusyTimeoutMs.
std::mutex g_timeoutsMutex;
QHash<sqlite3 *, int> g_timeouts;

// What the last wait of this thread that ended without the lock found: the file, when the lock
// was one the program cannot explain; empty otherwise.
thread_local QString t_unexplainedLock;

namespace {

thread_local bool t_readerAsked = false;

QString mainFile(sqlite3 *h)
{
    const char *name = sqlite3_db_filename(h, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Asks every reader of ours on the file, other than the waiting connection, to stop; answers
// whether there was one.
bool askReadersToGiveWay(sqlite3 *waiting, const QString &file);

// Whether a process other than this one holds one of the engine's locks on the file. Where the
// system does not tell, any holder counts as another process.
bool lockHeldByAnotherProcess(const QString &file)
{
#ifdef Q_OS_LINUX
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return true;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    // "1: POSIX  ADVISORY  WRITE 1234 08:01:56789 1073741824 1073741825"; a line with "->"
    // is a process waiting for a lock, not holding one.
    // Matched by the inode alone: some file systems show another device number there than
    // stat() gives, and a stranger's lock on a file of the same number elsewhere only makes
    // the message the one it was before.
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    const qint64 first = 0x40000000, last = first + 511;   // the engine's lock bytes
    const qint64 self = qint64(::getpid());
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f.at(1) == "->" || f.at(1) == "FLOCK" || !f.at(5).endsWith(inode))
            continue;
        bool okStart = false;
        const qint64 from = f.at(6).toLongLong(&okStart);
        const qint64 to = f.at(7) == "EOF" ? std::numeric_limits<qint64>::max() : f.at(7).toLongLong();
        if (!okStart || to < first || from > last)
            continue;
        if (f.at(4).toLongLong() != self)
            return true;
    }
    return false;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

// The program's wait for a lock: as the engine's own wait with a timeout, but a reader of the
// program's own that holds the file is asked to give way at once.
int waitForLock(void *handle, int count)
{
    auto *h = static_cast<sqlite3 *>(handle);
    const QString file = mainFile(h);
    if (count == 0) {
        t_unexplainedLock.clear();
        t_readerAsked = false;
    }
    // a connection that only reads cannot be helped by stopping another reader
    if (sqlite3_db_readonly(h, "main") != 1 && askReadersToGiveWay(h, file))
        t_readerAsked = true;
    int timeout = kDefaultBusyTimeoutMs;
    {
        std::lock_guard<std::mutex> hold(g_timeoutsMutex);
        timeout = g_timeouts.value(h, kDefaultBusyTimeoutMs);
    }
    static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int steps = int(sizeof delays / sizeof delays[0]);
    int delay, prior;
    if (count < steps) {
        delay = delays[count];
        prior = 0;
        for (int i = 0; i < count; ++i)
            prior += delays[i];
    } else {
        delay = delays[steps - 1];
        prior = 228 + delay * (count - (steps - 1));   // 228: the sum of the delays but the last
    }
    if (prior + delay > timeout) {
        delay = timeout - prior;
        if (delay <= 0) {
            // Given up. The program's own reader gave way, and no other program of this computer
            // holds the file: who holds it cannot be said.
            if (t_readerAsked && !lockHeldByAnotherProcess(file))
                t_unexplainedLock = file;
            return 0;
        }
    }
    sqlite3_sleep(delay);
    return 1;
}

void setBusyTimeout(const QSqlDatabase &db, int milliseconds)
{
    sqlite3 *h = sqliteHandle(db);
    {
        std::lock_guard<std::mutex> hold(g_timeoutsMutex);
        g_timeouts.insert(h, milliseconds);
    }
    sqlite3_busy_handler(h, waitForLock, h);
}

struct GivingWayReader::Entry {
    sqlite3 *handle;
    QString file;
    std::atomic<bool> gaveWay{false};
};

namespace {
bool askReadersToGiveWay(sqlite3 *waiting, const QString &file)
{
    bool asked = false;
    std::lock_guard<std::mutex> hold(g_readersMutex);
    for (GivingWayReader::Entry *r : g_readers) {
        if (r->handle == waiting || r->file != file)
            continue;
        r->gaveWay = true;
        sqlite3_interrupt(r->handle);
        asked = true;
    }
    return asked;
}
} // namespace

GivingWayReader::GivingWayReader(const QSqlDatabase &reader) : m_entry(std::make_unique<Entry>())
{
    m_entry->handle = sqliteHandle(reader);
    m_entry->file = mainFile(m_entry->handle);
    std::lock_guard<std::mutex> hold(g_readersMutex);
    g_readers.push_back(m_entry.get());
}

GivingWayReader::~GivingWayReader()
{
    std::lock_guard<std::mutex> hold(g_readersMutex);
    g_readers.erase(std::remove(g_readers.begin(), g_readers.end(), m_entry.get()), g_readers.end());
}

bool GivingWayReader::gaveWay() const { return m_entry->gaveWay; }

QString unexplainedLockText(const QString &databaseFile)
{
    return QStringLiteral("Datoteka s podatki\n%1\nje zaklenjena, zato program do nje trenutno ne more dostopati.\n"
                          "Zaklene jo lahko drug program, ki ima datoteko odprto, na primer program za varnostne kopije "
                          "ali pregledovalnik podatkovnih baz. Zaprite programe, ki uporabljajo to datoteko, in poskusite znova.")
        .arg(QDir::toNativeSeparators(databaseFile));
}

} // namespace kqz
