#pragma once
// VIROPRKM.DAT, the exempt income from basic agriculture and forestry: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIROPRKM.DAT.
const KindSheet &ListVOprkm();

class TDM022vOprkm : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vOprkm(QObject *owner) : TDM022Vir(ListVOprkm(), owner) { setObjectName(QStringLiteral("DM022vOprkm")); }
};

extern TDM022vOprkm *DM022vOprkm;

} // namespace kqz
