#pragma once
// VIR.DAT income per taxpayer and payer, one page group per taxpayer, payer and residency.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SKar : public TRPT022Povzetek {
public:
    TRPT022SKar();
    static SummarySheet Oblika();
};

} // namespace kqz
