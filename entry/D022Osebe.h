#pragma once
// What the data modules of the payers and the taxpayers share: the list query, the table on
// POsebe with its key allocation, and the tax number that the next new row takes over.

#include "DBISAMIdent.h"
#include "records.h"

#include <QObject>
#include <QString>

namespace kqz {

class TPoseba;

class TDM022Osebe : public QObject {
    Q_OBJECT
public:
    // pf: "P" payers, "Z" taxpayers.
    TDM022Osebe(const QString &pf, QObject *owner);

    QString PF() const { return m_pf; }
    // The table of the entry window and the query of the list window.
    DataSet &Tabela() { return TOsebe; }
    virtual DataSet &Seznam() = 0;

    // The tax number the next inserted row takes; it is used once.
    void PresetTaxNumber(const QString &davSt) { m_pendingDavSt = davSt; }
    QString PendingTaxNumber() const { return m_pendingDavSt; }

    // The stored value of a column of the table's current row (empty for a new row).
    QVariant StoredValue(const QString &column);

    DataSet TOsebe{DataSet::Kind::Table, this};
    TDBISAMIdent Ident{this};

protected:
    // The tax-number check and the duplicate test of this register.
    virtual bool PreveriDavSt(const QString &davSt) = 0;
    virtual bool DavStObstaja(const QString &davSt, double razen) = 0;
    void openTable(const QString &nameLabel);

    TPoseba *Poseba = nullptr;

private:
    void afterInsert();
    void beforePost();

    QString m_pf;
    QString m_pendingDavSt;
};

} // namespace kqz
