#pragma once
// VIRSUB.DAT, the taxable income from basic agriculture and forestry: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRSUB.DAT.
const KindSheet &ListVSub();

class TDM022vSub : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vSub(QObject *owner) : TDM022Vir(ListVSub(), owner) { setObjectName(QStringLiteral("DM022vSub")); }
};

extern TDM022vSub *DM022vSub;

} // namespace kqz
