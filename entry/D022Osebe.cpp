/*
 * Builds a persons register's data module from its sheet and enforces the sheet's rules on the
 * POsebe table. The constructor wires the table's insert and post handlers. It opens the list
 * query with its labels, then the tax-office query when the sheet asks for it, and then the table.
 * A new row takes the sheet's PF and, once, the preset tax number. Before a post, the tax number
 * is checked through the TPoseba methods the sheet names, and a new row gets a key from Ident.
 */
#include "D022Osebe.h"

#include "F022Napake.h"
#include "UPoseba.h"
#include "database.h"
#include "errors.h"

namespace kqz {

// Both start null and are declared with the same class, one per register.
TDM022Izp *DM022Izp = nullptr;
TDM022Zav *DM022Zav = nullptr;

// m_sheet is kept as a reference, so the sheet passed in must outlive the module.
TDM022Osebe::TDM022Osebe(const PersonSheet &sheet, QObject *owner) : QObject(owner), m_sheet(sheet)
{
    Poseba = new TPoseba(this);
    Poseba->SetBaza(QStringLiteral("MORVIK"));
    TOsebe.TableName = QStringLiteral("POsebe");
    TOsebe.KeyField = QStringLiteral("ID_POsebe");
    // The handlers are attached before the table is opened, so they are in place for its first
    // insert and post.
    TOsebe.AfterInsert = [this](DataSet &) { afterInsert(); };
    TOsebe.BeforePost = [this](DataSet &) { beforePost(); };

    setObjectName(sheet.dataName);
    QSeznam.SQL = sheet.listSql;
    QSeznam.KeyField = QStringLiteral("ID_POsebe");
    QSeznam.open();
    QSeznam.fieldByName(QStringLiteral("ID_POsebe")).Visible = false;
    QSeznam.fieldByName(QStringLiteral("PF")).Visible = false;
    for (const PersonColumn &c : sheet.listLabels)
        QSeznam.fieldByName(c.field).DisplayLabel = c.label;

    if (sheet.taxOffice) {
        QDavcna = new DataSet(DataSet::Kind::Query, this);
        QDavcna->SQL = QStringList{QStringLiteral("select * from davcna"), QStringLiteral("where naziv <> '-'"), QStringLiteral("order by Naziv")};
        QDavcna->KeyField = QStringLiteral("ID_Davcna");
        QDavcna->open();
    }

    openTable();
    for (const QString &column : sheet.requiredColumns)
        TOsebe.fieldByName(column).Required = true;
}

void TDM022Osebe::openTable()
{
    TOsebe.open();
    TOsebe.fieldByName(QStringLiteral("P_Oseba")).DisplayLabel = m_sheet.nameLabel;
    TOsebe.fieldByName(QStringLiteral("Priimek")).DisplayLabel = QStringLiteral("Priimek");
    TOsebe.fieldByName(QStringLiteral("Sedez")).DisplayLabel = QStringLiteral("Naslov");
    TOsebe.fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna številka");
    TOsebe.fieldByName(QStringLiteral("MatSt")).DisplayLabel = QStringLiteral("Matična številka");
    TOsebe.fieldByName(QStringLiteral("ID_davcna")).DisplayLabel = QStringLiteral("Davčni urad");
}

// Reads the value from the database by the row's key, so it is the last saved value, not the one
// being edited. A row in insert state, or one without a key, gives a null QVariant.
QVariant TDM022Osebe::StoredValue(const QString &column)
{
    if (TOsebe.state() == DataSetState::Insert)
        return QVariant();
    const QVariant key = TOsebe.fieldByName(QStringLiteral("ID_POsebe")).value();
    if (key.isNull())
        return QVariant();
    return selectValue(openConnection(TOsebe.connectionName()),
                       QStringLiteral("SELECT ") + quoteIdentifier(column) + QStringLiteral(" FROM POsebe WHERE ID_POsebe = ?"), {key});
}

void TDM022Osebe::afterInsert()
{
    TOsebe.fieldByName(QStringLiteral("PF")).setValue(m_sheet.pf);
    // The preset number is cleared once used, so only the first row inserted after PresetTaxNumber
    // takes it.
    if (!m_pendingDavSt.isEmpty()) {
        TOsebe.fieldByName(QStringLiteral("DavSt")).setValue(m_pendingDavSt);
        m_pendingDavSt.clear();
    }
}

void TDM022Osebe::beforePost()
{
    const bool inserting = TOsebe.state() == DataSetState::Insert;
    Field &key = TOsebe.fieldByName(QStringLiteral("ID_POsebe"));
    const QString davSt = TOsebe.fieldByName(QStringLiteral("DavSt")).value().toString();
    // A number that was typed in and saved at once, without leaving its box, is checked here,
    // as is one that another person of this register already has.
    if (inserting || davSt != StoredValue(QStringLiteral("DavSt")).toString()) {
        // On an edit the row's own key goes to the taken check; on an insert 0 does. An edited row
        // whose DavSt still equals the stored value skips both checks.
        const double own = inserting ? 0 : key.asFloat();
        // Both checks are TPoseba member-function pointers chosen by the sheet. When either fails,
        // the error list is shown and SilentAbort leaves the handler before any key is assigned.
        if (!(Poseba->*m_sheet.checkTaxNumber)(davSt) || (Poseba->*m_sheet.taxNumberTaken)(davSt, own)) {
            FRM022Napake->PrikaziNapake();
            throw SilentAbort();
        }
    }
    // Only a new row without a key, or with key 0, gets one from Ident.
    if (inserting && (key.isNull() || key.asFloat() == 0))
        Ident.AssignIdent(&TOsebe, QStringLiteral("ID_POsebe"));
}

} // namespace kqz
