/*
 * Supplies a lookup list's rows (a key and the text shown for it) to views in one of two ways. A
 * list whose SQL is a parameterless query ending in "ORDER BY" one column is paged: its query
 * becomes a subquery, and rows are read 128 at a time by LIMIT/OFFSET in the order of that column
 * and then the key. Counts and a key's place come from COUNT queries, and pages and key positions
 * are cached until refresh() sees the connection's change stamp move. Such paged models are shared
 * per query through weak pointers, and may get an index planned from the query's shape. Any other
 * list is fetched whole from its DataSet and copied into parallel key and text vectors.
 */
#include "lookupmodel.h"

#include <cmath>

#include "database.h"
#include "records.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kqz {

namespace {

// Page n holds rows n*128 to n*128+127; row 300, for example, is on page 2 at position 44.
constexpr int kPageRows = 128;
// At most 32 pages stay in memory; reading a 33rd drops the least recently used, and key positions
// are cleared once more than 32*128*4 = 16384 are held.
constexpr int kPagesKept = 32;
// Below this many rows a list is searched row by row and its table gets no index of ours.
constexpr int kSmallList = 2000;

// Maps a query's signature to its paged model without keeping the model alive; entries that have
// expired are erased when a paged model is destroyed.
QHash<QString, std::weak_ptr<LookupModel>> &sharedModels()
{
    static QHash<QString, std::weak_ptr<LookupModel>> models;
    return models;
}

// Only bare identifiers pass, because key, order and shown names are put into SQL text unquoted.
bool plainName(const QString &s)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(s).hasMatch();
}

// Splits at the commas that stand outside parentheses and quotes.
QStringList splitTopLevel(const QString &s)
{
    QStringList out;
    int depth = 0;
    QChar quote;
    qsizetype from = 0;
    // Characters inside quotes are skipped until the same quote closes, so "a, f(b, c), 'x,y'"
    // splits into "a", "f(b, c)" and "'x,y'".
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            out << s.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    // The piece after the last comma; an empty string yields one empty item.
    out << s.mid(from).trimmed();
    return out;
}

// Numbers go through double, so the integer 5 and 5.0 both show as "5"; NULL shows as an empty
// string.
QString textOf(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const int type = v.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::LongLong || type == QMetaType::Int)
        return QVariant(v.toDouble()).toString();
    return v.toString();
}

// Numbers are written with 17 significant digits so 42 and 42.0 share one entry; text gets an "s"
// in front so the text "42" never meets the number 42.
QString keyText(const QVariant &key)
{
    bool number = false;
    const double d = key.toDouble(&number);
    return number && key.metaType().id() != QMetaType::QString ? QString::number(d, 'g', 17) : QLatin1Char('s') + key.toString();
}

} // namespace

namespace {
// The list's SQL without its last line, when that line orders by one column; else empty.
QString orderedBy(const DataSet &list, const QString &keyField, const QStringList &shownFields, QString *inner)
{
    // Parameters, names that are not plain, or no shown fields leave the list to be copied
    // instead.
    if (list.kind() != DataSet::Kind::Query || !list.Params.isEmpty() || !plainName(keyField) || shownFields.isEmpty())
        return QString();
    for (const QString &f : shownFields)
        if (!plainName(f))
            return QString();
    QStringList lines = list.SQL;
    // Trailing blank lines are dropped so the ORDER BY line is the last line with text.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // Accepts "ORDER BY name" or "ORDER BY t.name ASC" and captures the column without its
    // qualifier; DESC or several columns do not match.
    static const QRegularExpression order(QStringLiteral("^\\s*ORDER\\s+BY\\s+(?:[A-Za-z_][A-Za-z0-9_]*\\.)?([A-Za-z_][A-Za-z0-9_]*)\\s*(?:ASC\\s*)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = lines.isEmpty() ? QRegularExpressionMatch() : order.match(lines.last());
    if (!m.hasMatch())
        return QString();
    // The rest becomes the subquery that the outer select orders by this column and the key.
    lines.removeLast();
    if (inner)
        *inner = lines.join(QLatin1Char('\n'));
    return m.captured(1);
}
} // namespace

// The same test forList() uses to choose paging, without keeping the inner SQL.
bool LookupModel::pageable(const DataSet &list, const QString &keyField, const QStringList &shownFields)
{
    return !orderedBy(list, keyField, shownFields, nullptr).isEmpty();
}

std::shared_ptr<LookupModel> LookupModel::forList(DataSet &list, const QString &keyField, const QStringList &shownFields)
{
    // A query ordered by one column of its own is read by SQL.
    QString inner;
    const QString orderColumn = orderedBy(list, keyField, shownFields, &inner);
    if (!orderColumn.isEmpty()) {
        // The connection, inner SQL, order, key and shown names joined by unit separators; two
        // lookups with the same signature share one model and its caches.
        const QString signature = list.connectionName() + QLatin1Char('\x1f') + inner + QLatin1Char('\x1f') + orderColumn.toLower() +
                                  QLatin1Char('\x1f') + keyField.toLower() + QLatin1Char('\x1f') + shownFields.join(QLatin1Char(';')).toLower();
        // lock() gives null once every user has released the model, and a new one is then built.
        if (auto shared = sharedModels().value(signature).lock())
            return shared;
        std::shared_ptr<LookupModel> model(new LookupModel);
        model->m_paged = true;
        model->m_connection = list.connectionName();
        model->m_inner = inner;
        model->m_orderColumn = orderColumn;
        model->m_keyColumn = keyField;
        model->m_shownColumns = shownFields;
        // a statement the engine refuses (a column the query does not give) is copied instead
        QSqlQuery check(QSqlDatabase::database(model->m_connection, false));
        // LIMIT 0 only makes the engine compile the statement; if it fails, the paged model is
        // dropped and the list is copied.
        if (check.prepare(model->outerSelect() + QStringLiteral(" LIMIT 0"))) {
            model->planIndex();
            sharedModels().insert(signature, model);
            return model;
        }
    }
    std::shared_ptr<LookupModel> model(new LookupModel);
    model->m_list = &list;
    model->m_keyField = keyField;
    model->m_shownFields = shownFields;
    // A copied model holds every row from the start.
    model->copyFrom();
    return model;
}

LookupModel::~LookupModel()
{
    // Copied models are never entered in the shared map.
    if (!m_paged)
        return;
    auto &models = sharedModels();
    // By now this model's own weak pointer has expired, so the loop removes its entry together
    // with any other stale ones.
    for (auto it = models.begin(); it != models.end();) {
        if (it->expired())
            it = models.erase(it);
        else
            ++it;
    }
}

// The index along the list's order (and key, the tie-break), limited to the list's rows: with
// it, counting, paging, finding a key's place and a typed beginning walk the index instead of
// sorting the table.
void LookupModel::planIndex()
{
    // Only "SELECT items FROM one_table [WHERE condition]" qualifies; joins or trailing clauses
    // leave the model without an index.
    static const QRegularExpression shape(QStringLiteral("^\\s*SELECT\\s+(.*?)\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:WHERE\\s+(.*?))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = shape.match(m_inner);
    if (!m.hasMatch())
        return;
    const QString table = m.captured(2);
    QString where = m.captured(3).simplified();
    // An index's WHERE must stand on its own, so conditions with parameters or subqueries get no
    // index.
    if (where.contains(QLatin1Char(':')) || where.contains(QLatin1Char('?')) || where.contains(QLatin1String("select"), Qt::CaseInsensitive))
        return;
    static const QRegularExpression aliased(QStringLiteral("^(.*)\\s+AS\\s+([A-Za-z_][A-Za-z0-9_]*)$"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_]*\\.)?([A-Za-z_][A-Za-z0-9_]*)$"));
    QString orderExpr, keyExpr;
    // Each select item is either "expression AS name" or a possibly qualified column; the
    // expressions giving the order and key columns are kept, e.g. "upper(t.name) AS name" gives
    // "upper(t.name)".
    for (const QString &item : splitTopLevel(m.captured(1))) {
        QString expr, name;
        if (const auto a = aliased.match(item); a.hasMatch()) {
            expr = a.captured(1).trimmed();
            name = a.captured(2);
        } else if (const auto c = column.match(item); c.hasMatch()) {
            expr = item;
            name = c.captured(1);
        } else {
            continue;
        }
        if (name.compare(m_orderColumn, Qt::CaseInsensitive) == 0)
            orderExpr = expr;
        if (name.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
            keyExpr = expr;
    }
    if (orderExpr.isEmpty() || keyExpr.isEmpty())
        return;
    // The table's own qualifier is removed ("t.name" becomes "name"), since an index names its
    // columns bare; any dot left points at another table, and no index is planned.
    const QRegularExpression qualifier(QStringLiteral("\\b") + QRegularExpression::escape(table) + QStringLiteral("\\."),
                                       QRegularExpression::CaseInsensitiveOption);
    orderExpr.remove(qualifier);
    keyExpr.remove(qualifier);
    where.remove(qualifier);
    if (orderExpr.contains(QLatin1Char('.')) || keyExpr.contains(QLatin1Char('.')) || where.contains(QLatin1Char('.')))
        return;
    // For example "(name, code) WHERE active = 1".
    const QString body = QStringLiteral("(%1, %2)").arg(orderExpr, keyExpr) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    // The name comes from the first 10 hex digits of the lowercased body's SHA-1, so the same
    // order, key and condition give the same name in every model and IF NOT EXISTS builds it once.
    const QByteArray digest = QCryptographicHash::hash(body.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    m_indexName = table.toLower() + QStringLiteral("_lookup_") + QString::fromLatin1(digest);
    m_indexSql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 %3").arg(m_indexName, table, body);
}

void LookupModel::ensureIndex() const
{
    if (m_indexChecked || m_indexSql.isEmpty())
        return;
    // Checked once per model, even when creating the index later fails.
    m_indexChecked = true;
    // rowCount() may itself run a COUNT query.
    if (rowCount() < kSmallList)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // Looking the name up first means an index that already exists costs no write.
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(m_indexName);
    if (q.exec() && q.next())
        return;
    // Without it the list still works, only slower (a read-only or busy database).
    QSqlQuery create(db);
    create.exec(m_indexSql);
}

qint64 LookupModel::stamp() const
{
    // rows written through this connection, and commits of any other
    sqlite3 *h = sqliteHandle(QSqlDatabase::database(m_connection, false));
    if (!h)
        return -1;
    qint64 version = 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("PRAGMA data_version")) && q.next())
        version = q.value(0).toLongLong();
    // a connection opened anew counts as changed
    return (sqlite3_total_changes64(h) << 20) ^ version ^ qint64(reinterpret_cast<quintptr>(h) << 8);
}

void LookupModel::dropCache() const
{
    m_count = -1;
    m_pages.clear();
    m_keyRows.clear();
}

void LookupModel::refresh()
{
    if (!m_paged) {
        beginResetModel();
        copyFrom();
        endResetModel();
        return;
    }
    const qint64 now = stamp();
    // Nothing changed since the count was taken: views keep their rows and the cached pages stay.
    if (now == m_stamp && m_count >= 0)
        return;
    beginResetModel();
    // Caches are dropped between the begin and end of the reset so views read again.
    dropCache();
    m_stamp = now;
    endResetModel();
}

void LookupModel::copyFrom()
{
    m_keys.clear();
    m_texts.clear();
    if (!m_list || !m_list->active())
        return;
    // Every row is fetched, 1024 at a time, before any is copied.
    while (m_list->canFetchMore())
        m_list->fetchMore(1024);
    Field *k = m_list->findField(m_keyField);
    QList<Field *> shown;
    // Shown fields the list lacks are skipped; without the key field the model stays empty.
    for (const QString &n : m_shownFields)
        if (Field *f = m_list->findField(n))
            shown << f;
    if (!k)
        return;
    const int rows = m_list->fetchedCount();
    m_keys.reserve(size_t(rows));
    m_texts.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList parts;
        for (Field *f : shown)
            parts << m_list->valueAt(r, f->index()).toString();
        m_texts << parts.join(QStringLiteral("  "));
        m_keys.push_back(m_list->valueAt(r, k->index()));
    }
}

int LookupModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_paged)
        return int(m_keys.size());
    // The count is kept until dropCache(); when no stamp is held yet, the first count records one
    // so refresh() has something to compare.
    if (m_count < 0) {
        // views ask while they paint: a list that cannot be read shows no rows
        if (m_stamp < 0)
            m_stamp = stamp();
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM (\n") + m_inner + QStringLiteral("\n)"));
        // A failed count is not kept, so the next call asks again.
        if (!q.exec() || !q.next())
            return 0;
        m_count = q.value(0).toInt();
    }
    return m_count;
}

QString LookupModel::outerSelect() const
{
    // Key at position 0, order column at 1 and shown columns from 2, as page() reads them;
    // ordering by the key as well gives ties a fixed order, so OFFSET pages neither overlap nor
    // skip rows.
    QStringList columns{m_keyColumn, m_orderColumn};
    columns << m_shownColumns;
    return QStringLiteral("SELECT %1 FROM (\n%2\n) ORDER BY %3, %4").arg(columns.join(QStringLiteral(", ")), m_inner, m_orderColumn, m_keyColumn);
}

const LookupModel::Page &LookupModel::page(int number) const
{
    auto it = m_pages.find(number);
    if (it != m_pages.end()) {
        // A hit marks the page as the most recently used.
        it->used = ++m_clock;
        return *it;
    }
    ensureIndex();
    if (m_pages.size() >= kPagesKept) {
        auto oldest = m_pages.begin();
        for (auto p = m_pages.begin(); p != m_pages.end(); ++p)
            if (p->used < oldest->used)
                oldest = p;
        m_pages.erase(oldest);
    }
    if (m_keyRows.size() > kPagesKept * kPageRows * 4)
        m_keyRows.clear();
    Page page;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // Page 3, for example, reads LIMIT 128 OFFSET 384.
    q.prepare(outerSelect() + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPageRows).arg(qint64(number) * kPageRows));
    if (!q.exec())
        throw toDatabaseError(q.lastError());
    // Each key read is recorded with its absolute row, so rowOfKey() can answer without a query.
    int row = number * kPageRows;
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < m_shownColumns.size(); ++i)
            parts << textOf(q.value(2 + i));
        const QVariant key = q.value(0);
        page.keys.push_back(key);
        page.texts << parts.join(QStringLiteral("  "));
        m_keyRows.insert(keyText(key), row++);
    }
    // next() also returns false on an error, so the query's error is checked after the loop.
    if (q.lastError().type() != QSqlError::NoError)
        throw toDatabaseError(q.lastError());
    page.used = ++m_clock;
    return *m_pages.insert(number, std::move(page));
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    // Only column 0 with the display or edit role has data.
    if (!index.isValid() || index.column() != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int row = index.row();
    if (!m_paged)
        return row >= 0 && row < m_texts.size() ? QVariant(m_texts[row]) : QVariant();
    if (row < 0 || row >= rowCount())
        return QVariant();
    try {
        // Row 300 is read from page 2 at position 44.
        const Page &p = page(row / kPageRows);
        const int at = row % kPageRows;
        return at < p.texts.size() ? QVariant(p.texts[at]) : QVariant();
    } catch (const std::exception &) {
        // views ask while they paint: a row that cannot be read shows empty
        return QVariant();
    }
}

QVariant LookupModel::keyAt(int row) const
{
    if (!m_paged)
        return row >= 0 && row < int(m_keys.size()) ? m_keys[size_t(row)] : QVariant();
    if (row < 0 || row >= rowCount())
        return QVariant();
    // Unlike data(), a database error here reaches the caller.
    const Page &p = page(row / kPageRows);
    const size_t at = size_t(row % kPageRows);
    return at < p.keys.size() ? p.keys[at] : QVariant();
}

// NULL never equals anything; when either side is text both are compared as text, so the text
// "6600" equals the number 6600, and otherwise as numbers, so 5 equals 5.0.
bool LookupModel::sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    const bool text = a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString;
    return text ? a.toString() == b.toString() : a.toDouble() == b.toDouble();
}

int LookupModel::countBefore(const QVariant &orderValue, const QVariant &key) const
{
    auto count = [this](const QString &condition, const QVariantList &values) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM (\n") + m_inner + QStringLiteral("\n) WHERE ") + condition);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            throw toDatabaseError(q.lastError());
        return q.value(0).toInt();
    };
    const QString o = m_orderColumn, k = m_keyColumn;
    // NULL stands first in the order
    if (orderValue.isNull())
        return count(QStringLiteral("%1 IS NULL AND %2 < ?").arg(o, k), {key});
    // The row's place in the order "order column, key", with NULL first, is the sum of the rows
    // with a NULL order value, the rows with a smaller one, and the rows with the same one and a
    // smaller key; for (NULL,1), (A,2), (B,3), (B,7), the row (B,7) gets 1+1+1 = 3. A NULL order
    // value counts only the NULL rows with smaller keys.
    return count(QStringLiteral("%1 IS NULL").arg(o), {}) + count(QStringLiteral("%1 < ?").arg(o), {orderValue}) +
           count(QStringLiteral("%1 = ? AND %2 < ?").arg(o, k), {orderValue, key});
}

int LookupModel::rowOfKey(const QVariant &key) const
{
    // A NULL key has no row.
    if (key.isNull())
        return -1;
    if (!m_paged) {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (sameKey(m_keys[i], key))
                return int(i);
        return -1;
    }
    if (rowCount() == 0)
        return -1;
    // Answered from the keys of pages already read, or from earlier lookups.
    const auto known = m_keyRows.constFind(keyText(key));
    if (known != m_keyRows.constEnd())
        return *known;
    ensureIndex();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1, %2 FROM (\n%3\n) WHERE %2 = :lookup_key LIMIT 1").arg(m_orderColumn, m_keyColumn, m_inner));
    const auto find = [&q](const QVariant &k) {
        q.bindValue(QStringLiteral(":lookup_key"), k);
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        return q.next();
    };
    // A list whose codes are text ("6600") is the list of a field that holds them as numbers:
    // the engine compares a number with such a column as text, so a whole number is also looked
    // for as the text it is written as, as sameKey() takes it.
    bool found = find(key);
    if (!found && key.metaType().id() != QMetaType::QString && key.canConvert<double>()) {
        const double d = key.toDouble();
        // Only a finite whole number below 1e15 is retried, so its conversion to qint64 is exact:
        // 6600.0 is looked for as "6600", and 6600.5 is not retried.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            found = find(QString::number(qint64(d)));
    }
    if (!found)
        return -1;
    // The place is counted from the order value and key of the row the last successful search
    // found.
    const int row = countBefore(q.value(0), q.value(1));
    // Kept under the key as asked for, so the number 6600 is remembered even when it was found as
    // the text "6600".
    m_keyRows.insert(keyText(key), row);
    return row;
}

// The first row whose order value is at or after `value`; its key through `key`.
int LookupModel::firstFrom(const QString &value, QVariant *key) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1, %2 FROM (\n%3\n) WHERE %2 >= :lookup_from ORDER BY %2, %1 LIMIT 1").arg(m_keyColumn, m_orderColumn, m_inner));
    q.bindValue(QStringLiteral(":lookup_from"), value);
    if (!q.exec())
        throw toDatabaseError(q.lastError());
    if (!q.next())
        return -1;
    *key = q.value(0);
    // -1 when no row stands at or after the value, 1 when the first such row's order text begins
    // with it (ignoring case), and 0 when it does not.
    return textOf(q.value(1)).startsWith(value, Qt::CaseInsensitive) ? 1 : 0;
}

int LookupModel::findText(const QString &begin) const
{
    // Empty text matches nothing.
    if (begin.isEmpty())
        return -1;
    const int rows = rowCount();
    // Searching the index only helps when the text shown is the order column itself.
    const bool byOrder = m_paged && m_shownColumns.size() == 1 && m_shownColumns.first().compare(m_orderColumn, Qt::CaseInsensitive) == 0;
    // Other lists, and lists under 2000 rows, are searched through data(), which may read pages.
    if (!byOrder || rows < kSmallList) {
        for (int r = 0; r < rows; ++r)
            if (data(index(r), Qt::DisplayRole).toString().startsWith(begin, Qt::CaseInsensitive))
                return r;
        return -1;
    }
    ensureIndex();
    // The list is ordered by the text shown: a beginning as typed, and in the usual cases of
    // its letters, is found where the index places it; the earliest of them is the first.
    const QString lower = begin.toLower();
    // For "aNa" the tries are "aNa", "ANa", "Ana", "ANA" and "ana"; duplicates are removed next.
    QStringList tries{begin, begin.left(1).toUpper() + begin.mid(1), begin.left(1).toUpper() + lower.mid(1), begin.toUpper(), lower};
    tries.removeDuplicates();
    QVariantList hits;
    for (const QString &t : tries) {
        QVariant key;
        if (firstFrom(t, &key) == 1)
            hits << key;
    }
    // One hit: its row.
    if (hits.size() == 1)
        return rowOfKey(hits.first());
    // Several hits: the one earliest in the order (order column, then key) is taken.
    if (hits.size() > 1) {
        QStringList marks;
        for (int i = 0; i < hits.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("SELECT %1 FROM (\n%2\n) WHERE %1 IN (%3) ORDER BY %4, %1 LIMIT 1")
                      .arg(m_keyColumn, m_inner, marks.join(QLatin1Char(',')), m_orderColumn));
        for (const QVariant &k : hits)
            q.addBindValue(k);
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        return q.next() ? rowOfKey(q.value(0)) : -1;
    }
    // Any other mix of cases: along the order until the first row that begins so.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Compares the first begin.size() characters in upper case along the order, so a mix like
    // "AnA" is found too, though without the index's help.
    q.prepare(QStringLiteral("SELECT %1 FROM (\n%2\n) WHERE upper(substr(%3, 1, %4)) = :lookup_begin ORDER BY %3, %1 LIMIT 1")
                  .arg(m_keyColumn, m_inner, m_orderColumn)
                  .arg(begin.size()));
    q.bindValue(QStringLiteral(":lookup_begin"), begin.toUpper());
    if (!q.exec())
        throw toDatabaseError(q.lastError());
    return q.next() ? rowOfKey(q.value(0)) : -1;
}

// Rows held in memory: every row for a copied list, the rows of the cached pages for a paged one.
int LookupModel::rowsHeld() const
{
    if (!m_paged)
        return int(m_keys.size());
    int n = 0;
    for (const Page &p : m_pages)
        n += int(p.keys.size());
    return n;
}

} // namespace kqz
