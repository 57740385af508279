#include "fieldnames.h"

#include "dbwidgets.h"

#include <QAccessible>
#include <QLabel>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QTextDocumentFragment>

namespace kqz {

namespace {

// The name this layer gave the widget, so that a later showing may change it but never a name
// the window set itself.
constexpr char kGivenName[] = "_kqz_given_accessible_name";

// The label's text as it is read: without mnemonics, markup, line breaks and the closing colon.
QString spokenText(const QLabel *label)
{
    QString text = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;   // "&&" is one ampersand, "&X" the mnemonic X
        out += text.at(i);
    }
    out = out.simplified();
    while (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

// The display label of a field as a user reads it: a sort declaration ("Naziv;P_Oseba") and the
// mark of a sortable column are no part of it.
QString spokenFieldName(const Field *field)
{
    QString text = field->displayName();
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        text.truncate(semi);
    if (text.endsWith(QStringLiteral(" *")))
        text.chop(2);
    return text.trimmed();
}

bool ownName(const QWidget *w)
{
    const QString current = w->accessibleName();
    return !current.isEmpty() && w->property(kGivenName).toString() != current;
}

void give(QWidget *w, const QString &name)
{
    if (!w || name.isEmpty() || ownName(w))
        return;
    if (w->accessibleName() != name)
        w->setAccessibleName(name);
    w->setProperty(kGivenName, name);
}

// The field and every widget that takes the focus in its place.
void giveWithProxies(QWidget *field, const QString &name)
{
    for (int depth = 0; field && depth < 8; ++depth) {
        give(field, name);
        QWidget *proxy = field->focusProxy();
        if (proxy == field)
            break;
        field = proxy;
    }
}

} // namespace

void nameFieldsByLabels(QWidget *window)
{
    if (!window)
        return;
    QSet<const QWidget *> labelled;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        QWidget *buddy = label->buddy();
        if (!buddy)
            continue;
        const QString name = spokenText(label);
        if (name.isEmpty())
            continue;
        giveWithProxies(buddy, name);
        labelled.insert(buddy);
    }
    // Data-aware fields without a label: a date picker beside the edit of the same date takes
    // that edit's label; any other, its field's display label.
    const QList<FieldLink *> links = window->findChildren<FieldLink *>();
    QHash<QPair<const DataSet *, QString>, QString> byField;
    for (FieldLink *link : links) {
        auto *control = qobject_cast<QWidget *>(link->parent());
        if (control && labelled.contains(control) && link->dataSet())
            byField.insert({link->dataSet(), link->fieldName().toLower()}, control->accessibleName());
    }
    for (FieldLink *link : links) {
        auto *control = qobject_cast<QWidget *>(link->parent());
        if (!control || labelled.contains(control))
            continue;
        // A check box or a radio group says what it is in its own caption.
        if (!accessibleNameOf(control).isEmpty() && !control->property(kGivenName).isValid())
            continue;
        QString name = byField.value({link->dataSet(), link->fieldName().toLower()});
        if (name.isEmpty()) {
            const Field *field = link->dataSet() ? link->dataSet()->findField(link->fieldName()) : nullptr;
            name = field ? spokenFieldName(field) : link->fieldName();
        }
        giveWithProxies(control, name);
    }
}

QString accessibleNameOf(QWidget *widget)
{
    if (!widget)
        return QString();
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget))
        return iface->text(QAccessible::Name).trimmed();
    return widget->accessibleName();
}

} // namespace kqz
