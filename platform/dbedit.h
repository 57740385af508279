#pragma once
// The data-aware line edit.

#include "fieldlink.h"

#include <QLineEdit>

namespace kqz {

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

} // namespace kqz
