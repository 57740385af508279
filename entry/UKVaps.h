#pragma once
// The record checks of VIRAPS.DAT: findings into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKVaps {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
