#pragma once
// The criterion dialog of VIR.DAT.

#include "D022Kvdh.h"

namespace kqz {

class TFRM022Kvdh : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvdh(TDM022Kvdh &dm, QWidget *parent) : TFRM022KVir(dm, ListVdh(), parent) { setObjectName(QStringLiteral("FRM022Kvdh")); }
};

extern TFRM022Kvdh *FRM022Kvdh;

} // namespace kqz
