/*
 * Helps detail windows with their data controls and the table behind them. Focus placement first
 * finds a close button, then steps through the window's tab order with nextTabControl, testing
 * each control with isEmptyInput. The read-only and disable routines act on every matching child
 * widget. The required check and the audit stamping match a table's columns by name without regard
 * to case, and the bookkeeping columns the check skips are the ones the stamping fills.
 */
#include "Kqzlibdb.h"

#include "FormSupport.h"
#include "KQZLib.h"
#include "KQZmsg.h"
#include "Uporabnk.h"
#include "dbwidgets.h"
#include "errors.h"
#include "records.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

namespace kqz {

namespace {
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool editing(const DataSet &ds) { return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert; }

// An edit or lookup box that is empty and can be changed.
bool isEmptyInput(const QWidget *w)
{
    // A lookup box counts only when it is also enabled; a line edit is judged on read-only alone.
    if (auto *lookup = qobject_cast<const DBLookupCombo *>(w))
        return lookup->currentText().isEmpty() && lookup->isEnabled() && !lookup->isReadOnly();
    if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
        // the text part of a date edit or an editable box is no edit box of its own
        if (qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<const QComboBox *>(w->parentWidget()))
            return false;
        return edit->text().isEmpty() && !edit->isReadOnly();
    }
    return false;
}

QWidget *nextTabControl(QWidget *from)
{
    // Walks the focus chain at most once round, counting only controls of the same window that
    // take tab focus; when none does, `from` itself comes back.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (w->window() == from->window() && TakesTabFocus(w))
            return w;
    return from;
}
} // namespace

bool IsCloseButton(const QWidget *widget)
{
    auto *b = qobject_cast<const QAbstractButton *>(widget);
    if (!b)
        return false;
    QString caption = b->text();
    caption.remove(QLatin1Char('&'));
    // The & marks a shortcut letter, so a caption of "&Zapri" matches too.
    return b->property("ModalResult").toInt() == 2 || caption == QLatin1String("Zapri");
}

void FocusFirstEmpty(QWidget *window)
{
    QWidget *close = nullptr;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (IsCloseButton(w) && TakesTabFocus(w)) {
            close = w;
            break;
        }
    // A window without a close button that takes tab focus keeps its focus as it is.
    if (!close)
        return;
    QWidget *start = nextTabControl(close);
    QWidget *w = start;
    // Stops at a close button, at an empty input, or after a full round back at start; in that
    // last case the focus goes to the control after the close button.
    while (!IsCloseButton(w) && !isEmptyInput(w)) {
        w = nextTabControl(w);
        if (w == start)
            break;
    }
    w->setFocus(Qt::TabFocusReason);
}

void SetDataControlsReadOnly(QWidget *window)
{
    for (DBEdit *e : window->findChildren<DBEdit *>())
        e->setReadOnly(true);
    for (DBDateEdit *e : window->findChildren<DBDateEdit *>())
        e->setReadOnly(true);
    for (DBLookupCombo *c : window->findChildren<DBLookupCombo *>())
        c->setReadOnly(true);
    for (DBCheckBox *c : window->findChildren<DBCheckBox *>())
        c->setEnabled(false);
    for (DBRadioGroup *g : window->findChildren<DBRadioGroup *>())
        g->setEnabled(false);
}

void CheckMandatoryFields(DataSet &table)
{
    if (table.kind() != DataSet::Kind::Table)
        throw Error(QStringLiteral("EKQZLibDB: Test obvetnih polj se izvaja le nad T(DBISAM)Table"));
    const QString key = QStringLiteral("ID_") + table.TableName;
    for (const auto &f : table.fields()) {
        if (!(f->Tag == 1 || f->Required))
            continue;
        const QString &n = f->FieldName;
        if (sameName(n, key) || sameName(n, QStringLiteral("ID_UPRBNK")) || sameName(n, QStringLiteral("DAT_ZAPISA")) ||
            sameName(n, QStringLiteral("STORNO")))
            continue;
        if (f->asString().isEmpty()) {
            ShowFieldEmpty(f->displayName());
            // The abort follows the box at once, so each save reports only the first empty column.
            throw SilentAbort();
        }
    }
}

void DisableDetailForm(QWidget *window) { DisableForm(window); }

void StampAuditFields(DataSet &table)
{
    if (!editing(table))
        return;
    // The user table itself gets no ID_UPRBNK stamp.
    if (!sameName(table.TableName, QStringLiteral("UPRBNK")))
        if (Field *f = table.findField(QStringLiteral("ID_UPRBNK")))
            f->setValue(CurrentUserId());
    if (Field *f = table.findField(QStringLiteral("DAT_ZAPISA")))
        f->setValue(QDateTime::currentDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss")));
    if (Field *f = table.findField(QStringLiteral("STORNO")))
        f->setValue(0);
}

} // namespace kqz
