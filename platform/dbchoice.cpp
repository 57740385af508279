/*
 * Binds three choice controls to one field each through a FieldLink. Each link is built with two
 * callbacks: one shows the field's value in the control, the other writes the control's state back
 * into the field. A user action such as activation, click or button id calls takeChoice() inside
 * guarded(). Replacing the items calls loadNow(), so the current value is matched against the new
 * list.
 */
#include "dbchoice.h"

#include "guard.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kqz {

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              // findText() gives -1 for a value that is not among the items, so the list then
              // shows no choice, just as it does for a null field.
              setCurrentIndex(f && !f->isNull() ? findText(f->value().toString()) : -1);
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(currentIndex() >= 0 ? QVariant(currentText()) : QVariant());
          })
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] {
        // activated fires only for the user's picks; setCurrentIndex() from the load callback does
        // not reach here.
        guarded(this, [this] { m_link.takeChoice(); });
    });
}

void DBComboBox::setItems(const QStringList &items)
{
    clear();
    addItems(items);
    // clear() loses the selection, so the field's value is shown again against the new items.
    m_link.loadNow();
}

void DBComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // Focus that moves into the list's own popup or to another window does not count as leaving
    // the control.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        emit exited();
}

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              // The comparison is made on texts, so a field holding 1 matches a ValueChecked of
              // "1".
              setChecked(f && !f->isNull() && f->value().toString() == ValueChecked.toString());
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(isChecked() ? ValueChecked : ValueUnchecked);
          })
{
    connect(this, &QCheckBox::clicked, this, [this] {
        guarded(this, [this] { m_link.takeChoice(); });
    });
}

// ---------------------------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget *parent)
    : QGroupBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              int idx = -1;
              // If several values match, the last one is chosen.
              if (f && !f->isNull())
                  for (int i = 0; i < m_values.size(); ++i)
                      if (m_values[i].toString() == f->value().toString())
                          idx = i;
              setItemIndex(idx);
          },
          [this] {
              if (Field *f = m_link.field()) {
                  const int i = itemIndex();
                  f->setValue(i >= 0 ? m_values[i] : QVariant());
              }
          }),
      m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        bool taken = false;
        // With no data set bound, every click counts as a change; otherwise a refused takeChoice()
        // suppresses changed().
        guarded(this, [this, &taken] { taken = !m_link.dataSet() || m_link.takeChoice(); });
        if (taken)
            emit changed();
    });
}

void DBRadioGroup::setItems(const QStringList &captions, const QVariantList &values)
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_values = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto *rb = new QRadioButton(captions[i], this);
        layout()->addWidget(rb);
        // Button ids are caption positions, so itemIndex() indexes m_values directly.
        m_group->addButton(rb, i);
    }
    m_link.loadNow();
}

int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

void DBRadioGroup::setItemIndex(int i)
{
    if (i < 0) {
        // An exclusive group will not uncheck its checked button, so exclusivity is lifted while
        // every button is cleared.
        m_group->setExclusive(false);
        for (QAbstractButton *b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
    } else if (QAbstractButton *b = m_group->button(i)) {
        b->setChecked(true);
    }
}

} // namespace kqz
