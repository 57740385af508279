#pragma once
// The criterion dialog of VIROPR.DAT.

#include "D022Kvopr.h"

namespace kqz {

class TFRM022Kvopr : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvopr(TDM022Kvopr &dm, QWidget *parent) : TFRM022KVir(dm, ListVopr(), parent) { setObjectName(QStringLiteral("FRM022Kvopr")); }
};

extern TFRM022Kvopr *FRM022Kvopr;

} // namespace kqz
