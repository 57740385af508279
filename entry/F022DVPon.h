#pragma once
// The entry window of VIRPON.DAT: the family's window without the residence (always "R") and
// with the payment date, which the income code asks for or leaves out; the income is checked
// against its limit and the parts of the period against their wholes.

#include "D022vPon.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVPon : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVPon(TDM022vPon &dm, QWidget *parent);

    void NastaviPoljaVrste(const QString &codeKey) override;
    double PoisciDvojnik() override;

protected:
    void PodatkiOdprti() override;
    void PreveriPredKontrolo() override;
};

extern TFRM022DVPon *FRM022DVPon;

} // namespace kqz
