#pragma once
// The taxpayers' list window.

#include "F022SEvidenca.h"

namespace kqz {

class TFRM022SZav : public TFRM022SEvidenca {
    Q_OBJECT
public:
    explicit TFRM022SZav(DataSet *query, QWidget *parent = nullptr);
};

extern TFRM022SZav *FRM022SZav;

} // namespace kqz
