#pragma once
// The entries of lookup combos. A list query (one table, one ORDER BY column) is read on
// demand: the rows are counted, pages of rows are read as a view needs them, a key's place and
// a typed beginning are found by SQL along an index on the list's order, which the model keeps
// on the table. Every combo whose list has the same SQL shares one model, so a register of a
// hundred thousand persons is never copied into a combo item per person per window. Any other
// list (a table, an in-memory list, a query the model cannot page) is copied, compactly, from
// its dataset.

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace kqz {

class DataSet;

class LookupModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The model of a list: shared with every other combo on the same query, or, where the list
    // cannot be paged, a copy of its rows of its own.
    static std::shared_ptr<LookupModel> forList(DataSet &list, const QString &keyField, const QStringList &shownFields);
    // Whether the list is a query that a model reads by SQL (ordered by one of its columns).
    static bool pageable(const DataSet &list, const QString &keyField, const QStringList &shownFields);
    ~LookupModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The key of a row; null outside the rows.
    QVariant keyAt(int row) const;
    // The row of a key, -1 when the list does not hold it.
    int rowOfKey(const QVariant &key) const;
    // The first row whose text begins with `begin`, whatever the case; -1 when none does.
    int findText(const QString &begin) const;
    // Reads the rows anew when the database changed since they were read (a copied list: from
    // its dataset, always).
    void refresh();
    // Pages the model does not read by SQL (a copy of the dataset's rows).
    bool paged() const { return m_paged; }
    // How many rows are held in memory now (pages or the copy).
    int rowsHeld() const;

    // Values of a key compare as numbers unless one of them is text.
    static bool sameKey(const QVariant &a, const QVariant &b);

private:
    struct Page {
        std::vector<QVariant> keys;
        QStringList texts;
        quint64 used = 0;
    };
    LookupModel() = default;
    void copyFrom();
    void planIndex();
    qint64 stamp() const;
    void dropCache() const;
    const Page &page(int number) const;
    void ensureIndex() const;
    QString outerSelect() const;
    int countBefore(const QVariant &orderValue, const QVariant &key) const;
    int firstFrom(const QString &value, QVariant *key) const;

    // Paged by SQL
    bool m_paged = false;
    QString m_connection;
    QString m_inner;            // the list's SQL without its ORDER BY
    QString m_orderColumn;      // the column the list is ordered by, as the inner query names it
    QString m_keyColumn;
    QStringList m_shownColumns;
    QString m_indexName, m_indexSql;
    mutable bool m_indexChecked = false;
    mutable qint64 m_stamp = -1;
    mutable int m_count = -1;
    mutable QHash<int, Page> m_pages;
    mutable quint64 m_clock = 0;
    mutable QHash<QString, int> m_keyRows;

    // Copied
    QPointer<DataSet> m_list;
    QString m_keyField;
    QStringList m_shownFields;
    std::vector<QVariant> m_keys;
    QStringList m_texts;
};

} // namespace kqz
