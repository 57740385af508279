#pragma once
// The list window of VIROPR.DAT.

#include "D022vopr.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVopr : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVopr(TDM022vopr &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVopr")); }
};

extern TFRM022SVopr *FRM022SVopr;

} // namespace kqz
