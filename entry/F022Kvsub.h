#pragma once
// The criterion dialog of VIRSUB.DAT.

#include "D022Kvsub.h"

namespace kqz {

class TFRM022Kvsub : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvsub(TDM022Kvsub &dm, QWidget *parent) : TFRM022KVir(dm, ListVSub(), parent) { setObjectName(QStringLiteral("FRM022Kvsub")); }
};

extern TFRM022Kvsub *FRM022Kvsub;

} // namespace kqz
