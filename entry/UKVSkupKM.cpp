#include "UKVSkupKM.h"

#include "F022DVir.h"
#include "F022Napake.h"
#include "records.h"

namespace kqz::UKVSkupKM {

void KontrolaZapisa(TFRM022DVir &form)
{
    // A taxpayer key of 0 names nobody: it is as empty as no key (an empty one the required
    // check already reports).
    const Field &zavezanec = form.Polje(QStringLiteral("ID_Zavezanec"));
    if (!zavezanec.isNull() && zavezanec.asFloat() == 0)
        FRM022Napake->DodajNapako(QStringLiteral("Polje ") + zavezanec.displayName() + QStringLiteral(" ne sme biti prazno!"));
    if (form.Znesek(QStringLiteral("Delez")) < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
}

} // namespace kqz::UKVSkupKM
