/*
 * Reports one error when the VIROPR.DAT income Znesek is negative; nothing else is checked.
 */
#include "UKVopr.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKVopr {

void KontrolaZapisa(TFRM022DVir &form)
{
    if (form.Znesek(QStringLiteral("Znesek")) < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
}

} // namespace kqz::UKVopr
