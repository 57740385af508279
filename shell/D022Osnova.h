#pragma once
// The main data module: owns the one connection to the database MORVIK and, while the program
// runs, the lock on its data directory.

#include "database.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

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

private:
    QString m_directory;
    DataDirectoryLock m_lock;
    bool m_checkPending = false;
};

extern TDM022Osnova *DM022Osnova;

// The database step of start-up, before any window: creates the data directory (private to
// its owner) when missing, installs the text collations, creates DM022Osnova (lock and
// connection) and runs the schema builder. Raises Error with a message for the user when the
// program must not go on: another Morvik2013 runs on the directory (nothing is written), the
// directory or the database cannot be opened, or a table cannot be prepared.
void StartDatabase(const QString &dataDirectory);

// The idle step after the main window shows: runs the check of the whole file that start-up let
// wait. When the file is damaged the user is told to repair it with Tavra and the program ends
// as its exit command ends it.
void CheckDatabaseWhenIdle();

// Ends the program as its exit command does (the main window closes, the message loop ends,
// a modal window's too), so that the end is an orderly one: the system's request to end.
void EndAsExitCommand();
// Whether the end was asked for (start-up then runs no message loop).
bool EndRequested();

} // namespace kqz
