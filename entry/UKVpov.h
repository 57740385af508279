#pragma once
// The record checks of VIRPOVP.DAT: signs, the period's order, the years a code allows, and a
// comparison with the taxpayer's VIR.DAT income of the same code.

namespace kqz {
class TFRM022DVir;
}

namespace kqz::UKVpov {

void KontrolaZapisa(TFRM022DVir &form);

} // namespace kqz::UKVpov
