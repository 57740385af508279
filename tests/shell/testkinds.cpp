/*
 * Builds the small income kind that the command tests use. openKindDatabase creates the Vir table
 * on the MORVIK connection and fills it. KindData's constructor opens its list query and entry
 * table over Vir, so the table is created before any TestKind is built. TestKind joins the list,
 * entry and criterion windows and a recording writer into one KindRow, which it adds to the kind
 * table. The criterion and the row's hooks append every call to calls, and fields such as nothing,
 * payer, failWith and writesNothing decide what the next accept or write does.
 */
#include "testkinds.h"

#include "F022XLeto.h"
#include "TextCollations.h"
#include "database.h"
#include "dbwidgets.h"
#include "tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kqz::test {

namespace {
// One connection name serves openKindDatabase and closeKindDatabase, so closing by this name
// releases what the opening made.
const QString kConnection = QStringLiteral("MORVIK");
}

void openKindDatabase(const QString &directory, const QList<QVariantList> &rows)
{
    // The collations are installed before openDatabaseFile, so the connection it opens already has
    // them.
    installTextCollations();
    QSqlDatabase db = openDatabaseFile(kConnection, directory + QStringLiteral("/morvik.db"));
    TableDef def;
    def.name = QStringLiteral("Vir");
    // Each field gives name, type, size and a flag. LL is text of size 4, and the flag is set on
    // every field but Znesek.
    def.fields = {{QStringLiteral("ID_Vir"), FieldType::Float, 0, true},
                  {QStringLiteral("LL"), FieldType::String, 4, true},
                  {QStringLiteral("ID_POsebe"), FieldType::Float, 0, true},
                  {QStringLiteral("Znesek"), FieldType::Float, 0, false}};
    def.indexes = {{QString(), {QStringLiteral("ID_Vir")}, IndexKind::Primary}};
    createTable(db, def);
    QList<QVariantList> values;
    // Keys are numbered from 1 in the order the rows come and put in front of each row, so callers
    // give only year, payer and amount. For example, rows {"2012", 1, 10} and {"2013", 2, 20} are
    // inserted as {1, "2012", 1, 10} and {2, "2013", 2, 20}.
    int id = 0;
    for (const QVariantList &r : rows)
        values << (QVariantList{++id} + r);
    insertRows(db, def, values);
}

void closeKindDatabase() { closeDatabase(kConnection); }

KindData::KindData()
{
    QVir.SQL = QStringList{QStringLiteral("SELECT ID_Vir, LL, ID_POsebe, Znesek"), QStringLiteral("FROM Vir VIR"),
                           QStringLiteral("ORDER BY ID_Vir")};
    QVir.open();
    // The key stays out of the list's visible columns, although it is still selected and ordered
    // on.
    QVir.fieldByName(QStringLiteral("ID_Vir")).Visible = false;
    QVir.fieldByName(QStringLiteral("LL")).DisplayLabel = QStringLiteral("Leto;LL,ID_Vir;0");
    TVir.TableName = QStringLiteral("Vir");
    TVir.open();
    // The delivery query and both report queries get the same SQL as the list but are left closed
    // here.
    for (DataSet *q : {&QVdh, &QRpt, &QRptS})
        q->SQL = QStringList{QStringLiteral("SELECT ID_Vir, LL, ID_POsebe, Znesek"), QStringLiteral("FROM Vir VIR"),
                             QStringLiteral("ORDER BY ID_Vir")};
}

TFRMTestSVir::TFRMTestSVir(KindData &data)
{
    setObjectName(QStringLiteral("FRMTestSVir"));
    SetDSData(&data.QVir);
    KeyField = QStringLiteral("ID_Vir");
    OpenInSelectMode = false;
    NewInSelectMode = false;
}

TFRMTestDVir::TFRMTestDVir(KindData &data)
{
    setObjectName(QStringLiteral("FRMTestDVir"));
    SetDSData(&data.TVir);
    KeyField = QStringLiteral("ID_Vir");
    OpenAllowed = false;
}

TFRMTestKVir::TFRMTestKVir(QWidget *parent) : TFRM000Kxxx(parent)
{
    setObjectName(QStringLiteral("FRMTestKVir"));
    auto *layout = new QVBoxLayout(clientArea());
    auto add = [&](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        layout->addWidget(w);
        return w;
    };
    // Every control lives in the client area's vertical layout under its object name. add returns
    // its argument with the argument's own type, so each typed member is set straight from the
    // call.
    lblDavIzp = add(new QLabel(QStringLiteral("Davčni urad"), clientArea()), "lblDavIzp");
    DBLDavIzp = add(new QComboBox(clientArea()), "DBLDavIzp");
    BBDavIzp = add(new QPushButton(QStringLiteral("<< Vse"), clientArea()), "BBDavIzp");
    lblVir = add(new QLabel(QStringLiteral("Vrsta"), clientArea()), "lblVir");
    DBLVir = add(new QComboBox(clientArea()), "DBLVir");
    BBVir = add(new QPushButton(QStringLiteral("<< Vse"), clientArea()), "BBVir");
    DBLIzp = add(new DBLookupCombo(clientArea()), "DBLIzp");
    BBIzp = add(new QPushButton(QStringLiteral("<< Vsi"), clientArea()), "BBIzp");
    DBLDavZav = add(new QComboBox(clientArea()), "DBLDavZav");
    // Editable so that PocistiKriterij can empty it through setEditText.
    DBLDavZav->setEditable(true);
    cbSumarni = add(new QCheckBox(QStringLiteral("Pripravi tudi sumarni izpis"), clientArea()), "cbSumarni");
}

void TFRMTestKVir::PocistiKriterij()
{
    // Puts the criterion back to its start: all payers, no empty-result condition, the taxpayer
    // field emptied and shown. "Pocisti" is recorded first.
    calls << QStringLiteral("Pocisti");
    nothing = false;
    payer = 0;
    DBLDavZav->setEditText(QString());
    taxpayerShown = true;
}

void TFRMTestKVir::done(int result)
{
    // Only result 1 rebuilds Conditions and Description; any other result leaves them as they
    // were. The year comes from FRM022XLeto when that form exists, else "2013". Example: payer 5
    // with nothing set gives the year line, then "WHERE VIR.ID_POsebe=5", then "WHERE VIR.ID_Vir <
    // 0". Description stays "Leto : 2013" whatever the year.
    if (result == 1) {
        Conditions = QStringList{QStringLiteral("WHERE VIR.LL='") + (FRM022XLeto ? FRM022XLeto->Leto : QStringLiteral("2013"))
                                 + QLatin1Char('\'')};
        if (payer)
            Conditions << QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(payer);
        if (nothing)
            Conditions << QStringLiteral("WHERE VIR.ID_Vir < 0");
        Description = QStringLiteral("Leto : 2013");
    }
    // The base class closes the dialog after Conditions is already set.
    TFRM000Kxxx::done(result);
}

TestKind::TestKind(const QString &f) : file(f)
{
    // The row points into this object and its writer captures this, so those pointers hold only
    // while this TestKind lives.
    row.file = file;
    row.list = &list;
    row.entry = &entry;
    row.criterion = &criterion;
    row.query = &data.QVdh;
    // With failWith set, it throws before recording anything. Otherwise it records the target, the
    // SQL and the input, writes one CRLF-ended line of Znesek per row, and answers false only when
    // writesNothing is set.
    row.writer = [this](DataSet &q, const QString &target, const WriterInput &input) {
        if (!failWith.isEmpty())
            throw Error(failWith);
        written.append({target, q.SQL});
        inputs.append(input);
        QFile out(target);
        // A target that cannot be opened throws after written and inputs already hold this call.
        if (!out.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("cannot write ") + target);
        for (q.first(); !q.eof(); q.next())
            out.write(q.fieldByName(QStringLiteral("Znesek")).asString().toUtf8() + "\r\n");
        return !writesNothing;
    };
    // The hooks capture the criterion, not this. Each one logs its call to calls before it changes
    // any flag.
    TFRMTestKVir *k = &criterion;
    row.PocistiKriterij = [k] { k->PocistiKriterij(); };
    row.SetPrikaziZavezanca = [k](bool on) {
        k->calls << QStringLiteral("Zavezanec %1").arg(int(on));
        // With failShowingTaxpayer set, turning the taxpayer on throws before taxpayerShown
        // changes, so the flag keeps its old value. Turning it off never throws.
        if (on && !k->failShowingTaxpayer.isEmpty())
            throw Error(k->failShowingTaxpayer);
        k->taxpayerShown = on;
    };
    row.SetPrikaziVrstoKapitala = [k](bool on) {
        k->calls << QStringLiteral("Kapital %1").arg(int(on));
        k->capitalShown = on;
    };
    row.SetPrikaziOznakoPN = [k](bool on) {
        k->calls << QStringLiteral("PN %1").arg(int(on));
        k->pensionShown = on;
    };
    // Reads the year when called, so the text is "Sestavi " alone when FRM022XLeto is absent.
    row.SestaviKriterij = [k] { k->calls << QStringLiteral("Sestavi ") + (FRM022XLeto ? FRM022XLeto->Leto : QString()); };
    row.PrikaziSkupnost = [k] {
        k->calls << QStringLiteral("Skupnost");
        k->lblDavIzp->setText(QStringLiteral("Skupnost"));
        k->lblDavIzp->show();
        k->DBLDavIzp->show();
        k->BBDavIzp->hide();
    };
    // Each control triple is given as label, combo, button.
    row.controls.taxOffice = {k->lblDavIzp, k->DBLDavIzp, k->BBDavIzp};
    row.controls.incomeCode = {k->lblVir, k->DBLVir, k->BBVir};
    row.controls.payer = k->DBLIzp;
    row.controls.payerAll = k->BBIzp;
    row.controls.taxpayer = k->DBLDavZav;
    row.controls.summary = k->cbSumarni;
    KindTable::instance().addKind(row);
}

TestKind::~TestKind() = default;

} // namespace kqz::test
