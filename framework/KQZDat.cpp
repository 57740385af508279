#include "KQZDat.h"

#include "numbers.h"

namespace kqz {

namespace {
QString dayMonthYear(const QDate &d)
{
    return QString::number(d.day()) + QLatin1Char('.') + QString::number(d.month()) + QLatin1Char('.')
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}
} // namespace

QString SqlDateLiteral(int dialect, const QDate &date)
{
    switch (dialect) {
    case SqlDialectShortDate: // the program's short date format, whatever the system's
        return QLatin1Char('\'') + formatDate(date) + QLatin1Char('\'');
    case SqlDialectOracle:
        return QStringLiteral("TO_DATE('") + dayMonthYear(date) + QStringLiteral("','DD.MM.YYYY')");
    case SqlDialectDotted:
        return QLatin1Char('\'') + dayMonthYear(date) + QLatin1Char('\'');
    case SqlDialectProgram:
        // Dates are stored as ISO text; a CAST(... as Date) would turn it into a number here.
        return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
    default:
        return QString();
    }
}

} // namespace kqz
