#pragma once
// A date written as an SQL literal for several database dialects.

#include <QDate>
#include <QString>

namespace kqz {

enum SqlDialect {
    SqlDialectShortDate = 0, // '5.3.2013'
    SqlDialectOracle = 1,    // TO_DATE('5.3.2013','DD.MM.YYYY')
    SqlDialectDotted = 2,    // '5.3.2013'
    SqlDialectProgram = 3,   // the program's own database: '2013-03-05'
};

// Empty for an unknown dialect.
QString SqlDateLiteral(int dialect, const QDate &date);

} // namespace kqz
