#pragma once
// VIR6600.DAT, the income taxed on the taxpayer's own return: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIR6600.DAT.
const KindSheet &ListV6600();

class TDM022v6600 : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022v6600(QObject *owner) : TDM022Vir(ListV6600(), owner) { setObjectName(QStringLiteral("DM022v6600")); }
};

extern TDM022v6600 *DM022v6600;

} // namespace kqz
