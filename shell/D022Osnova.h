#pragma once
// The main data module: owns the one connection to the database MORVIK and, while the program
// runs, the lock on its data directory.

#include "database.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kqz {

class TDM022Osnova : public QObject {
    Q_OBJECT
public:
    // Claims the directory (refused with a Slovene message when another Morvik2013 holds it)
    // and connects DBOsnova to its database. Raises Error when either fails.
    explicit TDM022Osnova(const QString &path, QObject *parent = nullptr);
    ~TDM022Osnova() override;

    QSqlDatabase DBOsnova;   // connection "MORVIK"
    QString Directory() const { return m_directory; }

    // The check of the whole file that an orderly last end lets wait until the main window
    // shows (after an unclean end it runs before anything is written, in the constructor).
    // Runs it once: the damage found, as the error to show, or none. Damage found makes the end
    // of this run count as unclean, so the next start checks before it writes.
    bool CheckIsPending() const { return m_checkPending; }
    std::optional<Error> CheckPending();
    // The same check on a connection of its own in a thread of its own, so that the windows
    // answer while it reads the file; `done` runs on this object's thread with the damage found
    // (nothing when the file is whole). A failure of the engine other than damage is raised
    // there through the guard. Nothing runs when no check is pending. Freeing the module stops
    // a check that still runs: this run's end then counts as it would have without it.
    //
    // The check never holds up a write of the program: it gives way at once, and runs again
    // from the start once the program has been quiet for a while. A check that gave way and
    // never ran to its end in this run leaves the end unclean, so the next start checks before
    // it writes; after kCheckGiveWays it is not tried again in this run.
    void CheckPendingInBackground(std::function<void(const std::optional<Error> &damage)> done);
    // Whether that check is under way (until its end has been taken back on this thread).
    bool CheckRunning() const { return m_checkThread.joinable(); }
    // How often this run's check gave way to a write of the program.
    int CheckGaveWay() const { return m_gaveWay; }
    static constexpr int kCheckGiveWays = 5;
    static constexpr int kCheckQuietMs = 2000;

private:
    std::optional<Error> judge(const QStringList &findings);
    void startBackgroundCheck();
    void backgroundCheckEnded(const QStringList &findings, const std::optional<DatabaseError> &failure, bool gaveWay);
    void rerunWhenQuiet();
    void stopBackgroundCheck();

    QString m_directory;
    DataDirectoryLock m_lock;
    bool m_checkPending = false;
    std::thread m_checkThread;
    std::mutex m_checkMutex;
    sqlite3 *m_checkHandle = nullptr;   // the thread's connection while it checks
    bool m_stopCheck = false;
    int m_gaveWay = 0;
    bool m_lastRunGaveWay = false;   // set by the check's thread, under m_checkMutex
    std::function<void(const std::optional<Error> &damage)> m_checkDone;
    QTimer *m_rerun = nullptr;
    qint64 m_changesAtRerun = 0;   // the program's writes when the rerun was planned
};

extern TDM022Osnova *DM022Osnova;

// The database step of start-up, before any window: creates the data directory (private to
// its owner) when missing, installs the text collations, creates DM022Osnova (lock and
// connection) and runs the schema builder. Raises Error with a message for the user when the
// program must not go on: another Morvik2013 runs on the directory (nothing is written), the
// directory or the database cannot be opened, or a table cannot be prepared.
void StartDatabase(const QString &dataDirectory);

// The idle step after the main window shows: starts the check of the whole file that start-up let
// wait, in the background (CheckPendingInBackground). When the file is damaged the user is told to repair it with Tavra and the program ends
// as its exit command ends it.
void CheckDatabaseWhenIdle();

// Ends the program as its exit command does (the main window closes, the message loop ends,
// a modal window's too), so that the end is an orderly one: the system's request to end.
void EndAsExitCommand();
// Whether the end was asked for (start-up then runs no message loop).
bool EndRequested();

} // namespace kqz
