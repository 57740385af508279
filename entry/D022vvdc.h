#pragma once
// VIRVDC.DAT, the dependent family members for whom a taxpayer claimed the relief during the
// year: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRVDC.DAT.
const KindSheet &ListVvdc();

class TDM022vvdc : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vvdc(QObject *owner) : TDM022Vir(ListVvdc(), owner) { setObjectName(QStringLiteral("DM022vvdc")); }
};

extern TDM022vvdc *DM022vvdc;

} // namespace kqz
