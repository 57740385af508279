#pragma once
// The main data module: owns the one connection to the database MORVIK and, while the program
// runs, the lock on its data directory.

#include "database.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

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

private:
    QString m_directory;
    DataDirectoryLock m_lock;
};

extern TDM022Osnova *DM022Osnova;

// The database step of start-up, before any window: creates the data directory (private to
// its owner) when missing, installs the text collations, creates DM022Osnova (lock and
// connection) and runs the schema builder. Raises Error with a message for the user when the
// program must not go on: another Morvik2013 runs on the directory (nothing is written), the
// directory or the database cannot be opened, or a table cannot be prepared.
void StartDatabase(const QString &dataDirectory);

} // namespace kqz
