#pragma once
// The criterion dialog of VIRSKUPKM.DAT: a payer and a community are always chosen; the
// taxpayer is offered but selects nothing.

#include "D022KvSkupKM.h"

namespace kqz {

class TFRM022KvSkupKM : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022KvSkupKM(TDM022KvSkupKM &dm, QWidget *parent);

    void PocistiKriterij() override;
    void SestaviKriterij() override;
    void BitBtn1Click() override;
    // Before a delivery: the community row without its "<< Vse".
    void PrikaziSkupnost();
};

extern TFRM022KvSkupKM *FRM022KvSkupKM;

} // namespace kqz
