/*
 * Builds everything a test needs to drive the database windows as a user would. A SQLite-style
 * file gets one Oseba table of persons. TestData opens a query and a table over it. List, detail
 * and criterion windows are built on those data sets. Input helpers send key events and choose
 * combo entries. Register ties these together: its constructor opens the database, catches raised
 * errors into errors, and creates the data before the windows. Its destructor removes the windows
 * before the data and closes the connection last. wire() must run before the detail window may
 * open records.
 */
#include <QComboBox>
#include "testwindows.h"

#include "BeriReg.h"
#include "TextCollations.h"
#include "database.h"
#include "dbwidgets.h"
#include "errors.h"
#include "guard.h"
#include "tables.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kqz::test {

namespace {
const QString kConnection = QStringLiteral("MORVIK");
}

QSqlDatabase openTestDatabase(const QString &directory, const QList<QStringList> &rows)
{
    // Collations are installed before the file is opened, so the connection can use them.
    installTextCollations();
    // The connection is named kConnection; later helpers reach the same database through
    // openConnection with this name.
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
    // A new person without a key, or with key 0, gets MAX+1. With three rows the next key is 4,
    // and on an empty table COALESCE makes it 0+1 = 1.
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
    // The detail cannot open records until Register::wire links it to the list and sets this to
    // true.
    OpenAllowed = false;
    RegistryKey = ProgramKey;

    auto *form = new QFormLayout(POsnova);
    // Makes one label and edit pair bound to a TOseba column. The label's buddy lets its
    // &-mnemonic move the focus to the edit.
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
    // Only result 1 rebuilds the criterion from the checkbox; any other result keeps the previous
    // conditions. The fields in HideWhenSet are hidden only while the Ljubljana filter is on.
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
    // Returns false when the window does not become active within the timeout.
    return QTest::qWaitForWindowActive(window);
}

void type(QWidget *edit, const QString &text)
{
    edit->setFocus();
    // In a line edit the old text is selected first, so the typed text replaces it.
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->selectAll();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(c), Qt::NoModifier);
}

void typeAndLeave(QWidget *edit, const QString &text)
{
    type(edit, text);
    // Tab moves the focus away, so whatever the edit does on leaving runs.
    QTest::keyClick(edit, Qt::Key_Tab);
}

void choose(QComboBox *combo, const QString &begins)
{
    combo->setFocus();
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(begins)) {
            combo->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, which Qt emits only for user choices,
            // so it is emitted here as a user's pick would.
            emit combo->activated(i);
            return;
        }
    }
    // Reached only when no entry starts with begins; QFAIL ends the calling test.
    QFAIL(qPrintable(QStringLiteral("no entry %1").arg(begins)));
}

void screenshot(QWidget *window, const char *name)
{
    // Screenshots are written only when KQZ_SCREENSHOTS names a folder.
    const QString dir = qEnvironmentVariable("KQZ_SCREENSHOTS");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

void onModal(ScriptedDialogs &dialogs, std::function<void(QDialog *)> steps)
{
    dialogs.onDialog([steps](QDialog *d) {
        // The result is reset to 0, so a dialog the steps close without a result reports 0. A
        // dialog the steps leave open is hidden and reports -1.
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

namespace kqz::test {

const QList<QStringList> &ThreePersons()
{
    // Built once; only the first person has a tax number.
    static const QList<QStringList> rows{{QStringLiteral("Cvet"), QStringLiteral("Maribor"), QStringLiteral("12345678")},
                                         {QStringLiteral("Čebela"), QStringLiteral("Celje")},
                                         {QStringLiteral("Dan"), QStringLiteral("Ajdovščina")}};
    return rows;
}

Register::Register(const QList<QStringList> &rows)
{
    openTestDatabase(env.dataDir(), rows);
    // A raised Error contributes its own message, and any other exception contributes what() read
    // as UTF-8.
    setExceptionHandler([this](QObject *, const std::exception &e) {
        const auto *err = dynamic_cast<const Error *>(&e);
        errors << (err ? err->message() : QString::fromUtf8(e.what()));
    });
    // The data sets are opened after the database, and the windows are built after the data
    // because they bind to its data sets.
    data = std::make_unique<TestData>();
    list = std::make_unique<TFRMTestS>(*data);
    detail = std::make_unique<TFRMTestD>(*data);
    criterion = std::make_unique<TFRMTestK>();
}

Register::~Register()
{
    // The windows go before the data whose data sets they use. The connection is closed last,
    // after the handler is removed.
    list.reset();
    detail.reset();
    criterion.reset();
    data.reset();
    setExceptionHandler({});
    closeTestDatabase();
}

void Register::wire()
{
    detail->SetSeznam(list.get());
    list->SetPodrobnosti(detail.get());
    detail->OpenAllowed = true;
}

QString Register::current(const char *field) { return query().fieldByName(QLatin1String(field)).asString(); }

int Register::rows() { return selectValue(openConnection(kConnection), QStringLiteral("SELECT COUNT(*) FROM Oseba")).toInt(); }

QVariant Register::name(int id)
{
    return selectValue(openConnection(kConnection), QStringLiteral("SELECT P_Oseba FROM Oseba WHERE ID_Oseba = ?"), {id});
}

QStringList Register::titles()
{
    QStringList out;
    QHeaderView *h = list->DBGTabela->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        out << list->DBGTabela->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    return out;
}

QStringList Register::sortBox()
{
    QStringList out;
    for (int i = 0; i < list->CBUredi->count(); ++i)
        out << list->CBUredi->itemText(i);
    return out;
}

void Register::typeInGrid(const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, list->DBGTabela, Qt::Key_A, QString(c), Qt::NoModifier);
}

bool Register::searched()
{
    // Waits up to 3000 ms for the list's search timer to stop and returns false if it is still
    // running.
    return QTest::qWaitFor([this] { return !list->Timer1->isActive(); }, 3000);
}

void Register::typeAndLeave(QWidget *edit, const QString &text)
{
    edit->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->selectAll();
    // Unlike the free type(), this uses QTest::keyClicks, which sends each character as a key
    // click.
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

} // namespace kqz::test
