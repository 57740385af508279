// The rows a dataset holds: a query's rows, fetched as they are needed, so a long list opens
// without loading all of it; and the rows of an in-memory dataset.

#include "rowsource.h"

#include "database.h"
#include "errors.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace kqz {

namespace {

// The statement without its final ORDER BY, which changes the order of the rows but not how
// many there are (the engine would sort them all just to count them). Kept whole when the
// ORDER BY is not at the top level or a LIMIT or OFFSET follows it.
QString withoutFinalOrder(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("(^|\\n)\\s*ORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("\\b(LIMIT|OFFSET)\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype at = -1;
    for (auto it = orderBy.globalMatch(sql); it.hasNext();)
        at = it.next().capturedStart();
    if (at < 0)
        return sql;
    const QString head = sql.left(at);
    if (head.count(QLatin1Char('(')) != head.count(QLatin1Char(')')) || sql.mid(at).contains(limit))
        return sql;
    return head;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Held rows: moving over them by their place

bool HeldRowsSource::isEmpty()
{
    fetchUntil(0);
    return m_rows.empty();
}

void HeldRowsSource::scrollTo(int row)
{
    m_ds.checkBrowseMode();
    fetchUntil(row);
    if (m_rows.empty()) {
        setBof(true);
        setEof(true);
        m_current = -1;
        return;
    }
    row = std::clamp(row, 0, m_rows.size() - 1);
    beforeScroll();
    m_current = row;
    afterScroll();
    fireDataChange(nullptr);
}

void HeldRowsSource::first()
{
    scrollTo(0);
    setBof(true);
    setEof(m_rows.empty());
}

void HeldRowsSource::next()
{
    fetchUntil(m_current + 1);
    if (m_current + 1 >= m_rows.size()) {
        m_ds.checkBrowseMode();
        setEof(true);
        return;
    }
    scrollTo(m_current + 1);
    setBof(false);
    setEof(false);
}

void HeldRowsSource::prior()
{
    if (m_current <= 0) {
        m_ds.checkBrowseMode();
        setBof(true);
        return;
    }
    scrollTo(m_current - 1);
    setBof(false);
    setEof(false);
}

void HeldRowsSource::last()
{
    fetchUntil(INT_MAX - 1);
    scrollTo(m_rows.size() - 1);
    setEof(true);
    setBof(m_rows.empty());
}

bool HeldRowsSource::moveTo(int row)
{
    fetchUntil(row);
    if (row < 0 || row >= m_rows.size())
        return false;
    if (row != m_current)
        scrollTo(row);
    setBof(row == 0);
    setEof(false);
    return true;
}

bool HeldRowsSource::locate(const QList<Field *> &fields, const QVariantList &want)
{
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= m_rows.size())
            return false;
        bool match = true;
        for (int j = 0; match && j < fields.size(); ++j)
            match = sameValue(m_rows.value(i, fields[j]->index()), want[j]);
        if (match) {
            moveTo(i);
            return true;
        }
    }
}

QVariantList HeldRowsSource::beginEdit(bool &changed)
{
    changed = false;
    return m_rows.row(m_current);
}

// ---------------------------------------------------------------------------------------------
// A query

void QuerySource::open()
{
    m_rows.clear();
    m_count = -1;
    m_query.reset();
    m_allFetched = true;
    runQuery();
    setStateQuietly(DataSetState::Browse);
    try {
        fetchFirst();
    } catch (...) {
        m_query.reset();
        setStateQuietly(DataSetState::Inactive);
        throw;
    }
    typeByValues();
    m_current = m_rows.empty() ? -1 : 0;
}

void QuerySource::close()
{
    m_query.reset();
    m_rows.clear();
    m_current = -1;
    m_count = -1;
}

void QuerySource::refresh()
{
    QVariant key;
    Field *k = m_ds.findField(m_ds.KeyField);
    if (m_current >= 0 && k)
        key = m_rows.value(m_current, k->index());
    m_rows.clear();
    m_count = -1;
    runQuery();
    fetchFirst();
    typeByValues();
    m_current = m_rows.empty() ? -1 : 0;
    emit m_ds.rowsChanged();
    emit m_ds.resultChanged();
    if (!key.isNull() && (k = m_ds.findField(m_ds.KeyField)))
        locate({k}, {key});
    setBof(m_current <= 0);
    setEof(m_rows.empty());
    fireDataChange(nullptr);
}

QString QuerySource::selectSql() const { return m_ds.SQL.join(QLatin1Char('\n')); }

void QuerySource::runQuery()
{
    QSqlDatabase db = QSqlDatabase::database(m_ds.connectionName());
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(m_ds.connectionName()));
    m_query = std::make_unique<QSqlQuery>(db);
    m_query->setForwardOnly(true);
    if (!m_query->prepare(selectSql()))
        throw toDatabaseError(m_query->lastError());
    bindAll(*m_query, m_ds.Params);
    if (!m_query->exec())
        throw toDatabaseError(m_query->lastError());
    m_allFetched = false;

    // field types from the declared column types where the engine knows them; a column
    // without one (an expression) is typed by its values once the first rows are read
    const QSqlRecord rec = m_query->record();
    sqlite3_stmt *stmt = RowCursor::statementOf(*m_query);
    QList<FieldDef> defs;
    QList<bool> byValue;
    for (int i = 0; i < rec.count(); ++i) {
        const char *decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        if (decl) {
            defs << defFromDeclaredType(rec.fieldName(i), QString::fromUtf8(decl));
            byValue << false;
        } else {
            FieldDef d;
            d.name = rec.fieldName(i);
            d.type = FieldType::String;
            defs << d;
            byValue << true;
        }
    }
    defineFields(defs, byValue);
}

// An expression column that holds numbers is a number field: formats, alignment and sums
// treat it so. It is decided anew at every open, from the rows read first.
void QuerySource::typeByValues()
{
    for (auto &f : fields()) {
        if (!f->typedByValue())
            continue;
        bool number = false, text = false;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QVariant v = m_rows.value(r, f->index());
            if (v.isNull())
                continue;
            (isNumericValue(v) ? number : text) = true;
        }
        FieldDef d;
        d.name = f->FieldName;
        d.type = number && !text ? FieldType::Float : FieldType::String;
        redefineField(*f, d, true);
    }
}

// The current record's row at once, the others as they are asked for: a filter that few rows
// pass (a register's payers among 100 000 persons) would otherwise read through the whole table
// for a chunk at every open. A column typed by its values takes its type from the first chunk.
void QuerySource::fetchFirst()
{
    for (const auto &f : fields())
        if (f->typedByValue()) {
            fetchUntil(0);
            return;
        }
    if (m_rows.empty())
        fetchMore(1);
}

void QuerySource::fetchUntil(int row)
{
    while (m_query && !m_allFetched && m_rows.size() <= row)
        fetchMore(std::max(kFetchChunk, row + 1 - m_rows.size()));
}

int QuerySource::fetchMore(int rows)
{
    if (!m_query || m_allFetched)
        return 0;
    int got = 0;
    const auto &fs = fields();
    while (got < rows) {
        if (!m_query->next()) {
            // the end of the rows, or a step that failed: a failure is never a short list
            const QSqlError error = m_query->lastError();
            m_allFetched = true;
            m_query.reset();
            if (error.type() != QSqlError::NoError) {
                if (got)
                    emit m_ds.rowsChanged();
                throw toDatabaseError(error);
            }
            break;
        }
        QVariantList row;
        row.reserve(int(fs.size()));
        for (size_t i = 0; i < fs.size(); ++i)
            row << fs[i]->fromEngine(m_query->value(int(i)));
        m_rows.append(row);
        ++got;
    }
    if (m_allFetched)
        m_count = m_rows.size();
    if (got)
        emit m_ds.rowsChanged();
    return got;
}

int QuerySource::recordCount()
{
    if (m_count >= 0)
        return m_count;
    if (m_allFetched)
        return m_count = m_rows.size();
    QSqlQuery q(QSqlDatabase::database(m_ds.connectionName()));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM (\n") + withoutFinalOrder(selectSql()) + QStringLiteral("\n)"));
    bindAll(q, m_ds.Params);
    if (!q.exec() || !q.next())
        throw toDatabaseError(q.lastError());
    return m_count = q.value(0).toInt();
}

sqlite3_stmt *QuerySource::pendingStatement() const { return m_query && !m_allFetched ? RowCursor::statementOf(*m_query) : nullptr; }

// ---------------------------------------------------------------------------------------------
// An in-memory record set

void MemorySource::open()
{
    m_rows.clear();
    m_count = -1;
    defineFields(memoryDefs(), {});
    setStateQuietly(DataSetState::Browse);
    m_current = m_rows.empty() ? -1 : 0;
}

void MemorySource::close()
{
    m_rows.clear();
    m_current = -1;
    m_count = -1;
}

void MemorySource::refresh() { fireDataChange(nullptr); }

int MemorySource::recordCount()
{
    if (m_count >= 0)
        return m_count;
    return m_count = m_rows.size();
}

std::function<void()> MemorySource::remember()
{
    return [this, rows = m_rows, current = m_current, count = m_count] {
        m_rows = rows;
        m_current = current;
        m_count = count;
    };
}

void MemorySource::write(DataSetState state, const QVariantList &buffer)
{
    if (state == DataSetState::Insert) {
        const int at = m_current < 0 ? 0 : m_current + 1;
        m_rows.insert(at, buffer);
        m_current = at;
        m_count = m_rows.size();
        emit m_ds.rowsChanged();
    } else {
        m_rows.replace(m_current, buffer);
    }
}

void MemorySource::deleteCurrent()
{
    m_rows.erase(m_current);
    if (m_count > 0)
        --m_count;
    if (m_current >= m_rows.size())
        m_current = m_rows.size() - 1;
    setEof(m_rows.empty());
}

} // namespace kqz
