#include "fieldnames.h"

#include "dbwidgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDateEdit>
#include <QGroupBox>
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
// The object name of the label that a panel is read under.
constexpr char kGroupCaption[] = "_kqz_group_caption";

// A caption as it is read: without mnemonics, line breaks and the closing colon.
QString spokenText(const QString &text)
{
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

// A label's text likewise, without its markup.
QString spokenText(const QLabel *label)
{
    QString text = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return spokenText(text);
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

// What the control says of itself in its own caption (a check box's text, a radio group's
// title) or a name the window gave it; not what Qt makes up for it (a combo's current entry, the
// title of the group box it stands in).
QString ownCaption(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        if (!b->text().isEmpty())
            return b->text();
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        if (!g->title().isEmpty())
            return g->title();
    return ownName(w) ? w->accessibleName() : QString();
}

// The field a control shows, so that two controls of one field (an edit and its date picker)
// count as one; any other control is its own.
QString fieldKey(const QWidget *control)
{
    if (const auto *link = control->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly); link && link->dataSet())
        return QString::number(quintptr(link->dataSet()), 16) + QLatin1Char('.') + link->fieldName().toLower();
    return QString::number(quintptr(control), 16);
}

// The title of the nearest group the widget stands in, below the window: a group box's title or
// the caption at the top of a panel read as a group.
QString groupTitle(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (const auto *g = qobject_cast<const QGroupBox *>(p); g && !g->title().isEmpty())
            return spokenText(g->title());
        const QString caption = p->property(kGroupCaption).toString();
        if (caption.isEmpty())
            continue;
        if (const auto *l = p->findChild<QLabel *>(caption, Qt::FindDirectChildrenOnly)) {
            const QString title = spokenText(l);
            if (!title.isEmpty())
                return title;
        }
    }
    return QString();
}

struct Naming {
    QWidget *control;
    QString name;
};

// Two fields whose labels read alike ("Količina" of the acquisition and of the disposal) are told
// apart by the titles of the group boxes they stand in, as the user tells them apart.
void tellApart(QList<Naming> &names, const QWidget *window)
{
    QHash<QString, QSet<QString>> fields;
    for (const Naming &n : std::as_const(names))
        fields[n.name].insert(fieldKey(n.control));
    for (Naming &n : names) {
        if (fields.value(n.name).size() < 2)
            continue;
        const QString title = groupTitle(n.control, window);
        if (!title.isEmpty() && title != n.name)
            n.name = title + QStringLiteral(": ") + n.name;
    }
}

// The suffix by which a date's picker is told from the edit beside it.
const QString &calendarSuffix()
{
    static const QString suffix = QStringLiteral(" (koledar)");
    return suffix;
}

// A control the user can put the focus on, by the keyboard or by a click.
bool focusable(const QWidget *w) { return w->focusPolicy() != Qt::NoFocus; }

// A date typed into an edit and picked from a calendar beside it are two controls under one
// label that can both take the focus: the picker is read as the calendar, so a screen reader's
// user can tell which of the two has it.
void tellPickersApart(QList<Naming> &names)
{
    QHash<QString, int> stops;
    for (const Naming &n : std::as_const(names))
        if (focusable(n.control))
            ++stops[fieldKey(n.control)];
    for (Naming &n : names)
        if (qobject_cast<const QDateEdit *>(n.control) && focusable(n.control) && stops.value(fieldKey(n.control)) > 1
            && !n.name.endsWith(calendarSuffix()))
            n.name += calendarSuffix();
}

} // namespace

void setGroupCaption(QWidget *panel, const QLabel *caption)
{
    if (panel && caption && !caption->objectName().isEmpty())
        panel->setProperty(kGroupCaption, caption->objectName());
}

void nameFieldsByLabels(QWidget *window)
{
    if (!window)
        return;
    QSet<const QWidget *> labelled;
    QList<Naming> names;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        QWidget *buddy = label->buddy();
        if (!buddy || labelled.contains(buddy))
            continue;
        const QString name = spokenText(label);
        if (name.isEmpty())
            continue;
        names << Naming{buddy, name};
        labelled.insert(buddy);
    }
    tellApart(names, window);
    // Data-aware fields without a label: a date picker beside the edit of the same date takes
    // that edit's label; any other, its field's display label.
    QHash<QString, QString> byField;
    for (const Naming &n : std::as_const(names))
        byField.insert(fieldKey(n.control), ownName(n.control) ? n.control->accessibleName() : n.name);
    const QList<FieldLink *> links = window->findChildren<FieldLink *>();
    for (FieldLink *link : links) {
        auto *control = qobject_cast<QWidget *>(link->parent());
        if (!control || labelled.contains(control))
            continue;
        // A check box or a radio group says what it is in its own caption.
        if (!ownCaption(control).isEmpty())
            continue;
        QString name = byField.value(fieldKey(control));
        if (name.isEmpty()) {
            const Field *field = link->dataSet() ? link->dataSet()->findField(link->fieldName()) : nullptr;
            name = field ? spokenFieldName(field) : link->fieldName();
        }
        names << Naming{control, name};
    }
    tellPickersApart(names);
    for (const Naming &n : std::as_const(names))
        giveWithProxies(n.control, n.name);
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
