#pragma once
// VIR6600.DAT, the income taxed on the taxpayer's own return: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIR6600.DAT.
const KindSheet &ListV6600();

} // namespace kqz
