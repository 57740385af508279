#pragma once
// VIRPOVP.DAT averaged income per taxpayer and payer, with the periods the income is for.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SPovO : public TRPT022Povzetek {
public:
    TRPT022SPovO();
    static SummarySheet Oblika();
};

} // namespace kqz
