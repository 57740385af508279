/*
 * Places a panel's buttons by their slot numbers, kept in each button's "Tag" property.
 * LayoutButtonRow gathers the visible direct-child buttons and sorts them by tag. It asks
 * ButtonRowPlaces for a left edge and width per slot and sets them, keeping each button's y and
 * height. Font descriptions are split at commas into a FontDescription, which ApplyFontDescription
 * seeds from the window's own font before applying it.
 */
#include "KQZLib.h"

#include "errors.h"

#include <QAbstractButton>
#include <QAction>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kqz {

namespace {

// Nearest integer, exact halves to the even neighbour.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

// isHidden() counts only explicitly hidden buttons, so the row can be laid out before the panel is
// shown.
QList<QAbstractButton *> visibleButtons(const QWidget *panel)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : panel->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (!b->isHidden())
            out << b;
    return out;
}

// Surrounding blanks are ignored. Text such as "" or "8pt" raises ConversionError.
int toInt(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

} // namespace

// A button without the property gives 0.
int ButtonTag(const QAbstractButton *button) { return button->property("Tag").toInt(); }

void SetButtonTag(QAbstractButton *button, int tag) { button->setProperty("Tag", tag); }

// b is the highest slot, c the count, d the pitch. There are three cases: each button on its own
// slot if all b slots fit; packed and scaled if even c packed slots do not fit; otherwise the
// empty slots shrink. Example with width 75, gap 25 and slots {1,3}: a panel of 400 gives lefts 25
// and 225. A panel of 180 gives g 0.8, lefts 20 and 100, width 60. A panel of 275 gives f 0.5,
// lefts 25 and 175.
QList<ButtonPlace> ButtonRowPlaces(int panelWidth, int buttonWidth, int gap, const QList<int> &slotNumbers)
{
    QList<ButtonPlace> out;
    if (slotNumbers.isEmpty())
        return out;
    const int b = *std::max_element(slotNumbers.begin(), slotNumbers.end());
    const int c = int(slotNumbers.size());
    const int d = buttonWidth + gap;
    auto rank = [&](int slot) {
        int r = 1;
        for (int s : slotNumbers)
            if (s < slot)
                ++r;
        return r;
    };
    if (panelWidth >= gap + b * d) {
        for (int s : slotNumbers)
            out << ButtonPlace{gap + d * (s - 1), buttonWidth};
        return out;
    }
    const int e = gap + d * c;
    if (panelWidth < e) {
        const double g = double(panelWidth) / e;
        for (int s : slotNumbers)
            out << ButtonPlace{roundHalfEven(d * g) * (rank(s) - 1) + roundHalfEven(gap * g), roundHalfEven(buttonWidth * g)};
        return out;
    }
    // Reached only when b > c, since for b == c the two tests above cover every width, so there is
    // no division by zero.
    const double f = double(panelWidth - e) / (double(d) * (b - c));
    for (int s : slotNumbers) {
        const int r = rank(s);
        out << ButtonPlace{roundHalfEven((s - r) * f * d + gap + double(d) * (r - 1)), buttonWidth};
    }
    return out;
}

// The slot is 1 plus the number of visible siblings with a smaller tag.
int ButtonSlot(const QAbstractButton *button)
{
    const QWidget *panel = button->parentWidget();
    int r = 1;
    if (panel)
        for (QAbstractButton *b : visibleButtons(panel))
            if (ButtonTag(b) < ButtonTag(button))
                ++r;
    return r;
}

void LayoutButtonRow(QWidget *panel, int buttonWidth, int gap)
{
    QList<QAbstractButton *> buttons = visibleButtons(panel);
    // A stable sort keeps the child order for equal tags. The places come back in slot order and
    // are matched to the buttons by index.
    std::stable_sort(buttons.begin(), buttons.end(), [](auto *x, auto *y) { return ButtonTag(x) < ButtonTag(y); });
    QList<int> slotNumbers;
    for (QAbstractButton *b : buttons)
        slotNumbers << ButtonTag(b);
    const QList<ButtonPlace> places = ButtonRowPlaces(panel->width(), buttonWidth, gap, slotNumbers);
    for (int i = 0; i < buttons.size(); ++i) {
        QAbstractButton *b = buttons[i];
        b->setGeometry(places[i].left, b->y(), places[i].width, b->height());
    }
}

// Labels keep their enabled look; every other descendant widget and every action is disabled.
void DisableForm(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>())
        if (!qobject_cast<QLabel *>(w))
            w->setEnabled(false);
    for (QAction *a : window->findChildren<QAction *>())
        a->setEnabled(false);
}

// An empty name or a size of 0 or less keeps the base font's value.
QFont FontDescription::toFont(const QFont &base) const
{
    QFont f(base);
    if (!name.isEmpty())
        f.setFamily(name);
    if (size > 0)
        f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

// Fields are taken in order up to each comma, and a missing field keeps the current value. The
// four flags are reset first, and the last one compares the whole rest of the text. For example,
// "1,0,Sans,10,1,0,0,0" sets size 10 and bold only. A conversion failure throws with the earlier
// fields already set.
void FontFromString(FontDescription &font, const QString &description)
{
    QString rest = description;
    auto next = [&](QString &field) {
        const qsizetype p = rest.indexOf(QLatin1Char(','));
        if (p < 0)
            return false;
        field = rest.left(p);
        rest = rest.mid(p + 1);
        return true;
    };
    QString f;
    if (next(f))
        font.charset = toInt(f);
    if (next(f))
        font.color = toInt(f);
    if (next(f))
        font.name = f;
    if (next(f))
        font.size = toInt(f);
    font.bold = font.italic = font.underline = font.strikeOut = false;
    if (next(f))
        font.bold = f == QLatin1String("1");
    if (next(f))
        font.italic = f == QLatin1String("1");
    if (next(f))
        font.underline = f == QLatin1String("1");
    font.strikeOut = rest == QLatin1String("1");
}

void ApplyFontDescription(QWidget *window, const QString &description)
{
    // Seeding name and size from the window lets empty or missing fields keep its font.
    FontDescription d;
    d.name = window->font().family();
    d.size = window->font().pointSize();
    FontFromString(d, description);
    window->setFont(d.toFont(window->font()));
    // The lowest byte of the colour is red, the next green, then blue: 255 gives pure red. A
    // negative colour leaves the palette alone.
    if (d.color >= 0) {
        QPalette p = window->palette();
        p.setColor(QPalette::WindowText, QColor(d.color & 0xff, (d.color >> 8) & 0xff, (d.color >> 16) & 0xff));
        window->setPalette(p);
    }
}

} // namespace kqz
