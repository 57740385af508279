/*
 * Holds the family's working-year source and the helpers that turn numbers and texts into SQL
 * literals. An unset or malformed year falls back to the fixed year.
 */
#include "U022Vir.h"

#include "database.h"

#include <QRegularExpression>

namespace kqz {

namespace {
std::function<QString()> &yearSource()
{
    static std::function<QString()> source;
    return source;
}
} // namespace

QString DelovnoLeto()
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString year = yearSource() ? yearSource()() : QString();
    // Only four digits ever reach the family's SQL.
    return fourDigits.match(year).hasMatch() ? year : QStringLiteral("2013");
}

void NastaviDelovnoLeto(std::function<QString()> source) { yearSource() = std::move(source); }

// Up to 15 significant digits: 12.0 gives "12", and 2.5 gives "2.5".
QString SqlStevilo(double value) { return QString::number(value, 'g', 15); }

QString SqlNiz(const QString &text) { return quoteLiteral(text); }

} // namespace kqz
