/*
 * Checks the month order of a record: when both months are filled and the Do month, read as a
 * number, is below the Od month, an error is listed.
 */
#include "UKVvdc.h"

#include "F022DVir.h"
#include "F022Napake.h"

namespace kqz::UKVvdc {

void KontrolaZapisa(TFRM022DVir &form)
{
    const Field &od = form.Polje(QStringLiteral("Od_MM"));
    const Field &dO = form.Polje(QStringLiteral("Do_MM"));
    if (od.isNull() || dO.isNull())
        return;
    if (dO.asString().toInt() < od.asString().toInt())
        FRM022Napake->DodajNapako(QStringLiteral("Od mesec ne sme biti večji od Do mesec"));
}

} // namespace kqz::UKVvdc
