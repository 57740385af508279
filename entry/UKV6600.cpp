#include "UKV6600.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKV6600 {

void KontrolaZapisa(TFRM022DVir &form)
{
    // Dohodnina holds the contributions and DohodninaEU the standard costs; each is compared with
    // the income alone.
    const double znesek = form.Znesek(QStringLiteral("Znesek"));
    const double prispevki = form.Znesek(QStringLiteral("Dohodnina"));
    const double stroski = form.Znesek(QStringLiteral("DohodninaEU"));
    if (znesek < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
    if (prispevki < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Prispevki za soc. var. ne smejo biti manjši od 0 "));
    if (prispevki > znesek)
        FRM022Napake->DodajNapako(QStringLiteral("Prispevki za soc. var. ne smejo biti višji od dohodka "));
    if (stroski > znesek)
        FRM022Napake->DodajNapako(QStringLiteral("Normirani stroški ne smejo biti višji od dohodka "));
}

} // namespace kqz::UKV6600
