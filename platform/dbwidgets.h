#pragma once
// Data-aware controls on the record layer: each is bound to a field of a dataset, shows its
// value, puts a browsing dataset into edit when the user changes it (typing, pasting, dropping,
// choosing; not a key that changes nothing), and hands what it holds to the field when it loses
// focus and when the dataset posts. A control whose field cannot be changed (a read-only field
// or control, a query) takes no input, so it never shows what is not stored.

#include "records.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <memory>

class QButtonGroup;

namespace kqz {

// What all bound controls share: the binding and the "on exit" signal, which runs after the
// control wrote its value, and not when focus only went to a popup or another window. The
// signals a control emits (exited, changed, keyChanged) are guarded by their receivers.
class FieldLink : public QObject, public RecordControl {
    Q_OBJECT
public:
    FieldLink(QWidget *control, std::function<void()> load, std::function<void()> store);
    ~FieldLink() override;
    void bind(DataSet *ds, const QString &field);
    DataSet *dataSet() const { return m_ds; }
    Field *field() const;
    QString fieldName() const { return m_field; }
    // Puts the dataset into edit (a browsing dataset) before the control changes its field.
    bool beginChange();
    // Whether the field can be changed through the control at all.
    bool changeable() const;
    // The control holds a change that it has not handed over yet.
    void markDirty();
    bool dirty() const { return m_dirty; }
    void storeNow();
    void loadNow();
    // The user chose a value in the control: it goes into the field at once; when the field
    // cannot change, the control shows the field again and the answer is false.
    bool takeChoice();
    bool loading() const { return m_loading; }
    // The dataset's update-record: what the control holds goes into the field.
    void handOver() override;

private:
    QWidget *m_control;
    QPointer<DataSet> m_ds;
    QString m_field;
    std::function<void()> m_load, m_store;
    bool m_dirty = false;
    bool m_loading = false;
    QList<QMetaObject::Connection> m_connections;
};

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void bind(DataSet *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }
    // The control's own read-only mark; the field's ReadOnly counts as well.
    void setReadOnly(bool on);
    // The most characters the edit takes (a text field's size). The edit keeps the limit itself
    // instead of the line edit's own, which would cut pasted text before its letters are
    // composed and could part the halves of a surrogate pair.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

signals:
    void exited();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void userEdited();
    FieldLink m_link;
    bool m_inExit = false;
    bool m_readOnly = false;
    int m_maxLength = 32767;
};

// A lookup combo: holds the key of its data field and shows the list field(s) of the row of the
// list dataset with that key. Delete empties it. Its entries come from a model of the list
// (lookupmodel.h): a query ordered by one of its columns is read on demand and shared by every
// combo on the same query, and typing a beginning finds the first entry that begins so.
class LookupModel;
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    ~DBLookupCombo() override;
    void bind(DataSet *ds, const QString &field) { m_link.bind(ds, field); }
    // listFields: "Naziv" or "Sifra;Naziv"
    void setList(DataSet *list, const QString &keyField, const QString &listFields);
    DataSet *list() const { return m_list; }
    void setDropDownWidth(int w) { m_dropDownWidth = w; }
    // The key held (the data field's value, or the chosen key when unbound).
    QVariant keyValue() const { return m_key; }
    // Chooses the key as the user would; false (and the key shown stays) when the field
    // cannot be changed.
    bool setKeyValue(const QVariant &key);
    // Reloads the entries from the list. Done by itself whenever the list is opened, refreshed
    // or closed, so the entries are never an old copy.
    void reloadList();
    // Reads the list anew as a window does before it shows persons and codes added elsewhere:
    // a list the combo can read on demand by SQL without opening its dataset (and from then on
    // whether its dataset is open or not), any other by re-opening it.
    void reopenList();
    // The list is a query that the combo reads on demand by SQL.
    bool listReadOnDemand() const;
    LookupModel *lookupModel() const { return m_model.get(); }
    FieldLink &link() { return m_link; }
    void showPopup() override;
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const;

signals:
    void exited();
    void keyChanged();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showKey();
    // Makes the drop-down list (the combo's view and its drop-down style) on first need.
    void ensureList();
    void useModel(std::shared_ptr<LookupModel> model);
    FieldLink m_link;
    QPointer<DataSet> m_list;
    QMetaObject::Connection m_listConnection;
    QMetaObject::Connection m_resetConnection;
    QString m_keyField;
    QStringList m_listFields;
    QVariant m_key;
    std::shared_ptr<LookupModel> m_model;
    int m_dropDownWidth = 0;
    bool m_filling = false;
    bool m_listMade = false;
    bool m_readOnly = false;
    bool m_onDemand = false;
};

// A drop-down list of fixed texts that accepts only its items, bound to a text field; a value
// that is not among the items shows as no choice.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void bind(DataSet *ds, const QString &field) { m_link.bind(ds, field); }
    void setItems(const QStringList &items);
    FieldLink &link() { return m_link; }

signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    FieldLink m_link;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    void bind(DataSet *ds, const QString &field) { m_link.bind(ds, field); }
    QVariant ValueChecked = true;
    QVariant ValueUnchecked = false;
    FieldLink &link() { return m_link; }

private:
    FieldLink m_link;
};

// A radio group whose items map to values ("R"/"N", "0"/"1").
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    void bind(DataSet *ds, const QString &field) { m_link.bind(ds, field); }
    void setItems(const QStringList &captions, const QVariantList &values);
    int itemIndex() const;
    void setItemIndex(int i);
    FieldLink &link() { return m_link; }

signals:
    void changed();

private:
    FieldLink m_link;
    QButtonGroup *m_group;
    QVariantList m_values;
};

// A date edit that also holds "no date" (shown empty), with a minimum and a maximum. The range
// limits what the user picks; it never changes the date held: a stored date outside it is
// shown as it is (the save's range check reports it).
class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void bind(DataSet *ds, const QString &field) { m_link.bind(ds, field); }
    void setRange(const QDate &min, const QDate &max);
    QDate minimum() const { return m_min; }
    QDate maximum() const { return m_max; }
    QDate value() const;          // invalid when empty
    // Shows the date (or none); the field changes only when the user changes the date.
    void setValue(const QDate &d);
    FieldLink &link() { return m_link; }
    void setReadOnly(bool on);

signals:
    void exited();
    // The user changed the date (picked, typed or cleared it); showing a field's date, a
    // value or a range set by the program is no change.
    void picked();

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool userChanged();
    FieldLink m_link;
    QDate m_min, m_max;
    bool m_showing = false;
    bool m_readOnly = false;
};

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
