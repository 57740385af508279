#pragma once
// The entry window of VIRPOVP.DAT: the family's window with the period of the averaged income
// (from month and year to month and year) chosen from fixed lists.

#include "D022vpv.h"
#include "F022DVir.h"

namespace kqz {

class DBComboBox;

class TFRM022DVpv : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVpv(TDM022vpv &dm, QWidget *parent);

    void NastaviPoljaVrste(const QString &codeKey) override;

    DBComboBox *DBCBMesecOd = nullptr;
    DBComboBox *DBCBLetoOd = nullptr;
    DBComboBox *DBCBMesecDo = nullptr;
    DBComboBox *DBCBLetoDo = nullptr;

protected:
    void PodatkiOdprti() override;
};

extern TFRM022DVpv *FRM022DVpv;

} // namespace kqz
