#pragma once
// VIRAPS.DAT, the incomes paid to agrarian and pasture communities: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIRAPS.DAT.
const KindSheet &ListVaps();

} // namespace kqz
