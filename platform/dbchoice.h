#pragma once
// Data-aware controls that choose among fixed values: a drop-down list of texts, a check box and
// a radio group.

#include "fieldlink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

class QButtonGroup;

namespace kqz {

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

} // namespace kqz
