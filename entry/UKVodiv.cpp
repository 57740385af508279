/*
 * Checks the VIRODIV.DAT amounts through PreveriZneske, which other kinds call with texts of their
 * own. The checks are independent, so one record can report several errors.
 */
#include "UKVodiv.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKVodiv {

void PreveriZneske(TFRM022DVir &form, const QString &negativnaDohodnina, const QString &dohodninaNadDohodkom,
                   const QString &dohodninaEUNadDohodkom)
{
    const double znesek = form.Znesek(QStringLiteral("Znesek"));
    const double dohodnina = form.Znesek(QStringLiteral("Dohodnina"));
    const double dohodninaEU = form.Znesek(QStringLiteral("DohodninaEU"));
    // A negative income can give two errors: with income -5 and Dohodnina 0, this check fails, and
    // so does the check below, because 0 > -5.
    if (znesek < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
    if (dohodnina < 0)
        FRM022Napake->DodajNapako(negativnaDohodnina);
    if (dohodnina > znesek)
        FRM022Napake->DodajNapako(dohodninaNadDohodkom);
    if (dohodninaEU > znesek)
        FRM022Napake->DodajNapako(dohodninaEUNadDohodkom);
}

void KontrolaZapisa(TFRM022DVir &form)
{
    PreveriZneske(form, QStringLiteral("Znesek dohodnine ne sme biti manjši od 0 "),
                  QStringLiteral("Znesek akontacije dohodnine ne sme biti višji od dohodka "),
                  QStringLiteral("Znesek odbitka davka iz tujine ne sme biti višji od dohodka "));
}

} // namespace kqz::UKVodiv
