#pragma once
// Statements read from a database file's own schema, and the connection that runs them while a
// damaged file, or one from another installation, is rebuilt. Such a file is data, not code: of
// its schema text only a single CREATE of the kind its schema row names, for that row's object,
// is ever run, and the connection that runs it reaches no file but its own and the one it reads.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace kqz {

// A file of another installation, or a damaged one, is data, not code. On a connection that
// reads one, its schema may not call functions that have side effects, nothing may write the
// schema behind the engine's back, and no other file can be attached. Raises DatabaseError when
// the engine refuses the settings. (The read-only connections of the database layer carry it.)
void treatSchemaAsData(sqlite3 *h);

// Checks, by preparing it on `h` without running it, that `sql` is exactly one statement (only
// blanks, semicolons or comments after it) that creates the `type` ("table", "index", "trigger"
// or "view") called `name` in the main database, an index or a trigger on `table` (when given).
// An index or a trigger needs its table on `h`. Answers an empty text when it is such a
// statement, else why not (in Slovene).
QString schemaStatementRefusal(sqlite3 *h, const QString &type, const QString &name, const QString &table, const QString &sql);

// Guards the connection that builds a new database from the schema and rows of a file from
// outside, from construction until it ends: the connection treats schemas as data
// (treatSchemaAsData), and it cannot attach or detach a file but through attach(), make a
// temporary object or a virtual table, or write anywhere but in its main database.
class SchemaGuard {
public:
    explicit SchemaGuard(sqlite3 *h);
    ~SchemaGuard();
    SchemaGuard(const SchemaGuard &) = delete;
    SchemaGuard &operator=(const SchemaGuard &) = delete;

    // Attaches the file read-only, to be read as `schema`; raises DatabaseError when it cannot.
    void attach(const QString &file, const QString &schema);
    void detach(const QString &schema);

    // Runs a statement of a file's schema unless schemaStatementRefusal() refuses it; answers the
    // refusal (then nothing ran). Raises DatabaseError when a statement that passed fails.
    QString run(const QString &type, const QString &name, const QString &table, const QString &sql);

    // The tables other than its own that the trigger of `table` writes to, as the engine builds
    // it into an insert, an update of every column and a delete of the table. False when that
    // cannot be told (the table is no table of the main database).
    bool tablesWrittenBy(const QString &trigger, const QString &table, QStringList &written);

    struct State;

private:
    sqlite3 *m_h;
    State *m_state;
};

} // namespace kqz
