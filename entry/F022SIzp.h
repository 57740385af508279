#pragma once
// The payers' list window.

#include "F022SEvidenca.h"

namespace kqz {

class TFRM022SIzp : public TFRM022SEvidenca {
    Q_OBJECT
public:
    explicit TFRM022SIzp(DataSet *query, QWidget *parent = nullptr);
};

extern TFRM022SIzp *FRM022SIzp;

} // namespace kqz
