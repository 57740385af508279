#pragma once
// The criterion dialog of VIRINVA.DAT.

#include "D022Kvinv.h"

namespace kqz {

class TFRM022Kvinv : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvinv(TDM022Kvinv &dm, QWidget *parent) : TFRM022KVir(dm, ListVinv(), parent) { setObjectName(QStringLiteral("FRM022Kvinv")); }
};

extern TFRM022Kvinv *FRM022Kvinv;

} // namespace kqz
