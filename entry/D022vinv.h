#pragma once
// VIRINVA.DAT, the persons with a 100% physical disability: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIRINVA.DAT.
const KindSheet &ListVinv();

} // namespace kqz
