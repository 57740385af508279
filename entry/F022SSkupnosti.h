#pragma once
// The communities' list window.

#include "F022SEvidenca.h"

namespace kqz {

class TFRM022SSkupnosti : public TFRM022SEvidenca {
    Q_OBJECT
public:
    explicit TFRM022SSkupnosti(DataSet *query, QWidget *parent = nullptr);
};

extern TFRM022SSkupnosti *FRM022SSkupnosti;

} // namespace kqz
