#pragma once
// Statements and transactions on an open connection, and the messages engine failures become.

#include "errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QSqlError;

namespace kqz {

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

// One statement prepared once and run as often as needed, each time with its own values: the
// engine compiles it, and the triggers it fires, once and not for every row. Raises
// DatabaseError like execSql.
class PreparedStatement {
public:
    PreparedStatement(const QSqlDatabase &db, const QString &sql);
    // Runs it with positional values; the query is positioned before its first row.
    QSqlQuery &exec(const QVariantList &values);

private:
    QSqlQuery m_query;
    QString m_sql;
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

// The Slovene text of an engine failure that a user meets (full disk, damaged or foreign file,
// a file that cannot be opened or written, a disk error, no memory); empty for the others.
QString engineFailureText(int code);
// The reason of an engine failure for a line of its own: the Slovene text (a general one where
// there is none), the engine's own words after it in parentheses for support, without the
// closing full stop ("na disku ni več prostora za podatke (database or disk is full)").
QString engineReason(int code, const QString &engineText);

// Where the engine writes its temporary files (statement journals, sorts), found as it finds it.
QString engineTemporaryDirectory();
// What the engine said on a full disk while the disk with the data directory and the one with
// its temporary files both have room for what a statement on the database may write (twice the
// file, and the file again for the temporary files): the engine refused the write, and the
// disk is not the cause. Empty when a disk is short of that, and a full disk may be the cause.
QString refusedWithRoomText(const QString &dataDirectory, const QString &engineText);
// Stands in for the free bytes of a directory's disk (a test's full disk); none: the disk's own.
void setFreeBytesProbe(std::function<qint64(const QString &directory)> probe);

// The findings of a quick check of the whole database; empty when it is sound. Reads only.
QStringList quickCheck(const QSqlDatabase &db);

} // namespace kqz
