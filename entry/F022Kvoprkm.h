#pragma once
// The criterion dialog of VIROPRKM.DAT.

#include "D022Kvoprkm.h"

namespace kqz {

class TFRM022Kvoprkm : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvoprkm(TDM022KvOprkm &dm, QWidget *parent) : TFRM022KVir(dm, ListVOprkm(), parent) { setObjectName(QStringLiteral("FRM022Kvoprkm")); }
};

extern TFRM022Kvoprkm *FRM022Kvoprkm;

} // namespace kqz
