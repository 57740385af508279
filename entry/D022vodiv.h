#pragma once
// VIRODIV.DAT, the interest and dividends: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIRODIV.DAT.
const KindSheet &ListVodiv();

} // namespace kqz
