#pragma once
// VIRODIV.DAT interest and dividends per taxpayer and payer, in whole units.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SVodivO : public TRPT022Povzetek {
public:
    TRPT022SVodivO();
};

} // namespace kqz
