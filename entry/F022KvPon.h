#pragma once
// The criterion dialog of VIRPON.DAT.

#include "D022KvPon.h"

namespace kqz {

class TFRM022KvPon : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022KvPon(TDM022KvPon &dm, QWidget *parent) : TFRM022KVir(dm, ListVPon(), parent) { setObjectName(QStringLiteral("FRM022KvPon")); }
};

extern TFRM022KvPon *FRM022KvPon;

} // namespace kqz
