#pragma once
// Numbers and dates as the Slovene user sees and types them ("1.234.567,89", "5.3.2013"),
// whatever the system locale, and the two rounding rules, both computed on the decimal value
// (never on the binary double): halves away from zero and halves to even.

#include <QDate>
#include <QLocale>
#include <QString>

namespace kqz {

const QLocale &sloveneLocale();

enum class Rounding { HalfAwayFromZero, HalfEven };

// The value rounded to `decimals` places on its shortest decimal form (1.005 -> 1.01).
double roundDecimal(double value, int decimals, Rounding mode = Rounding::HalfAwayFromZero);

// Formats like the class library's float patterns: "#,##0.00", "0.00", "0", "#,##0.0000",
// "0.###"; "," anywhere before the point turns grouping on. Slovene separators; halves away
// from zero. An empty pattern gives the shortest form of at most 15 significant digits ("12,5").
QString formatFloat(const QString &pattern, double value);

// Reads a number typed in the Slovene way ("1234,56", also "-0,5"); no grouping dots.
bool parseFloat(const QString &text, double *value);

// Dates: "d.M.yyyy".
QString formatDate(const QDate &date);
// Accepts "d.M.yyyy" and "d.M.yy" (also with blanks after the dots) and ISO "yyyy-MM-dd".
QDate parseDate(const QString &text);

} // namespace kqz
