#include "testwindows.h"

#include "BeriReg.h"
#include "TextCollations.h"
#include "database.h"
#include "dbwidgets.h"
#include "tables.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kqz::test {

namespace {
const QString kConnection = QStringLiteral("MORVIK");
}

QSqlDatabase openTestDatabase(const QString &directory, const QList<QStringList> &rows)
{
    installTextCollations();
    QSqlDatabase db = openDatabaseFile(kConnection, directory + QStringLiteral("/morvik.db"));
    TableDef def;
    def.name = QStringLiteral("Oseba");
    def.fields = {{QStringLiteral("ID_Oseba"), FieldType::Float, 0, true},
                  {QStringLiteral("P_Oseba"), FieldType::String, 35, true},
                  {QStringLiteral("Sedez"), FieldType::String, 35, true},
                  {QStringLiteral("DavSt"), FieldType::String, 8, false}};
    def.indexes = {{QString(), {QStringLiteral("ID_Oseba")}, IndexKind::Primary}};
    createTable(db, def);
    QList<QVariantList> values;
    int id = 0;
    for (const QStringList &r : rows)
        values << QVariantList{++id, r.value(0), r.value(1), r.value(2).isEmpty() ? QVariant() : QVariant(r.value(2))};
    insertRows(db, def, values);
    return db;
}

void closeTestDatabase() { closeDatabase(kConnection); }

TestData::TestData()
{
    QOseba.SQL = QStringList{QStringLiteral("SELECT ID_Oseba"), QStringLiteral(", P_Oseba"), QStringLiteral(", Sedez"),
                             QStringLiteral(", DavSt"), QStringLiteral("FROM Oseba")};
    QOseba.open();
    QOseba.fieldByName(QStringLiteral("ID_Oseba")).Visible = false;
    QOseba.fieldByName(QStringLiteral("P_Oseba")).DisplayLabel = QStringLiteral("Naziv;P_Oseba,Sedez;0");
    QOseba.fieldByName(QStringLiteral("Sedez")).DisplayLabel = QStringLiteral("Naslov;Sedez,P_Oseba;1");
    QOseba.fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna št.");

    TOseba.TableName = QStringLiteral("Oseba");
    TOseba.open();
    TOseba.fieldByName(QStringLiteral("P_Oseba")).DisplayLabel = QStringLiteral("Naziv");
    TOseba.fieldByName(QStringLiteral("Sedez")).DisplayLabel = QStringLiteral("Naslov");
    TOseba.fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna št.");
    TOseba.BeforePost = [](DataSet &t) {
        Field &key = t.fieldByName(QStringLiteral("ID_Oseba"));
        if (key.isNull() || key.asFloat() == 0)
            key.setValue(selectValue(openConnection(kConnection), QStringLiteral("SELECT COALESCE(MAX(ID_Oseba), 0) + 1 FROM Oseba")));
    };
}

TFRMTestS::TFRMTestS(TestData &data)
{
    setObjectName(QStringLiteral("FRMTestS"));
    SetDSData(&data.QOseba);
    KeyField = QStringLiteral("ID_Oseba");
    HelpTopic = QStringLiteral("Test\\Pregled oseb.htm");
    setWindowTitle(QStringLiteral("FRMTestS - Pregled oseb"));
    SortColumnIndex = 0;
    OpenInSelectMode = false;
    NewInSelectMode = false;
    RegistryKey = ProgramKey;
    PrintTitle = QStringLiteral("Seznam oseb");
}

TFRMTestD::TFRMTestD(TestData &data)
{
    setObjectName(QStringLiteral("FRMTestD"));
    SetDSData(&data.TOseba);
    KeyField = QStringLiteral("ID_Oseba");
    HelpTopic = QStringLiteral("Test\\Vnos oseb.htm");
    setWindowTitle(QStringLiteral("FRMTestD - Vnos oseb"));
    OpenAllowed = false;
    RegistryKey = ProgramKey;

    auto *form = new QFormLayout(POsnova);
    auto field = [&](QLabel *&label, DBEdit *&edit, const char *labelName, const char *editName, const QString &caption,
                     const QString &column) {
        label = new QLabel(caption, POsnova);
        label->setObjectName(QLatin1String(labelName));
        edit = new DBEdit(POsnova);
        edit->setObjectName(QLatin1String(editName));
        edit->bind(&data.TOseba, column);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    field(LNaziv, ENaziv, "LNaziv", "ENaziv", QStringLiteral("&Naziv"), QStringLiteral("P_Oseba"));
    field(LSedez, ESedez, "LSedez", "ESedez", QStringLiteral("N&aslov"), QStringLiteral("Sedez"));
    field(LDavSt, EDavSt, "LDavSt", "EDavSt", QStringLiteral("&Davčna št."), QStringLiteral("DavSt"));
}

TFRMTestK::TFRMTestK(QWidget *parent) : TFRM000Kxxx(parent)
{
    setObjectName(QStringLiteral("FRMTestK"));
    CBLjubljana = new QCheckBox(QStringLiteral("Samo Ljubljana"), clientArea());
    CBLjubljana->setObjectName(QStringLiteral("CBLjubljana"));
    auto *layout = new QVBoxLayout(clientArea());
    layout->addWidget(CBLjubljana);
    layout->addStretch();
}

void TFRMTestK::done(int result)
{
    if (result == 1) {
        Conditions.clear();
        HiddenFields.clear();
        Description = QStringLiteral("Leto : 2013");
        if (CBLjubljana->isChecked()) {
            Conditions << QStringLiteral("WHERE Sedez = 'Ljubljana'");
            Description += QStringLiteral(" Sedež : Ljubljana");
            HiddenFields = HideWhenSet;
        }
    }
    TFRM000Kxxx::done(result);
}

} // namespace kqz::test

namespace kqz::test {

bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void onModal(ScriptedDialogs &dialogs, std::function<void(QDialog *)> steps)
{
    dialogs.onDialog([steps](QDialog *d) {
        d->setResult(0);
        d->show();
        activate(d);
        steps(d);
        if (d->isVisible()) {
            qWarning("a modal window was left open");
            d->hide();
            return -1;
        }
        return d->result();
    });
}

} // namespace kqz::test
