#pragma once
// VIRAPS.DAT, the incomes paid to agrarian and pasture communities: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRAPS.DAT.
const KindSheet &ListVaps();

class TDM022vaps : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vaps(QObject *owner) : TDM022Vir(ListVaps(), owner) { setObjectName(QStringLiteral("DM022vaps")); }
};

extern TDM022vaps *DM022vaps;

} // namespace kqz
