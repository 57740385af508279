#pragma once
// The data-aware lookup combo.

#include "fieldlink.h"

#include <QComboBox>
#include <QPointer>
#include <memory>

namespace kqz {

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

} // namespace kqz
