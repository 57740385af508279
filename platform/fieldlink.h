#pragma once
// The link between a data-aware control and the field it shows.

#include "records.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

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

} // namespace kqz
