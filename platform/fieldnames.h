#pragma once
// Screen readers name a field by the label that stands for it. A label is bound to its field as
// the field's buddy; the field, and the widget that really takes the focus for it (its focus
// proxy), get the label's text as their accessible name, wherever the two stand in the window.
// A data-aware field that no label stands for is named by its field's display label.
// Two fields whose labels read alike are told apart by the group each stands in, and where a date
// has both an edit and a picker that can take the focus, the picker is read as the calendar.

#include <QString>

class QLabel;
class QWidget;

namespace kqz {

// Names every field of the window from its label (again at every showing: a window may relabel
// its fields). A name a window gave a field itself is kept.
void nameFieldsByLabels(QWidget *window);

// A panel that is read as a group under the caption at its top (the label of that name among its
// children), as a group box is read under its title.
void setGroupCaption(QWidget *panel, const QLabel *caption);

// The name a screen reader reads for the widget; empty when it has none.
QString accessibleNameOf(QWidget *widget);

} // namespace kqz
