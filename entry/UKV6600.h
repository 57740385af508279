#pragma once
// The record checks of VIR6600.DAT: findings into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKV6600 {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
