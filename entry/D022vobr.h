#pragma once
// VIROBR.DAT, the interest on bank deposits: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIROBR.DAT.
const KindSheet &ListVobr();

} // namespace kqz
