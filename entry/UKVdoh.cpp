/*
 * Checks a VIR.DAT record's amounts: a warning for a large income, errors for negative amounts,
 * and for the listed income codes a warning when the deductions together reach the income.
 */
#include "UKVdoh.h"

#include "D022Vir.h"
#include "F022DVir.h"
#include "F022Napake.h"
#include "UKSplosno.h"

namespace kqz::UKVdoh {

void KontrolaZapisa(TFRM022DVir &form)
{
    const double znesek = form.Znesek(QStringLiteral("Znesek"));
    const double stroski = form.Znesek(QStringLiteral("Stroski"));
    const double akontacijaRS = form.Znesek(QStringLiteral("AkontacijaRS"));
    const double akontacijaEU = form.Znesek(QStringLiteral("AkontacijaEU"));
    const double prispevki = form.Znesek(QStringLiteral("Prispevki"));
    // A code text that is not a number gives 0, which is not in withCosts, so the sum check is
    // skipped.
    const int sifra = form.DM().SifraKode().toInt();
    // The codes whose deductions cannot reach the income.
    static const QList<int> withCosts{1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1211, 1212, 1220,
                                      1230, 2210, 2220, 2230, 2240, 4100, 4200, 6100, 6200, 6300};
    // Only a warning; the checks below still run.
    if (znesek > 100000.0)
        FRM022Napake->DodajOpozorilo(QStringLiteral("Znesek dohodka je visok!"));
    // The sum check runs only for a non-negative income. Both sides are rounded to 2 decimals and
    // equality already warns: income 100.00 with costs 60 and contributions 40 gives 100 >= 100.
    if (znesek < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
    else if (withCosts.contains(sifra) && Zaokrozi(stroski + akontacijaRS + akontacijaEU + prispevki, 2) >= Zaokrozi(znesek, 2))
        FRM022Napake->DodajOpozorilo(QStringLiteral("Vsota normiranih stroškov, prispevkov, akontacije in tujega davka presega dohodek!"));
    if (stroski < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Normirani stroški ne smejo biti manjši od 0 "));
    if (akontacijaRS < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Akontacija dohodnine ne sme biti manjša od 0 "));
    if (prispevki < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Prispevki za socialno varnost ne smejo biti manjši od 0 "));
}

} // namespace kqz::UKVdoh
