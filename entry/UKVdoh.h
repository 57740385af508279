#pragma once
// The record checks of VIR.DAT: the current row of the entry window's table against the amount
// rules of its income code. Findings go into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKVdoh {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
