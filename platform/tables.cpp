#include "tables.h"

#include <QSqlQuery>
#include <QSqlError>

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

// The trigger that checks and fits what an INSERT or UPDATE stored: a number field refuses
// what is no number (in the words of the engine's own type check, which toDatabaseError
// understands), strings are cut to their size and '' becomes NULL.
QString fitTrigger(const TableDef &def, bool onUpdate)
{
    QStringList when, checks, set, names;
    for (const FieldDef &f : def.fields) {
        const QString c = q(f.name);
        switch (f.type) {
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::Boolean: {
            const bool real = f.type == FieldType::Float;
            const QString bad = QStringLiteral("typeof(NEW.%1) NOT IN (%2'integer', 'null')").arg(c, real ? QStringLiteral("'real', ") : QString());
            when << bad;
            checks << QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE %2;\n")
                          .arg(quoteLiteral(QStringLiteral("cannot store TEXT value in %1 column %2.%3")
                                           .arg(real ? QStringLiteral("REAL") : QStringLiteral("INTEGER"), def.name, f.name)),
                               bad);
            break;
        }
        case FieldType::String:
            when << QStringLiteral("length(NEW.%1) NOT BETWEEN 1 AND %2").arg(c).arg(f.size);
            set << QStringLiteral("%1 = CASE WHEN length(%1) = 0 THEN NULL ELSE substr(%1, 1, %2) END").arg(c).arg(f.size);
            break;
        case FieldType::Date:
        case FieldType::Memo:
            when << QStringLiteral("length(NEW.%1) = 0").arg(c);
            set << QStringLiteral("%1 = CASE WHEN length(%1) = 0 THEN NULL ELSE %1 END").arg(c);
            break;
        case FieldType::Blob:
            break;
        }
        names << c;
    }
    QString body = checks.join(QString());
    if (!set.isEmpty())
        body += QStringLiteral("  UPDATE %1 SET %2 WHERE rowid = NEW.rowid;\n").arg(q(def.name), set.join(QStringLiteral(", ")));
    const QString event = onUpdate ? QStringLiteral("UPDATE OF %1").arg(names.join(QStringLiteral(", "))) : QStringLiteral("INSERT");
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW\nWHEN %4\nBEGIN\n%5END")
        .arg(q(def.name + (onUpdate ? QStringLiteral("_fit_update") : QStringLiteral("_fit_insert"))), event, q(def.name),
             when.join(QStringLiteral("\n  OR ")), body);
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

QStringList createStatements(const TableDef &def)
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
    QStringList out;
    QStringList others;
    for (const IndexDef &ix : def.indexes) {
        QStringList parts;
        for (const QString &name : ix.fields) {
            const FieldDef *f = def.field(name);
            if (!f)
                throw DatabaseError(QStringLiteral("Index '%1' of table '%2' names the unknown field '%3'").arg(ix.name, def.name, name));
            const bool ci = ix.kind == IndexKind::CaseInsensitive && f->type == FieldType::String;
            parts << q(f->name) + (ci ? QStringLiteral(" COLLATE SL_CI") : QString());
        }
        if (ix.kind == IndexKind::Primary)
            columns << QStringLiteral("  PRIMARY KEY (%1)").arg(parts.join(QStringLiteral(", ")));
        else
            others << QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(indexName(def.name, ix.name)), q(def.name), parts.join(QStringLiteral(", ")));
    }
    out << QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(q(def.name), columns.join(QStringLiteral(",\n")));
    out << others;
    if (!def.fields.isEmpty())
        out << fitTrigger(def, false) << fitTrigger(def, true);
    return out;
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
    QSqlQuery query(db);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(def.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!query.prepare(sql))
        throw toDatabaseError(query.lastError(), {}, sql);
    for (const QVariantList &row : rows) {
        if (row.size() != def.fields.size())
            throw DatabaseError(QStringLiteral("A row of table '%1' gives %2 values for %3 fields").arg(def.name).arg(row.size()).arg(def.fields.size()));
        for (int i = 0; i < row.size(); ++i)
            query.bindValue(i, row.at(i));
        if (!query.exec())
            throw toDatabaseError(query.lastError(), row, sql);
    }
}

QList<RefusedRow> rebuildKeepingRows(const QSqlDatabase &db, const TableDef &def)
{
    // What the old table holds.
    QStringList oldFields;
    {
        QSqlQuery info = execSql(db, QStringLiteral("PRAGMA table_info(%1)").arg(q(def.name)));
        while (info.next())
            oldFields << info.value(1).toString();
    }
    if (oldFields.isEmpty())
        throw DatabaseError(QStringLiteral("Table '%1' does not exist").arg(def.name));

    // Its indexes and triggers go first, so that the new ones can take their names.
    QStringList drops;
    {
        QSqlQuery objects = execSql(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                                                       "AND type IN ('index', 'trigger') AND sql IS NOT NULL"),
                                    {def.name});
        while (objects.next())
            drops << QStringLiteral("DROP %1 %2").arg(objects.value(0).toString().toUpper(), q(objects.value(1).toString()));
    }
    for (const QString &sql : std::as_const(drops))
        execSql(db, sql);
    const QString old = def.name + QStringLiteral("__old");
    execSql(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(old)));
    execSql(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(def.name), q(old)));
    createTable(db, def);

    QStringList newCols, oldCols;
    for (const FieldDef &f : def.fields)
        for (const QString &o : std::as_const(oldFields))
            if (o.compare(f.name, Qt::CaseInsensitive) == 0) {
                newCols << q(f.name);
                oldCols << q(o);
            }

    QList<RefusedRow> refused;
    const QString into = QStringLiteral("INSERT INTO %1 (%2) ").arg(q(def.name), newCols.join(QStringLiteral(", ")));
    bool copied = false;
    if (!newCols.isEmpty()) {
        try {
            execSql(db, into + QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(oldCols.join(QStringLiteral(", ")), q(old)));
            copied = true;
        } catch (const DatabaseError &) {
            // below, row by row
        }
    }
    if (!copied) {
        // Row by row, to keep every row the new table takes and name the ones it refuses.
        QStringList quotedOld;
        for (const QString &o : std::as_const(oldFields))
            quotedOld << q(o);
        QList<QVariantList> rows;
        {
            QSqlQuery all = execSql(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quotedOld.join(QStringLiteral(", ")), q(old)));
            while (all.next()) {
                QVariantList row;
                for (int i = 0; i < oldFields.size(); ++i)
                    row << all.value(i);
                rows << row;
            }
        }
        QStringList marks;
        for (int i = 0; i < newCols.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = into + QStringLiteral("VALUES (%1)").arg(marks.join(QStringLiteral(", ")));
        for (const QVariantList &row : std::as_const(rows)) {
            RefusedRow r;
            if (newCols.isEmpty()) {
                r.reason = QStringLiteral("No field of the row exists in the new structure");
            } else {
                QVariantList values;
                for (const QString &o : std::as_const(oldCols))
                    values << row.at(quotedOld.indexOf(o));
                try {
                    execSql(db, insert, values);
                    continue;
                } catch (const DatabaseError &e) {
                    r.reason = e.message();
                }
            }
            r.fields = oldFields;
            for (const QVariant &v : row)
                r.values << asText(v);
            refused << r;
        }
    }
    execSql(db, QStringLiteral("DROP TABLE %1").arg(q(old)));
    return refused;
}

} // namespace kqz
