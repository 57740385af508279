#pragma once
// The persons registers' data module, one for the payers and one for the taxpayers, each on its
// register's sheet: the list query, the table on POsebe with its key allocation, the tax number
// that the next new row takes over, and the payers' list of tax offices.

#include "DBISAMIdent.h"
#include "U022Osebe.h"
#include "records.h"

#include <QObject>
#include <QString>

namespace kqz {

class TPoseba;

class TDM022Osebe : public QObject {
    Q_OBJECT
public:
    TDM022Osebe(const PersonSheet &sheet, QObject *owner);

    const PersonSheet &Sheet() const { return m_sheet; }
    // "P" payers, "Z" taxpayers.
    QString PF() const { return m_sheet.pf; }
    // The table of the entry window and the query of the list window.
    DataSet &Tabela() { return TOsebe; }
    DataSet &Seznam() { return QSeznam; }

    // The tax number the next inserted row takes; it is used once.
    void PresetTaxNumber(const QString &davSt) { m_pendingDavSt = davSt; }
    QString PendingTaxNumber() const { return m_pendingDavSt; }

    // The stored value of a column of the table's current row (empty for a new row).
    QVariant StoredValue(const QString &column);

    DataSet TOsebe{DataSet::Kind::Table, this};
    TDBISAMIdent Ident{this};
    DataSet QSeznam{DataSet::Kind::Query, this};
    // The list query by the payers' and by the taxpayers' name.
    DataSet &QIzp = QSeznam;
    DataSet &QZav = QSeznam;
    // The tax offices a payer can be given (the payers only; the placeholder "-" is not offered).
    DataSet *QDavcna = nullptr;

private:
    void openTable();
    void afterInsert();
    void beforePost();

    const PersonSheet &m_sheet;
    TPoseba *Poseba = nullptr;
    QString m_pendingDavSt;
};

// The two registers' modules, by the names the rest of the program knows them.
using TDM022Izp = TDM022Osebe;
using TDM022Zav = TDM022Osebe;
extern TDM022Izp *DM022Izp;
extern TDM022Zav *DM022Zav;

} // namespace kqz
