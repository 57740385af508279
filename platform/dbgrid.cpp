/*
 * DataSetModel shows a dataset's visible fields as columns and its fetched rows as rows,
 * rebuilding itself when the fetched count differs from its own or the dataset closes, and adding
 * rows 256 at a time as the view scrolls. DBGrid puts the model under a row-selecting, non-editing
 * table view. The dataset's current record and the view's current row are kept together in both
 * directions, and m_syncing keeps either side from echoing the other back. After every model reset
 * the grid reloads its columns and moves to the dataset's current row.
 */
#include "dbgrid.h"

#include "guard.h"

#include <QAbstractItemView>
#include <QHeaderView>

namespace kqz {

DataSetModel::DataSetModel(DataSet *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    // Reads the columns and row count at once, so a closed dataset starts as an empty model.
    reset();
    connect(ds, &DataSet::rowsChanged, this, [this] {
        guarded(this, [this] {
            // Only a changed fetched count rebuilds the model; a refetch that ends with the same
            // count leaves it as it is.
            if (m_ds && m_ds->fetchedCount() != m_rows)
                reset();
        });
    });
    connect(ds, &DataSet::stateChanged, this, [this] {
        guarded(this, [this] {
            if (m_ds && !m_ds->active())
                reset();
        });
    });
    connect(ds, &DataSet::dataChanged, this, [this](Field *f) {
        guarded(this, [this, f] {
            // Repaints the whole current row; with no columns the last column index is clamped to
            // 0 instead of -1.
            if (m_ds && m_ds->recNo() >= 0 && m_ds->recNo() < m_rows)
                emit dataChanged(index(m_ds->recNo(), 0), index(m_ds->recNo(), std::max(0, int(m_columns.size()) - 1)));
            // A null field means the whole record changed, which may also have added or removed
            // rows.
            if (!f && m_ds && m_ds->fetchedCount() != m_rows)
                reset();
        });
    });
}

void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (m_ds && m_ds->active()) {
        // Columns follow the order of fields() and hold field indexes, which fieldAt uses to find
        // the field again.
        for (const auto &f : m_ds->fields())
            if (f->Visible)
                m_columns << f->index();
        m_rows = m_ds->fetchedCount();
    }
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

Field *DataSetModel::fieldAt(int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_ds->fields()[size_t(m_columns[column])].get();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    if (!f || !m_ds)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(f->Alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // Reads the value at the asked row, not at the dataset's current record.
    return f->textOf(m_ds->valueAt(index.row(), f->index()));
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        if (Field *f = fieldAt(section))
            return f->displayName();
    return QAbstractTableModel::headerData(section, o, role);
}

bool DataSetModel::columnsCurrent() const
{
    if (!m_ds || !m_ds->active())
        return m_columns.isEmpty();
    QList<int> visible;
    for (const auto &f : m_ds->fields())
        if (f->Visible)
            visible << f->index();
    return visible == m_columns;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_ds && m_ds->canFetchMore(); }

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_ds)
        return;
    const int before = m_rows;
    {
        // Blocked so that rowsChanged does not reset the model in the middle of the fetch; the
        // rows are announced here instead, e.g. 256 before and 512 after inserts rows 256 to 511.
        const QSignalBlocker block(m_ds.data());
        guarded(m_ds.data(), [this] { m_ds->fetchMore(256); });
    }
    const int after = m_ds->fetchedCount();
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_rows = after;
        endInsertRows();
    }
}

// ---------------------------------------------------------------------------------------------

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->hide();
}

void DBGrid::setDataSet(DataSet *ds)
{
    m_ds = ds;
    delete m_model;
    m_model = new DataSetModel(ds, this);
    setModel(m_model);
    // Connected after setModel, because each new model brings its own selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // A row set by followDataSet must not move the dataset back.
        if (m_syncing || !m_ds || !cur.isValid())
            return;
        guarded(this, [this, cur] { m_ds->moveTo(cur.row()); });
    });
    connect(ds, &DataSet::dataChanged, this, [this](Field *f) {
        if (!f)
            guarded(this, [this] { followDataSet(); });
    });
    // A reset clears the current index, so the columns and the current row are set again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        guarded(this, [this] {
            reloadColumns();
            followDataSet();
        });
    });
    reloadColumns();
    followDataSet();
}

void DBGrid::reloadColumns()
{
    if (!m_model)
        return;
    // Fields shown or hidden after the rows were read: the model takes its columns anew (its
    // reset comes back here).
    if (!m_model->columnsCurrent()) {
        // The reset calls reloadColumns again through modelReset, and by then the columns are
        // current.
        m_model->reset();
        return;
    }
    if (m_model->columnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    // As wide as the field's values are meant to be, and never narrower than its header.
    const int charWidth = fontMetrics().averageCharWidth();
    // For DisplayWidth 10, a six-letter name and an average character width of 7 the column is 10
    // * 7 + 8 = 78 pixels, or the header's hint if that is wider.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (Field *f = m_model->fieldAt(c))
            setColumnWidth(c, std::max(std::max(f->DisplayWidth, int(f->displayName().size())) * charWidth + 8,
                                       horizontalHeader()->sectionSizeHint(c)));
}

void DBGrid::followDataSet()
{
    if (!m_ds || !m_model || m_syncing)
        return;
    m_syncing = true;
    const int row = m_ds->recNo();
    if (row >= 0 && row < m_model->rowCount()) {
        // Keeps the column the user is in, or column 0 when there is no current index (column -1).
        const QModelIndex idx = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

} // namespace kqz
