#pragma once
// VIROPR.DAT exempt income per taxpayer and payer, in whole units.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SVoprO : public TRPT022Povzetek {
public:
    TRPT022SVoprO();
    static SummarySheet Oblika();
};

} // namespace kqz
