#pragma once
// What a user's data directory may come to hold beside the database file: another database's
// write-ahead log, copied in with it, and pipes (FIFOs) at the names the programs read, with a
// watchdog for them: a read of such a name never returns, so a program that opens one would hold
// the test for good. When the time is up the watchdog opens the other end of each pipe, the read
// returns, and the test fails instead of hanging.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include "database.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kqz::test {

// Puts the database file `other` (one the program made) in write-ahead mode and commits each of
// `commits` (SQL text, several statements each) to its log, which is left as a crash would leave
// it: the commits are in the log only, not yet in the file. Answers the log's bytes; empty on
// failure. The text collations must be installed.
inline QByteArray commitsInWriteAheadLog(const QString &other, const QStringList &commits)
{
    static const QString connection = QStringLiteral("other-database");
    QByteArray wal;
    {
        QSqlDatabase db = openDatabaseFile(connection, other);
        sqlite3 *h = sqliteHandle(db);
        if (sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK
            && sqlite3_exec(h, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) == SQLITE_OK) {
            bool ok = true;
            for (const QString &c : commits)
                ok = ok && sqlite3_exec(h, ("BEGIN; " + c + "; COMMIT").toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            QFile f(other + QStringLiteral("-wal"));
            if (ok && f.open(QIODevice::ReadOnly))
                wal = f.readAll();
        }
    }
    closeDatabase(connection);
    return wal;
}

// Leaves the database file `file` (one the program made) as a program killed in the middle of
// `write` (SQL text) leaves it: the write spilled into the file, and the file's rollback journal
// beside it holds the pages as they were before. Answers the journal's bytes; empty on failure.
// The text collations must be installed and no connection may hold the file.
inline QByteArray leftByAKilledWrite(const QString &file, const QString &write)
{
    static const QString connection = QStringLiteral("killed-write");
    const QString journal = file + QStringLiteral("-journal");
    QByteArray fileBytes, journalBytes;
    {
        QSqlDatabase db = openDatabaseFile(connection, file);
        sqlite3 *h = sqliteHandle(db);
        // A cache of one page spills every change into the file at once, the journal synced first.
        if (sqlite3_exec(h, ("PRAGMA cache_size = 1; BEGIN; " + write + ";").toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            QFile f(file), j(journal);
            if (f.open(QIODevice::ReadOnly) && j.open(QIODevice::ReadOnly)) {
                fileBytes = f.readAll();
                journalBytes = j.readAll();
            }
        }
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    closeDatabase(connection);
    if (fileBytes.isEmpty() || journalBytes.isEmpty())
        return {};
    // What the disk held at the kill.
    QFile f(file), j(journal);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fileBytes) != fileBytes.size() || !j.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || j.write(journalBytes) != journalBytes.size())
        return {};
    return journalBytes;
}

inline bool makePipe(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

class PipeWatchdog {
public:
    PipeWatchdog(QStringList pipes, std::chrono::seconds limit) : m_pipes(std::move(pipes))
    {
        m_thread = std::thread([this, limit] {
            std::unique_lock<std::mutex> hold(m_mutex);
            if (m_cv.wait_for(hold, limit, [this] { return m_done; }))
                return;
            m_fired = true;
            // Whoever waits on a pipe is let go: a reader gets an end of file (or, when it holds
            // the writing end itself, some bytes), a writer a reader.
            static const char block[4096] = {};
            while (!m_done) {
                for (const QString &pipe : m_pipes) {
                    const QByteArray name = QFile::encodeName(pipe);
                    for (int mode : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
                        const int fd = ::open(name.constData(), mode);
                        if (fd >= 0 && (mode & O_WRONLY)) {
                            const ssize_t put = ::write(fd, block, sizeof block);
                            (void)put;
                        }
                        if (fd >= 0)
                            ::close(fd);
                    }
                }
                m_cv.wait_for(hold, std::chrono::milliseconds(50), [this] { return m_done; });
            }
        });
    }
    ~PipeWatchdog() { stop(); }
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

    // Ends the watch; answers whether the time ran out (something hung on a pipe).
    bool stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    QStringList m_pipes;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace kqz::test
