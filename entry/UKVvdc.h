#pragma once
// The record checks of VIRVDC.DAT: the order of the months.

namespace kqz {
class TFRM022DVir;
}

namespace kqz::UKVvdc {

void KontrolaZapisa(TFRM022DVir &form);

} // namespace kqz::UKVvdc
