#pragma once
// The SQLite engine layer under QtSql: opening a named connection on the database file of a
// directory, the text collations and case functions every connection carries, the translation
// of engine failures into the messages the programs expect, transactions, and the lock by which
// the main program claims its data directory.
//
// Text order: the collations SL (collation order, case as the tie-break) and SL_CI (collation
// order only) are not written here. The routines that define the order live above this layer;
// they are handed in with setTextCollations() before the first connection opens, so that every
// program registers the same code on every connection and lists and incremental search agree.

#include "errors.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class QLockFile;
class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

namespace kqz {

// "morvik.db": the one database file in a database directory.
QString databaseFileName();

// The settings every connection runs with, as the statements that make them.
QStringList connectionPragmas();

// Compares two UTF-16 texts: negative, 0 or positive.
using TextCompare = int (*)(const QChar *a, qsizetype na, const QChar *b, qsizetype nb);

// Installs the code behind SL and SL_CI and the version of the order they give. A connection
// cannot be opened before this was done.
//
// An index over text holds its entries in the order of the code that built it. The database
// file keeps that order's version in SQLite's user_version (nothing else uses it): when a file
// is opened whose version differs, its SL and SL_CI indexes are rebuilt (REINDEX) and the
// version stored, in one transaction, before anything reads them. A file opened read-only, or
// that cannot be written, is left as it is; a rebuild that fails raises DatabaseError and the
// connection is not opened.
void setTextCollations(TextCompare sl, TextCompare slCi, int orderVersion);
bool textCollationsSet();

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

// "name" with inner quotes doubled: for table, column and index names, never for values.
QString quoteIdentifier(const QString &name);
// 'text' with inner quotes doubled: for the few places where SQL text must carry a string of
// its own (pragmas, trigger messages, criterion lines); values of queries are bound instead.
QString quoteLiteral(const QString &text);

// Turns a failure of the engine into the message the application-wide handler understands:
// "Field 'X' must have a value", "Record locked by another user", "'x' is not a valid floating
// point value for field 'X'" and "'x' is not a valid integer value for field 'X'"; any other
// failure keeps the engine's own text. `values` and `sql` are the statement's bound values and
// text (to name the text that did not convert).
DatabaseError toDatabaseError(const QSqlError &error, const QVariantList &values = {}, const QString &sql = QString());

// Prepares and runs one statement with positional (?) or named (:name) values; raises
// DatabaseError on failure. The query is positioned before its first row.
QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantMap &values);
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant selectValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Reads the rows of a statement straight from the engine, for readers of many rows: numbers
// and text as the engine holds them, without building a QVariant for every value. It goes on
// from the row the statement stands on and does not own the statement.
class RowCursor {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    explicit RowCursor(sqlite3_stmt *statement) : m_stmt(statement) {}
    // The statement under an executed query; nullptr when the query has none (not SQLite).
    static sqlite3_stmt *statementOf(const QSqlQuery &query);

    // Steps to the next row: false at the end, and from then on; raises DatabaseError when the
    // engine fails (the statement is then reset).
    bool next();
    int columnCount() const;
    QString columnName(int column) const;
    // The column's declared type in its table; empty for an expression.
    QString declaredType(int column) const;

    // The current row's values.
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The text in UTF-8, and in UTF-16: each view holds until the row moves or the other form
    // of the same column is asked for.
    QByteArrayView utf8(int column) const;
    QStringView utf16(int column) const;
    // The value as QSqlQuery::value gives it for the same row.
    QVariant value(int column) const;

private:
    sqlite3_stmt *m_stmt;
    bool m_end = false;
};

// One transaction: begun at construction (taking the write lock at once), rolled back by the
// destructor unless committed. Raises DatabaseError when it cannot begin or commit. Begun while
// another is open, it is a savepoint inside that one.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    QString m_savepoint;
    bool m_open = false;
};

// Creates the directory and every missing parent, each new one readable by its owner only
// (0700): the data directory holds third parties' tax data. True when it exists afterwards.
bool makePrivateDirectory(const QString &path);

// The Slovene text of an engine failure that a user meets (full disk, damaged or foreign file,
// a file that cannot be opened or written, a disk error); empty for the others.
QString engineFailureText(int code);

// The findings of a quick check of the whole database; empty when it is sound. Reads only.
QStringList quickCheck(const QSqlDatabase &db);

// Why a directory cannot hold the data.
enum class DirectoryFailure { None, HeldElsewhere, NoAccess, ReadOnlyDisk, DiskFull, Other };
DirectoryFailure directoryFailureOf(int systemError);

// Creates, writes and removes a small file in the directory: whether the program can write
// there. `why` receives the system's words when it cannot.
DirectoryFailure probeWritableDirectory(const QString &directory, QString *why = nullptr);

// The lock file by which a running main program claims its data directory. The lock dies with
// its holder, however that ends; a lock file that no running program holds is taken over.
//
// The file itself tells how the last holder ended: an orderly end removes it, so a file found
// when the lock is taken was left by a holder that was killed or lost its power. A holder that
// wants the next one to take its own end as unclean (its data is not known to be sound) leaves
// the file behind with setEndsClean(false).
class DataDirectoryLock {
public:
    explicit DataDirectoryLock(const QString &directory);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock &) = delete;
    DataDirectoryLock &operator=(const DataDirectoryLock &) = delete;
    // Takes the lock without waiting; false when another program holds it or the lock file
    // cannot be made (failure() tells which).
    bool tryLock();
    void unlock();
    bool isLocked() const;
    QString filePath() const;
    // Whether the lock file was there when tryLock() took it: the holder before did not end
    // in order.
    bool previousEndUnclean() const { return m_previousEndUnclean; }
    // Whether unlock() removes the file (the default) or leaves it for the next holder.
    void setEndsClean(bool clean) { m_endsClean = clean; }
    DirectoryFailure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

    // For the utilities: whether a running main program holds the directory.
    static bool isHeldElsewhere(const QString &directory);
    static QString lockFileName();

private:
    std::unique_ptr<QLockFile> m_lock;   // Windows
    int m_fd = -1;                       // elsewhere: the open, locked lock file
    QString m_path;
    DirectoryFailure m_failure = DirectoryFailure::None;
    QString m_error;
    bool m_previousEndUnclean = false;
    bool m_endsClean = true;
};

} // namespace kqz
