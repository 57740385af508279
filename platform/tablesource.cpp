// The live table cursor: a table's dataset stands on one row, known by its key; moving,
// locating, edit and refresh read that row from the database, and post and delete address it
// by its key and fail unless exactly one row is affected.

#include "rowsource.h"

#include "database.h"
#include "errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <sqlite3.h>

#include <algorithm>

namespace kqz {

namespace {

// Number of rows next() fetches beyond the current one in a single query, served from m_ahead
// until the connection writes.
constexpr int kReadAhead = 64;
// valueAt reads aligned pages of this many rows; row 300 falls in the page starting at 300 / 256 *
// 256 = 256, at index 44.
constexpr int kPageSize = 256;

// Compared case-insensitively, so ROWID counts too; such a column is written bare, never through
// quoteIdentifier.
bool isRowid(const QString &column) { return column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0; }

// Null becomes a null string-typed QVariant whatever the field type, dates become ISO text and
// booleans 1 or 0; other values pass unchanged.
QVariant toSql(const Field &f, const QVariant &v)
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    switch (f.DataType) {
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

QList<FieldDef> TableSource::readStructure()
{
    QSqlDatabase db = QSqlDatabase::database(m_ds.connectionName());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(m_ds.TableName))))
        throw toDatabaseError(q.lastError());
    QList<FieldDef> defs;
    QStringList pk;
    while (q.next()) {
        FieldDef d = defFromDeclaredType(q.value(1).toString(), q.value(2).toString());
        d.required = q.value(3).toInt() != 0;
        if (q.value(5).toInt() > 0)
            pk << d.name;
        defs << d;
    }
    if (defs.isEmpty())
        throw DatabaseError(QStringLiteral("Table '%1' does not exist").arg(m_ds.TableName));
    // rows are addressed by a key of one column; a table without one by its rowid
    m_keyColumn = pk.size() == 1 ? pk.first() : QStringLiteral("rowid");
    // KeyField is filled in only when empty, and stays empty for a rowid-keyed table.
    if (m_ds.KeyField.isEmpty() && pk.size() == 1)
        m_ds.KeyField = pk.first();
    return defs;
}

void TableSource::open()
{
    // Cached rows carry the old field layout, so they go before the fields are defined again.
    dropCaches();
    defineFields(readStructure(), {});
    setStateQuietly(DataSetState::Browse);
    // The first row in table order, whose position is known to be 0.
    const auto rows = readTable(QString(), {}, false, 1);
    if (rows.empty())
        standOnNothing();
    else
        standOn(rows.front(), 0);
}

void TableSource::close()
{
    m_hasRow = false;
    m_row = TableRow();
    dropCaches();
}

void TableSource::refresh()
{
    // the current row as it is now; when it is gone, the one after it, else the one before
    dropCaches();
    TableRow row;
    // The row is read anew by its key. Its position may have shifted, so -1 leaves recNo to count
    // it.
    if (m_hasRow && readByKey(currentKey(), row)) {
        standOn(row, -1);
    } else if (m_hasRow) {
        QVariantMap binds;
        // The seek uses the old order values, so a neighbour is found even when the row itself has
        // gone.
        const QString after = seekCondition(m_row.order, true, binds);
        auto rows = readTable(after, binds, false, 1);
        if (rows.empty()) {
            binds.clear();
            // Descending with LIMIT 1 gives the nearest row before the old place.
            rows = readTable(seekCondition(m_row.order, false, binds), binds, true, 1);
        }
        if (rows.empty())
            standOnNothing();
        else
            standOn(rows.front(), -1);
    } else {
        const auto rows = readTable(QString(), {}, false, 1);
        if (rows.empty())
            standOnNothing();
        else
            standOn(rows.front(), 0);
    }
    // An unknown position (-1) does not count as the beginning.
    setBof(!m_hasRow || m_position == 0);
    setEof(!m_hasRow);
    emit m_ds.rowsChanged();
    emit m_ds.resultChanged();
    fireDataChange(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reading

int TableSource::recordCount()
{
    const qint64 stamp = changeStamp();
    // The cached count holds only while no row was written on this connection; -1 forces the first
    // count.
    if (m_tableCount < 0 || m_countStamp != stamp) {
        QSqlQuery q(QSqlDatabase::database(m_ds.connectionName()));
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(m_ds.TableName);
        if (!m_ds.Filter.trimmed().isEmpty())
            sql += QStringLiteral("\nWHERE ") + m_ds.Filter;
        q.prepare(sql);
        bindAll(q, m_ds.FilterParams);
        if (!q.exec() || !q.next())
            throw toDatabaseError(q.lastError());
        m_tableCount = q.value(0).toInt();
        m_countStamp = stamp;
    }
    return m_tableCount;
}

// const_cast lets recordCount refresh its cache; an inactive dataset reports 0.
int TableSource::fetchedCount() const { return m_ds.active() ? const_cast<TableSource *>(this)->recordCount() : 0; }

int TableSource::recNo() const
{
    if (!m_hasRow)
        return -1;
    // An unknown position is found by counting the filtered rows before the current one. With keys
    // 1, 2, 3 and standing on 3, two rows match, giving position 2.
    if (m_position < 0) {
        QVariantMap binds;
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(m_ds.TableName) + QStringLiteral("\nWHERE ");
        if (!m_ds.Filter.trimmed().isEmpty())
            sql += QLatin1Char('(') + m_ds.Filter + QStringLiteral(") AND ");
        sql += QLatin1Char('(') + seekCondition(m_row.order, false, binds) + QLatin1Char(')');
        QSqlQuery q(QSqlDatabase::database(m_ds.connectionName()));
        q.prepare(sql);
        bindAll(q, m_ds.FilterParams);
        bindAll(q, binds);
        if (!q.exec() || !q.next())
            throw toDatabaseError(q.lastError());
        m_position = q.value(0).toInt();
    }
    return m_position;
}

QVariant TableSource::valueAt(int row, int fieldIndex) const
{
    if (!m_ds.active())
        return QVariant();
    const qint64 stamp = changeStamp();
    const int start = row / kPageSize * kPageSize;
    // A page is reread when another page is asked for or anything was written since it was read.
    if (m_pageStart != start || m_pageStamp != stamp) {
        m_page = readTable(QString(), {}, false, kPageSize, start);
        m_pageStart = start;
        m_pageStamp = stamp;
    }
    const size_t at = size_t(row - start);
    // A row past the table's end gives a null value; fieldIndex is not range-checked.
    return at < m_page.size() ? m_page[at].values[fieldIndex] : QVariant();
}

// An index beyond the row's values gives a null value.
QVariant TableSource::currentValue(int index) const { return m_hasRow && index < m_row.values.size() ? m_row.values[index] : QVariant(); }

// ---------------------------------------------------------------------------------------------
// Navigation

void TableSource::moveToTableRow(const TableRow &row, int position)
{
    // The scroll hooks bracket the change of row, and data-change listeners hear of it last.
    beforeScroll();
    standOn(row, position);
    afterScroll();
    fireDataChange(nullptr);
}

void TableSource::first()
{
    m_ds.checkBrowseMode();
    const auto rows = readTable(QString(), {}, false, 1);
    // An empty table leaves the cursor on nothing with no scroll hooks run, and both Bof and Eof
    // set.
    if (rows.empty())
        standOnNothing();
    else
        moveToTableRow(rows.front(), 0);
    setBof(true);
    setEof(!m_hasRow);
}

void TableSource::next()
{
    m_ds.checkBrowseMode();
    if (!m_hasRow) {
        setEof(true);
        return;
    }
    // rows read ahead serve while nothing was written since
    const qint64 stamp = changeStamp();
    // Up to 64 following rows in one query, reversed so the next row sits at the back for
    // pop_back.
    if (m_ahead.empty() || m_aheadStamp != stamp) {
        QVariantMap binds;
        m_ahead = readTable(seekCondition(m_row.order, true, binds), binds, false, kReadAhead);
        std::reverse(m_ahead.begin(), m_ahead.end());
        m_aheadStamp = stamp;
    }
    if (m_ahead.empty()) {
        setEof(true);
        return;
    }
    const TableRow row = std::move(m_ahead.back());
    m_ahead.pop_back();
    // The position advances only when it is known.
    const int position = m_position >= 0 ? m_position + 1 : -1;
    // The scroll hooks may write. The rest of the read-ahead is held aside and kept only if
    // changeStamp shows no write meanwhile, so it still follows the new row.
    auto keep = std::move(m_ahead);
    moveToTableRow(row, position);
    if (changeStamp() == stamp)
        m_ahead = std::move(keep);
    setBof(false);
    setEof(false);
}

void TableSource::prior()
{
    m_ds.checkBrowseMode();
    if (!m_hasRow) {
        setBof(true);
        return;
    }
    QVariantMap binds;
    // Before the current place, read descending, so the first row is the one just before.
    const auto rows = readTable(seekCondition(m_row.order, false, binds), binds, true, 1);
    if (rows.empty()) {
        setBof(true);
        return;
    }
    // At position 0 a row before can only be one inserted since, so the position becomes unknown.
    moveToTableRow(rows.front(), m_position > 0 ? m_position - 1 : -1);
    setBof(false);
    setEof(false);
}

void TableSource::last()
{
    m_ds.checkBrowseMode();
    // The last row, read as the first of the descending order; its position is left for recNo to
    // count.
    const auto rows = readTable(QString(), {}, true, 1);
    if (rows.empty())
        standOnNothing();
    else
        moveToTableRow(rows.front(), -1);
    setEof(true);
    setBof(!m_hasRow);
}

bool TableSource::moveTo(int row)
{
    if (row < 0)
        return false;
    m_ds.checkBrowseMode();
    // OFFSET row LIMIT 1 in table order; a row past the end gives nothing and the cursor stays.
    const auto rows = readTable(QString(), {}, false, 1, row);
    if (rows.empty())
        return false;
    // The last order value is the key. The same key only refreshes values and position, without
    // scroll hooks.
    if (!m_hasRow || !sameValue(rows.front().order.last(), currentKey()))
        moveToTableRow(rows.front(), row);
    else
        standOn(rows.front(), row);
    setBof(row == 0);
    setEof(false);
    return true;
}

bool TableSource::locate(const QList<Field *> &fields, const QVariantList &want)
{
    // exact matches, searched in the database in the table's order
    QStringList conds;
    QVariantMap binds;
    // want must hold a value for each field, read by the same index.
    for (int i = 0; i < fields.size(); ++i) {
        const QString col = quoteIdentifier(fields[i]->FieldName);
        // = NULL never matches, so a null wanted value asks for IS NULL.
        if (want[i].isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            const QString name = QStringLiteral(":kqz_l%1").arg(i);
            // BINARY makes a string match exact even where the column declares another collation.
            conds << col + QStringLiteral(" = ") + name + (fields[i]->DataType == FieldType::String ? QStringLiteral(" COLLATE BINARY") : QString());
            binds.insert(name, toSql(*fields[i], want[i]));
        }
    }
    // The first match in table order; its position is unknown.
    const auto rows = readTable(conds.join(QStringLiteral(" AND ")), binds, false, 1);
    if (rows.empty())
        return false;
    moveToTableRow(rows.front(), -1);
    setBof(false);
    setEof(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

QVariantList TableSource::beginEdit(bool &changed)
{
    // edit what the database holds now, not what was read when the row became current
    TableRow now;
    // A row deleted since it became current cannot be edited; raiseRowGone throws.
    if (!readByKey(currentKey(), now))
        raiseRowGone();
    changed = false;
    // Nullness is compared besides sameValue; the loop stops at the first difference.
    for (int i = 0; !changed && i < now.values.size(); ++i)
        changed = !sameValue(now.values[i], m_row.values.value(i)) || now.values[i].isNull() != m_row.values.value(i).isNull();
    m_row.values = now.values;
    m_row.order = now.order;
    // The key the row had when the edit began, which write() uses even if the buffer changes the
    // key column.
    m_editKey = currentKey();
    m_editOriginal = m_row.values;
    return m_row.values;
}

std::function<void()> TableSource::remember()
{
    // Copies the cursor and edit state, and this. The returned function puts them back and drops
    // caches that may hold rows read after this moment.
    return [this, hadRow = m_hasRow, row = m_row, position = m_position, editKey = m_editKey, editOriginal = m_editOriginal] {
        m_hasRow = hadRow;
        m_row = row;
        m_position = position;
        m_editKey = editKey;
        m_editOriginal = editOriginal;
        dropCaches();
    };
}

// A Transaction on this dataset's connection.
std::unique_ptr<Transaction> TableSource::savepoint() { return std::make_unique<Transaction>(QSqlDatabase::database(m_ds.connectionName())); }

void TableSource::write(DataSetState state, const QVariantList &buffer)
{
    QSqlDatabase db = QSqlDatabase::database(m_ds.connectionName());
    QSqlQuery q(db);
    const bool byRowid = isRowid(m_keyColumn);
    const QString &table = m_ds.TableName;
    QVariant key;
    if (state == DataSetState::Insert) {
        QStringList cols, marks;
        // An insert names every field, bound by position in the same order.
        for (const auto &f : fields()) {
            cols << quoteIdentifier(f->FieldName);
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdentifier(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const auto &f : fields())
            q.addBindValue(toSql(*f, buffer[f->index()]));
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        // Anything but exactly one inserted row is an error.
        if (q.numRowsAffected() != 1)
            throw DatabaseError(QStringLiteral("Zapis ni bil shranjen v tabelo %1.").arg(table));
        // Rowid tables learn their new key from the engine; others take the key column's value
        // from the buffer.
        key = byRowid ? q.lastInsertId() : buffer[m_ds.fieldByName(m_keyColumn).index()];
    } else {
        // only what changed is written, to the row with the key it had when the edit began
        QStringList sets;
        QVariantList values;
        for (const auto &f : fields()) {
            const QVariant &now = buffer[f->index()];
            const QVariant was = m_editOriginal.value(f->index());
            // A field equal to its value at the start of the edit, including its nullness, is not
            // written.
            if (sameValue(now, was) && now.isNull() == was.isNull())
                continue;
            sets << quoteIdentifier(f->FieldName) + QStringLiteral(" = ?");
            values << toSql(*f, now);
        }
        // With nothing to write no UPDATE runs, yet the row must still exist.
        if (sets.isEmpty()) {
            TableRow still;
            if (!readByKey(m_editKey, still))
                raiseRowGone();
        } else {
            q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quoteIdentifier(table), sets.join(QLatin1Char(',')), keyColumnSql()));
            for (const QVariant &v : std::as_const(values))
                q.addBindValue(v);
            q.addBindValue(m_editKey);
            if (!q.exec())
                throw toDatabaseError(q.lastError());
            // Zero rows means the row was deleted meanwhile; more than one means the key is not
            // unique in the table.
            const int n = q.numRowsAffected();
            if (n == 0)
                raiseRowGone();
            if (n != 1)
                throw DatabaseError(QStringLiteral("Ključ %1 ima v tabeli %2 več zapisov.").arg(m_editKey.toString(), table));
        }
        // A changed key column is followed by reading back with the buffer's key value; a rowid
        // does not change.
        key = byRowid ? m_editKey : buffer[m_ds.fieldByName(m_keyColumn).index()];
    }
    // stand on the row as it was stored (the table may have cut or changed its values)
    dropCaches();
    TableRow stored;
    if (!readByKey(key, stored))
        raiseRowGone();
    standOn(stored, -1);
    // Edit state is cleared only after success; a throw above leaves it for another try.
    m_editKey = QVariant();
    m_editOriginal.clear();
    emit m_ds.rowsChanged();
}

void TableSource::endEdit()
{
    m_editKey = QVariant();
    m_editOriginal.clear();
}

void TableSource::deleteCurrent()
{
    QSqlQuery q(QSqlDatabase::database(m_ds.connectionName()));
    // The current row is addressed by its key, as in write().
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(m_ds.TableName), keyColumnSql()));
    q.addBindValue(currentKey());
    if (!q.exec())
        throw toDatabaseError(q.lastError());
    // raiseRowGone throws when no row was deleted.
    if (q.numRowsAffected() == 0)
        raiseRowGone();
    // the row after it, else the one before
    dropCaches();
    QVariantMap binds;
    // m_row still holds the deleted row's order values, so the seek starts from its old place.
    auto rows = readTable(seekCondition(m_row.order, true, binds), binds, false, 1);
    // The row after takes the deleted one's position: deleting at 5 leaves the next row at 5, or
    // the previous at 4.
    int position = m_position;
    if (rows.empty()) {
        binds.clear();
        rows = readTable(seekCondition(m_row.order, false, binds), binds, true, 1);
        position = m_position > 0 ? m_position - 1 : -1;
    }
    if (rows.empty())
        standOnNothing();
    else
        standOn(rows.front(), position);
    setEof(!m_hasRow);
}

// ---------------------------------------------------------------------------------------------
// The cursor's SQL

// The table's order: its index fields, then the key, so that every row has one place.
QStringList TableSource::orderColumns() const
{
    QStringList cols;
    // Names are separated by ';', trimmed, with empty parts skipped; "name; city" gives name,
    // city, then the key.
    for (const QString &c : m_ds.IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        cols << c.trimmed();
    bool hasKey = false;
    for (const QString &c : std::as_const(cols))
        hasKey = hasKey || c.compare(m_keyColumn, Qt::CaseInsensitive) == 0;
    // Columns after the key's last occurrence are cut: "id;name" with key id orders by id alone.
    if (hasKey) {
        // the key ends the order: what follows it changes nothing
        while (cols.last().compare(m_keyColumn, Qt::CaseInsensitive) != 0)
            cols.removeLast();
    } else {
        cols << m_keyColumn;
    }
    return cols;
}

QString TableSource::keyColumnSql() const { return isRowid(m_keyColumn) ? m_keyColumn : quoteIdentifier(m_keyColumn); }

QString TableSource::tableSelect(const QString &where, bool descending, int limit, int offset) const
{
    // Each field is selected, followed by the order columns again, so readTable finds values at
    // 0..nf-1 and order values from nf on.
    QStringList cols;
    for (const auto &f : fields())
        cols << quoteIdentifier(f->FieldName);
    const QStringList order = orderColumns();
    QStringList orderBy;
    for (const QString &c : order) {
        const QString q = isRowid(c) ? c : quoteIdentifier(c);
        cols << q;
        // Descending reverses every column, the key too, so the order stays total.
        orderBy << q + (descending ? QStringLiteral(" DESC") : QString());
    }
    QString sql = QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + quoteIdentifier(m_ds.TableName);
    QStringList conds;
    if (!m_ds.Filter.trimmed().isEmpty())
        conds << QLatin1Char('(') + m_ds.Filter + QLatin1Char(')');
    if (!where.isEmpty())
        conds << QLatin1Char('(') + where + QLatin1Char(')');
    if (!conds.isEmpty())
        sql += QStringLiteral("\nWHERE ") + conds.join(QStringLiteral(" AND "));
    sql += QStringLiteral("\nORDER BY ") + orderBy.join(QLatin1Char(','));
    // A negative limit or offset leaves out its clause; every caller in this file passes a limit.
    if (limit >= 0)
        sql += QStringLiteral("\nLIMIT %1").arg(limit);
    if (offset >= 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    return sql;
}

std::vector<TableSource::TableRow> TableSource::readTable(const QString &where, const QVariantMap &binds, bool descending, int limit,
                                                          int offset) const
{
    QSqlDatabase db = QSqlDatabase::database(m_ds.connectionName());
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(m_ds.connectionName()));
    QSqlQuery q(db);
    // Rows are only read once, front to back.
    q.setForwardOnly(true);
    if (!q.prepare(tableSelect(where, descending, limit, offset)))
        throw toDatabaseError(q.lastError());
    // Filter parameters are bound first, then the caller's, whose names start with kqz_l, kqz_s or
    // kqz_key.
    bindAll(q, m_ds.FilterParams);
    bindAll(q, binds);
    if (!q.exec())
        throw toDatabaseError(q.lastError());
    std::vector<TableRow> rows;
    const auto &fs = fields();
    const int nf = int(fs.size());
    const int no = int(orderColumns().size());
    while (q.next()) {
        TableRow r;
        r.values.reserve(nf);
        for (int i = 0; i < nf; ++i)
            r.values << fs[size_t(i)]->fromEngine(q.value(i));
        r.order.reserve(no);
        for (int i = 0; i < no; ++i)
            r.order << q.value(nf + i);
        rows.push_back(std::move(r));
    }
    // next() also returns false on an error, so the error is checked after the loop.
    if (q.lastError().type() != QSqlError::NoError)
        throw toDatabaseError(q.lastError());
    return rows;
}

// The rows after (or before) a place in the order. NULL sorts first, as the engine sorts it;
// each column compares in its own collation, as ORDER BY does.
QString TableSource::seekCondition(const QVariantList &order, bool after, QVariantMap &binds) const
{
    // For columns (a, b, key), after gives (a > :a) OR (a = :a AND b > :b) OR (a = :a AND b = :b
    // AND key > :key). Each alternative binds its own names :kqz_s{i}_{j}.
    const QStringList cols = orderColumns();
    QStringList alternatives;
    for (int i = 0; i < cols.size() && i < order.size(); ++i) {
        QStringList parts;
        for (int j = 0; j <= i; ++j) {
            const QString c = isRowid(cols[j]) ? cols[j] : quoteIdentifier(cols[j]);
            const QString name = QStringLiteral(":kqz_s%1_%2").arg(i).arg(j);
            const bool null = order[j].isNull();
            if (!null)
                binds.insert(name, order[j]);
            if (j < i)
                parts << (null ? c + QStringLiteral(" IS NULL") : c + QStringLiteral(" = ") + name);
            else if (after)
                parts << (null ? c + QStringLiteral(" IS NOT NULL") : c + QStringLiteral(" > ") + name);
            else
                parts << (null ? QStringLiteral("0") : QLatin1Char('(') + c + QStringLiteral(" < ") + name + QStringLiteral(" OR ") + c + QStringLiteral(" IS NULL)"));
        }
        alternatives << QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    // An empty order matches no row.
    return alternatives.isEmpty() ? QStringLiteral("0") : alternatives.join(QStringLiteral(" OR "));
}

bool TableSource::readByKey(const QVariant &key, TableRow &row) const
{
    // A null key reads nothing and runs no query.
    if (key.isNull())
        return false;
    auto rows = readTable(keyColumnSql() + QStringLiteral(" = :kqz_key"), {{QStringLiteral(":kqz_key"), key}}, false, 1);
    if (rows.empty())
        return false;
    row = std::move(rows.front());
    return true;
}

// orderColumns always ends with the key column, so the last order value is the key.
QVariant TableSource::currentKey() const { return m_hasRow && !m_row.order.isEmpty() ? m_row.order.last() : QVariant(); }

void TableSource::standOn(const TableRow &row, int position)
{
    m_row = row;
    m_hasRow = true;
    m_position = position;
}

void TableSource::standOnNothing()
{
    m_row = TableRow();
    m_hasRow = false;
    m_position = -1;
}

qint64 TableSource::changeStamp() const
{
    // every row this connection inserted, changed or deleted counts, also through SQL
    return sqlite3_total_changes64(sqliteHandle(QSqlDatabase::database(m_ds.connectionName(), false)));
}

void TableSource::dropCaches()
{
    // Every stamp is set to -1, which no change count equals, so the next use rereads.
    m_ahead.clear();
    m_aheadStamp = -1;
    m_page.clear();
    m_pageStart = -1;
    m_pageStamp = -1;
    m_tableCount = -1;
    m_countStamp = -1;
}

void TableSource::raiseRowGone() const
{
    // Always throws; callers rely on it not returning.
    throw DatabaseError(QStringLiteral("Zapisa ni več v tabeli %1: medtem je bil zbrisan.").arg(m_ds.TableName));
}

} // namespace kqz
