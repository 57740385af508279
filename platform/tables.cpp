#include "tables.h"

#include <QSqlQuery>
#include <QSqlError>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace kqz {

namespace {

QString q(const QString &identifier) { return quoteIdentifier(identifier); }

// The declared type names the field's type and a string's size, as the record layer reads them.
QString columnType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("TEXT(%1) COLLATE SL").arg(f.size);
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Memo:
        return QStringLiteral("MEMO TEXT"); // TEXT: the engine must not read digits as a number
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    }
    return QString();
}

// A number field's check: whether the stored value is no number (text or binary; a float field
// also takes integers, an integer field only integers) and NULL is always taken.
QString badNumber(const QString &column, bool real, FitTriggerForm form)
{
    switch (form) {
    case FitTriggerForm::TypeList:
        return QStringLiteral("typeof(NEW.%1) NOT IN (%2'integer', 'null')").arg(column, real ? QStringLiteral("'real', ") : QString());
    case FitTriggerForm::TypeTests:
        return real ? QStringLiteral("(typeof(NEW.%1) = 'text' OR typeof(NEW.%1) = 'blob')").arg(column)
                    : QStringLiteral("(typeof(NEW.%1) <> 'integer' AND NEW.%1 IS NOT NULL)").arg(column);
    case FitTriggerForm::ValueTests:
        return real ? QStringLiteral("NEW.%1 > 9e999").arg(column) : QStringLiteral("NEW.%1 <> (NEW.%1 | 0)").arg(column);
    case FitTriggerForm::TextOnly:
    case FitTriggerForm::Comparisons:
        break;
    }
    // Comparisons of numbers alone: the engine evaluates an IN list of three or more values
    // through a temporary table, made anew every time the trigger runs, that is for every row
    // written, and in a UTF-16 file every comparison with a type's name converts that name first.
    // Text and binary values sort above every number, +Infinity (9e999) included; an integer
    // keeps its value through `| 0`, while a fraction, text, binary or a number beyond the
    // integers does not, and NULL compares as NULL, which the WHEN clause takes as false. One
    // REAL keeps its value through `| 0` and is still no integer the engine stores as one: -2^63,
    // which it keeps as a REAL in an integer column; it alone is looked at for its type.
    return real ? QStringLiteral("NEW.%1 > 9e999").arg(column)
                : QStringLiteral("(NEW.%1 <> (NEW.%1 | 0) OR NEW.%1 < -9223372036854775807 AND typeof(NEW.%1) = 'real')").arg(column);
}

// The checks of one field that a fitting trigger makes: `when` is what every row written pays,
// `raise` refuses what is no number (in the words of the engine's own type check, which
// toDatabaseError understands), `set` cuts a string to its size and makes '' NULL. A field with
// nothing to check (binary) gives none.
struct FieldFit {
    QString when, raise, set;
};

std::optional<FieldFit> fieldFit(const TableDef &def, const FieldDef &f, FitTriggerForm form)
{
    const QString c = q(f.name);
    switch (f.type) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Boolean: {
        if (form == FitTriggerForm::TextOnly)
            break;
        const bool real = f.type == FieldType::Float;
        const QString bad = badNumber(c, real, form);
        return FieldFit{bad,
                        QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE %2;\n")
                            .arg(quoteLiteral(QStringLiteral("cannot store TEXT value in %1 column %2.%3")
                                                  .arg(real ? QStringLiteral("REAL") : QStringLiteral("INTEGER"), def.name, f.name)),
                                 bad),
                        QString()};
    }
    case FieldType::String:
        return FieldFit{QStringLiteral("length(NEW.%1) NOT BETWEEN 1 AND %2").arg(c).arg(f.size), QString(),
                        QStringLiteral("%1 = CASE WHEN length(%1) = 0 THEN NULL ELSE substr(%1, 1, %2) END").arg(c).arg(f.size)};
    case FieldType::Date:
    case FieldType::Memo:
        return FieldFit{QStringLiteral("length(NEW.%1) = 0").arg(c), QString(),
                        QStringLiteral("%1 = CASE WHEN length(%1) = 0 THEN NULL ELSE %1 END").arg(c)};
    case FieldType::Blob:
        break;
    }
    return std::nullopt;
}

QString fitTriggerStatement(const QString &name, const QString &event, const TableDef &def, const QList<FieldFit> &fits)
{
    QStringList when, set;
    QString body;
    for (const FieldFit &fit : fits) {
        when << fit.when;
        body += fit.raise;
        if (!fit.set.isEmpty())
            set << fit.set;
    }
    if (!set.isEmpty())
        body += QStringLiteral("  UPDATE %1 SET %2 WHERE rowid = NEW.rowid;\n").arg(q(def.name), set.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW\nWHEN %4\nBEGIN\n%5END")
        .arg(q(name), event, q(def.name), when.join(QStringLiteral("\n  OR ")), body);
}

// The trigger that checks and fits every field of a row an INSERT stored, or, as earlier
// versions made it, of a row an UPDATE of any field stored. Its WHEN clause is what every row
// written pays; the body runs only for a row that needs it.
QString fitTrigger(const TableDef &def, bool onUpdate, FitTriggerForm form)
{
    QList<FieldFit> fits;
    QStringList names;
    for (const FieldDef &f : def.fields) {
        const std::optional<FieldFit> fit = fieldFit(def, f, form);
        if (fit)
            fits << *fit;
        // the first version named only the fields it fitted, and made no trigger without one
        if (fit || form != FitTriggerForm::TextOnly)
            names << q(f.name);
    }
    if (names.isEmpty())
        return QString();
    const QString event = onUpdate ? QStringLiteral("UPDATE OF %1").arg(names.join(QStringLiteral(", "))) : QStringLiteral("INSERT");
    return fitTriggerStatement(def.name + (onUpdate ? QStringLiteral("_fit_update") : QStringLiteral("_fit_insert")), event, def, fits);
}

// The name of the trigger that fits one field after an UPDATE.
QString fieldTriggerName(const TableDef &def, const FieldDef &f) { return def.name + QStringLiteral("_fit_update_") + f.name; }

// Whether a trigger of that name is one of the fitting triggers the program makes for the table.
bool isFitTriggerName(const TableDef &def, const QString &name)
{
    return name.startsWith(def.name + QStringLiteral("_fit_"), Qt::CaseInsensitive);
}

void ensureMarkerTable(const QSqlDatabase &db)
{
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
                               "version INTEGER NOT NULL, description TEXT, locale INTEGER) STRICT")
                    .arg(q(markerTableName())));
}

QString asText(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

const FieldDef *TableDef::field(const QString &fieldName) const
{
    for (const FieldDef &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString markerTableName() { return QStringLiteral("kqz_tables"); }

QString indexName(const QString &table, const QString &index) { return table + QLatin1Char('_') + index; }

QList<SchemaObject> schemaObjects(const TableDef &def)
{
    // A key always has a value, whether or not its field is marked required.
    QStringList keyFields;
    for (const IndexDef &ix : def.indexes)
        if (ix.kind == IndexKind::Primary)
            keyFields << ix.fields;
    QStringList columns;
    for (const FieldDef &f : def.fields) {
        const bool notNull = f.required || keyFields.contains(f.name, Qt::CaseInsensitive);
        columns << QStringLiteral("  %1 %2%3").arg(q(f.name), columnType(f), notNull ? QStringLiteral(" NOT NULL") : QString());
    }
    QList<SchemaObject> others;
    for (const IndexDef &ix : def.indexes) {
        QStringList parts;
        for (const QString &name : ix.fields) {
            const FieldDef *f = def.field(name);
            if (!f)
                throw DatabaseError(QStringLiteral("Index '%1' of table '%2' names the unknown field '%3'").arg(ix.name, def.name, name));
            const bool ci = ix.kind == IndexKind::CaseInsensitive && f->type == FieldType::String;
            parts << q(f->name) + (ci ? QStringLiteral(" COLLATE SL_CI") : QString());
        }
        if (ix.kind == IndexKind::Primary) {
            columns << QStringLiteral("  PRIMARY KEY (%1)").arg(parts.join(QStringLiteral(", ")));
        } else {
            const QString name = indexName(def.name, ix.name);
            others.append({QStringLiteral("index"), name,
                           QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(name), q(def.name), parts.join(QStringLiteral(", ")))});
        }
    }
    QList<SchemaObject> out{{QStringLiteral("table"), def.name, QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(q(def.name), columns.join(QStringLiteral(",\n")))}};
    out << others;
    if (!def.fields.isEmpty()) {
        out.append({QStringLiteral("trigger"), def.name + QStringLiteral("_fit_insert"), fitTrigger(def, false, FitTriggerForm::Comparisons)});
        // An UPDATE checks only what it writes: one trigger for each field, fired only when the
        // statement sets that field. A form saves the fields that changed, so a save pays for
        // those alone, not for a check of every field of the row.
        for (const FieldDef &f : def.fields)
            if (const std::optional<FieldFit> fit = fieldFit(def, f, FitTriggerForm::Comparisons))
                out.append({QStringLiteral("trigger"), fieldTriggerName(def, f),
                            fitTriggerStatement(fieldTriggerName(def, f), QStringLiteral("UPDATE OF %1").arg(q(f.name)), def, {*fit})});
    }
    return out;
}

QStringList createStatements(const TableDef &def)
{
    QStringList out;
    for (const SchemaObject &o : schemaObjects(def))
        out << o.sql;
    return out;
}

QList<QStringList> formerFitTriggers(const TableDef &def)
{
    if (def.fields.isEmpty())
        return {};
    QList<QStringList> out;
    for (FitTriggerForm form : {FitTriggerForm::TextOnly, FitTriggerForm::TypeList, FitTriggerForm::TypeTests, FitTriggerForm::ValueTests,
                                FitTriggerForm::Comparisons}) {
        QStringList version;
        for (bool onUpdate : {false, true})
            if (const QString sql = fitTrigger(def, onUpdate, form); !sql.isEmpty())
                version << sql;
        out << version;
    }
    return out;
}

bool sameStatement(const QString &a, const QString &b) { return a.simplified() == b.simplified(); }

QList<SchemaObject> outdatedObjects(const TableDef &def, const QList<SchemaObject> &stored)
{
    QList<SchemaObject> out;
    const QList<SchemaObject> wanted = schemaObjects(def);
    for (qsizetype i = 1; i < wanted.size(); ++i) {
        const SchemaObject &w = wanted.at(i);
        const auto held = std::find_if(stored.cbegin(), stored.cend(), [&w](const SchemaObject &s) {
            return s.name.compare(w.name, Qt::CaseInsensitive) == 0;
        });
        if (held == stored.cend() || held->type != w.type || !sameStatement(held->sql, w.sql))
            out << w;
    }
    // a fitting trigger the program no longer makes (an earlier version's one trigger for every
    // UPDATE) would check every row again
    for (const SchemaObject &s : stored)
        if (s.type == QLatin1String("trigger") && isFitTriggerName(def, s.name) &&
            std::none_of(wanted.cbegin(), wanted.cend(), [&s](const SchemaObject &w) { return w.name.compare(s.name, Qt::CaseInsensitive) == 0; }))
            out.append({s.type, s.name, QString()});
    return out;
}

QList<SchemaObject> storedObjects(const QSqlDatabase &db, const QString &table)
{
    QList<SchemaObject> out;
    QSqlQuery query = execSql(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                                                 "AND type IN ('index', 'trigger') AND sql IS NOT NULL"),
                              {table});
    while (query.next())
        out.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return out;
}

bool renewObjects(const QSqlDatabase &db, const TableDef &def, const QList<SchemaObject> &stored)
{
    const QList<SchemaObject> due = outdatedObjects(def, stored);
    for (const SchemaObject &w : due) {
        // Whatever holds the name goes first, an object of another kind included (index and
        // trigger names share one space).
        for (const SchemaObject &s : stored)
            if (s.name.compare(w.name, Qt::CaseInsensitive) == 0)
                execSql(db, QStringLiteral("DROP %1 IF EXISTS %2").arg(s.type == QLatin1String("index") ? QStringLiteral("INDEX") : QStringLiteral("TRIGGER"), q(s.name)));
        if (!w.sql.isEmpty())
            execSql(db, w.sql);
    }
    return !due.isEmpty();
}

void createTable(const QSqlDatabase &db, const TableDef &def)
{
    for (const QString &sql : createStatements(def))
        execSql(db, sql);
}

void dropTable(const QSqlDatabase &db, const QString &name)
{
    execSql(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(name)));
    if (tableExists(db, markerTableName()))
        execSql(db, QStringLiteral("DELETE FROM %1 WHERE table_name = ?").arg(q(markerTableName())), {name});
}

bool tableExists(const QSqlDatabase &db, const QString &name)
{
    return selectValue(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name})
               .toInt() > 0;
}

QStringList tableNames(const QSqlDatabase &db)
{
    QSqlQuery query = execSql(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                                 "ESCAPE '\\' AND name <> ? ORDER BY name"),
                              {markerTableName()});
    QStringList out;
    while (query.next())
        out << query.value(0).toString();
    return out;
}

std::optional<TableMarker> readMarker(const QSqlDatabase &db, const QString &name)
{
    if (!tableExists(db, markerTableName()))
        return std::nullopt;
    QSqlQuery query = execSql(db, QStringLiteral("SELECT version, description, locale FROM %1 WHERE table_name = ?").arg(q(markerTableName())), {name});
    if (!query.next())
        return std::nullopt;
    TableMarker m;
    m.version = query.value(0).toInt();
    m.description = asText(query.value(1));
    m.locale = query.value(2).toInt();
    return m;
}

void writeMarker(const QSqlDatabase &db, const QString &name, const TableMarker &marker)
{
    ensureMarkerTable(db);
    execSql(db, QStringLiteral("INSERT OR REPLACE INTO %1 (table_name, version, description, locale) VALUES (?, ?, ?, ?)").arg(q(markerTableName())),
            {name, marker.version, marker.description.isNull() ? QString(QLatin1String("")) : marker.description, marker.locale});
}

void insertRows(const QSqlDatabase &db, const TableDef &def, const QList<QVariantList> &rows)
{
    QStringList names, marks;
    for (const FieldDef &f : def.fields) {
        names << q(f.name);
        marks << QStringLiteral("?");
    }
    PreparedStatement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(def.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariantList &row : rows) {
        if (row.size() != def.fields.size())
            throw DatabaseError(QStringLiteral("A row of table '%1' gives %2 values for %3 fields").arg(def.name).arg(row.size()).arg(def.fields.size()));
        insert.exec(row);
    }
}

namespace {

// SQLite's affinity of a declared column type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return Affinity::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

struct OldColumn {
    QString name;
    Affinity affinity;
};

// One field that the old and the new table share: what the copy stores for it, and when a row's
// value certainly goes in as that. A row whose value may be refused, or needs what only the
// engine's own conversion decides, is copied one by one through the fitting trigger instead.
struct Carried {
    QString column;   // the old column, quoted
    QString value;    // what the copy stores, fitted as the trigger would fit it
    QString plain;    // the condition under which `value` goes in unrefused
};

Carried carried(const FieldDef &f, const QString &oldName, bool notNull)
{
    const QString c = q(oldName);
    Carried out{c, c, QString()};
    switch (f.type) {
    case FieldType::String:
        out.value = QStringLiteral("CASE WHEN length(%1) = 0 THEN NULL WHEN length(%1) > %2 THEN substr(%1, 1, %2) ELSE %1 END").arg(c).arg(f.size);
        if (notNull)
            out.plain = QStringLiteral("length(%1) > 0").arg(c);
        break;
    case FieldType::Date:
    case FieldType::Memo:
        out.value = QStringLiteral("CASE WHEN length(%1) = 0 THEN NULL ELSE %1 END").arg(c);
        if (notNull)
            out.plain = QStringLiteral("length(%1) > 0").arg(c);
        break;
    case FieldType::Float:
        out.plain = notNull ? QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(c)
                            : QStringLiteral("typeof(%1) IN ('integer', 'real', 'null')").arg(c);
        break;
    case FieldType::Integer:
    case FieldType::Boolean:
        out.plain = notNull ? QStringLiteral("typeof(%1) = 'integer'").arg(c) : QStringLiteral("typeof(%1) IN ('integer', 'null')").arg(c);
        break;
    case FieldType::Blob:
        if (notNull)
            out.plain = QStringLiteral("%1 IS NOT NULL").arg(c);
        break;
    }
    return out;
}

// Rowid ranges that together hold every row, in rowid order, each about `size` rowids wide (wider
// where rowids are sparse, so that there are never many).
QList<QPair<qint64, qint64>> rowidRanges(const QSqlDatabase &db, const QString &table, qint64 size)
{
    QList<QPair<qint64, qint64>> out;
    QSqlQuery first = execSql(db, QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(q(table)));
    if (!first.next() || first.value(0).isNull())
        return out;
    qint64 from = first.value(0).toLongLong() - 1;
    const qint64 last = first.value(1).toLongLong();
    const qint64 width = std::max<qint64>(size, (last - from) / 200 + 1);
    while (from < last) {
        const qint64 to = last - from > width ? from + width : last;
        out.append({from, to});
        from = to;
    }
    return out;
}

// Collects the rowids of the rows that the copy leaves to the trigger, in the same pass.
void noteUncertain(sqlite3_context *context, int, sqlite3_value **argv)
{
    const bool certain = sqlite3_value_int(argv[1]) != 0;
    if (!certain)
        static_cast<std::vector<qint64> *>(sqlite3_user_data(context))->push_back(sqlite3_value_int64(argv[0]));
    sqlite3_result_int(context, certain ? 1 : 0);
}

constexpr qint64 kRowsPerStep = 20000;

// A failure that is not the row's: the engine ran out of memory or could not read or write the
// disk, and may have ended the whole transaction with it (it has when none is open any more).
// Nothing may go on then, least of all outside a transaction.
bool endsTheWork(const DatabaseError &e, sqlite3 *handle)
{
    const int primary = e.code() & 0xff;
    return primary == SQLITE_NOMEM || primary == SQLITE_IOERR || primary == SQLITE_FULL || sqlite3_get_autocommit(handle);
}

QList<RefusedRow> rebuildInTransaction(const QSqlDatabase &db, const TableDef &def, const RebuildProgress &progress);

[[noreturn]] void endWith(const DatabaseError &e)
{
    if (!engineFailureText(e.code()).isEmpty())
        throw e;
    throw DatabaseError(QStringLiteral("Podatkovna baza je prekinila prenos tabele v novo obliko: %1").arg(e.message()), e.code(), e.details());
}

} // namespace

QList<RefusedRow> rebuildKeepingRows(const QSqlDatabase &db, const TableDef &def, const RebuildProgress &progress)
{
    // The steps below are one only inside a transaction: a caller without one gets its own.
    std::optional<Transaction> own;
    if (sqlite3_get_autocommit(sqliteHandle(db)))
        own.emplace(db);
    QList<RefusedRow> refused = rebuildInTransaction(db, def, progress);
    if (own)
        own->commit();
    return refused;
}

namespace {

QList<RefusedRow> rebuildInTransaction(const QSqlDatabase &db, const TableDef &def, const RebuildProgress &progress)
{
    sqlite3 *handle = sqliteHandle(db);
    // What the old table holds.
    QList<OldColumn> oldColumns;
    {
        QSqlQuery info = execSql(db, QStringLiteral("PRAGMA table_info(%1)").arg(q(def.name)));
        while (info.next())
            oldColumns.append({info.value(1).toString(), affinityOf(info.value(2).toString())});
    }
    if (oldColumns.isEmpty())
        throw DatabaseError(QStringLiteral("Table '%1' does not exist").arg(def.name));
    QStringList oldFields;
    for (const OldColumn &o : std::as_const(oldColumns))
        oldFields << o.name;
    if (!selectValue(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(q(def.name))).toBool()) {
        // no row to carry: the table is simply made anew
        execSql(db, QStringLiteral("DROP TABLE %1").arg(q(def.name)));
        createTable(db, def);
        if (progress)
            progress(0, 0);
        return {};
    }

    // Its key, when a unique index of the old table holds it: the copy then meets no key twice.
    QStringList keyFields;
    for (const IndexDef &ix : def.indexes)
        if (ix.kind == IndexKind::Primary)
            keyFields << ix.fields;
    bool keysUnique = false;
    {
        QSqlQuery list = execSql(db, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"), {def.name});
        QStringList uniques;
        while (list.next())
            uniques << list.value(0).toString();
        for (const QString &ix : std::as_const(uniques)) {
            QStringList cols;
            QSqlQuery info = execSql(db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {ix});
            while (info.next())
                cols << info.value(0).toString();
            bool same = !keyFields.isEmpty() && cols.size() == keyFields.size();
            for (qsizetype i = 0; same && i < cols.size(); ++i) {
                same = cols.at(i).compare(keyFields.at(i), Qt::CaseInsensitive) == 0;
                // a text that looks like a number was stored as one in such a column
                for (const OldColumn &o : std::as_const(oldColumns))
                    if (same && o.name.compare(cols.at(i), Qt::CaseInsensitive) == 0)
                        same = o.affinity == Affinity::Real || o.affinity == Affinity::Integer || o.affinity == Affinity::Numeric;
            }
            keysUnique = keysUnique || same;
        }
    }

    // Its indexes and triggers go first, so that the new ones can take their names.
    for (const SchemaObject &o : storedObjects(db, def.name))
        execSql(db, QStringLiteral("DROP %1 %2").arg(o.type.toUpper(), q(o.name)));
    const QString old = def.name + QStringLiteral("__old");
    execSql(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(old)));
    // Nothing refers to the table any more (its own indexes and triggers are gone, no other
    // object names it), so the rename need not read and rewrite the rest of the schema.
    execSql(db, QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        execSql(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(def.name), q(old)));
    } catch (const DatabaseError &) {
        execSql(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    execSql(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"));

    // The new table takes the rows before its indexes and triggers, as a plain copy does: a
    // row's index entries are then made once, in order, and the trigger never runs for them.
    const QStringList statements = createStatements(def);
    execSql(db, statements.first());

    QStringList newCols, oldCols, values, plain;
    bool missingRequired = false;
    for (const FieldDef &f : def.fields) {
        const bool notNull = f.required || keyFields.contains(f.name, Qt::CaseInsensitive);
        bool found = false;
        for (const QString &o : std::as_const(oldFields))
            if (o.compare(f.name, Qt::CaseInsensitive) == 0) {
                const Carried c = carried(f, o, notNull);
                newCols << q(f.name);
                oldCols << c.column;
                values << c.value;
                if (!c.plain.isEmpty())
                    plain << c.plain;
                found = true;
                break;
            }
        // every row would be refused for the field it lacks
        missingRequired = missingRequired || (!found && notNull);
    }
    if (missingRequired)
        plain = QStringList{QStringLiteral("0")};
    if (!keysUnique) {
        // A key that two rows share leaves both to the row by row copy, which keeps the first
        // one the table takes, as a copy in rowid order does.
        QStringList cast, same;
        for (const QString &k : std::as_const(keyFields)) {
            cast << QStringLiteral("CAST(%1 AS REAL)").arg(q(k));
            same << QStringLiteral("CAST(d.%1 AS REAL) = CAST(%2.%1 AS REAL)").arg(q(k), q(old));
        }
        bool allThere = !keyFields.isEmpty();
        for (const QString &k : std::as_const(keyFields))
            allThere = allThere && oldFields.contains(k, Qt::CaseInsensitive);
        if (allThere) {
            execSql(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(old + QStringLiteral("_key")), q(old), cast.join(QStringLiteral(", "))));
            plain << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS d WHERE %2 AND d.rowid <> %1.rowid)").arg(q(old), same.join(QStringLiteral(" AND ")));
        }
    }
    const QString certain = plain.isEmpty() ? QStringLiteral("1") : QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(plain.join(QStringLiteral(" AND ")));

    const qint64 total = selectValue(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(old))).toLongLong();
    qint64 done = 0;
    if (progress)
        progress(0, total);
    // the rows that the copy leaves to the trigger, noted while it reads them
    std::vector<qint64> uncertain;
    bool copied = false;
    if (!newCols.isEmpty()) {
        const char *note = "kqz_rebuild_note";
        if (sqlite3_create_function(handle, note, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, &uncertain, noteUncertain, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)), sqlite3_extended_errcode(handle));
        // the function goes with the list it fills, however the copy ends
        struct Unregister {
            sqlite3 *handle;
            const char *name;
            ~Unregister() { sqlite3_create_function(handle, name, 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr); }
        } unregister{handle, note};
        // What the engine would refuse is left to the copy one by one; should it refuse a row
        // all the same, the whole table goes that way.
        try {
            Transaction fast(db);
            const QString copy = QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %3 FROM %4 WHERE rowid > ? AND rowid <= ? AND %5(rowid, %6) = 1 ORDER BY rowid")
                                     .arg(q(def.name), newCols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), q(old),
                                          QString::fromLatin1(note), certain);
            const QList<QPair<qint64, qint64>> ranges = rowidRanges(db, old, kRowsPerStep);
            const qint64 first = ranges.isEmpty() ? 0 : ranges.first().first, span = ranges.isEmpty() ? 1 : ranges.last().second - first;
            for (const auto &[from, to] : ranges) {
                execSql(db, copy, {from, to});
                // how far, told by the rowids passed: rows are spread over them about evenly
                done = std::min(total, qint64(double(total) * double(to - first) / double(span)));
                if (progress)
                    progress(done, total);
            }
            fast.commit();
            copied = true;
        } catch (const DatabaseError &e) {
            // only a row the table refused sends the copy one by one, in the transaction
            // that is still open
            if (endsTheWork(e, handle))
                endWith(e);
            uncertain.clear();
            done = 0;
        }
    }
    for (qsizetype i = 1; i < statements.size(); ++i)
        execSql(db, statements.at(i));

    // The rest one by one through the trigger, to keep every row the new table takes and name
    // the ones it refuses.
    QList<RefusedRow> refused;
    QStringList quotedOld;
    for (const QString &o : std::as_const(oldFields))
        quotedOld << q(o);
    QStringList marks{QStringLiteral("?")};
    for (qsizetype i = 0; i < newCols.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)").arg(q(def.name), newCols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QList<int> oldIndex;
    for (const QString &o : std::as_const(oldCols))
        oldIndex << int(quotedOld.indexOf(o));
    const QString read = QStringLiteral("SELECT rowid, %1 FROM %2").arg(quotedOld.join(QStringLiteral(", ")), q(old));
    QList<QVariantList> rows;
    const auto take = [&rows, &oldFields](QSqlQuery &query) {
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i <= oldFields.size(); ++i)
                row << query.value(i);
            rows << row;
        }
    };
    if (copied) {
        std::sort(uncertain.begin(), uncertain.end());
        QSqlQuery one(db);
        if (!one.prepare(read + QStringLiteral(" WHERE rowid = ?")))
            throw toDatabaseError(one.lastError(), {}, read);
        for (qint64 rowid : uncertain) {
            one.bindValue(0, rowid);
            if (!one.exec())
                throw toDatabaseError(one.lastError(), {rowid}, read);
            take(one);
        }
    } else {
        QSqlQuery all = execSql(db, read + QStringLiteral(" ORDER BY rowid"));
        take(all);
    }
    for (const QVariantList &row : std::as_const(rows)) {
        RefusedRow r;
        bool kept = false;
        if (newCols.isEmpty()) {
            r.reason = QStringLiteral("No field of the row exists in the new structure");
        } else {
            QVariantList values{row.at(0)};
            for (int at : std::as_const(oldIndex))
                values << row.at(at + 1);
            try {
                execSql(db, insert, values);
                kept = true;
            } catch (const DatabaseError &e) {
                if (endsTheWork(e, handle))
                    endWith(e);
                r.reason = e.message();
            }
        }
        if (!kept) {
            r.fields = oldFields;
            for (qsizetype i = 1; i < row.size(); ++i)
                r.values << asText(row.at(i));
            refused << r;
        }
    }
    execSql(db, QStringLiteral("DROP TABLE %1").arg(q(old)));
    if (progress)
        progress(total, total);
    return refused;
}

} // namespace

} // namespace kqz
