#pragma once
// The record checks of VIRPON.DAT: the signs of the income and the contributions.

namespace kqz {
class TFRM022DVir;
}

namespace kqz::UKVPon {

void KontrolaZapisa(TFRM022DVir &form);

} // namespace kqz::UKVPon
