#pragma once
// VIR.DAT, the income paid: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIR.DAT.
const KindSheet &ListVdh();

} // namespace kqz
