#pragma once
// Laying out a row of buttons, disabling a whole window, applying a font description.

#include <QColor>
#include <QList>
#include <QString>

class QAbstractButton;
class QFont;
class QWidget;

namespace kqz {

// A button's slot number is its "Tag" property (1, 2, 3, ...).
int ButtonTag(const QAbstractButton *button);
void SetButtonTag(QAbstractButton *button, int tag);

struct ButtonPlace {
    int left = 0;
    int width = 0;
    bool operator==(const ButtonPlace &o) const { return left == o.left && width == o.width; }
};

// The places of buttons with the given slot numbers (ascending) in a panel of the given width.
QList<ButtonPlace> ButtonRowPlaces(int panelWidth, int buttonWidth, int gap, const QList<int> &slotNumbers);
// Places the panel's visible buttons by their slot numbers.
void LayoutButtonRow(QWidget *panel, int buttonWidth, int gap);
int ButtonSlot(const QAbstractButton *button);
void DisableForm(QWidget *window);

// A font description "charset,colour,name,size,bold,italic,underline,strikeout".
struct FontDescription {
    int charset = 1;
    int color = 0;
    QString name;
    int size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QFont toFont(const QFont &base) const;
};

// Raises ConversionError when a numeric field is no integer.
void FontFromString(FontDescription &font, const QString &description);
// Applies a description to a window's font and text colour.
void ApplyFontDescription(QWidget *window, const QString &description);

} // namespace kqz
