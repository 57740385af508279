#include "dbedit.h"

#include "dbwidgetsinternal.h"

#include "codepage.h"
#include "errors.h"
#include "guard.h"
#include "numbers.h"

#include <QFocusEvent>
#include <algorithm>
#include <cmath>
#include <QValidator>

namespace kqz {

namespace {
// Letters with separate marks are composed as they come in, then the text is fitted to the
// edit's size (codepage.h): a field checks and keeps the text the user sees.
class ComposingValidator : public QValidator {
public:
    explicit ComposingValidator(DBEdit *edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &pos) const override
    {
        composeAndFit(input, pos, m_edit->sizeFor());
        return Acceptable;
    }

private:
    DBEdit *m_edit;
};
} // namespace

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              if (f && f->DataType == FieldType::String && f->Size > 0)
                  applyLimit(m_formLength > 0 ? std::min(m_formLength, f->Size) : f->Size);
              showField(!f ? QString() : (hasFocus() ? f->editText() : f->asString()));
              setAlignment(f ? (f->Alignment | Qt::AlignVCenter) : Qt::AlignLeft | Qt::AlignVCenter);
              QLineEdit::setReadOnly(m_readOnly || (m_link.dataSet() && !m_link.changeable()));
          },
          [this] {
              if (Field *f = m_link.field()) {
                  // a whole number takes no fraction: refused as any text that is no number
                  double typed = 0;
                  if (m_wholeNumber && f->DataType == FieldType::Float && parseFloat(text(), &typed) && typed != std::trunc(typed))
                      throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text()));
                  f->setAsString(text());
              }
          })
{
    // Every text the edit takes (typed, pasted, dropped, set) passes here before it is shown.
    setValidator(new ComposingValidator(this));
    // every change the user makes (typed, pasted, dropped, undone), and nothing else
    connect(this, &QLineEdit::textEdited, this, [this] { guarded(this, [this] { userEdited(); }); });
    // any text but the field's own, however it came
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_settingField)
            m_showsField = false;
        m_heldLength = int(text().size());
    });
}

int DBEdit::sizeFor() const
{
    // A value longer than the size (a negative amount of nine digits in its edit form) stays
    // whole, but grows no further.
    return m_settingField ? 0 : std::max(m_maxLength, m_heldLength);
}

void DBEdit::showField(const QString &text)
{
    m_settingField = true;
    setText(text);
    m_settingField = false;
    m_showsField = true;
}

void DBEdit::userEdited()
{
    if (m_link.loading() || !m_link.dataSet())
        return;
    const QString typed = text();
    const int cursor = cursorPosition();
    if (!m_link.beginChange()) {
        // the field takes nothing: show what it holds
        m_link.loadNow();
        return;
    }
    // starting the edit may have read the row anew; the user's text stays
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
    m_link.markDirty();
}

void DBEdit::setMaxLength(int length)
{
    // The window's own limit holds as long as the edit lives; a text field's size may only
    // narrow it, each time the field is loaded.
    m_formLength = length;
    Field *f = m_link.field();
    applyLimit(f && f->DataType == FieldType::String && f->Size > 0 ? std::min(length, f->Size) : length);
}

void DBEdit::applyLimit(int length)
{
    m_maxLength = length;
    if (m_showsField)
        return;
    // The line edit validates only a text that changed: the cut is made here.
    QString fitted = text();
    int cursor = cursorPosition();
    composeAndFit(fitted, cursor, length);
    if (fitted != text()) {
        setText(fitted);
        setCursorPosition(cursor);
    }
}

void DBEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    QLineEdit::setReadOnly(on || (m_link.dataSet() && !m_link.changeable()));
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!m_link.dirty())
        if (Field *f = m_link.field())
            showField(f->editText());
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!leavesForReal(e) || m_inExit)
        return;
    m_inExit = true;
    const bool stored = guarded(this, [this] { m_link.storeNow(); });
    if (stored) {
        if (Field *f = m_link.field())
            showField(f->asString());
        emit exited();
    }
    m_inExit = false;
}

} // namespace kqz
