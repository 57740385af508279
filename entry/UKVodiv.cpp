#include "UKVodiv.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKVodiv {

void KontrolaZapisa(TFRM022DVir &form)
{
    // Each check stands alone; the foreign tax has no sign check of its own.
    const double znesek = form.Znesek(QStringLiteral("Znesek"));
    const double dohodnina = form.Znesek(QStringLiteral("Dohodnina"));
    const double dohodninaEU = form.Znesek(QStringLiteral("DohodninaEU"));
    if (znesek < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
    if (dohodnina < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Znesek dohodnine ne sme biti manjši od 0 "));
    if (dohodnina > znesek)
        FRM022Napake->DodajNapako(QStringLiteral("Znesek akontacije dohodnine ne sme biti višji od dohodka "));
    if (dohodninaEU > znesek)
        FRM022Napake->DodajNapako(QStringLiteral("Znesek odbitka davka iz tujine ne sme biti višji od dohodka "));
}

} // namespace kqz::UKVodiv
