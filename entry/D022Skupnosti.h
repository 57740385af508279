#pragma once
// The communities' data module: the list, the table and its key allocation.

#include "DBISAMIdent.h"
#include "records.h"

#include <QObject>

namespace kqz {

class TPoseba;

class TDM022Skupnosti : public QObject {
    Q_OBJECT
public:
    explicit TDM022Skupnosti(QObject *owner = nullptr);

    DataSet QZav{DataSet::Kind::Query, this};
    DataSet TZav{DataSet::Kind::Table, this};
    TDBISAMIdent Ident{this};

    // A short identifier is a tax number (non-residents "00000000"); nine characters are a farm
    // holding's identifier and are not checked. False (with the error in the list) when wrong.
    bool PreveriKmgMid(const QString &kmgMid);

private:
    void beforePost();
    TPoseba *Poseba = nullptr;
};

extern TDM022Skupnosti *DM022Skupnosti;

} // namespace kqz
