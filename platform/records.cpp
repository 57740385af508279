// The dataset: its states, its events, the record being edited and the savepoint of a post, over
// the rows of its source (rowsource.h: a table, a query or rows held in memory). The contract is
// the one written in records.h.

#include "records.h"

#include "database.h"
#include "errors.h"
#include "rowsource.h"

#include <algorithm>
#include <exception>

namespace kqz {

namespace {

// Edit and Insert are the two states in which m_buffer holds the record, so reads, writes, post,
// cancel and checkBrowseMode all branch on this test.
bool editingState(DataSetState s) { return s == DataSetState::Edit || s == DataSetState::Insert; }

// Memory, and any Kind value outside the three cases, falls out of the switch and gets a
// MemorySource.
std::unique_ptr<RowSource> sourceOf(DataSet &data, DataSet::Kind kind)
{
    switch (kind) {
    case DataSet::Kind::Table:
        return std::make_unique<TableSource>(data);
    case DataSet::Kind::Query:
        return std::make_unique<QuerySource>(data);
    case DataSet::Kind::Memory:
        break;
    }
    return std::make_unique<MemorySource>(data);
}

} // namespace

// The source is handed the dataset while it is still being built; m_kind and m_connection are
// declared before m_source, so they are already set when sourceOf runs.
DataSet::DataSet(Kind kind, QObject *parent, const QString &connectionName)
    : QObject(parent), m_kind(kind), m_connection(connectionName), m_source(sourceOf(*this, kind))
{
}

// Defaulted here, where rowsource.h makes RowSource complete, so the unique_ptr can destroy it;
// the header only declares RowSource.
DataSet::~DataSet() = default;

void DataSet::addFieldDef(const FieldDef &def) { m_memoryDefs.append(def); }

Field *DataSet::findField(const QString &name) const
{
    // Only the first of several equal names is indexed by defineFields, so a duplicate column name
    // finds the first field; retired fields are not indexed and give nullptr.
    auto it = m_fieldIndex.constFind(name.toLower());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

Field &DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName().isEmpty() ? TableName : objectName(), name));
    return *f;
}

void DataSet::setState(DataSetState s)
{
    // Signals only on a real change; open() emits stateChanged itself because it does not pass
    // through here.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void DataSet::fireDataChange(Field *f)
{
    // The callback runs before the dataChanged signal.
    if (OnDataChange)
        OnDataChange(f);
    emit dataChanged(f);
}

// Fields keep their objects: one of the same name takes the new structure and keeps what the
// windows set on it; a new name gets a new object; one no longer there is retired, not freed.
void DataSet::defineFields(const QList<FieldDef> &defs, const QList<bool> &typedByValue)
{
    std::vector<std::unique_ptr<Field>> old;
    // After the swap m_fields is empty and old holds every existing field, to be claimed by name
    // below.
    old.swap(m_fields);
    m_fieldIndex.clear();
    for (int i = 0; i < defs.size(); ++i) {
        std::unique_ptr<Field> f;
        // A claimed entry is left null by the move, so a second definition with the same name
        // cannot take the same object again.
        for (auto &o : old)
            if (o && o->FieldName.compare(defs[i].name, Qt::CaseInsensitive) == 0) {
                f = std::move(o);
                break;
            }
        // A field dropped by an earlier re-open and named again comes back as the same object and
        // leaves the retired list.
        for (auto it = m_retired.begin(); !f && it != m_retired.end(); ++it)
            if ((*it)->FieldName.compare(defs[i].name, Qt::CaseInsensitive) == 0) {
                f = std::move(*it);
                m_retired.erase(it);
                break;
            }
        // typedByValue may be shorter than defs; a missing entry counts as false.
        const bool byValue = i < typedByValue.size() && typedByValue[i];
        if (f)
            f->redefine(defs[i], i, byValue);
        else {
            f = std::make_unique<Field>(this, defs[i], i);
            f->m_typedByValue = byValue;
        }
        // For defs "ID" and "id" the index keeps "id" -> 0, the first one.
        if (!m_fieldIndex.contains(defs[i].name.toLower()))
            m_fieldIndex.insert(defs[i].name.toLower(), i);
        m_fields.push_back(std::move(f));
    }
    // Fields no definition claimed are moved to m_retired instead of being destroyed, so Field
    // pointers held elsewhere stay valid.
    for (auto &o : old)
        if (o)
            m_retired.push_back(std::move(o));
}


// ---------------------------------------------------------------------------------------------
// Lifecycle

void DataSet::open()
{
    if (active())
        return;
    // Any buffer left from before is dropped before the source reads its rows.
    m_buffer.clear();
    m_modified = false;
    m_source->open();
    m_bof = true;
    // An empty result starts with both bof and eof set.
    m_eof = isEmpty();
    emit stateChanged();
    emit rowsChanged();
    emit resultChanged();
    if (AfterOpen)
        AfterOpen(*this);
    fireDataChange(nullptr);
}

void DataSet::close()
{
    if (!active())
        return;
    // BeforeClose runs while still active; if it throws, nothing is closed and the dataset stays
    // open.
    if (BeforeClose)
        BeforeClose(*this);
    m_source->close();
    m_buffer.clear();
    m_modified = false;
    setState(DataSetState::Inactive);
    emit rowsChanged();
    emit resultChanged();
}

void DataSet::refresh()
{
    if (!active())
        return;
    // A pending edit is posted or cancelled first, so the source's re-read never drops an edit
    // buffer silently.
    checkBrowseMode();
    m_source->refresh();
}

// ---------------------------------------------------------------------------------------------
// Reading

bool DataSet::isEmpty() { return m_source->isEmpty(); }

int DataSet::recordCount()
{
    if (!active())
        return 0;
    return m_source->recordCount();
}

int DataSet::fetchedCount() const { return m_source->fetchedCount(); }

bool DataSet::canFetchMore() const { return m_source->canFetchMore(); }

int DataSet::fetchMore(int rows) { return m_source->fetchMore(rows); }

int DataSet::recNo() const { return m_source->recNo(); }

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    // Negative rows and out-of-range field indexes give a null value; an upper bound on the row is
    // left to the source.
    if (row < 0 || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    return m_source->valueAt(row, fieldIndex);
}

QVariant DataSet::currentValue(int index) const
{
    // While editing, values come from the buffer, not the source row; an index past the buffer
    // reads as null.
    if (editingState(m_state))
        return index < m_buffer.size() ? m_buffer[index] : QVariant();
    return m_source->currentValue(index);
}

void DataSet::setCurrentValue(int index, const QVariant &v)
{
    if (!editingState(m_state))
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Both sameValue and equal nullness are needed to skip, so replacing a null with a value that
    // sameValue counts as equal is still stored and reported.
    if (sameValue(m_buffer[index], v) && m_buffer[index].isNull() == v.isNull())
        return;
    m_buffer[index] = v;
    // Marks the record so checkBrowseMode posts it rather than cancelling it.
    m_modified = true;
    // the field object outlives whatever the handlers do (move, close, re-open)
    fireDataChange(m_fields[size_t(index)].get());
}

// ---------------------------------------------------------------------------------------------
// Navigation

void DataSet::first() { m_source->first(); }

void DataSet::next() { m_source->next(); }

void DataSet::prior() { m_source->prior(); }

void DataSet::last() { m_source->last(); }

bool DataSet::moveTo(int row) { return m_source->moveTo(row); }

bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    // With several names the value must carry a list, e.g. locate("A;B", QVariantList{1, 2})
    // wrapped in a QVariant.
    if (fieldName.contains(QLatin1Char(';')))
        return locate(fieldName, value.toList());
    return locate(fieldName, QVariantList{value});
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values)
{
    // A pending edit is finished first, so locating never carries an edit buffer to another row.
    checkBrowseMode();
    QList<Field *> fields;
    // Names are trimmed and empty parts skipped: "A; B;" gives two fields; an unknown name throws
    // from fieldByName.
    for (const QString &n : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields << &fieldByName(n.trimmed());
    // Two fields with one value, or no field at all, is an error rather than a failed search.
    if (fields.isEmpty() || fields.size() != values.size())
        throw DatabaseError(QStringLiteral("Locate: %1 fields, %2 values").arg(fields.size()).arg(values.size()));
    QVariantList want;
    // A value the field cannot coerce can match no row, so it counts as not found; only
    // Error-derived exceptions are caught here.
    try {
        for (int i = 0; i < fields.size(); ++i)
            want << fields[i]->coerce(values[i]);
    } catch (const Error &) {
        return false;
    }
    return m_source->locate(fields, want);
}

// ---------------------------------------------------------------------------------------------
// Editing

void DataSet::addControl(RecordControl *control)
{
    // Duplicates are ignored, so each control hands over once per updateRecord.
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

void DataSet::removeControl(RecordControl *control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void DataSet::updateRecord()
{
    // A hand-over may change fields that other controls show, or even unbind one: walk a copy
    // and skip what has gone meanwhile.
    const std::vector<RecordControl *> controls = m_controls;
    // Only the first failure is kept and rethrown after every control has had its turn; later ones
    // are dropped.
    std::exception_ptr first;
    for (RecordControl *c : controls) {
        if (std::find(m_controls.begin(), m_controls.end(), c) == m_controls.end())
            continue;
        try {
            c->handOver();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void DataSet::checkBrowseMode()
{
    if (editingState(m_state)) {
        // Hand-overs come first so that changes still held by controls set m_modified before
        // choosing post or cancel; if one is refused, the state stays as it is.
        updateRecord();
        if (m_modified)
            post();
        else
            cancel();
    }
}


void DataSet::append()
{
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!m_source->writable())
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // An edit in progress is finished first; if its post fails, the append stops here.
    checkBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    // One null per field, so every index a field holds is in range.
    m_buffer = QVariantList();
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_buffer << QVariant();
    m_modified = false;
    // Insert is set before OnNewRecord, since setCurrentValue throws outside edit or insert and
    // the handler may fill in defaults.
    setState(DataSetState::Insert);
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
    fireDataChange(nullptr);
}

void DataSet::edit()
{
    if (editingState(m_state))
        return;
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!m_source->writable())
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // Editing an empty dataset turns into an append.
    if (isEmpty()) {
        append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    bool changed = false;
    // The source returns the record to edit and sets changed; a whole-record data change is fired
    // only when it does.
    m_buffer = m_source->beginEdit(changed);
    m_modified = false;
    setState(DataSetState::Edit);
    if (changed)
        fireDataChange(nullptr);
    if (AfterEdit)
        AfterEdit(*this);
}

void DataSet::post()
{
    if (!editingState(m_state))
        return;
    updateRecord();
    if (BeforePost)
        BeforePost(*this);
    // A missing required value throws while the record is still in edit or insert and before
    // anything is written.
    for (const auto &f : m_fields)
        if (f->Required && m_buffer[f->index()].isNull())
            throw DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName));

    // What to go back to when the write or the after-post step fails.
    const DataSetState state = m_state;
    const QVariantList buffer = m_buffer;
    // Taken before the write, so that restore can also put back the source's own rows.
    const std::function<void()> restoreRows = m_source->remember();
    auto restore = [&] {
        m_state = state;
        m_buffer = buffer;
        m_modified = true;
        restoreRows();
        emit stateChanged();
        emit rowsChanged();
    };

    // The savepoint may be null; write, AfterPost and commit all sit in one try, so a failure in
    // any of them releases the savepoint uncommitted, restores state, buffer and rows, and
    // rethrows.
    std::unique_ptr<Transaction> savepoint = m_source->savepoint();
    try {
        m_source->write(m_state, m_buffer);
        m_modified = false;
        // Browse is set before AfterPost, so the handler sees the posted state; restore brings
        // back Edit or Insert when it throws.
        setState(DataSetState::Browse);
        if (AfterPost)
            AfterPost(*this);
        if (savepoint)
            savepoint->commit();
    } catch (...) {
        savepoint.reset();
        restore();
        throw;
    }
    // The data change is reported only after a commit went through.
    fireDataChange(nullptr);
}

void DataSet::cancel()
{
    if (!editingState(m_state))
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    m_buffer.clear();
    m_modified = false;
    m_source->endEdit();
    setState(DataSetState::Browse);
    if (AfterCancel)
        AfterCancel(*this);
    fireDataChange(nullptr);
}

void DataSet::deleteRecord()
{
    // A record that was never written is just discarded.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!m_source->writable())
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (isEmpty())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // An edit in progress is dropped, not posted, before its row is deleted.
    if (m_state == DataSetState::Edit)
        cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    m_source->deleteCurrent();
    emit rowsChanged();
    if (AfterDelete)
        AfterDelete(*this);
    fireDataChange(nullptr);
}

// ---------------------------------------------------------------------------------------------
// RowPass

RowPass::RowPass(DataSet &data) : m_data(data)
{
    if (!m_data.active())
        m_data.open();
    // A source without held rows is walked with the dataset's own navigation.
    m_walk = m_data.m_source->heldRows() == nullptr;
    // A query holds its first chunk before the pass: a short one is then walked whole and stays
    // open after it.
    if (!m_walk && m_data.fetchedCount() < kFetchChunk && m_data.canFetchMore())
        m_data.fetchMore(kFetchChunk - m_data.fetchedCount());
}

RowPass::~RowPass()
{
    // The rows read past the fetched ones are not the dataset's: it cannot go back over them.
    if (m_cursor) {
        try {
            // The close exists only for a pass that reached the engine's statement; a destructor
            // must not throw, so failures are swallowed.
            m_data.close();
        } catch (...) {
        }
    }
}

bool RowPass::next()
{
    if (m_end)
        return false;
    if (m_walk) {
        // In walk mode m_row only marks that the first row has been reached.
        if (m_row < 0) {
            m_row = 0;
            m_data.first();
        } else {
            m_data.next();
        }
        m_end = m_data.eof();
        return !m_end;
    }
    if (!m_cursor) {
        // The statement stands on the last row fetched; one fetched row at least, so that the
        // engine's cursor never starts on a row the driver still holds back.
        const RowStore &held = *m_data.m_source->heldRows();
        if (held.empty())
            m_data.fetchMore(1);
        // With three held rows, m_row goes 0, 1, 2; the fourth call takes it to 3 and leaves the
        // held rows.
        if (++m_row < held.size())
            return true;
        sqlite3_stmt *stmt = m_data.m_source->pendingStatement();
        // Without a statement each row is fetched into the dataset: with three held rows, m_row is
        // already 3 and fetchMore puts the new row at index 3, where value() reads it.
        if (!stmt) {
            // Not SQLite underneath: fetched as the dataset fetches.
            if (m_data.fetchMore(1) > 0)
                return true;
            m_end = true;
            return false;
        }
        m_cursor = std::make_unique<RowCursor>(stmt);
        // m_row no longer indexes held rows; value() reads the cursor from now on.
        m_row = -1;
    }
    if (m_cursor->next())
        return true;
    m_end = true;
    return false;
}

QVariant RowPass::value(const Field &field) const
{
    // The cursor is checked first, since past the held rows m_row is no longer valid.
    if (m_cursor)
        return field.fromEngine(m_cursor->value(field.index()));
    if (m_walk)
        return field.value();
    return m_data.m_source->heldRows()->value(m_row, field.index());
}

} // namespace kqz
