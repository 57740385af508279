#pragma once
// The taxpayers' data module: the taxpayers list and the table.

#include "D022Osebe.h"

namespace kqz {

class TDM022Zav : public TDM022Osebe {
    Q_OBJECT
public:
    explicit TDM022Zav(QObject *owner = nullptr);

    DataSet &Seznam() override { return QZav; }

    DataSet QZav{DataSet::Kind::Query, this};
    DataSet &TZav = TOsebe;

protected:
    bool PreveriDavSt(const QString &davSt) override;
    bool DavStObstaja(const QString &davSt, double razen) override;
};

extern TDM022Zav *DM022Zav;

} // namespace kqz
