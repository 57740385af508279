#pragma once
// Opening and closing the named connections on a database file, each with the collations, case
// functions and settings every connection carries.

#include "errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace kqz {

// "morvik.db": the one database file in a database directory.
QString databaseFileName();

// The settings every connection runs with, as the statements that make them.
QStringList connectionPragmas();

// How long a statement waits for a lock held by another program before it fails with
// "Record locked by another user".
inline constexpr int kDefaultBusyTimeoutMs = 1500;

// Opens directory/morvik.db as the connection `connectionName`, creating the file (0600) when it
// is missing; the directory must exist. Raises DatabaseError when it cannot be opened.
QSqlDatabase openDatabase(const QString &connectionName, const QString &directory);
// The same for a database file given by its path (the utilities, tests, benchmarks).
QSqlDatabase openDatabaseFile(const QString &connectionName, const QString &filePath);
// Opens an existing database file for reading only (another installation's data): nothing is
// created or written there, and its schema is not trusted to run functions with side effects.
// Raises DatabaseError when the file is missing or cannot be opened.
QSqlDatabase openDatabaseFileReadOnly(const QString &connectionName, const QString &filePath);
// Closes and forgets the connection; nothing happens when it is not there.
void closeDatabase(const QString &connectionName);
// The open connection of that name; raises DatabaseError when there is none.
QSqlDatabase openConnection(const QString &connectionName);

sqlite3 *sqliteHandle(const QSqlDatabase &db);
void setBusyTimeout(const QSqlDatabase &db, int milliseconds);

} // namespace kqz
