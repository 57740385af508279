#pragma once
// The record checks of VIROPR.DAT: findings into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKVopr {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
