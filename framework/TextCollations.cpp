/*
 * Passes the two list-order comparisons and the order's version to setTextCollations, once per
 * program.
 */
#include "TextCollations.h"

#include "KQZStr.h"
#include "database.h"

namespace kqz {

void installTextCollations()
{
    using Compare = int (*)(const QChar *, qsizetype, const QChar *, qsizetype);
    // The cast picks the CompareNotation overload that takes two QChar pointers with lengths.
    setTextCollations(&CompareNotationCaseTieBreak, static_cast<Compare>(&CompareNotation), NotationOrderVersion());
}

} // namespace kqz
