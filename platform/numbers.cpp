/*
 * Converts doubles and dates to and from the text a Slovene user reads and types, and rounds on
 * decimal digits rather than on the binary value. toDecimal turns a value into its shortest
 * round-trip digit string and the place of the point. roundDecimal rounds that string and reads it
 * back as a double. formatFloat rounds with roundDecimal, then pads, trims and groups the digits
 * by a pattern with the shared locale's separators. Parsing takes only a comma as the decimal
 * point, and dates use d.M.yyyy.
 */
#include "numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace kqz {

const QLocale &sloveneLocale()
{
    static const QLocale l = [] {
        QLocale loc(QLocale::Slovenian, QLocale::Slovenia);
        loc.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        return loc;
    }();
    return l;
}

namespace {

// Digits of |value| as a decimal integer string and the position of the point.
struct Decimal {
    bool negative = false;
    QString digits;   // no leading zeros except for "0"
    int pointPos = 0; // number of integer digits in `digits`
};

Decimal toDecimal(double value)
{
    Decimal d;
    // A negative zero is not marked negative, so it never gains a minus sign.
    d.negative = std::signbit(value) && value != 0.0;
    // shortest round-trip form in plain notation
    QString s = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype p = s.indexOf(QLatin1Char('.'));
    if (p < 0) {
        d.digits = s;
        d.pointPos = int(s.size());
    } else {
        // For example 12.345 gives digits "12345" with pointPos 2.
        d.digits = s.left(p) + s.mid(p + 1);
        d.pointPos = int(p);
    }
    return d;
}

} // namespace

double roundDecimal(double value, int decimals, Rounding mode)
{
    if (!std::isfinite(value))
        return value;
    Decimal d = toDecimal(value);
    // Example: 1.005 to 2 places has digits "1005", pointPos 1, keep 3; rest "5" is an exact half,
    // so kept "100" rounds up to "101", which is 1.01.
    const int keep = d.pointPos + decimals; // digits kept
    if (keep >= d.digits.size())
        return value;
    if (keep < 0)
        return 0.0;
    QString kept = d.digits.left(keep);
    const QString rest = d.digits.mid(keep);
    bool up = false;
    const QChar first = rest.at(0);
    if (first > QLatin1Char('5')) {
        up = true;
    } else if (first == QLatin1Char('5')) {
        // True when the dropped digits are a 5 followed only by zeros.
        const bool exactHalf = rest.mid(1).count(QLatin1Char('0')) == rest.size() - 1;
        if (!exactHalf || mode == Rounding::HalfAwayFromZero)
            up = true;
        else
            up = !kept.isEmpty() && (kept.back().digitValue() % 2 == 1);
    }
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    // Carries leftwards through nines: "199" becomes "200", and an all-nine "99" becomes "100"
    // through the prepended 1.
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
    }
    // kept holds the digits of value * 10^decimals
    const double scaled = kept.toDouble();
    // A negative `decimals` drops integer digits, so they are multiplied back up: 1234 to -2
    // places keeps "12", giving 1200.
    double r = scaled / std::pow(10.0, decimals);
    if (decimals < 0)
        r = scaled * std::pow(10.0, -decimals);
    // go through text once more so the result is the double nearest to the decimal value
    r = QString::number(r, 'f', std::max(decimals, 0)).toDouble();
    return d.negative ? -r : r;
}

QString formatFloat(const QString &pattern, double value)
{
    const QLocale &loc = sloveneLocale();
    if (pattern.isEmpty()) {
        // at most 15 significant digits, so a computed 0,1 + 0,2 shows as 0,3
        const double shown = QString::number(value, 'g', 15).toDouble();
        QString s = QString::number(shown, 'f', QLocale::FloatingPointShortest);
        return s.replace(QLatin1Char('.'), loc.decimalPoint());
    }
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    // "#,##0.00" gives grouping on, minInt 1, minFrac 2, maxFrac 2; "0.###" gives minFrac 0,
    // maxFrac 3.
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));

    const double r = roundDecimal(value, maxFrac);
    QString s = QString::number(std::fabs(r), 'f', maxFrac);
    QString ip = s, fp;
    if (const qsizetype p = s.indexOf(QLatin1Char('.')); p >= 0) {
        ip = s.left(p);
        fp = s.mid(p + 1);
    }
    // Trailing zeros go only down to minFrac: 2.5 under "0.###" shows as "2,5".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // A pattern with no '0' before the point shows 0.5 as ",5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping) {
        // Groups are counted from the right: "1234567" gets a separator at 4, then at 1, giving
        // "1.234.567".
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, loc.groupSeparator());
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += loc.decimalPoint() + fp;
    // The sign is shown only when a nonzero digit is shown, so -0.001 under "0.00" reads "0,00".
    if (r < 0 && (out.contains(QRegularExpression(QStringLiteral("[1-9]")))))
        out.prepend(QLatin1Char('-'));
    return out;
}

bool parseFloat(const QString &text, double *value)
{
    const QString t = text.trimmed();
    // Accepts "5,", ",5" and an exponent; any dot fails the match, so grouped input is refused.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch())
        return false;
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    if (c.startsWith(QLatin1Char('+')))
        c.remove(0, 1);
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

QString formatDate(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString(); }

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{2}|\\d{4})\\.?$"));
    if (const auto m = dmy.match(t); m.hasMatch()) {
        int y = m.captured(3).toInt();
        // Two-digit years 00 to 49 fall in 2000 to 2049 and 50 to 99 in 1950 to 1999.
        if (m.captured(3).size() == 2)
            y += y < 50 ? 2000 : 1900;
        // An impossible day such as 31.2. gives an invalid QDate here; ISO is not tried then.
        return QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    return QDate::fromString(t, Qt::ISODate);
}

} // namespace kqz
