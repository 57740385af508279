#pragma once
// The record checks of VIROBR.DAT: findings into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKVobr {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
