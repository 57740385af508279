/*
 * Holds a criterion in one in-memory record whose key fields are bound to lookup combos, each
 * listing rows from one query. SestaviKriterij turns the record into Conditions, one WHERE line
 * per set key, and into Description. Each time the dialog is shown, FormShow rereads the lists and
 * snapshots the record. OK builds the criterion and closes with 1. Cancel, or closing the window,
 * puts the snapshot back and closes with 2. Derived dialogs replace the build, the clearing and
 * the list of lookups.
 */
#include "F022KVir.h"

#include "dbwidgets.h"
#include "dialogs.h"
#include "guard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace kqz {

TDM022KVir::TDM022KVir(const KindSheet &sheet, QObject *owner) : QObject(owner)
{
    setObjectName(sheet.criterionDataName);
    TVsi.TableName = sheet.criterionTable;
    TVsi.addFieldDef({QStringLiteral("IdIzp"), FieldType::Float});
    TVsi.addFieldDef({QStringLiteral("IdDavZav"), FieldType::Float});
    TVsi.addFieldDef({QStringLiteral("IdSedez"), FieldType::String, 20});
    TVsi.addFieldDef({QStringLiteral("IdDavIzp"), FieldType::Float});
    TVsi.addFieldDef({QStringLiteral("IdVir"), FieldType::String, 20});
    // IdSkupnosti and the community query exist only when the sheet has communityCriterion.
    // Otherwise QSkup keeps an empty SQL and FormShow skips it.
    if (sheet.communityCriterion) {
        TVsi.addFieldDef({QStringLiteral("IdSkupnosti"), FieldType::Float});
        QSkup.SQL = QStringList{QStringLiteral("SELECT id_skupnosti, naziv, kmgmid"), QStringLiteral("FROM Skupnosti"), QStringLiteral("ORDER BY naziv")};
    }
    TVsi.open();
    // The one record stays in insert for the life of the program.
    TVsi.append();

    // Payers are the persons rows with PF 'P' and taxpayers those with 'Z'. A taxpayer is shown as
    // surname, a space and name, with nulls read as empty, so a row without a surname shows ' '
    // followed by the name.
    QIzplac.SQL = QStringList{QStringLiteral("SELECT ID_POsebe, P_Oseba, Sedez, DavSt, MatSt, PF"), QStringLiteral("FROM Posebe"),
                              QStringLiteral("WHERE PF = 'P'"), QStringLiteral("ORDER BY P_oseba")};
    QZav.SQL = QStringList{QStringLiteral("SELECT id_posebe, (COALESCE(priimek, '') || ' ' || COALESCE(P_oseba, '')) COLLATE SL AS P_oseba, sedez, davst"),
                           QStringLiteral("FROM Posebe"), QStringLiteral("WHERE PF = 'Z'"), QStringLiteral("ORDER BY P_oseba")};
    QDavIzp.SQL = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM davcna"), QStringLiteral("WHERE naziv <> '-'"),
                              QStringLiteral("ORDER BY Naziv")};
    // Without a code table, QVir keeps an empty SQL and the dialog builds no code row. The code
    // column fills both SIFRA and the start of NAZIV, so code A1 named X shows as 'A1 X'.
    if (!sheet.codeTable.isEmpty())
        QVir.SQL = QStringList{QStringLiteral("SELECT %1 AS ID_VRSTADOH, %2 AS SIFRA, %2 || ' ' || COALESCE(NAZIV, '') AS NAZIV")
                                   .arg(sheet.codeKeyColumn, sheet.codeColumn),
                               QStringLiteral("FROM ") + sheet.codeTable, QStringLiteral("ORDER BY SIFRA")};
}

// The pending insert is cancelled, not posted, before the record is closed.
TDM022KVir::~TDM022KVir()
{
    if (TVsi.active()) {
        TVsi.cancel();
        TVsi.close();
    }
}

TFRM022KVir::TFRM022KVir(TDM022KVir &dm, const KindSheet &sheet, QWidget *parent) : TFRM000Kxxx(parent), m_dm(dm), m_sheet(sheet)
{
    setObjectName(sheet.criterionName);
    setWindowTitle(sheet.criterionCaption);
    auto *grid = new QGridLayout(clientArea());
    int row = 0;
    // Each row is a label, a lookup combo and a button. The combo is bound to one field of TVsi
    // and lists a query's key and shown columns; the button clears that field. The row counter
    // advances only with the button, so all three share one grid row.
    auto addRow = [&](QLabel *&label, const char *labelName, const QString &caption, DBLookupCombo *&combo, const char *comboName,
                      const QString &field, DataSet *list, const QString &key, const QString &shown, QPushButton *&button,
                      const char *buttonName, const QString &all) {
        label = new QLabel(caption, clientArea());
        label->setObjectName(QLatin1String(labelName));
        combo = new DBLookupCombo(clientArea());
        combo->setObjectName(QLatin1String(comboName));
        combo->bind(&m_dm.TVsi, field);
        combo->setList(list, key, shown);
        combo->setMinimumWidth(260);
        label->setBuddy(combo);
        button = new QPushButton(all, clientArea());
        button->setObjectName(QLatin1String(buttonName));
        // The field name is captured by value, so each button clears its own field. A cleared
        // field later yields no condition.
        connect(button, &QPushButton::clicked, this, [this, field] { guarded(this, [this, field] { empty(field); }); });
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        grid->addWidget(button, row++, 2);
    };
    addRow(Label1, "Label1", QStringLiteral("Zavezanec za dajanje podatkov"), DBLIzp, "DBLIzp", QStringLiteral("IdIzp"), &m_dm.QIzplac,
           QStringLiteral("ID_POsebe"), QStringLiteral("P_Oseba"), BBIzp, "BBIzp", QStringLiteral("<< Vsi"));
    DBLIzp->setDropDownWidth(175);
    addRow(lblDavIzp, "lblDavIzp", QStringLiteral("Davčna izpostava"), DBLDavIzp, "DBLDavIzp", QStringLiteral("IdDavIzp"), &m_dm.QDavIzp,
           QStringLiteral("ID_Davcna"), QStringLiteral("Naziv"), BBDavIzp, "BBDavIzp", QStringLiteral("<< Vse"));
    addRow(LDavZav, "LDavZav", QStringLiteral("Davčni zavezanec"), DBLDavZav, "DBLDavZav", QStringLiteral("IdDavZav"), &m_dm.QZav,
           QStringLiteral("ID_POsebe"), QStringLiteral("P_Oseba"), BBDavZav, "BBDavZav", QStringLiteral("<< Vsi"));
    // The code row needs both the sheet's flag and a code table. Without it DBLVir stays null, and
    // SestaviKriterij reads that as no code row.
    if (sheet.hasCodeCriterion && !sheet.codeTable.isEmpty()) {
        addRow(lblVir, "lblVir", sheet.criterionCodeLabel, DBLVir, "DBLVir", QStringLiteral("IdVir"), &m_dm.QVir, QStringLiteral("ID_VRSTADOH"),
               QStringLiteral("NAZIV"), BBVir, "BBVir", QStringLiteral("<< Vsi"));
        DBLVir->setDropDownWidth(350);
    }
    if (sheet.communityCriterion)
        addRow(lblSkupnost, "lblSkupnost", QStringLiteral("Skupnost"), DBLSkupnost, "DBLSkupnost", QStringLiteral("IdSkupnosti"), &m_dm.QSkup,
               QStringLiteral("id_skupnosti"), QStringLiteral("naziv"), BBSkupnost, "BBSkupnost", QStringLiteral("<< Vse"));
    if (sheet.summaryBox) {
        cbSumarni = new QCheckBox(QStringLiteral("Pripravi tudi sumarni izpis"), clientArea());
        cbSumarni->setObjectName(QStringLiteral("cbSumarni"));
        grid->addWidget(cbSumarni, row++, 1);
    }
    // While the taxpayer row is hidden, one of payer and tax office is chosen.
    connect(DBLIzp, &QComboBox::activated, this, [this] {
        // activated fires on a user's pick. A non-empty payer clears the tax office, and a
        // non-empty tax office clears the payer, so right after a pick only the picked one holds a
        // value.
        if (!m_prikaziZavezanca && !DBLIzp->currentText().isEmpty())
            guarded(this, [this] { empty(QStringLiteral("IdDavIzp")); });
    });
    connect(DBLDavIzp, &QComboBox::activated, this, [this] {
        if (!m_prikaziZavezanca && !DBLDavIzp->currentText().isEmpty())
            guarded(this, [this] { empty(QStringLiteral("IdIzp")); });
    });
    // The base's own handlers on the OK and cancel buttons are dropped, so only the guarded
    // handlers below run on a click.
    disconnect(BitBtn1, nullptr, this, nullptr);
    disconnect(BitBtn2, nullptr, this, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn2Click(); }); });

    // FormCreate
    PocistiKriterij();
    // Inside this constructor both calls reach this class's versions, not a derived dialog's. A
    // derived dialog therefore rebuilds its own lines from its own constructor.
    SestaviKriterij();
}

// A cleared field makes Kljuc return empty, so its condition line is dropped.
void TFRM022KVir::empty(const QString &field) { m_dm.TVsi.fieldByName(field).clear(); }

void TFRM022KVir::PocistiKriterij()
{
    // Only the flag is reset here; the taxpayer row's visibility stays as it is. IdSkupnosti and
    // any field a derived record adds are not cleared.
    m_prikaziZavezanca = true;
    for (const char *f : {"IdIzp", "IdDavZav", "IdVir", "IdDavIzp"})
        empty(QLatin1String(f));
    SestaviKriterij();
}

void TFRM022KVir::SetPrikaziZavezanca(bool shown)
{
    // The flag gates both the pick-one rule between payer and tax office and the OK check.
    m_prikaziZavezanca = shown;
    LDavZav->setVisible(shown);
    DBLDavZav->setVisible(shown);
    BBDavZav->setVisible(shown);
}

QString TFRM022KVir::Kljuc(const QString &field) const
{
    const Field &f = m_dm.TVsi.fieldByName(field);
    // A null field and an empty text both give no key.
    if (f.isNull() || f.value().toString().isEmpty())
        return QString();
    bool ok = false;
    const double key = f.value().toDouble(&ok);
    // Only a number reaches the condition lines.
    return ok ? SqlStevilo(key) : QString();
}

// Conditions and Description are rebuilt from scratch. The year line always comes first, then the
// code, payer, taxpayer and tax-office lines in that order, each only when its key is set. With
// only payer key 12 set, Conditions holds the year line and 'WHERE VIR.<payerField>=' followed by
// SqlStevilo of 12.
void TFRM022KVir::SestaviKriterij()
{
    const QString leto = DelovnoLeto();
    Conditions.clear();
    Description = QStringLiteral("Leto : ") + leto;
    Conditions << QStringLiteral("WHERE VIR.%1='%2'").arg(m_sheet.yearField, leto);
    // A null DBLVir means no code row was built. The code is then described as all only when the
    // sheet asks for it.
    if (DBLVir) {
        const QString vir = Kljuc(QStringLiteral("IdVir"));
        if (!vir.isEmpty()) {
            Conditions << QStringLiteral("WHERE VIR.%1=%2").arg(m_sheet.criterionCodeColumn, vir);
            Description += QStringLiteral("     %1 : ").arg(m_sheet.criterionCodeLabel) + DBLVir->currentText();
        } else {
            Description += QStringLiteral("   %1: <Vse> ").arg(m_sheet.criterionCodeLabel);
        }
    } else if (m_sheet.describesAllCodes) {
        Description += QStringLiteral("   %1: <Vse> ").arg(m_sheet.criterionCodeLabel);
    }
    const QString izp = Kljuc(QStringLiteral("IdIzp"));
    DodajPogoj(izp, QStringLiteral("WHERE VIR.%1=%2").arg(m_sheet.payerField, izp), QStringLiteral("     Zavezanec za dajanje podatkov : "), DBLIzp,
               QStringLiteral("     Zavezanec za dajanje podatkov : <Vsi> "));
    const QString zav = Kljuc(QStringLiteral("IdDavZav"));
    DodajPogoj(zav, QStringLiteral("WHERE VIR.%1=%2").arg(m_sheet.taxpayerField, zav), QStringLiteral("     Davčni zavezanec : "), DBLDavZav,
               QStringLiteral("     Davčni zavezanec : <Vsi> "));
    const QString urad = Kljuc(QStringLiteral("IdDavIzp"));
    // The tax-office line filters the IZP row's Id_Davcna, not a VIR column.
    DodajPogoj(urad, QStringLiteral("WHERE IZP.Id_Davcna=") + urad, QStringLiteral("     Izpostava : "), DBLDavIzp,
               QStringLiteral("   Izpostava: <Vse> "));
}

void TFRM022KVir::DodajPogoj(const QString &value, const QString &line, const QString &caption, const QComboBox *combo, const QString &all)
{
    // The value only decides the case. The line arrives already built, so with an empty value it
    // is built and then discarded.
    if (value.isEmpty()) {
        Description += all;
        return;
    }
    Conditions << line;
    Description += caption + combo->currentText();
}

void TFRM022KVir::showEvent(QShowEvent *event)
{
    TFRM000Kxxx::showEvent(event);
    // Only a show the program asks for rereads the lists and takes a new snapshot. A spontaneous
    // show from the window system keeps the earlier snapshot.
    if (event->spontaneous())
        return;
    guarded(this, [this] { FormShow(); });
}

// QVir and QSkup are listed even when their SQL is empty; FormShow skips those.
QList<DataSet *> TFRM022KVir::Poizvedbe() const { return {&m_dm.QIzplac, &m_dm.QZav, &m_dm.QDavIzp, &m_dm.QVir, &m_dm.QSkup}; }

void TFRM022KVir::FormShow()
{
    // A list is read anew through its lookup, which reads a long list on demand instead of
    // opening it.
    const QList<DBLookupCombo *> combos = findChildren<DBLookupCombo *>();
    for (DataSet *q : Poizvedbe()) {
        if (q->SQL.isEmpty())
            continue;
        DBLookupCombo *lookup = nullptr;
        // When more than one combo uses the same list, the last one found rereads it.
        for (DBLookupCombo *c : combos)
            if (c->list() == q)
                lookup = c;
        if (lookup) {
            lookup->reopenList();
            continue;
        }
        // A list that no combo uses is closed if it is open and then opened again.
        if (q->active())
            q->close();
        q->open();
    }
    // What cancel puts back: the whole criterion record as it is now.
    m_remembered.clear();
    // Values are kept in field order, and cancel puts them back by index.
    for (const auto &f : m_dm.TVsi.fields())
        m_remembered << f->value();
}

void TFRM022KVir::BitBtn1Click()
{
    // The check reads the combos' shown text, not the record's fields. With the taxpayer row
    // hidden and both combos blank, only the sheet's message appears and the dialog stays open.
    if (m_prikaziZavezanca || !DBLIzp->currentText().isEmpty() || !DBLDavIzp->currentText().isEmpty()) {
        SestaviKriterij();
        done(1);
        return;
    }
    showMessage(MessageKind::Information, m_sheet.criterionPayerRequired);
}

void TFRM022KVir::BitBtn2Click()
{
    const auto &fields = m_dm.TVsi.fields();
    // Values are restored up to the shorter of the field list and the snapshot. A value whose text
    // is empty comes back as null.
    for (int i = 0; i < int(fields.size()) && i < m_remembered.size(); ++i) {
        const QVariant &v = m_remembered[i];
        fields[size_t(i)]->setValue(v.toString().isEmpty() ? QVariant() : v);
    }
    // The combos show the values put back.
    for (DBLookupCombo *c : findChildren<DBLookupCombo *>())
        c->link().loadNow();
    // Conditions are not rebuilt here, so they keep what the last build made.
    done(2);
}

// Closing the window goes through cancel, so it also restores the snapshot and ends with 2.
void TFRM022KVir::reject() { BitBtn2Click(); }

} // namespace kqz
