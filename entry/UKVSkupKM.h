#pragma once
// The record checks of VIRSKUPKM.DAT: the sign of the share.

namespace kqz {
class TFRM022DVir;
}

namespace kqz::UKVSkupKM {

void KontrolaZapisa(TFRM022DVir &form);

} // namespace kqz::UKVSkupKM
