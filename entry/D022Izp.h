#pragma once
// The payers' data module: the payers list with their tax offices, the table, and the list of
// tax offices a payer can be given.

#include "D022Osebe.h"

namespace kqz {

class TDM022Izp : public TDM022Osebe {
    Q_OBJECT
public:
    explicit TDM022Izp(QObject *owner = nullptr);

    DataSet &Seznam() override { return QIzp; }

    DataSet QIzp{DataSet::Kind::Query, this};
    DataSet QDavcna{DataSet::Kind::Query, this};
    DataSet &TIzp = TOsebe;

protected:
    bool PreveriDavSt(const QString &davSt) override;
    bool DavStObstaja(const QString &davSt, double razen) override;
};

extern TDM022Izp *DM022Izp;

} // namespace kqz
