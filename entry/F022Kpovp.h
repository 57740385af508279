#pragma once
// The criterion dialog of VIRPOVP.DAT.

#include "D022Kpovp.h"

namespace kqz {

class TFRM022Kpovp : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kpovp(TDM022Kpovp &dm, QWidget *parent) : TFRM022KVir(dm, ListVpv(), parent) { setObjectName(QStringLiteral("FRM022Kpovp")); }
};

extern TFRM022Kpovp *FRM022Kpovp;

} // namespace kqz
