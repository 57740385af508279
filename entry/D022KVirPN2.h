#pragma once
// The criterion data module of VIRPN2.DAT: the family's criterion record (employer, insured
// person, tax office) with the plan besides, and the plans used in any year.

#include "D022VirPN2.h"
#include "F022KVir.h"

namespace kqz {

class TDM022KVirPN2 : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022KVirPN2(QObject *owner);

    // The distinct plan marks of the rows, of all years.
    DataSet QOznakaPN{DataSet::Kind::Query, this};
    DataSet &QDel = QIzplac;
};

extern TDM022KVirPN2 *DM022KVirPN2;

} // namespace kqz
