#pragma once
// VIRSUB.DAT, the taxable income from basic agriculture and forestry: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIRSUB.DAT.
const KindSheet &ListVSub();

} // namespace kqz
