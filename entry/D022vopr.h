#pragma once
// VIROPR.DAT, the incomes exempt from income tax: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIROPR.DAT.
const KindSheet &ListVopr();

class TDM022vopr : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vopr(QObject *owner) : TDM022Vir(ListVopr(), owner) { setObjectName(QStringLiteral("DM022vopr")); }
};

extern TDM022vopr *DM022vopr;

} // namespace kqz
