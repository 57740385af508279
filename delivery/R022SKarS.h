#pragma once
// VIR.DAT income per payer (all taxpayers together), one page group per payer and residency.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SKarS : public TRPT022Povzetek {
public:
    TRPT022SKarS();
};

} // namespace kqz
