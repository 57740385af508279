#pragma once
// VIRPOVP.DAT, the incomes averaged over a period: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRPOVP.DAT.
const KindSheet &ListVpv();

class TDM022vpv : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vpv(QObject *owner) : TDM022Vir(ListVpv(), owner) { setObjectName(QStringLiteral("DM022vpv")); }
};

extern TDM022vpv *DM022vpv;

} // namespace kqz
