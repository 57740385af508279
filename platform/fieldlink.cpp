/*
 * Keeps a data-aware control and one field of a dataset in step. bind() registers the link with
 * the dataset, reloads the control on the dataset's signals and loads the field once. A user's
 * change goes through beginChange() and markDirty(). storeNow(), or the dataset's handOver() when
 * it posts, then writes it with the store callback. m_loading keeps the control's own change
 * signals during a load from starting an edit.
 */
#include "fieldlink.h"

#include "guard.h"

#include <QWidget>

namespace kqz {

namespace {
bool editing(const DataSet *ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}
} // namespace

FieldLink::FieldLink(QWidget *control, std::function<void()> load, std::function<void()> store)
    : QObject(control), m_control(control), m_load(std::move(load)), m_store(std::move(store))
{
}

FieldLink::~FieldLink()
{
    if (m_ds)
        m_ds->removeControl(this);
}

void FieldLink::bind(DataSet *ds, const QString &field)
{
    // A previous binding's connections and registration go first, so an old dataset no longer
    // reloads or walks this control.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_ds)
        m_ds->removeControl(this);
    m_ds = ds;
    m_field = field;
    if (!ds)
        return;
    // the dataset walks its controls itself when it posts (handOver)
    ds->addControl(this);
    m_connections << connect(ds, &DataSet::dataChanged, this, [this](Field *f) {
        // A null field counts as a change of every field; names match regardless of case.
        if (!f || f->FieldName.compare(m_field, Qt::CaseInsensitive) == 0)
            guarded(m_control, [this] { loadNow(); });
    });
    m_connections << connect(ds, &DataSet::stateChanged, this, [this] {
        // The control also reloads when the dataset stops being active.
        if (m_ds && !m_ds->active())
            guarded(m_control, [this] { loadNow(); });
    });
    loadNow();
}

void FieldLink::handOver()
{
    if (m_dirty)
        storeNow();
}

Field *FieldLink::field() const { return m_ds && m_ds->active() ? m_ds->findField(m_field) : nullptr; }

bool FieldLink::changeable() const
{
    if (!m_ds || !m_ds->active() || m_ds->kind() == DataSet::Kind::Query)
        return false;
    Field *f = field();
    return f && !f->ReadOnly;
}

bool FieldLink::beginChange()
{
    // While m_load runs, the control's own change signals must not put the dataset into edit.
    if (m_loading || !changeable())
        return false;
    if (m_ds->state() == DataSetState::Browse)
        m_ds->edit();
    return editing(m_ds);
}

void FieldLink::markDirty()
{
    m_dirty = true;
    if (m_ds)
        m_ds->notifyControlChange();
}

void FieldLink::storeNow()
{
    if (!m_dirty || !field())
        return;
    // The dataset is put into edit here when it is not already; if that fails, the change stays
    // dirty and unwritten.
    if (!editing(m_ds) && !beginChange())
        return;
    m_store();
    m_dirty = false;
}

bool FieldLink::takeChoice()
{
    if (!beginChange()) {
        loadNow();
        return false;
    }
    markDirty();
    storeNow();
    return true;
}

void FieldLink::loadNow()
{
    m_loading = true;
    m_load();
    // After a load the control shows the field's value, so no change is pending.
    m_dirty = false;
    m_loading = false;
}

} // namespace kqz
