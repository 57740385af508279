#include "UKVSkupKM.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKVSkupKM {

void KontrolaZapisa(TFRM022DVir &form)
{
    if (form.Znesek(QStringLiteral("Delez")) < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
}

} // namespace kqz::UKVSkupKM
