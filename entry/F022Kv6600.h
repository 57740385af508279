#pragma once
// The criterion dialog of VIR6600.DAT.

#include "D022Kv6600.h"

namespace kqz {

class TFRM022Kv6600 : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kv6600(TDM022Kv6600 &dm, QWidget *parent) : TFRM022KVir(dm, ListV6600(), parent) { setObjectName(QStringLiteral("FRM022Kv6600")); }
};

extern TFRM022Kv6600 *FRM022Kv6600;

} // namespace kqz
