/*
 * Checks and runs CREATE statements taken from another database file's schema. It prepares each
 * statement under an SQLite authorizer that records every action the engine reports, then judges
 * that record. prepareChecked does this work for both entry points: it uses the connection's
 * SchemaGuard state when guards() holds one, or installs a temporary authorizer for the one call.
 * While a SchemaGuard lives, the same authorizer also denies attaching, temporary and virtual
 * objects, and writes outside main; its own ATTACH and DETACH pass only while runOwn sets the
 * attaching flag. tablesWrittenBy reads the same recording to learn which tables a trigger writes,
 * by preparing probe statements on its table.
 */
#include "schemastatement.h"

#include "database.h"
#include "errors.h"
#include "sqlhelpers.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QList>
#include <sqlite3.h>

#include <cstring>

namespace kqz {

namespace {

// One authorizer callback as recorded: the action code and its four text arguments, with null
// arguments kept as null strings. inner is the innermost trigger or view the engine names as
// causing the action.
struct Action {
    int code;
    QString arg1, arg2, database, inner;
};

// Turns a null C string into a null QString, so recorded arguments can be compared without null
// checks.
QString text(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

} // namespace

// Shared between an installed authorizer and its callers; the callback reaches it through its
// context pointer, so it must outlive that installation.
struct SchemaGuard::State {
    // When false the authorizer only records and allows every action; the temporary state in
    // prepareChecked keeps it false.
    bool guarding = false;
    bool attaching = false;          // the guard's own ATTACH or DETACH is being prepared
    // Set only around a prepare whose actions are wanted, and reset right after, so later prepares
    // append nothing to a list that has gone out of scope.
    QList<Action> *recording = nullptr;
};

namespace {

// The guard of each guarded connection: a check on it records through the guard's authorizer.
QHash<sqlite3 *, SchemaGuard::State *> &guards()
{
    // Function-local static, made on first use; the SchemaGuard constructor adds entries and its
    // destructor removes them.
    static QHash<sqlite3 *, SchemaGuard::State *> all;
    return all;
}

// The action is recorded before any decision, so a denied action still appears in the list.
int authorize(void *context, int code, const char *a1, const char *a2, const char *database, const char *inner)
{
    auto *s = static_cast<SchemaGuard::State *>(context);
    if (s->recording)
        s->recording->append({code, text(a1), text(a2), text(database), text(inner)});
    if (!s->guarding)
        return SQLITE_OK;
    switch (code) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        // Only runOwn sets attaching, and only around its own prepare, so any ATTACH or DETACH
        // inside checked text is refused.
        return s->attaching ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // A null database name is allowed; any named database other than main, such as an attached
        // file or temp, is denied.
        return database && std::strcmp(database, "main") != 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Maps a schema row type to the code its CREATE reports. An unknown type gives -1, which no action
// code equals, so such a statement can never count as the expected one.
int createCode(const QString &type)
{
    if (type == QLatin1String("table"))
        return SQLITE_CREATE_TABLE;
    if (type == QLatin1String("index"))
        return SQLITE_CREATE_INDEX;
    if (type == QLatin1String("trigger"))
        return SQLITE_CREATE_TRIGGER;
    if (type == QLatin1String("view"))
        return SQLITE_CREATE_VIEW;
    return -1;
}

// Builds the phrase naming the object in refusal and error texts, with a generic word for an
// unknown type.
QString objectWords(const QString &type, const QString &name)
{
    const QString kind = type == QLatin1String("table")     ? QStringLiteral("tabelo")
                         : type == QLatin1String("index")   ? QStringLiteral("indeks")
                         : type == QLatin1String("trigger") ? QStringLiteral("sprožilec")
                         : type == QLatin1String("view")    ? QStringLiteral("pogled")
                                                            : QStringLiteral("predmet");
    return kind + QLatin1Char(' ') + name;
}

// Prepares the statement and checks it; answers the refusal, or an empty text and the prepared
// statement in *out.
QString prepareChecked(sqlite3 *h, const QString &type, const QString &name, const QString &table, const QString &sql, sqlite3_stmt **out)
{
    *out = nullptr;
    // Used only when no guard owns h: the authorizer is installed for this call and removed before
    // returning, so this local never outlives the installation.
    SchemaGuard::State local;
    SchemaGuard::State *state = guards().value(h);
    if (!state) {
        state = &local;
        sqlite3_set_authorizer(h, &authorize, state);
    }
    QList<Action> actions;
    const QByteArray bytes = sql.toUtf8();
    const char *const end = bytes.constData() + bytes.size();
    const char *tail = nullptr;
    sqlite3_stmt *st = nullptr;
    state->recording = &actions;
    // Preparing runs the authorizer for every action the statement would take, without executing
    // it; tail is left just past the first statement.
    const int rc = sqlite3_prepare_v2(h, bytes.constData(), int(bytes.size()), &st, &tail);
    state->recording = nullptr;

    QString why;
    // Masking to the low byte compares the primary code, so an extended authorization code also
    // counts as a denied action.
    if ((rc & 0xff) == SQLITE_AUTH)
        why = QStringLiteral("zapis ni ukaz, ki ustvari %1").arg(objectWords(type, name));
    else if (rc != SQLITE_OK)
        why = QStringLiteral("ukaza ni mogoče prebrati (%1)").arg(text(sqlite3_errmsg(h)));
    else if (!st)
        why = QStringLiteral("zapis je prazen");
    // Nothing but blanks, semicolons and comments may follow: a further statement is never run.
    while (why.isEmpty() && tail && tail < end) {
        sqlite3_stmt *more = nullptr;
        const char *next = nullptr;
        // Each remaining piece is prepared in turn, with recording off; a null statement with
        // SQLITE_OK means only blanks, comments or a semicolon were consumed.
        const int r = sqlite3_prepare_v2(h, tail, int(end - tail), &more, &next);
        if (r != SQLITE_OK || more)
            why = QStringLiteral("za ukazom sledi še en ukaz");
        sqlite3_finalize(more);
        // A next pointer that did not advance means the engine stopped reading early; without this
        // check the loop would never end.
        if (!next || next <= tail) {
            // Text the engine does not read on (after a NUL): not one statement either.
            if (why.isEmpty())
                why = QStringLiteral("za ukazom sledi še en ukaz");
            break;
        }
        tail = next;
    }
    if (why.isEmpty()) {
        // creates counts every create action, but same is overwritten by each one, so same is
        // meaningful only when creates is one.
        int creates = 0;
        bool same = false, other = false;
        for (const Action &a : std::as_const(actions)) {
            switch (a.code) {
            case SQLITE_CREATE_INDEX:
                // The index that a table's key or unique column makes for itself.
                if (type == QLatin1String("table") && a.arg1.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive))
                    break;
                [[fallthrough]];
            case SQLITE_CREATE_TABLE:
            case SQLITE_CREATE_TRIGGER:
            case SQLITE_CREATE_VIEW:
            case SQLITE_CREATE_TEMP_INDEX:
            case SQLITE_CREATE_TEMP_TABLE:
            case SQLITE_CREATE_TEMP_TRIGGER:
            case SQLITE_CREATE_TEMP_VIEW:
            case SQLITE_CREATE_VTABLE:
                ++creates;
                // The expected action has type's code, name in any letter case, main as its
                // database and, for an index or trigger when table is given, that table as arg2.
                // Example: type index, name i, table t and CREATE INDEX i ON u(x) fails only the
                // last test.
                same = a.code == createCode(type) && a.arg1.compare(name, Qt::CaseInsensitive) == 0 && a.database == QLatin1String("main")
                       && (table.isEmpty() || (a.code != SQLITE_CREATE_INDEX && a.code != SQLITE_CREATE_TRIGGER)
                           || a.arg2.compare(table, Qt::CaseInsensitive) == 0);
                break;
            // A table made from a query, or anything that reaches another file.
            case SQLITE_SELECT:
            case SQLITE_ATTACH:
            case SQLITE_DETACH:
            case SQLITE_PRAGMA:
            case SQLITE_TRANSACTION:
                other = true;
                break;
            default:
                break;
            }
        }
        // A statement the engine marks read-only creates nothing, so it is refused as well.
        if (creates != 1 || !same || other || sqlite3_stmt_readonly(st))
            why = QStringLiteral("zapis ni ukaz, ki ustvari %1").arg(objectWords(type, name));
    }
    // Removed only when it was installed here; a guard's authorizer stays in place.
    if (state == &local)
        sqlite3_set_authorizer(h, nullptr, nullptr);
    // On refusal the statement is finalized here, so *out stays null and the caller has nothing to
    // free.
    if (!why.isEmpty()) {
        sqlite3_finalize(st);
        return why;
    }
    *out = st;
    return QString();
}

} // namespace

// Turns defensive mode on and trusted schema off, then sets the attached-database limit to zero.
// Either config failure raises with the engine's message and extended code.
void treatSchemaAsData(sqlite3 *h)
{
    int unused = 0;
    if (sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused) != SQLITE_OK
        || sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("defensive: %1").arg(text(sqlite3_errmsg(h))), sqlite3_extended_errcode(h));
    sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 0);
}

// Only checks: the statement is finalized without a step, and finalizing a null statement does
// nothing.
QString schemaStatementRefusal(sqlite3 *h, const QString &type, const QString &name, const QString &table, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QString why = prepareChecked(h, type, name, table, sql, &st);
    sqlite3_finalize(st);
    return why;
}

// Order matters: treatSchemaAsData sets the attach limit to zero, and the next line raises it to
// one so attach() can add one file. Registering the state in guards() makes prepareChecked record
// through this authorizer instead of replacing it.
SchemaGuard::SchemaGuard(sqlite3 *h) : m_h(h), m_state(new State)
{
    treatSchemaAsData(h);
    // The one file it reads, through attach().
    sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 1);
    m_state->guarding = true;
    sqlite3_set_authorizer(h, &authorize, m_state);
    guards().insert(h, m_state);
}

// Unregisters before removing the authorizer and deleting the state, so no later prepare reaches
// freed state.
SchemaGuard::~SchemaGuard()
{
    guards().remove(m_h);
    sqlite3_set_authorizer(m_h, nullptr, nullptr);
    delete m_state;
}

namespace {

// Prepares and runs the guard's own ATTACH or DETACH. attaching is set only around the prepare,
// since the authorizer judges at prepare time. A non-empty bound is bound as parameter 1. Any
// result but SQLITE_DONE, including a failed prepare, raises with the extended code.
void runOwn(sqlite3 *h, SchemaGuard::State *state, const QString &sql, const QString &bound)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray bytes = sql.toUtf8();
    state->attaching = true;
    const int rc = sqlite3_prepare_v2(h, bytes.constData(), int(bytes.size()), &st, nullptr);
    state->attaching = false;
    if (rc == SQLITE_OK && !bound.isEmpty())
        sqlite3_bind_text16(st, 1, bound.utf16(), int(bound.size() * 2), SQLITE_TRANSIENT);
    const int step = rc == SQLITE_OK ? sqlite3_step(st) : rc;
    sqlite3_finalize(st);
    if (step != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("Okvarjene baze ni mogoče odpreti: %1").arg(engineReason(sqlite3_extended_errcode(h), text(sqlite3_errmsg(h)))),
                            sqlite3_extended_errcode(h));
}

} // namespace

void SchemaGuard::attach(const QString &file, const QString &schema)
{
    // Read-only: the engine would otherwise fold a write-ahead log it finds beside the file into
    // the file when it lets it go, and remove the log.
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
    runOwn(m_h, m_state, QStringLiteral("ATTACH ? AS ") + quoteIdentifier(schema), uri);
    // Anything but 1 means the database under that name is not read-only, or is not there at all.
    if (sqlite3_db_readonly(m_h, schema.toUtf8().constData()) != 1) {
        // A connection that does not read the name as a URI: nothing is read through it.
        runOwn(m_h, m_state, QStringLiteral("DETACH ") + quoteIdentifier(schema), QString());
        throw DatabaseError(QStringLiteral("Okvarjene baze ni mogoče odpreti samo za branje: %1").arg(file), SQLITE_CANTOPEN);
    }
}

void SchemaGuard::detach(const QString &schema) { runOwn(m_h, m_state, QStringLiteral("DETACH ") + quoteIdentifier(schema), QString()); }

// A refusal returns before any step, so nothing ran; only an accepted statement is stepped once.
QString SchemaGuard::run(const QString &type, const QString &name, const QString &table, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QString why = prepareChecked(m_h, type, name, table, sql, &st);
    if (!why.isEmpty())
        return why;
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("Ni mogoče ustvariti: %1: %2").arg(objectWords(type, name), engineReason(sqlite3_extended_errcode(m_h), text(sqlite3_errmsg(m_h)))),
                            sqlite3_extended_errcode(m_h));
    return QString();
}

bool SchemaGuard::tablesWrittenBy(const QString &trigger, const QString &table, QStringList &written)
{
    // written is cleared first, so a false answer can come with an empty list or, when a probe
    // failed, a partial one.
    written.clear();
    QStringList columns;
    {
        sqlite3_stmt *q = nullptr;
        // Lists main's columns only when main's schema names the table as a table, so a view or a
        // missing name gives no rows. ?1 is used twice with a single binding.
        if (sqlite3_prepare_v2(m_h, "SELECT name FROM pragma_table_info(?, 'main') WHERE "
                                    "(SELECT type FROM main.sqlite_schema WHERE name = ?1 COLLATE NOCASE) = 'table'",
                               -1, &q, nullptr) != SQLITE_OK)
            return false;
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(q, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(q) == SQLITE_ROW)
            columns << text(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    if (columns.isEmpty())
        return false;
    QStringList set;
    for (const QString &c : std::as_const(columns))
        set << quoteIdentifier(c) + QStringLiteral(" = ") + quoteIdentifier(c);
    const QString target = QStringLiteral("main.") + quoteIdentifier(table);
    // Prepared, never run: preparing builds every trigger the statement would fire.
    const QStringList probes{QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target),
                             QStringLiteral("UPDATE %1 SET %2").arg(target, set.join(QStringLiteral(", "))),
                             QStringLiteral("DELETE FROM %1").arg(target)};
    QList<Action> actions;
    bool ok = true;
    for (const QString &probe : probes) {
        const QByteArray bytes = probe.toUtf8();
        sqlite3_stmt *st = nullptr;
        m_state->recording = &actions;
        // Once any probe fails to prepare, ok stays false, but the remaining probes are still
        // prepared and their actions kept.
        ok = sqlite3_prepare_v2(m_h, bytes.constData(), int(bytes.size()), &st, nullptr) == SQLITE_OK && ok;
        m_state->recording = nullptr;
        sqlite3_finalize(st);
    }
    for (const Action &a : std::as_const(actions)) {
        if (a.code != SQLITE_INSERT && a.code != SQLITE_UPDATE && a.code != SQLITE_DELETE)
            continue;
        // Only actions whose innermost trigger is the one asked about count, so the probe's own
        // write and other triggers' writes are skipped.
        if (a.inner.compare(trigger, Qt::CaseInsensitive) != 0)
            continue;
        // Writes back into its own table in main are not listed.
        if (a.arg1.compare(table, Qt::CaseInsensitive) == 0 && a.database == QLatin1String("main"))
            continue;
        // Qualified with its database when the engine named one; each name is listed once.
        const QString where = a.database.isEmpty() ? a.arg1 : a.database + QLatin1Char('.') + a.arg1;
        if (!written.contains(where))
            written << where;
    }
    return ok;
}

} // namespace kqz
