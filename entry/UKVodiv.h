#pragma once
// The record checks of VIRODIV.DAT: findings into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKVodiv {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
