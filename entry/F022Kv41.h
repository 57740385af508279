#pragma once
// The criterion dialog of a capital-gains kind (the template, and VIR5200 itself): the family's
// dialog whose code row is the capital type, whose lines name the kind's table and the payer's
// POSEBE row directly, and whose capital-type row the delivery hides.

#include "F022KVir.h"
#include "U022V41.h"

namespace kqz {

class TDM022Kv41 : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kv41(QObject *owner, const CapitalSheet &sheet = ListV41());
};

class TFRM022Kv41 : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kv41(TDM022Kv41 &dm, QWidget *parent, const CapitalSheet &sheet = ListV41());

    void PocistiKriterij() override;
    void SetPrikaziVrstoKapitala(bool shown);
    bool PrikaziVrstoKapitala() const { return m_prikaziVrsto; }
    void SestaviKriterij() override;

    // The capital-type row by the names of its kind.
    DBLookupCombo *DBLCVrsKap = nullptr;
    QPushButton *BBVrsKap = nullptr;

private:
    const CapitalSheet &m_capital;
    bool m_prikaziVrsto = true;
};

extern TDM022Kv41 *DM022Kv41;
extern TDM022Kv41 *DM022Kv5900;
extern TDM022Kv41 *DM022KvIFI;
extern TFRM022Kv41 *FRM022Kv41;
extern TFRM022Kv41 *FRM022Kv5900;
extern TFRM022Kv41 *FRM022KvIFI;

} // namespace kqz
