#include "UKV6600.h"

#include "UKVodiv.h"

#include <QString>

namespace kqz::UKV6600 {

void KontrolaZapisa(TFRM022DVir &form)
{
    // Dohodnina holds the contributions and DohodninaEU the standard costs; each is compared with
    // the income alone.
    UKVodiv::PreveriZneske(form, QStringLiteral("Prispevki za soc. var. ne smejo biti manjši od 0 "),
                           QStringLiteral("Prispevki za soc. var. ne smejo biti višji od dohodka "),
                           QStringLiteral("Normirani stroški ne smejo biti višji od dohodka "));
}

} // namespace kqz::UKV6600
