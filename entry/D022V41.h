#pragma once
// The data module of a capital-gains kind (the template, and VIR5200 itself): the family's data
// module on the kind's table, whose new row carries the residency, the transaction type and
// zero quantities and values, and whose post only remembers the pair.

#include "D022Vir.h"
#include "U022V41.h"

namespace kqz {

class TDM022V41 : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022V41(QObject *owner, const CapitalSheet &sheet = ListV41());

    const CapitalSheet &Kapital() const { return m_capital; }
    // The table as the kind's forms name it.
    DataSet &TVir41 = TVdh;
    // The labels and formats of the columns, as the type's rules find them (the form's creation).
    void NastaviOznake();
    // The quantity, value and cost columns of the kind, zero on a new row.
    QStringList Zneski() const;

protected:
    void TVdhAfterInsert() override;
    void TVdhAfterPost() override;

private:
    const CapitalSheet &m_capital;
};

class TDM022V5900 : public TDM022V41 {
    Q_OBJECT
public:
    explicit TDM022V5900(QObject *owner) : TDM022V41(owner, ListV5900()) { setObjectName(QStringLiteral("DM022V5900")); }
    DataSet &TVir5900 = TVdh;
};

class TDM022VIFI : public TDM022V41 {
    Q_OBJECT
public:
    explicit TDM022VIFI(QObject *owner) : TDM022V41(owner, ListVIFI()) { setObjectName(QStringLiteral("DM022VIFI")); }
};

extern TDM022V41 *DM022V41;
extern TDM022V5900 *DM022V5900;
extern TDM022VIFI *DM022VIFI;

} // namespace kqz
