#pragma once
// The record checks of VIROPRKM.DAT: findings into the error list; nothing raises, nothing changes.

namespace kqz {

class TFRM022DVir;

namespace UKVOprkm {
void KontrolaZapisa(TFRM022DVir &form);
}

} // namespace kqz
