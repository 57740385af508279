#pragma once
// The data-aware date edit.

#include "fieldlink.h"

#include <QDateEdit>

namespace kqz {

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

} // namespace kqz
