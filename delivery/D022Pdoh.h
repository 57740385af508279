#pragma once
// The writer of VIR.DAT: the income rows of the chosen payer summed per taxpayer, income code,
// residence and pensioner mark, one 145-character line each, and after each payer one totals
// line per income code it used.

#include "U022Pisec.h"

namespace kqz {

// The layout of VIR.DAT.
TOpisDatoteke OpisVirDat();

class TDM022PDoh : public TDM022Pisec {
    Q_OBJECT
public:
    explicit TDM022PDoh(QObject *parent = nullptr);
    ~TDM022PDoh() override;
};

// The one instance, created at start-up.
extern TDM022PDoh *DM022PDoh;

} // namespace kqz
