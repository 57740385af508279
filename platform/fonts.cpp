/*
 * Registers fallback families for the two design fonts, so Qt tries Liberation first and then
 * DejaVu.
 */
#include "fonts.h"

#include <QFont>
#include <QStringList>

namespace kqz {

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("Arial CE"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

} // namespace kqz
