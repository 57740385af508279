/*
 * Reads rows through the SQLite C API from the statement behind a QSqlQuery. statementOf takes the
 * handle out of the driver's QVariant, next() steps it and latches the end, and the column readers
 * read the current row as the engine holds it. value() builds one QVariant per call from type()
 * and those readers.
 */
#include "rowcursor.h"

#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace kqz {

sqlite3_stmt *RowCursor::statementOf(const QSqlQuery &query)
{
    // The SQLite driver of QtSql hands out its statement as a QVariant whose type is named
    // "sqlite3_stmt*"; any other handle gives nullptr.
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

bool RowCursor::next()
{
    // A statement stepped past its end would start again.
    if (m_end)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Both a finished statement and a failure set m_end, so no later call steps it again.
    m_end = true;
    if (rc == SQLITE_DONE)
        return false;
    // The words QtSql gives a failed fetch, so the message is the one every query shows.
    sqlite3 *db = sqlite3_db_handle(m_stmt);
    const QSqlError error(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                          QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::ConnectionError, QString::number(rc));
    // The statement is reset before the throw so it is not left standing on the failed step.
    sqlite3_reset(m_stmt);
    throw toDatabaseError(error);
}

int RowCursor::columnCount() const { return sqlite3_column_count(m_stmt); }

QString RowCursor::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

QString RowCursor::declaredType(int column) const { return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column)); }

RowCursor::Type RowCursor::type(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_BLOB:
        return Type::Blob;
    // SQLITE_TEXT, and any other code, is read as text.
    default:
        return Type::Text;
    }
}

qint64 RowCursor::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

double RowCursor::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QByteArrayView RowCursor::utf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives a null pointer, read here as an empty view. The length is asked after
    // the text, so it counts the UTF-8 form just made.
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt, column) : 0);
}

QStringView RowCursor::utf16(int column) const
{
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_stmt, column));
    // sqlite3_column_bytes16 counts bytes: 10 bytes give a view of 5 UTF-16 units.
    return QStringView(text, text ? sqlite3_column_bytes16(m_stmt, column) / 2 : 0);
}

QVariant RowCursor::value(int column) const
{
    switch (type(column)) {
    case Type::Integer:
        return integer(column);
    case Type::Real:
        return real(column);
    case Type::Null:
        // A NULL becomes a null QVariant of type QString, not an invalid one.
        return QVariant(QMetaType::fromType<QString>());
    case Type::Blob:
        // The blob is copied, so the value outlives the row.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
    case Type::Text:
        break;
    }
    // Text is copied out of the UTF-16 view into an owned QString.
    return utf16(column).toString();
}

} // namespace kqz
