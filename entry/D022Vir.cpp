/*
 * Implements the family's data module around one kind's sheet. The constructor wires the TVdh
 * handlers and builds the payer, taxpayer, code-list and list queries from the sheet, then labels
 * the list's columns. A new row takes the working year, the pair and code the entry window
 * remembered, and zero amounts. A post assigns a missing key, stores the pair and code back in the
 * window, deletes a replaced row and refreshes the grid. Every data change drives the window's tax
 * numbers, code name and fields, with a guard against re-entry.
 */
#include "D022Vir.h"

#include "F022DVir.h"
#include "database.h"

#include <QLineEdit>

namespace kqz {

namespace {
// The connection used by the lookups and by the delete of a replaced row.
const QString kMorvik = QStringLiteral("MORVIK");
}

TDM022Vir::TDM022Vir(const KindSheet &sheet, QObject *owner) : QObject(owner), m_sheet(sheet)
{
    setObjectName(sheet.dataName);
    // DataModuleCreate
    Ident = new TDBISAMIdent(this);
    // The data-change guard starts armed, so the first change is handled.
    m_dataChangeArmed = true;

    TVdh.TableName = sheet.table;
    TVdh.KeyField = sheet.keyField;
    TVdh.AfterInsert = [this](DataSet &) { TVdhAfterInsert(); };
    TVdh.BeforePost = [this](DataSet &) { TVdhBeforePost(); };
    TVdh.AfterPost = [this](DataSet &) { TVdhAfterPost(); };
    TVdh.OnDataChange = [this](Field *f) { DSTVdhDataChange(f); };

    QIzpl.SQL = QStringList{QStringLiteral("SELECT Id_Posebe, P_oseba, DavSt"), QStringLiteral("FROM Posebe"),
                            QStringLiteral("WHERE pf = 'P'"), QStringLiteral("ORDER BY P_oseba")};
    QIzpl.KeyField = QStringLiteral("Id_Posebe");
    // The taxpayer's name joins surname and name, and a null part becomes an empty string: surname
    // "A" with no name gives "A ".
    QZav.SQL = QStringList{QStringLiteral("SELECT Id_Posebe, (COALESCE(priimek, '') || ' ' || COALESCE(P_oseba, '')) COLLATE SL AS p_oseba, DavSt"),
                           QStringLiteral("FROM Posebe"),
                           sheet.taxpayersWithoutZeros ? QStringLiteral("WHERE pf = 'Z' AND COALESCE(DavSt, '') <> '00000000'")
                                                       : QStringLiteral("WHERE pf = 'Z'"),
                           QStringLiteral("ORDER BY p_oseba")};
    QZav.KeyField = QStringLiteral("Id_Posebe");
    if (!sheet.codeTable.isEmpty()) {
        // Both code lists alias their columns to ID_VRSTADOH and SIFRA, so the same names serve
        // any code table; the two differ only in ordering.
        const QString select = QStringLiteral("SELECT %1 AS ID_VRSTADOH, %2 AS SIFRA, NAZIV").arg(sheet.codeKeyColumn, sheet.codeColumn);
        QVirDoh.SQL = QStringList{select, QStringLiteral("FROM ") + sheet.codeTable, QStringLiteral("ORDER BY ") + sheet.codeOrder};
        QVirDohNaziv.SQL = QStringList{select, QStringLiteral("FROM ") + sheet.codeTable, QStringLiteral("ORDER BY NAZIV")};
        QVirDoh.KeyField = QVirDohNaziv.KeyField = QStringLiteral("ID_VRSTADOH");
    }

    // The list: the rows with their payer, taxpayer and code; the criterion adds the year.
    QStringList select;
    // A list column without an expression is read straight from the kind's table under the alias
    // vir.
    for (const KindColumn &c : sheet.listColumns)
        select << (c.expression.isEmpty() ? QStringLiteral("vir.") + c.field : c.expression) + QStringLiteral(" AS ") + c.field;
    // POsebe is joined twice, as izp for the payer and as zav for the taxpayer, and the code table
    // is joined as vd when the sheet has one.
    QString from = QStringLiteral("FROM %1 Vir, POsebe zav, POsebe izp").arg(sheet.table);
    QString where = QStringLiteral("WHERE vir.%1=izp.ID_POsebe AND vir.%2=zav.ID_POsebe").arg(sheet.payerField, sheet.taxpayerField);
    if (!sheet.codeTable.isEmpty()) {
        from += QStringLiteral(", %1 vd").arg(sheet.codeTable);
        where += QStringLiteral(" AND vir.%1=vd.%2").arg(sheet.codeField, sheet.codeKeyColumn);
    }
    // A sheet's own listSql replaces the built query entirely.
    QVdh.SQL = sheet.listSql.isEmpty() ? QStringList{QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")), from, where} : sheet.listSql;
    QVdh.KeyField = sheet.keyField;
    // The query is opened so that fieldByName finds the columns to label, then closed again.
    QVdh.open();
    for (const KindColumn &c : sheet.listColumns) {
        Field &f = QVdh.fieldByName(c.field);
        f.DisplayLabel = c.title;
        f.Visible = c.visible;
        if (c.width > 0)
            f.DisplayWidth = c.width;
        if (!c.format.isEmpty())
            f.DisplayFormat = c.format;
    }
    QVdh.close();
}

TDM022Vir::~TDM022Vir() = default;

void TDM022Vir::SetForma(TFRM022DVir *form) { m_form = form; }

TFRM022DVir *TDM022Vir::Forma() const { return m_form; }

void TDM022Vir::OdpriTabelo()
{
    // Returns early when the table is already open, so the labels are set only on its first
    // opening.
    if (TVdh.active())
        return;
    TVdh.open();
    const KindSheet &s = m_sheet;
    TVdh.fieldByName(s.keyField).DisplayLabel = s.keyLabel;
    TVdh.fieldByName(s.yearField).DisplayLabel = s.yearLabel;
    TVdh.fieldByName(s.payerField).DisplayLabel = QStringLiteral("Zavezanec za dajanje podatkov");
    TVdh.fieldByName(s.taxpayerField).DisplayLabel = QStringLiteral("Davčni zavezanec");
    if (!s.codeField.isEmpty())
        TVdh.fieldByName(s.codeField).DisplayLabel = s.codeLabel;
    for (const KindAmount &a : s.amounts) {
        Field &f = TVdh.fieldByName(a.field);
        f.DisplayLabel = a.label;
        f.DisplayFormat = a.displayFormat;
        f.EditFormat = a.editFormat;
        f.Tag = a.tag;
    }
    if (s.hiddenDate)
        if (Field *d = TVdh.findField(QStringLiteral("Datum")))
            d->DisplayLabel = QStringLiteral("Datum plačila");
}

namespace {
QString lookup(const QString &sql, const QVariant &key)
{
    // A null or invalid key gives an empty string without running a query.
    if (key.isNull() || !key.isValid())
        return QString();
    return selectValue(openConnection(kMorvik), sql, {key}).toString();
}
} // namespace

QString TDM022Vir::SifraKode()
{
    if (m_sheet.codeField.isEmpty() || !TVdh.active())
        return QString();
    return lookup(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(m_sheet.codeColumn, m_sheet.codeTable, m_sheet.codeKeyColumn),
                  TVdh.fieldByName(m_sheet.codeField).value());
}

QString TDM022Vir::NazivKode()
{
    if (m_sheet.codeField.isEmpty() || !TVdh.active())
        return QString();
    return lookup(QStringLiteral("SELECT NAZIV FROM %1 WHERE %2 = ?").arg(m_sheet.codeTable, m_sheet.codeKeyColumn),
                  TVdh.fieldByName(m_sheet.codeField).value());
}

QString TDM022Vir::DavStIzp()
{
    if (!TVdh.active())
        return QString();
    // The PF filter makes a key that is not a payer's give an empty string; DavStZav does the same
    // with 'Z'.
    return lookup(QStringLiteral("SELECT DavSt FROM POsebe WHERE ID_POsebe = ? AND PF = 'P'"), TVdh.fieldByName(m_sheet.payerField).value());
}

QString TDM022Vir::DavStZav()
{
    if (!TVdh.active())
        return QString();
    return lookup(QStringLiteral("SELECT DavSt FROM POsebe WHERE ID_POsebe = ? AND PF = 'Z'"), TVdh.fieldByName(m_sheet.taxpayerField).value());
}

void TDM022Vir::TVdhAfterInsert()
{
    // The year comes from DelovnoLeto; the code box is cleared around the window's field setup.
    TVdh.fieldByName(m_sheet.yearField).setValue(DelovnoLeto());
    if (m_form) {
        if (m_form->EVirDoh)
            m_form->EVirDoh->clear();
        m_form->NastaviPoljaVrste(m_sheet.codeField.isEmpty() ? QString() : TVdh.fieldByName(m_sheet.codeField).value().toString());
        if (m_form->EVirDoh)
            m_form->EVirDoh->clear();
    }
    const double izp = m_form ? m_form->IzpZapomnjen : 0;
    const double zav = m_form ? m_form->ZavZapomnjen : 0;
    // A remembered value of 0 means none and leaves the field null; for example, IzpZapomnjen 0
    // leaves the payer empty.
    TVdh.fieldByName(m_sheet.payerField).setValue(izp != 0 ? QVariant(izp) : QVariant());
    TVdh.fieldByName(m_sheet.taxpayerField).setValue(zav != 0 ? QVariant(zav) : QVariant());
    const double koda = m_form ? m_form->KodaZapomnjena : 0;
    // The code is carried over only when the sheet remembers codes and a nonzero code was
    // remembered.
    if (m_sheet.rememberCode && koda != 0)
        TVdh.fieldByName(m_sheet.codeField).setValue(koda);
    if (m_sheet.residence && !m_sheet.residenceDefault.isEmpty())
        TVdh.fieldByName(QStringLiteral("Rezident")).setValue(m_sheet.residenceDefault);
    for (const KindAmount &a : m_sheet.amounts)
        TVdh.fieldByName(a.field).setValue(0.0);
}

void TDM022Vir::TVdhBeforePost()
{
    Field &key = TVdh.fieldByName(m_sheet.keyField);
    // Any row without a key, or with key 0, gets one, whether it is being inserted or edited.
    if (key.isNull() || key.asFloat() == 0)
        Ident->AssignIdent(&TVdh, m_sheet.keyField);
}

void TDM022Vir::TVdhAfterPost()
{
    if (!m_form)
        return;
    m_form->IzpZapomnjen = TVdh.fieldByName(m_sheet.payerField).asFloat();
    m_form->ZavZapomnjen = TVdh.fieldByName(m_sheet.taxpayerField).asFloat();
    if (m_sheet.rememberCode)
        m_form->KodaZapomnjena = TVdh.fieldByName(m_sheet.codeField).asFloat();
    // The post and this delete are one transaction: when the delete fails, the new row is not
    // kept either, and the table stays as it was.
    const double replaced = m_form->ZamenjajId;
    // ZamenjajId names the row this post replaces. With ZamenjajId 15 and a posted key of 42, row
    // 15 is deleted; with a posted key of 15 the row was edited in place and nothing is deleted.
    if (replaced != 0 && replaced != TVdh.fieldByName(m_sheet.keyField).asFloat())
        BrisiZamenjanega(replaced);
    m_form->OsveziSeznamViri(true);
}

void TDM022Vir::BrisiZamenjanega(double id)
{
    // The key is written into the SQL text through SqlStevilo rather than bound as a parameter.
    execSql(openConnection(kMorvik), QStringLiteral("DELETE FROM %1\nWHERE %2=%3").arg(m_sheet.table, m_sheet.keyField, SqlStevilo(id)));
}

void TDM022Vir::DSTVdhDataChange(Field *)
{
    // A change is handled only while an entry window is set and no other change is in progress;
    // changes raised by the steps below return here at once.
    if (!m_dataChangeArmed || !m_form)
        return;
    m_dataChangeArmed = false;
    // The steps change controls and fields that report changes again; the flag is armed again
    // however they end.
    struct Rearm {
        bool &flag;
        ~Rearm() { flag = true; }
    } rearm{m_dataChangeArmed};
    m_form->OsveziDavSt();
    if (m_form->EVirDoh) {
        m_form->EVirDoh->setText(NazivKode());
        m_form->EVirDoh->setCursorPosition(0);
    }
    // Without a code field, the window's fields are set for an empty code.
    if (!m_sheet.codeField.isEmpty())
        m_form->NastaviPoljaVrste(TVdh.fieldByName(m_sheet.codeField).value().toString());
    else
        m_form->NastaviPoljaVrste(QString());
    // The grid is refreshed with false here, whereas a post passes true.
    m_form->OsveziSeznamViri(false);
}

} // namespace kqz
