#pragma once
// VIROPR.DAT, the incomes exempt from income tax: its sheet.

#include "U022Vir.h"

namespace kqz {

// The sheet of VIROPR.DAT.
const KindSheet &ListVopr();

} // namespace kqz
