#include "UKVOprkm.h"

#include "F022DVir.h"
#include "UKVopr.h"

namespace kqz::UKVOprkm {

void KontrolaZapisa(TFRM022DVir &form)
{
    // The one amount may not be negative, as with the exempt incomes.
    UKVopr::KontrolaZapisa(form);
}

} // namespace kqz::UKVOprkm
