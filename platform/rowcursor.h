#pragma once
// Rows of a statement read straight from the engine.

#include <QByteArrayView>
#include <QSqlQuery>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3_stmt;

namespace kqz {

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

} // namespace kqz
