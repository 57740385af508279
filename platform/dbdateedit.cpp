#include "dbdateedit.h"

#include "dbwidgetsinternal.h"

#include "guard.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kqz {

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              setValue(f ? f->asDate() : QDate());
              QDateEdit::setReadOnly(m_readOnly || (m_link.dataSet() && !m_link.changeable()));
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(value().isValid() ? QVariant(value()) : QVariant());
          })
{
    setDisplayFormat(QStringLiteral("d.M.yyyy"));
    setCalendarPopup(true);
    setSpecialValueText(QStringLiteral(" "));
    setRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    setValue(QDate());
    // only the user's changes count; showing a value or a range changes nothing
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_showing || m_link.loading())
            return;
        bool changed = false;
        guarded(this, [this, &changed] { changed = !m_link.dataSet() || userChanged(); });
        if (changed)
            emit picked();
    });
}

bool DBDateEdit::userChanged()
{
    const QDate picked = value();
    if (!m_link.beginChange()) {
        m_link.loadNow();
        return false;
    }
    if (value() != picked) // starting the edit read the row anew; the user's date stays
        setValue(picked);
    m_link.markDirty();
    return true;
}

void DBDateEdit::setRange(const QDate &min, const QDate &max)
{
    const QDate keep = value();
    m_min = min;
    m_max = max;
    setValue(keep);
}

QDate DBDateEdit::value() const
{
    const QDate d = date();
    return d == minimumDate() ? QDate() : d;
}

void DBDateEdit::setValue(const QDate &d)
{
    // the range reaches out to a held date beyond it, so the date is shown as it is; the day
    // before the lowest date stands for "no date"
    // without an earliest date the picker reaches back as far as the control goes
    QDate low = m_min.isValid() ? m_min : QDate(1752, 9, 15), high = m_max.isValid() ? m_max : QDate(9999, 12, 31);
    if (d.isValid()) {
        low = std::min(low, d);
        high = std::max(high, d);
    }
    m_showing = true;
    QDateEdit::setDateRange(low.addDays(-1), high);
    setDate(d.isValid() ? d : minimumDate());
    m_showing = false;
}

void DBDateEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    QDateEdit::setReadOnly(on || (m_link.dataSet() && !m_link.changeable()));
}

void DBDateEdit::focusOutEvent(QFocusEvent *e)
{
    QDateEdit::focusOutEvent(e);
    if (!leavesForReal(e))
        return;
    if (guarded(this, [this] { m_link.storeNow(); }))
        emit exited();
}

void DBDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete || (e->key() == Qt::Key_Backspace && value().isValid() && lineEdit()->selectedText() == text())) {
        bool cleared = false;
        guarded(this, [this, &cleared] {
            if (isReadOnly() || (m_link.dataSet() && !m_link.beginChange()))
                return;
            setValue(QDate());
            if (m_link.dataSet())
                m_link.markDirty();
            cleared = true;
        });
        if (cleared)
            emit picked();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

} // namespace kqz
