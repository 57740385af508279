#pragma once
// Checks over all columns of a table before it is saved (required, non-zero, digit limits) and
// the delete of a row by its key. Findings go to the error list.

#include <QString>

namespace kqz {

class DataSet;
class Field;

// Every required column must not be empty (the key and the bookkeeping columns excepted).
void CheckTableRequired(DataSet &table);
// Every column tagged 1 must not be 0 after rounding to two decimals.
void CheckTableNonZero(DataSet &table);
// A number column: at most `integerDigits` digits before the point, rounded to `decimals` on
// saving; with `nonZero`, 0 is refused. A null column passes.
bool CheckIntegerDigits(Field &field, int integerDigits, int decimals, bool nonZero);
// Asks, then deletes the row of `table` whose `keyColumn` holds `keyValue`. True when deleted.
bool DeleteByKey(const QString &table, const QString &keyColumn, const QString &keyValue);

} // namespace kqz
