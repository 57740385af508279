/*
 * Tests a window that browses a code table one level at a time: it lists the children of one
 * parent, tracks the path back to the root, and can return a selected key. The fixture creates the
 * Sifra table from kRows, opens the Data query and table on it, and binds a TFRMTestH list to the
 * query. Tests move between levels through ShowList, NivoNizje/NivoVisje, the level buttons, the
 * actions and the pop-up menu. They then check the query's rows through names(), the path label,
 * the status text and which controls are enabled. Every error that reaches the exception handler
 * is collected in Fixture::errors, so most tests end by asserting that list is empty.
 */
#include "BeriReg.h"
#include "F000Dxxx.h"
#include "F000Hxxx.h"
#include "F000Kxxx.h"
#include "TextCollations.h"
#include "database.h"
#include "dbwidgets.h"
#include "guard.h"
#include "help.h"
#include "paths.h"
#include "registry.h"
#include "tables.h"
#include "testenv.h"
#include "testwindows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

using namespace kqz;

namespace {

// The same name is used to open the database file and to close it in the fixture's destructor, so
// the connection that is closed is the one that was opened.
const QString kConnection = QStringLiteral("MORVIK");

// A code table of three levels below the root 0:
//   1 Dohodki (F)          2 Zaposlitev (F)   4 Plača (T)
//                                             5 Regres (T)
//                          3 Kapital (T)
//   6 Nadomestila (T)
const QList<QVariantList> kRows = {
    {1, 0, QStringLiteral("Dohodki"), QStringLiteral("F"), QStringLiteral("D")},
    {2, 1, QStringLiteral("Zaposlitev"), QStringLiteral("F"), QStringLiteral("DZ")},
    {3, 1, QStringLiteral("Kapital"), QStringLiteral("T"), QStringLiteral("DK")},
    {4, 2, QStringLiteral("Plača"), QStringLiteral("T"), QStringLiteral("DZP")},
    {5, 2, QStringLiteral("Regres"), QStringLiteral("T"), QStringLiteral("DZR")},
    {6, 0, QStringLiteral("Nadomestila"), QStringLiteral("T"), QStringLiteral("N")},
};

// Holds the two data sets over Sifra that the windows bind to: Q for the list window and T for the
// detail window. Both take this object as their parent.
class Data : public QObject {
public:
    Data()
    {
        // The SQL is a list of lines, so the list window can add its level condition as separate
        // lines. The test looks for the indented "ID_Nadrejeni=0" line among them.
        Q.SQL = {QStringLiteral("SELECT ID_Sifra, ID_Nadrejeni, Naziv, Izbira, Oznaka"), QStringLiteral("FROM Sifra")};
        Q.open();
        // The part after ';' declares a sort order by Naziv, which is why children come out by
        // name. Under parent 1, Kapital (3) comes before Zaposlitev (2), although their keys are
        // in the opposite order.
        Q.fieldByName(QStringLiteral("Naziv")).DisplayLabel = QStringLiteral("Naziv;Naziv");
        T.TableName = QStringLiteral("Sifra");
        T.open();
    }
    DataSet Q{DataSet::Kind::Query, this};
    DataSet T{DataSet::Kind::Table, this};
};

// Maps the window's roles onto the Sifra columns and sets root key 0, so the rows with
// ID_Nadrejeni 0 form the first level. "Šifrant" begins every path, and "ROOT" becomes CurrentCode
// whenever the root is shown.
class TFRMTestH : public TFRM000Hxxx {
    Q_OBJECT
public:
    explicit TFRMTestH(Data &data)
    {
        setObjectName(QStringLiteral("FRMTestH"));
        SetDSData(&data.Q);
        KeyField = QStringLiteral("ID_Sifra");
        ParentField = QStringLiteral("ID_Nadrejeni");
        NameField = QStringLiteral("Naziv");
        SelectableField = QStringLiteral("Izbira");
        CodeField = QStringLiteral("Oznaka");
        // View settings are therefore stored under ProgramKey\Oblika\FRMTestH, the key that
        // layoutAndViewSettings reads.
        RegistryKey = ProgramKey;
        SetKoren(0);
        SetKorenNaziv(QStringLiteral("Šifrant"));
        SetKorenID_SIFRDEF(QStringLiteral("ROOT"));
    }
};

class TFRMTestHD : public TFRM000Dxxx {
    Q_OBJECT
public:
    // Bound to the table rather than the query; only a detail window built this way can be passed
    // to SetPodrobnosti.
    explicit TFRMTestHD(Data &data) { SetDSData(&data.T); }
};

// Builds a fresh database and fresh windows for each test, so no test sees another test's level,
// settings or errors.
struct Fixture {
    Fixture()
    {
        installTextCollations();
        // env is the first member, so it already exists here and dataDir() can be called.
        QSqlDatabase db = openDatabaseFile(kConnection, env.dataDir() + QStringLiteral("/morvik.db"));
        TableDef def;
        def.name = QStringLiteral("Sifra");
        def.fields = {{QStringLiteral("ID_Sifra"), FieldType::Float, 0, true},
                      {QStringLiteral("ID_Nadrejeni"), FieldType::Float, 0, true},
                      {QStringLiteral("Naziv"), FieldType::String, 30, true},
                      {QStringLiteral("Izbira"), FieldType::String, 1, false},
                      {QStringLiteral("Oznaka"), FieldType::String, 5, false}};
        // ID_Sifra is the primary key, so the six rows of kRows each need a distinct key.
        def.indexes = {{QString(), {QStringLiteral("ID_Sifra")}, IndexKind::Primary}};
        createTable(db, def);
        insertRows(db, def, kRows);
        // Records a kqz Error by its message and any other exception by what(). Tests can then
        // assert that nothing was reported without any exception escaping.
        setExceptionHandler([this](QObject *, const std::exception &e) {
            const auto *err = dynamic_cast<const Error *>(&e);
            errors << (err ? err->message() : QString::fromUtf8(e.what()));
        });
        // The data must exist before the list, because the list binds to data->Q in its
        // constructor.
        data = std::make_unique<Data>();
        list = std::make_unique<TFRMTestH>(*data);
    }
    // The windows are released first because they are bound to the data sets. The handler is
    // cleared before the connection closes, so nothing later writes into errors.
    ~Fixture()
    {
        list.reset();
        detail.reset();
        data.reset();
        setExceptionHandler({});
        closeDatabase(kConnection);
    }
    // Reads Naziv from every record of Q in the order the query returned them. The result shows
    // what the current level contains.
    QStringList names()
    {
        QStringList out;
        DataSet &q = data->Q;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.fieldByName(QStringLiteral("Naziv")).index()).toString();
        return out;
    }
    // Moves Q's current record to the row with that name and returns false if there is none. Which
    // row is current decides what going down and "V redu" act on.
    bool go(const QString &name) { return data->Q.locate(QStringLiteral("Naziv"), name); }
    QString status() const { return list->PStatusOpombe->text(); }

    // Declared first so it is built before the constructor body uses its directories and destroyed
    // after everything else.
    test::TestEnvironment env;
    QStringList errors;
    std::unique_ptr<Data> data;
    std::unique_ptr<TFRMTestH> list;
    // Left empty by the constructor; only tests that need a detail window create one.
    std::unique_ptr<TFRMTestHD> detail;
};

} // namespace

class TestF000Hxxx : public QObject {
    Q_OBJECT

private slots:
    // Down twice and up twice: the children of each level, the path joined with "/", the level
    // buttons and the pop-up entries, the count in the status.
    void walksTheLevels()
    {
        Fixture f;
        f.list->ShowList(0);
        // The root level holds the two rows with parent 0, listed by name.
        QCOMPARE(f.names(), (QStringList{QStringLiteral("Dohodki"), QStringLiteral("Nadomestila")}));
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant"));
        QVERIFY(!f.list->SBNivoVisje->isEnabled());
        QVERIFY(!f.list->ANivoVisje->isEnabled());
        QVERIFY(f.list->SBNivoNizje->isEnabled());
        QCOMPARE(f.list->PopupMenu1->actions().value(0)->text(), QStringLiteral("Nivo visje"));
        QCOMPARE(f.list->PopupMenu1->actions().value(1)->text(), QStringLiteral("Nivo nizje"));
        QVERIFY(!f.list->PopupMenu1->actions().value(0)->isEnabled());
        // the level condition is merged into the query like a criterion
        QVERIFY(f.data->Q.SQL.contains(QStringLiteral("WHERE")));
        QVERIFY(f.data->Q.SQL.contains(QStringLiteral("         ID_Nadrejeni=0")));

        QVERIFY(f.go(QStringLiteral("Dohodki")));
        QTest::mouseClick(f.list->SBNivoNizje, Qt::LeftButton);
        QCOMPARE(f.names(), (QStringList{QStringLiteral("Kapital"), QStringLiteral("Zaposlitev")}));
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant/Dohodki"));
        // Going down makes the current row's key the parent and its Oznaka the code: for Dohodki,
        // 1 and "D".
        QCOMPARE(f.list->CurrentParent, 1.0);
        QCOMPARE(f.list->CurrentCode, QVariant(QStringLiteral("D")));
        QCOMPARE(f.status(), QStringLiteral("Število zapisov: 2"));
        QVERIFY(f.list->SBNivoVisje->isEnabled());

        QVERIFY(f.go(QStringLiteral("Zaposlitev")));
        // The second pop-up entry is the "down" command, so triggering it must behave like the
        // button.
        f.list->PopupMenu1->actions().value(1)->trigger();
        QCOMPARE(f.names(), (QStringList{QStringLiteral("Plača"), QStringLiteral("Regres")}));
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant/Dohodki/Zaposlitev"));
        QCOMPARE(f.list->KeyStack(), (QList<double>{0, 0, 1}));

        QTest::mouseClick(f.list->SBNivoVisje, Qt::LeftButton);
        QCOMPARE(f.names(), (QStringList{QStringLiteral("Kapital"), QStringLiteral("Zaposlitev")}));
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant/Dohodki"));
        QCOMPARE(f.list->CurrentParent, 1.0);
        QCOMPARE(f.list->CurrentCode, QVariant(QStringLiteral("D")));
        QTest::mouseClick(f.list->SBNivoVisje, Qt::LeftButton);
        QCOMPARE(f.names(), (QStringList{QStringLiteral("Dohodki"), QStringLiteral("Nadomestila")}));
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant"));
        QCOMPARE(f.list->CurrentParent, 0.0);
        // At the root, the code falls back to the one given to SetKorenID_SIFRDEF.
        QCOMPARE(f.list->CurrentCode, QVariant(QStringLiteral("ROOT")));
        QCOMPARE(f.status(), QStringLiteral("Število zapisov: 2"));
        QVERIFY(!f.list->SBNivoVisje->isEnabled());
        // a further "up" at the root changes nothing
        f.list->NivoVisje();
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant"));
        QVERIFY(f.errors.isEmpty());
    }

    // Nadomestila has no children. Going down still adds it to the path but shows no rows, so
    // "down" and "V redu" are disabled and only "up" remains.
    void emptyLevelDisablesGoingDown()
    {
        Fixture f;
        f.list->ShowList(0);
        QVERIFY(f.go(QStringLiteral("Nadomestila")));
        f.list->ANivoNizje->trigger();
        QCOMPARE(f.names(), QStringList());
        QCOMPARE(f.status(), QStringLiteral("Število zapisov: 0"));
        QVERIFY(!f.list->SBNivoNizje->isEnabled());
        QVERIFY(f.list->SBNivoVisje->isEnabled());
        QVERIFY(!f.list->AVredu->isEnabled());
        QCOMPARE(f.list->LPot->text(), QStringLiteral("Šifrant/Nadomestila"));
    }

    // "V redu" only on rows marked "T", following the current row.
    void okOnlyOnSelectableRows()
    {
        Fixture f;
        f.list->ShowList(0);
        QVERIFY(f.go(QStringLiteral("Dohodki")));
        // Dohodki is marked F and Nadomestila T, so the state of the action follows Izbira as the
        // current row changes.
        QVERIFY(!f.list->AVredu->isEnabled());
        QVERIFY(f.go(QStringLiteral("Nadomestila")));
        QVERIFY(f.list->AVredu->isEnabled());
        QVERIFY(f.go(QStringLiteral("Dohodki")));
        QVERIFY(!f.list->AVredu->isEnabled());
    }

    // Shown to select: a double click on a row that is not selectable goes down, on one that is
    // chooses it; the key goes through the handler, the code into CurrentCode.
    void doubleClickWalksThenChooses()
    {
        Fixture f;
        // The handler receives the chosen key by reference and adds 100 to it. Choosing Kapital
        // (key 3) therefore leaves SelectedIdent at 103.
        f.list->OnIzbraniIdent = [](double &ident) { ident += 100; };
        int result = -1;
        QList<bool> okEnabled;
        QString pathAfterFirst;
        bool okShown = false;
        f.env.dialogs.onDialog([&](QDialog *d) {
            // The result starts at 0, so the 1 read later can only come from the second double
            // click choosing a row.
            d->setResult(0);
            d->show();
            okShown = f.list->BBVredu->isVisible();
            f.go(QStringLiteral("Dohodki"));
            okEnabled << f.list->BBVredu->isEnabled();
            f.list->DBGTabelaDblClick();
            pathAfterFirst = f.list->LPot->text();
            f.go(QStringLiteral("Kapital"));
            okEnabled << f.list->BBVredu->isEnabled();
            f.list->DBGTabelaDblClick();
            result = d->result();
            d->hide();
            return result;
        });
        // ShowList(2) runs the window modally in select mode; the hook above does the clicks and
        // returns the dialog's result.
        QCOMPARE(f.list->ShowList(2), 1);
        QCOMPARE(result, 1);
        QVERIFY(okShown);
        QCOMPARE(okEnabled, (QList<bool>{false, true}));
        QCOMPARE(pathAfterFirst, QStringLiteral("Šifrant/Dohodki"));
        QCOMPARE(f.list->SelectedIdent, 103.0);
        QCOMPARE(f.list->CurrentCode, QVariant(QStringLiteral("DK")));
        QVERIFY(f.errors.isEmpty());
    }

    // "Nov" and "Zbriši" below the root only, unless they are allowed at the root as well.
    void addAndDeleteBelowTheRoot()
    {
        Fixture f;
        // Created here because the fixture leaves the detail window empty.
        f.detail = std::make_unique<TFRMTestHD>(*f.data);
        f.list->ShowList(0);
        QVERIFY(!f.list->ANov->isVisible());
        f.list->SetPodrobnosti(f.detail.get());
        QVERIFY(!f.list->ANov->isVisible());
        QVERIFY(!f.list->AZbrisi->isVisible());
        // At the root only "Odpri" is offered; adding and deleting need a parent below the root.
        QVERIFY(f.list->AOdpri->isVisible());
        QVERIFY(f.go(QStringLiteral("Dohodki")));
        f.list->NivoNizje();
        QVERIFY(f.list->ANov->isVisible());
        QVERIFY(f.list->BBNov->isVisible());
        QVERIFY(f.list->AZbrisi->isVisible());
        f.list->NivoVisje();
        QVERIFY(!f.list->ANov->isVisible());
        QVERIFY(!f.list->BBNov->isVisible());
        // Allowing add and delete at the root shows both actions without changing the level.
        f.list->SetDodajZbrisiID_SIFRDEF(true);
        QVERIFY(f.list->ANov->isVisible());
        QVERIFY(f.list->AZbrisi->isVisible());
        // the detail window takes it as its list
        f.detail->SetSeznam(f.list.get());
        QCOMPARE(f.detail->Seznam(), f.list.get());
    }

    void bindingErrors()
    {
        Fixture f;
        // Binding the list to a table instead of a query is refused, and the message names the
        // exception class.
        const QString table = test::errorOf([&] { f.list->SetDSData(&f.data->T); });
        QCOMPARE(table, QStringLiteral("EF000Hxxx: Seznam mora biti obvezno vezan na TQuery"));
        QLabel notADetail;
        QCOMPARE(test::errorOf([&] { f.list->SetPodrobnosti(&notADetail); }),
                 QStringLiteral("EFRM000Hxxx: Forma za prikazovanje podrobnosti mora biti tipa TFRM000Dxxx"));
        // A null data set is refused as well; catching EF000Hxxx confirms that type is what is
        // thrown.
        try {
            f.list->SetDSData(nullptr);
            QFAIL("no error");
        } catch (const EF000Hxxx &) {
        }
    }

    // The path row stands above the tool bar; the switches are kept, the size is not.
    void layoutAndViewSettings()
    {
        Fixture f;
        f.list->ShowList(0);
        QVERIFY(f.list->PGumbaPot->isVisible());
        // From top to bottom the rows are: path buttons, tool bar, locator.
        QVERIFY(f.list->PGumbaPot->y() < f.list->ToolBar1->y());
        QVERIFY(f.list->ToolBar1->y() < f.list->PLokator->y());
        f.list->AOrodnaVrstica->trigger();
        // Resized so there is a size that could be stored; the checks below show it is not.
        f.list->resize(700, 450);
        f.list->AZapri->trigger();
        Registry &reg = Registry::instance();
        const QString key = ProgramKey + QStringLiteral("\\Oblika\\FRMTestH");
        QCOMPARE(reg.readBool(key, QStringLiteral("OrodnaVrstica")), std::optional<bool>(false));
        QVERIFY(!reg.valueExists(key, QStringLiteral("Width")));
        QVERIFY(!reg.valueExists(key, QStringLiteral("Height")));
        // Captures the window for the documentation; it asserts nothing.
        test::screenshot(f.list.get(), "hierarhicni_seznam");
    }

    void helpOpensTheContents()
    {
        Fixture f;
        // The contents page is looked for next to the help file. An empty index.htm is enough, and
        // the test expects that page whatever HelpContext says.
        const QString dir = f.env.root() + QStringLiteral("/DOC/HELP");
        QDir().mkpath(dir);
        QFile page(dir + QStringLiteral("/index.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        setHelpFile(dir + QStringLiteral("/morvik.chm"));
        QList<QUrl> opened;
        // Captures the URL instead of opening a browser. The opener and the help file are reset
        // before the comparison so a failing check cannot leave them set.
        setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        f.list->HelpContext = 12;
        f.list->APomoc->trigger();
        setUrlOpener({});
        setHelpFile(QString());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("/index.htm"))});
    }
};

KQZ_TEST_MAIN(TestF000Hxxx)
#include "tst_f000hxxx.moc"
