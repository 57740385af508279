#pragma once
// The data-aware grid and the model under it.

#include "records.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

namespace kqz {

// A read-only table of a dataset's visible fields, fetching rows as it scrolls; its current row
// follows the dataset's and moves it.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *ds, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    Field *fieldAt(int column) const;
    void reset();
    // Whether the columns are the fields that are visible now.
    bool columnsCurrent() const;

private:
    QPointer<DataSet> m_ds;
    QList<int> m_columns; // field indexes of visible fields
    int m_rows = 0;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_ds; }
    DataSetModel *dataModel() const { return m_model; }
    // Columns again from the fields' Visible, DisplayLabel, DisplayWidth and order.
    void reloadColumns();

private:
    void followDataSet();
    QPointer<DataSet> m_ds;
    DataSetModel *m_model = nullptr;
    bool m_syncing = false;
};

} // namespace kqz
