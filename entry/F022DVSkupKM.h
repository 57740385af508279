#pragma once
// The entry window of VIRSKUPKM.DAT: a member's share of the community and the amount paid to
// the community. Within one payer and community the amount is the same for every member and
// the shares do not exceed 100 %; "Nova sku." adds a community.

#include "D022vSkupKM.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVSkupKM : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVSkupKM(TDM022vSkupKM &dm, QWidget *parent);

    void ANovExecute() override;
    // "Nova sku.": the communities' entry window on a new community, chosen here when saved.
    void BitBtn1Click();

    // The amount of another row of the payer's community (0: none), the shares of its other
    // members (the row the save would replace left out), the community's tax number.
    double ZnesekDrugih();
    double VsotaDelezevDrugih();
    QString DavStSkupnosti();

    QPushButton *BitBtn1 = nullptr;

protected:
    void PreveriPoKontroli() override;
};

extern TFRM022DVSkupKM *FRM022DVSkupKM;

} // namespace kqz
