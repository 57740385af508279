/*
 * Checks the VIRAPS.DAT amounts Znesek and AkontacijaRS one by one; each negative one adds its own
 * error, so both can be reported together.
 */
#include "UKVaps.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKVaps {

void KontrolaZapisa(TFRM022DVir &form)
{
    if (form.Znesek(QStringLiteral("Znesek")) < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
    if (form.Znesek(QStringLiteral("AkontacijaRS")) < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Akontacija ne sme biti manjša od 0 "));
}

} // namespace kqz::UKVaps
