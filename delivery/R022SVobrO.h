#pragma once
// VIROBR.DAT interest on bank deposits per taxpayer and payer.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SVobrO : public TRPT022Povzetek {
public:
    TRPT022SVobrO();
};

} // namespace kqz
