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
    // The most characters the edit takes (a text field's size): it limits what the user types
    // and a text the edit already holds, never the field's own value as the edit shows it (a
    // number's display form may be longer than what is typed for it). The edit keeps the limit
    // itself instead of the line edit's own, which would cut pasted text before its letters are
    // composed and could part the halves of a surrogate pair.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    // The size that applies to the text being set now (0: none).
    int sizeFor() const;
    // A number field edited as a whole number: a typed fraction ("98,5") is refused, not stored
    // and shown rounded.
    void setWholeNumber(bool on) { m_wholeNumber = on; }

signals:
    void exited();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void userEdited();
    void applyLimit(int length);
    // Shows the field's value (its display or edit form) whole.
    void showField(const QString &text);
    FieldLink m_link;
    bool m_inExit = false;
    bool m_readOnly = false;
    bool m_wholeNumber = false;
    int m_maxLength = 32767;
    int m_formLength = 0;          // the limit the window set (0: none but the field's size)
    bool m_settingField = false;   // the text being set is the field's own
    bool m_showsField = false;     // the text shown is the field's, unchanged since
    int m_heldLength = 0;          // the length of the text before the change being validated
};

} // namespace kqz
