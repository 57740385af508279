#pragma once
// VIRPOVP.DAT averaged income per payer (all taxpayers together).

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SPovS : public TRPT022Povzetek {
public:
    TRPT022SPovS();
};

} // namespace kqz
