#pragma once
// The list windows of the capital-gains kinds.

#include "D022V41.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SV41 : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SV41(TDM022V41 &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(dm.Kapital().listObjectName); }
};

extern TFRM022SV41 *FRM022SV41;
extern TFRM022SV41 *FRM022SV5900;
extern TFRM022SV41 *FRM022SVIFI;

} // namespace kqz
