#pragma once
// VIROPRKM.DAT, the exempt income from basic agriculture and forestry: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIROPRKM.DAT.
const KindSheet &ListVOprkm();

} // namespace kqz
