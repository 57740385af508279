// Feeds arbitrary bytes to the repair as the text of a schema row: the first byte picks the kind
// the row names (table, index, trigger, view), the text up to the first line break is its name,
// the rest its statement. The statement is checked, run through the guarded connection and read
// as a table's shape. Whatever the text, no other file is ever attached and nothing but the one
// object of that kind and name is made.

#include "database.h"
#include "errors.h"
#include "pagesalvage.h"
#include "schemastatement.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

#include <cstdlib>

namespace {

int count(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *q = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const kinds[] = {"table", "index", "trigger", "view"};
    const QString type = QString::fromLatin1(kinds[data[0] % 4]);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype cut = rest.indexOf('\n');
    const QString name = QString::fromUtf8(cut < 0 ? QByteArray() : rest.left(cut));
    const QString sql = QString::fromUtf8(cut < 0 ? rest : rest.mid(cut + 1));
    const QString table = type == QLatin1String("index") || type == QLatin1String("trigger") ? QStringLiteral("t") : QString();

    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_exec(h, "CREATE TABLE t (a, b); CREATE TABLE u (x)", nullptr, nullptr, nullptr);
    const int before = count(h, "SELECT count(*) FROM sqlite_schema");
    const QString refused = kqz::schemaStatementRefusal(h, type, name, table, sql);
    // A check runs nothing.
    if (count(h, "SELECT count(*) FROM sqlite_schema") != before)
        std::abort();
    {
        kqz::SchemaGuard guard(h);
        try {
            const QString why = guard.run(type, name, table, sql);
            if (why.isEmpty() != refused.isEmpty())
                std::abort();
            const int made = count(h, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_autoindex%'") - before;
            if (why.isEmpty() ? made != 1 : made != 0)
                std::abort();
            if (why.isEmpty() && type == QLatin1String("trigger")) {
                QStringList written;
                guard.tablesWrittenBy(name, table, written);
            }
        } catch (const kqz::DatabaseError &) {
            // A statement that passed and still failed (a duplicate name, say).
        }
    }
    // No file besides its own, and nothing temporary.
    if (count(h, "SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')") > 0
        || count(h, "SELECT count(*) FROM temp.sqlite_schema") > 0)
        std::abort();
    sqlite3_close(h);

    try {
        kqz::TableShape::fromCreateStatement(name, sql);
    } catch (const kqz::DatabaseError &) {
    }
    return 0;
}
