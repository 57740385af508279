/*
 * Tests the main window's commands for income-data kinds: delivery of a kind's file, entry and
 * review, print, import, withdrawal, registers, the year rule, windows built on first use,
 * registration checks and the menu. `Program` opens a database of three income rows, creates the
 * year, directory and main windows, and replaces the delivery hooks in
 * `KindTable::instance().delivery` with lambdas that record into a `DeliveryLog`. Each `TestKind`
 * provides a kind's list, entry and criterion windows, its query and writer, and records the calls
 * commands make on them. Slots trigger commands through `HandlerAction` or the window methods and
 * answer dialogs through `env.dialogs.onDialog`. They then check what was written, previewed,
 * packed or shown, and that the criterion, help topic and query SQL were put back. A delivery
 * calls `prepare`, then asks for the file, then shows the criterion, and only then writes,
 * previews and packs.
 */
#include "F022Dir.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "U022Vrste.h"
#include "Uhelp.h"
#include "dbwidgets.h"
#include "guard.h"
#include "httpfixture.h"
#include "menutools.h"
#include "testenv.h"
#include "testkinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace kqz;
using kqz::test::HttpFixture;
using kqz::test::TestKind;

namespace {

// Records what the delivery hooks receive. `prepare` fills `topic` and `code`, and `code` stays -1
// if it never runs. `IzberiDatoteko` counts its calls in `asked` and returns `confirm`, where
// false refuses the file. `chosenFile` returns `file`. `previews` and `zips` collect the arguments
// of `IzpisiDatoteko` and `ZapakirajInOdpri`.
struct DeliveryLog {
    QString topic;
    int code = -1;
    bool confirm = true;
    int asked = 0;
    QString file;
    QStringList previews;
    QList<QPair<QString, QString>> zips;
};

// The main window with the windows around it, on a database with three income rows.
struct Program {
    // Opens the database first, then creates the year, directory and main windows and stores them
    // in the globals `FRM022XLeto`, `FRM022Dir` and `FRM022XMni`. The delivery hooks are replaced
    // so no real file dialog, preview or packing runs.
    explicit Program(test::TestEnvironment &env)
    {
        dir = env.dataDir();
        // Two rows in 2013 worth 100.0 and 250.5 and one in 2012 worth 70.0; with the year at 2013
        // a delivery writes only the first two.
        test::openKindDatabase(dir, {{QStringLiteral("2013"), 1, 100.0}, {QStringLiteral("2013"), 2, 250.5},
                                     {QStringLiteral("2012"), 1, 70.0}});
        FRM022XLeto = new TFRM022XLeto;
        FRM022Dir = new TFRM022Dir;
        window = new TFRM022XMni;
        FRM022XMni = window;
        window->IdHTTPVerzija.timeoutMs = 2000;
        // This served page is what `online(true)` points `PovezavaURL` at; the version request
        // above is capped at 2000 ms.
        server.page("/v", "<input value=\"9.1.2.0\">");
        DeliveryWindows &d = KindTable::instance().delivery;
        // The hooks capture `this` and write into `log`, so they are valid only while this
        // `Program` lives.
        d.prepare = [this](const QString &topic, int code) {
            log.topic = topic;
            log.code = code;
        };
        // Returning `log.confirm` lets a slot refuse the file: `deliveryCancelled` sets it false
        // and expects nothing written.
        d.IzberiDatoteko = [this] {
            ++log.asked;
            return log.confirm;
        };
        d.chosenFile = [this] { return log.file; };
        d.IzpisiDatoteko = [this](const QString &f) { log.previews << f; };
        d.ZapakirajInOdpri = [this](const QString &f, const QString &z) { log.zips << qMakePair(f, z); };
        // Every delivery writes this one path whatever the kind; the packed file is expected
        // beside it as out/VIRX.zip.
        log.file = dir + QStringLiteral("/out/VIRX.DAT");
        // Creates the out directory so the writer can create the file in it.
        QDir().mkpath(dir + QStringLiteral("/out"));
    }
    // Tears down in reverse: the `TestKind` windows first, then the `KindTable`, then the main,
    // directory and year windows. Each of these globals is reset to null so no later slot sees a
    // deleted window, and the database is closed last.
    ~Program()
    {
        kinds.clear();
        KindTable::instance().clear();
        delete window;
        FRM022XMni = nullptr;
        delete FRM022Dir;
        FRM022Dir = nullptr;
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
        test::closeKindDatabase();
    }
    // The new `TestKind` makes the kind known to `KindTable`, and `UpdateMenu` rebuilds the menu
    // so its commands exist. The returned reference stays valid as `kinds` grows, because each
    // `TestKind` lives in its own `unique_ptr`.
    TestKind &add(const QString &file)
    {
        kinds.push_back(std::make_unique<TestKind>(file));
        window->UpdateMenu();
        return *kinds.back();
    }
    // Switches between the local server page and an address nothing here serves; this decides
    // whether the window treats a delivery as online (`Povezava` and the status panel text).
    void online(bool on)
    {
        window->PovezavaURL = on ? server.url(QStringLiteral("/v")) : QStringLiteral("https://www.kqz.example/v.htm");
    }
    QString dir;
    TFRM022XMni *window;
    HttpFixture server;
    DeliveryLog log;
    std::vector<std::unique_ptr<TestKind>> kinds;
};

// `isHidden` reflects only explicit show and hide, so it can be read for controls whose dialog is
// not on screen, where `isVisible` would be false.
bool shown(QWidget *w) { return !w->isHidden(); }

// Reads the file as CRLF-separated lines, dropping empty ones. An empty file gives an empty list,
// while a missing file gives the single entry "<missing>", so the two cases never compare equal.
QStringList lines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Takes one hook or control out of a row (of a control group, one control).
void dropHook(KindRow &row, const QString &what)
{
    // Maps each name `KindNeeds` can report to a lambda clearing that hook or control. For
    // `controls.taxOffice` only element 1 is cleared, and `controls.incomeCode` is emptied rather
    // than nulled.
    static const QHash<QString, std::function<void(KindRow &)>> drops = {
        {QStringLiteral("list"), [](KindRow &r) { r.list = nullptr; }},
        {QStringLiteral("entry"), [](KindRow &r) { r.entry = nullptr; }},
        {QStringLiteral("criterion"), [](KindRow &r) { r.criterion = nullptr; }},
        {QStringLiteral("query"), [](KindRow &r) { r.query = nullptr; }},
        {QStringLiteral("writer"), [](KindRow &r) { r.writer = nullptr; }},
        {QStringLiteral("PocistiKriterij"), [](KindRow &r) { r.PocistiKriterij = nullptr; }},
        {QStringLiteral("SetPrikaziZavezanca"), [](KindRow &r) { r.SetPrikaziZavezanca = nullptr; }},
        {QStringLiteral("SetPrikaziVrstoKapitala"), [](KindRow &r) { r.SetPrikaziVrstoKapitala = nullptr; }},
        {QStringLiteral("SetPrikaziOznakoPN"), [](KindRow &r) { r.SetPrikaziOznakoPN = nullptr; }},
        {QStringLiteral("SestaviKriterij"), [](KindRow &r) { r.SestaviKriterij = nullptr; }},
        {QStringLiteral("PrikaziSkupnost"), [](KindRow &r) { r.PrikaziSkupnost = nullptr; }},
        {QStringLiteral("controls.taxOffice"), [](KindRow &r) { r.controls.taxOffice[1] = nullptr; }},
        {QStringLiteral("controls.incomeCode"), [](KindRow &r) { r.controls.incomeCode.clear(); }},
        {QStringLiteral("controls.payer"), [](KindRow &r) { r.controls.payer = nullptr; }},
        {QStringLiteral("controls.payerAll"), [](KindRow &r) { r.controls.payerAll = nullptr; }},
        {QStringLiteral("controls.taxpayer"), [](KindRow &r) { r.controls.taxpayer = nullptr; }},
        {QStringLiteral("controls.summary"), [](KindRow &r) { r.controls.summary = nullptr; }},
    };
    // An unknown name records a failure with the name and returns before the call; `value()` would
    // otherwise yield an empty `std::function`, which throws `std::bad_function_call` when called.
    QVERIFY2(drops.contains(what), qPrintable(what));
    drops.value(what)(row);
}

// The SQL every query starts with. While a command runs it inserts a WHERE for the year before
// ORDER BY, and slots compare against these lines afterwards to prove the query was put back.
const QStringList kDesigned{QStringLiteral("SELECT ID_Vir, LL, ID_POsebe, Znesek"), QStringLiteral("FROM Vir VIR"),
                            QStringLiteral("ORDER BY ID_Vir")};

} // namespace

// Every slot builds its own `TestEnvironment` and `Program`, and the `Program` destructor removes
// the registrations before the next slot starts.
class TestUkazi : public QObject {
    Q_OBJECT

private slots:
    // Each row is a kind file with the connection state, whether the file is previewed and packed,
    // whether the tax office controls show in the criterion, and whether the kind lookup does.
    // Packing happens only online. VIRAPS online is packed without a preview, and VIRSKUPKM shows
    // the community in place of the tax office.
    void delivery_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("zip");
        QTest::addColumn<bool>("taxOffice"); // shown in the criterion
        QTest::addColumn<bool>("kindCriterion");
        QTest::newRow("VIR5900 online") << "VIR5900.DAT" << true << true << true << false << true;
        QTest::newRow("VIR5900 offline") << "VIR5900.DAT" << false << true << false << false << true;
        QTest::newRow("VIROPR online") << "VIROPR.DAT" << true << true << true << false << true;
        QTest::newRow("VIROPR offline: tax office offered") << "VIROPR.DAT" << false << true << false << true << true;
        QTest::newRow("VIRAPS online: zip without preview") << "VIRAPS.DAT" << true << false << true << false << true;
        QTest::newRow("VIRAPS offline: preview only") << "VIRAPS.DAT" << false << true << false << true << true;
        QTest::newRow("VIRVDC: no kind criterion") << "VIRVDC.DAT" << true << true << true << false << false;
        QTest::newRow("VIRPN2") << "VIRPN2.DAT" << true << true << true << false << true;
        QTest::newRow("VIR.DAT") << "VIR.DAT" << false << true << false << false << true;
        QTest::newRow("VIRSKUPKM: community instead") << "VIRSKUPKM.DAT" << true << true << true << true << true;
    }

    // Runs the kind's delivery entry from the menu table and checks three moments: the criterion
    // as the dialog sees it, what was written, previewed and packed, and the criterion and query
    // after the command.
    void delivery()
    {
        QFETCH(QString, file);
        QFETCH(bool, online);
        QFETCH(bool, preview);
        QFETCH(bool, zip);
        QFETCH(bool, taxOffice);
        QFETCH(bool, kindCriterion);
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(file);
        p.online(online);
        // Known values for `Pomoc` and the tax office label let the slot tell what the command
        // changes during the dialog and what it puts back.
        k.criterion.Pomoc = QStringLiteral("before");
        k.criterion.lblDavIzp->show();
        QStringList atDialog;
        // Records state only for the criterion dialog and returns -1 for any other. It records the
        // OK button text, the help topic, three visibility digits for the tax office label, lookup
        // and button, the kind lookup's visibility, `taxpayerShown` and the label text; `done(1)`
        // then accepts.
        env.dialogs.onDialog([&](QDialog *d) {
            if (d != &k.criterion)
                return -1;
            atDialog << k.criterion.BitBtn1->text() << k.criterion.Pomoc
                     << QString::number(shown(k.criterion.lblDavIzp)) + QString::number(shown(k.criterion.DBLDavIzp))
                            + QString::number(shown(k.criterion.BBDavIzp))
                     << QString::number(shown(k.criterion.DBLVir)) << QString::number(k.criterion.taxpayerShown)
                     << k.criterion.lblDavIzp->text();
            d->done(1);
            return 1;
        });
        // the entry of the menu table that delivers this file
        QAction *command = nullptr;
        // The first delivery entry whose target is this file wins; `!command` keeps later entries
        // with the same target from replacing it.
        for (const MenuEntry &e : MainMenuTable())
            if (e.command == Command::Delivery && !command && file == QLatin1String(e.target))
                command = p.window->HandlerAction(QLatin1String(e.handler));
        QVERIFY(command);
        command->trigger();

        // The help topic for the file must reach `prepare`, the criterion during the dialog, and
        // `FRM022Dir->HelpTopic` alike.
        const QString topic = HelpRec.Dostava.value(file);
        QVERIFY(!topic.isEmpty());
        QCOMPARE(p.log.topic, topic);
        QCOMPARE(p.log.code, KindCode(file));
        QCOMPARE(FRM022Dir->HelpTopic, topic);
        QCOMPARE(env.dialogs.unexpected, 0);
        QCOMPARE(atDialog.value(0), QStringLiteral("Pripravi"));
        QCOMPARE(atDialog.value(1), topic);
        const bool skupKm = file == QLatin1String("VIRSKUPKM.DAT");
        // For VIRSKUPKM the label and lookup show but not the button ("110"); a tax-office row
        // shows all three ("111"), any other row none ("000").
        QCOMPARE(atDialog.value(2), skupKm ? QStringLiteral("110") : taxOffice ? QStringLiteral("111") : QStringLiteral("000"));
        QCOMPARE(atDialog.value(3), QString::number(kindCriterion));
        // The taxpayer criterion is hidden while the dialog is open and shown again afterwards, as
        // checked further down.
        QCOMPARE(atDialog.value(4), QStringLiteral("0"));
        if (skupKm)
            QCOMPARE(atDialog.value(5), QStringLiteral("Skupnost"));
        QCOMPARE(p.window->Povezava, online);
        // `Povezava` follows whether `PovezavaURL` reached the served page, and status panel 1
        // says which.
        QCOMPARE(p.window->StatusPanel(1), online ? QStringLiteral("Oddaja s povezavo") : QStringLiteral("Oddaja brez povezave"));

        // written from the query with the criterion merged in
        QCOMPARE(k.written.size(), 1);
        // `written` holds one entry per writer call: the path and the SQL lines the writer ran.
        QCOMPARE(k.written[0].first, p.log.file);
        // Joining with spaces and `simplified()` makes the check independent of how the clause is
        // split across lines; the whole SQL is printed on failure.
        QVERIFY2(k.written[0].second.join(QLatin1Char(' ')).simplified().contains(QStringLiteral("WHERE VIR.LL='2013' ORDER BY")),
                 qPrintable(k.written[0].second.join(QLatin1Char('|'))));
        // Only the 2013 rows reach the file, and 250.5 is written with a decimal comma; the 2012
        // row of 70 is filtered out by the year.
        QCOMPARE(lines(p.log.file), QStringList({QStringLiteral("100"), QStringLiteral("250,5")}));
        QCOMPARE(p.log.previews, preview ? QStringList{p.log.file} : QStringList());
        if (zip)
            QCOMPARE(p.log.zips, (QList<QPair<QString, QString>>{{p.log.file, p.dir + QStringLiteral("/out/VIRX.zip")}}));
        else
            QVERIFY(p.log.zips.isEmpty());
        QVERIFY(env.dialogs.messages.isEmpty());

        // the criterion and the query as they were
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QVERIFY(k.criterion.taxpayerShown);
        QVERIFY(k.criterion.capitalShown);
        QVERIFY(k.criterion.pensionShown);
        // Back to the designed SQL and closed, so the inserted WHERE does not leak into the next
        // command.
        QCOMPARE(k.data.QVdh.SQL, kDesigned);
        QVERIFY(!k.data.QVdh.active());
        const bool capital = file == QLatin1String("VIR5900.DAT");
        const bool pn2 = file == QLatin1String("VIRPN2.DAT");
        // The calls on the criterion, in order. `Pocisti` clears it, then the taxpayer control is
        // hidden (0), and the capital control for VIR5900 or the PN control for VIRPN2. VIRSKUPKM
        // adds the community call, which has no counterpart. The same controls are then shown
        // again (1) in the same order. For VIR5900: Pocisti, Zavezanec 0, Kapital 0, Zavezanec 1,
        // Kapital 1.
        QStringList expected{QStringLiteral("Pocisti"), QStringLiteral("Zavezanec 0")};
        if (capital)
            expected << QStringLiteral("Kapital 0");
        if (pn2)
            expected << QStringLiteral("PN 0");
        if (skupKm)
            expected << QStringLiteral("Skupnost");
        expected << QStringLiteral("Zavezanec 1");
        if (capital)
            expected << QStringLiteral("Kapital 1");
        if (pn2)
            expected << QStringLiteral("PN 1");
        QCOMPARE(k.criterion.calls, expected);
    }

    // VIROBR with no selected rows writes no file. VIRPON writes an empty file all the same.
    // VIROBR whose rows the writer all refuses has a written file yet still reports nothing to
    // deliver.
    void deliveryOfNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("refused");   // the selection has rows, and the writer left every one out
        QTest::newRow("VIROBR") << "VIROBR.DAT" << false << false;
        QTest::newRow("VIRPON writes a file all the same") << "VIRPON.DAT" << true << false;
        QTest::newRow("VIROBR, every line refused") << "VIROBR.DAT" << true << true;
    }

    void deliveryOfNothing()
    {
        QFETCH(QString, file);
        QFETCH(bool, written);
        QFETCH(bool, refused);
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(file);
        k.writesNothing = refused;
        p.online(true);
        // While the dialog is open, `nothing` empties the selection unless the rows are to be
        // refused, and payer 5 is chosen.
        env.dialogs.onDialog([&](QDialog *d) {
            k.criterion.nothing = !refused;
            k.criterion.DBLIzp->setKeyValue(5);
            d->done(1);
            return 1;
        });
        // Called directly, outside any menu guard.
        p.window->Dostava(file);
        QCOMPARE(k.written.size(), written ? 1 : 0);
        if (written) {
            // the writer is told the payer chosen, for its line of an empty selection
            QCOMPARE(k.inputs.size(), 1);
            // The writer receives the chosen payer, the criterion's `Conditions` and a description
            // built from the year.
            QCOMPARE(k.inputs[0].payer, 5);
            QCOMPARE(k.inputs[0].conditions, k.criterion.Conditions);
            QCOMPARE(k.inputs[0].description, QStringLiteral("Leto : 2013"));
        }
        // The file exists exactly when the writer ran, even in the refused case, where the message
        // still appears.
        QCOMPARE(QFile::exists(p.log.file), written);
        if (written && !refused) {
            QVERIFY(env.dialogs.messages.isEmpty());
            // An empty file that exists, so `lines` returns an empty list rather than "<missing>".
            QCOMPARE(lines(p.log.file), QStringList());
            QCOMPARE(p.log.previews.size(), 1);
            QCOMPARE(p.log.zips.size(), 1);
        } else {
            // No preview or packing follows the nothing-to-deliver message.
            QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Ni podatkov za prenos!")});
            QVERIFY(p.log.previews.isEmpty());
            QVERIFY(p.log.zips.isEmpty());
        }
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(k.data.QVdh.SQL, kDesigned);
    }

    // Each row makes one step fail (writer, query, preview or none) and/or the re-showing of the
    // taxpayer control, and lists the messages expected at the handler in order. With both
    // failing, the restore error arrives first.
    void deliveryRestoresAfterAnError_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("restoreFails"); // showing the taxpayer criterion again raises
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("writer fails") << "writer" << false << QStringList{"Disk je poln"};
        QTest::newRow("query fails") << "query" << false << QStringList{"no such table: NiTabele"};
        QTest::newRow("preview fails") << "preview" << false << QStringList{"Ni tiskalnika"};
        // a restore that raised inside a destructor would end the program here
        QTest::newRow("restore fails") << "" << true << QStringList{"Napaka ob obnovi"};
        QTest::newRow("writer and restore fail") << "writer" << true << QStringList{"Napaka ob obnovi", "Disk je poln"};
    }

    void deliveryRestoresAfterAnError()
    {
        QFETCH(QString, where);
        QFETCH(bool, restoreFails);
        QFETCH(QStringList, reported);
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIR5900.DAT"));
        p.online(true);
        if (where == QLatin1String("writer"))
            k.failWith = QStringLiteral("Disk je poln");
        if (where == QLatin1String("query"))
            k.data.QVdh.SQL[1] = QStringLiteral("FROM NiTabele VIR");
        const QStringList designed = k.data.QVdh.SQL;
        if (where == QLatin1String("preview"))
            KindTable::instance().delivery.IzpisiDatoteko = [](const QString &) { throw Error(QStringLiteral("Ni tiskalnika")); };
        if (restoreFails)
            k.criterion.failShowingTaxpayer = QStringLiteral("Napaka ob obnovi");
        env.dialogs.onDialog([&](QDialog *d) {
            d->done(1);
            return 1;
        });
        QStringList seen;
        // Collects `what()` of each exception the guard hands to the process-wide handler, in
        // order.
        setExceptionHandler([&](QObject *, const std::exception &e) { seen << QString::fromUtf8(e.what()); });
        // from the menu: the command's own guard hands the error to the application-wide handler
        const int escaped = GuardedApplication::escapedExceptions();
        // Triggered through the menu action so that the command's own guard catches; the escape
        // count must not move.
        p.window->HandlerAction(QStringLiteral("DostavaVir5900Click"))->trigger();
        setExceptionHandler(nullptr);
        QCOMPARE(GuardedApplication::escapedExceptions(), escaped);
        QCOMPARE(seen.size(), reported.size());
        // Each message must contain its expected text; `what()` may hold more around it.
        for (int i = 0; i < seen.size(); ++i)
            QVERIFY2(seen[i].contains(reported[i]), qPrintable(seen[i]));
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        // When the restore itself failed, the shown state of the controls is not checked.
        if (!restoreFails) {
            QVERIFY(k.criterion.taxpayerShown);
            QVERIFY(k.criterion.capitalShown);
        }
        QCOMPARE(k.data.QVdh.SQL, designed);
        QVERIFY(!k.data.QVdh.active());
        // Packing happens only when no step before it failed; a failing restore comes after
        // packing.
        QCOMPARE(p.log.zips.size(), where.isEmpty() ? 1 : 0);
    }

    // `own` lists what each kind needs beyond the five common names. `import` is the set of
    // controls the import command uses, needed by VIR.DAT and VIRVDC. The loop at the end adds the
    // kinds that need only the tax office.
    void registrationNamesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("own"); // beyond the windows, query, writer and the two common operations
        const QString office = QStringLiteral("controls.taxOffice");
        const QString capital = QStringLiteral("SetPrikaziVrstoKapitala");
        const QString rebuild = QStringLiteral("SestaviKriterij");
        const QStringList import = {QStringLiteral("controls.payer"), QStringLiteral("controls.payerAll"), QStringLiteral("controls.incomeCode")};
        QTest::newRow("VIR.DAT") << "VIR.DAT"
                                 << (QStringList{office, rebuild, QStringLiteral("controls.taxpayer"), QStringLiteral("controls.summary")} + import);
        QTest::newRow("VIRPOVP.DAT") << "VIRPOVP.DAT" << QStringList{office, QStringLiteral("controls.taxpayer")};
        QTest::newRow("VIR5200.DAT") << "VIR5200.DAT" << QStringList{capital, office, rebuild};
        QTest::newRow("VIR5900.DAT") << "VIR5900.DAT" << QStringList{capital, office};
        QTest::newRow("VIRIFI.DAT") << "VIRIFI.DAT" << QStringList{capital, office};
        QTest::newRow("VIRPN2.DAT") << "VIRPN2.DAT" << QStringList{QStringLiteral("SetPrikaziOznakoPN"), office};
        QTest::newRow("VIRSKUPKM.DAT") << "VIRSKUPKM.DAT" << QStringList{QStringLiteral("PrikaziSkupnost")};
        QTest::newRow("VIRVDC.DAT") << "VIRVDC.DAT" << (QStringList{office} + import);
        QTest::newRow("VIRPON.DAT") << "VIRPON.DAT" << QStringList{office, QStringLiteral("controls.payer")};
        for (const char *file : {"VIROPR.DAT", "VIRAPS.DAT", "VIROBR.DAT", "VIRODIV.DAT", "VIRINVA.DAT", "VIR6600.DAT", "VIROPRKM.DAT", "VIRSUB.DAT"})
            QTest::newRow(file) << file << QStringList{office};
    }

    void registrationNamesWhatIsMissing()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, own);
        const QStringList common = {QStringLiteral("list"), QStringLiteral("entry"), QStringLiteral("criterion"),
                                    QStringLiteral("PocistiKriterij"), QStringLiteral("SetPrikaziZavezanca")};
        // `KindNeeds` must name exactly the common and own hooks, order ignored.
        QStringList needs = KindNeeds(file);
        QStringList expected = common + own;
        needs.sort();
        expected.sort();
        QCOMPARE(needs, expected);

        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(file); // every hook and control: registered
        // A `TestKind`'s full row has nothing missing.
        QVERIFY(KindMissing(k.row).isEmpty());
        // For each needed name, a copy of the row without it must be refused. `addKind` must throw
        // an `Error` naming both the file and the hook, and the earlier row keeps its place, which
        // is checked through its criterion pointer.
        for (const QString &need : std::as_const(needs)) {
            KindRow row = k.row;
            dropHook(row, need);
            QString message;
            try {
                KindTable::instance().addKind(row);
            } catch (const Error &e) {
                message = QString::fromUtf8(e.what());
            }
            QVERIFY2(message.contains(file) && message.contains(need), qPrintable(need + QStringLiteral(": ") + message));
            // the row registered before stays
            QCOMPARE(KindTable::instance().kind(file)->criterion, static_cast<TFRM000Kxxx *>(&k.criterion));
        }
        // what no command of this file calls may be left out
        KindRow lean = k.row;
        // Dropping every optional hook the file does not need still leaves a row `addKind`
        // accepts; a throw here would fail the slot.
        for (const QString &hook : {QStringLiteral("SetPrikaziVrstoKapitala"), QStringLiteral("SetPrikaziOznakoPN"), QStringLiteral("SestaviKriterij"),
                                    QStringLiteral("PrikaziSkupnost"), QStringLiteral("controls.taxOffice"), QStringLiteral("controls.incomeCode"),
                                    QStringLiteral("controls.payer"), QStringLiteral("controls.payerAll"), QStringLiteral("controls.taxpayer"),
                                    QStringLiteral("controls.summary")})
            if (!needs.contains(hook))
                dropHook(lean, hook);
        KindTable::instance().addKind(lean);
    }

    void deliveryCancelled_data()
    {
        QTest::addColumn<bool>("atFile");
        QTest::newRow("delivery dialog cancelled") << true;
        QTest::newRow("criterion cancelled") << false;
    }

    // `atFile` refuses the file question; otherwise the criterion dialog is closed with 2. The
    // question is asked once in both cases, so it comes before the criterion, and nothing is
    // written either way.
    void deliveryCancelled()
    {
        QFETCH(bool, atFile);
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIROBR.DAT"));
        p.online(true);
        p.log.confirm = !atFile;
        if (!atFile)
            env.dialogs.onDialog([&](QDialog *d) {
                d->done(2);
                return 2;
            });
        p.window->Dostava(QStringLiteral("VIROBR.DAT"));
        QCOMPARE(env.dialogs.unexpected, 0);
        QCOMPARE(p.log.asked, 1);
        QVERIFY(k.written.isEmpty());
        QVERIFY(!QFile::exists(p.log.file));
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QVERIFY(k.criterion.taxpayerShown);
        // cancelling the file leaves the criterion untouched
        QCOMPARE(k.criterion.calls.isEmpty(), atFile);
    }

    // Runs the entry and then the review command of VIROBR. The three flags are first set opposite
    // to what the commands set, so the recorded values prove each command wires the windows
    // itself.
    void entryAndReview()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIROBR.DAT"));
        k.entry.OpenAllowed = false;
        k.list.NewInSelectMode = true;
        k.list.OpenInSelectMode = true;
        QStringList seen;
        // the window shown and how the command left the wiring at that moment
        const auto note = [&](QDialog *d) {
            seen << QStringLiteral("%1 mode %2 open %3 new %4 select %5 op %6 help %7")
                        .arg(d->objectName())
                        .arg(k.list.Mode)
                        .arg(k.entry.OpenAllowed)
                        .arg(k.list.NewInSelectMode)
                        .arg(k.list.OpenInSelectMode)
                        .arg(k.entry.Operation)
                        .arg(k.criterion.Pomoc);
            return 2;
        };
        env.dialogs.onDialog(note);
        p.window->HandlerAction(QStringLiteral("VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji1Click"))
            ->trigger();
        // Entry opens the detail window in mode 0 with opening allowed, no select-mode actions and
        // no help topic.
        QCOMPARE(seen, QStringList{QStringLiteral("FRMTestDVir mode 0 open 1 new 0 select 0 op 0 help ")});
        // The command also links list, detail and criterion to each other.
        QCOMPARE(k.entry.Seznam(), static_cast<TFRM000Sxxx *>(&k.list));
        QCOMPARE(k.list.Podrobnosti(), static_cast<TFRM000Dxxx *>(&k.entry));
        QCOMPARE(k.list.Kriterij(), static_cast<TFRM000Kxxx *>(&k.criterion));
        QCOMPARE(k.criterion.calls, QStringList{QStringLiteral("Pocisti")});

        seen.clear();
        env.dialogs.onDialog(note);
        p.window->HandlerAction(QStringLiteral("VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji2Click"))
            ->trigger();
        // Review opens the list in mode 1 with the opposite flags and the review help topic.
        QCOMPARE(seen, QStringList{QStringLiteral("FRMTestSVir mode 1 open 0 new 1 select 1 op 0 help Podatki\\Podatki dohodnine\\Pregled podatkov.htm")});
        // Each command clears the criterion once.
        QCOMPARE(k.criterion.calls, QStringList({QStringLiteral("Pocisti"), QStringLiteral("Pocisti")}));
        QCOMPARE(env.dialogs.unexpected, 0);
    }

    // The register row reuses VIROBR's list and entry; until a register exists, the Evidence menu
    // stays hidden.
    void registerCommands()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIROBR.DAT")); // its windows stand in for a register's
        QVERIFY(!test::topMenu(p.window, QStringLiteral("Evidence"))->isVisible());
        KindTable::instance().addRegister(RegisterRow{QStringLiteral("Skupnosti"), &k.list, &k.entry, {}});
        p.window->UpdateMenu();
        QVERIFY(test::topMenu(p.window, QStringLiteral("Evidence"))->isVisible());
        const QStringList r = test::reachable(p.window->menuBar());
        QVERIFY(r.contains(QStringLiteral("Evidence / Vnos / Skupnosti")));
        // Only the registers added get entries.
        QVERIFY(!r.contains(QStringLiteral("Evidence / Vnos / Zavezanci / Zavarovanci")));
        QStringList seen;
        const auto note = [&](QDialog *d) {
            seen << QStringLiteral("%1 %2%3%4").arg(d->objectName()).arg(k.entry.OpenAllowed).arg(k.list.NewInSelectMode).arg(k.list.OpenInSelectMode);
            return 2;
        };
        // One handler per dialog: each of the two commands below opens one window.
        env.dialogs.onDialog(note);
        env.dialogs.onDialog(note);
        p.window->HandlerAction(QStringLiteral("Skupnosti1Click"))->trigger();
        p.window->HandlerAction(QStringLiteral("Skupnosti2Click"))->trigger();
        // Register entry opens the detail window with opening allowed ("100"); register review
        // opens the list with both select-mode flags ("011").
        QCOMPARE(seen, QStringList({QStringLiteral("FRMTestDVir 100"), QStringLiteral("FRMTestSVir 011")}));
        // no criterion for a register
        QVERIFY(k.criterion.calls.isEmpty());
    }

    // Windows built on first use: the row stands in the table from the start; the first command
    // builds them, a failure says so in Slovene and leaves the row to try again, and the year
    // dialog passes a kind whose criterion is not built yet (it reads the year when it is).
    void windowsBuiltOnFirstUse()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &obr = p.add(QStringLiteral("VIROBR.DAT"));
        TestKind &vir = p.add(QStringLiteral("VIR.DAT"));
        int builds = 0;
        bool fail = true;
        // Replaces the kind's row with one holding only its file, query, writer and a `windows`
        // callback. The callback counts builds, throws while `fail` is set, and otherwise copies
        // the whole row back in.
        auto lazy = [&](const QString &file) {
            const KindRow whole = *KindTable::instance().kind(file);
            KindRow row;
            row.file = file;
            row.query = whole.query;
            row.writer = whole.writer;
            // `whole` is captured by value because the callback outlives this local.
            row.windows = [&builds, &fail, whole](KindRow &r) {
                ++builds;
                if (fail)
                    throw DatabaseError(QStringLiteral("disk I/O error"));
                r = whole;
            };
            KindTable::instance().addKind(row);
            QVERIFY(!KindTable::instance().kind(file)->hasWindows());
        };
        lazy(QStringLiteral("VIROBR.DAT"));
        lazy(QStringLiteral("VIR.DAT"));
        p.window->UpdateMenu();
        // The delivery action for VIR.DAT exists before any window is built.
        QVERIFY(p.window->HandlerAction(QStringLiteral("DostavaVirDatClick")));

        // a change of year builds nothing
        FRM022XLeto->show();
        FRM022XLeto->CBLeto->setEditText(QStringLiteral("2010"));
        // A year change that would rebuild VIR.DAT's criterion leaves it unbuilt: no build and no
        // `Sestavi` call.
        FRM022XLeto->BBVReduClick();
        QCOMPARE(builds, 0);
        QVERIFY(vir.criterion.calls.isEmpty());

        const QString entry = QStringLiteral(
            "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji1Click");
        QStringList seen;
        const auto note = [&](QDialog *d) {
            seen << d->objectName();
            return 2;
        };
        QStringList errors;
        // Records message and details of an `Error`, or `what()` for any other exception.
        setExceptionHandler([&](QObject *, const std::exception &e) {
            const auto *error = dynamic_cast<const Error *>(&e);
            errors << (error ? error->message() + QStringLiteral(" | ") + error->details() : QString::fromUtf8(e.what()));
        });
        p.window->HandlerAction(entry)->trigger();
        setExceptionHandler(nullptr);
        QCOMPARE(builds, 1);
        QVERIFY(seen.isEmpty());
        // The failure is wrapped: the message names the kind, and the details keep the original
        // database text.
        QCOMPARE(errors, QStringList{QStringLiteral("Pri pripravi oken za VIROBR.DAT je prišlo do napake. | disk I/O error")});
        // The row stays unbuilt, so the next command tries again.
        QVERIFY(!KindTable::instance().kind(QStringLiteral("VIROBR.DAT"))->hasWindows());

        fail = false;
        // Dropping the recorded state lets the messages be checked empty below.
        env.dialogs.clear();
        env.dialogs.onDialog(note);
        p.window->HandlerAction(entry)->trigger();
        // The second attempt builds and opens the detail window.
        QCOMPARE(builds, 2);
        QCOMPARE(seen, QStringList{QStringLiteral("FRMTestDVir")});
        QVERIFY(env.dialogs.messages.isEmpty());
        const KindRow *row = KindTable::instance().kind(QStringLiteral("VIROBR.DAT"));
        QVERIFY(row->hasWindows());
        QCOMPARE(row->entry, static_cast<TFRM000Dxxx *>(&obr.entry));
        // The built row is the whole row, code included.
        QCOMPARE(row->code, KindCode(QStringLiteral("VIROBR.DAT")));
        // built once
        env.dialogs.onDialog(note);
        // A third run opens the window without building again.
        p.window->HandlerAction(entry)->trigger();
        QCOMPARE(builds, 2);
        QCOMPARE(seen.size(), 2);
        // the other kind still waits, and is built with what its commands call
        QVERIFY(!KindTable::instance().kind(QStringLiteral("VIR.DAT"))->hasWindows());
        // `kindWithWindows` builds on demand, raising `builds` to 3, and the built row has
        // `SestaviKriterij`.
        QVERIFY(KindTable::instance().kindWithWindows(QStringLiteral("VIR.DAT"))->SestaviKriterij);
        QCOMPARE(builds, 3);

        // a register waits the same way
        int registerBuilds = 0;
        // A register without list and entry, built by its callback on its first command only;
        // `UpdateMenu` alone builds nothing.
        RegisterRow reg{QStringLiteral("Skupnosti"), nullptr, nullptr, {}};
        reg.windows = [&](RegisterRow &r) {
            ++registerBuilds;
            r.list = &obr.list;
            r.entry = &obr.entry;
        };
        KindTable::instance().addRegister(reg);
        p.window->UpdateMenu();
        QCOMPARE(registerBuilds, 0);
        seen.clear();
        env.dialogs.onDialog(note);
        p.window->HandlerAction(QStringLiteral("Skupnosti1Click"))->trigger();
        QCOMPARE(registerBuilds, 1);
        QCOMPARE(seen, QStringList{QStringLiteral("FRMTestDVir")});
        QVERIFY(KindTable::instance().registerRow(QStringLiteral("Skupnosti"))->hasWindows());
    }

    // With the year before 2000, the four VIRPN2 commands (entry, review, delivery, print) show
    // only the year message; the criterion is untouched and the file question is never asked.
    // VIROBR still works in 1999, and VIRPN2 entry works once the year is 2000.
    void yearRuleOfPensionPremiums()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &pn2 = p.add(QStringLiteral("VIRPN2.DAT"));
        TestKind &obr = p.add(QStringLiteral("VIROBR.DAT"));
        p.add(QStringLiteral("VIR.DAT"));
        // A report row so that the VIRPN2 print command exists.
        KindTable::instance().addReport(ReportRow{QStringLiteral("TRPT022SPdz1"), &pn2.data.QRpt, [] {}});
        p.window->UpdateMenu();
        FRM022XLeto->Leto = QStringLiteral("1999");
        const QString message = QStringLiteral("Podatkov o vplačanih premijah PDPZ delodajalca za zaposlene je\n\rmožno vnašati in "
                                               "pregledovati le od leta 2000 dalje.\n\rNastavite leto na 2000, 2001, ... (Nastavitve/Nastavitev leta).");
        for (const char *handler : {"VnospodatkovovplaanihpremijahPDPZdelodajalcazazaposlene1Click", "PregledpodatkovovplaanihpremijahPDPZ1Click",
                                    "DostavaVirPn2Click", "IzpispodatkovovplaanihpremijahPDZzazaposleneskupaj1Click"}) {
            // Cleared per command so that each message is checked alone.
            env.dialogs.clear();
            QAction *a = p.window->HandlerAction(QLatin1String(handler));
            QVERIFY2(a, handler);
            a->trigger();
            QCOMPARE(env.dialogs.texts(), QStringList{message});
            QCOMPARE(env.dialogs.unexpected, 0);
        }
        QVERIFY(pn2.criterion.calls.isEmpty());
        QCOMPARE(p.log.asked, 0);
        // the other kinds work in 1999
        env.dialogs.clear();
        env.dialogs.onDialog([](QDialog *) { return 2; });
        p.window->Vnos(QStringLiteral("VIROBR.DAT"));
        QCOMPARE(obr.criterion.calls, QStringList{QStringLiteral("Pocisti")});
        QCOMPARE(env.dialogs.unexpected, 0);
        FRM022XLeto->Leto = QStringLiteral("2000");
        env.dialogs.onDialog([](QDialog *) { return 2; });
        p.window->HandlerAction(QStringLiteral("VnospodatkovovplaanihpremijahPDPZdelodajalcazazaposlene1Click"))->trigger();
        QCOMPARE(pn2.criterion.calls, QStringList{QStringLiteral("Pocisti")});
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // An empty taxpayer means all taxpayers, which adds the summary report KarS to Kar. `nothing`
    // empties the selection and gives one nothing-to-print message per report that would have been
    // shown: 2 for all taxpayers, 1 for one.
    void print_data()
    {
        QTest::addColumn<QString>("taxpayer");
        QTest::addColumn<bool>("nothing");
        QTest::addColumn<QStringList>("previews");
        QTest::addColumn<int>("messages");
        QTest::newRow("all taxpayers: summary as well") << "" << false << QStringList{"Kar", "KarS"} << 0;
        QTest::newRow("one taxpayer") << "Novak Janez" << false << QStringList{"Kar"} << 0;
        QTest::newRow("nothing selected") << "Novak Janez" << true << QStringList() << 1;
        QTest::newRow("nothing for all") << "" << true << QStringList() << 2;
    }

    void print()
    {
        QFETCH(QString, taxpayer);
        QFETCH(bool, nothing);
        QFETCH(QStringList, previews);
        QFETCH(int, messages);
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIR.DAT"));
        QStringList shownReports;
        QStringList sqlAtPreview;
        // The Kar report copies its query's SQL when shown, so the WHERE can be checked while
        // merged in.
        KindTable::instance().addReport(ReportRow{QStringLiteral("TRPT022SKar"), &k.data.QRpt, [&] {
                                                      shownReports << QStringLiteral("Kar");
                                                      sqlAtPreview = k.data.QRpt.SQL;
                                                  }});
        KindTable::instance().addReport(ReportRow{QStringLiteral("TRPT022SKarS"), &k.data.QRptS, [&] { shownReports << QStringLiteral("KarS"); }});
        p.window->UpdateMenu();
        QStringList atDialog;
        // The print dialog sees "Tiskaj", the print help topic, the tax office lookup and summary
        // box hidden, and the taxpayer shown; the handler then types the taxpayer and accepts.
        env.dialogs.onDialog([&](QDialog *d) {
            atDialog << k.criterion.BitBtn1->text() << k.criterion.Pomoc << QString::number(shown(k.criterion.DBLDavIzp))
                     << QString::number(shown(k.criterion.cbSumarni)) << QString::number(k.criterion.taxpayerShown);
            k.criterion.DBLDavZav->setEditText(taxpayer);
            k.criterion.nothing = nothing;
            d->done(1);
            return 1;
        });
        p.window->HandlerAction(QStringLiteral("Izpispodatkovvirovdohodninezazavezance1Click"))->trigger();
        QCOMPARE(atDialog, QStringList({QStringLiteral("Tiskaj"), QStringLiteral("Podatki dohodnine\\Izpis podatkov.htm"), QStringLiteral("0"),
                                        QStringLiteral("0"), QStringLiteral("1")}));
        QCOMPARE(shownReports, previews);
        if (!nothing)
            QVERIFY(sqlAtPreview.join(QLatin1Char(' ')).simplified().contains(QStringLiteral("WHERE VIR.LL='2013' ORDER BY")));
        QCOMPARE(env.dialogs.messages.size(), messages);
        for (const QString &t : env.dialogs.texts())
            QCOMPARE(t, QStringLiteral("Ni podatkov za izbrani izpis!"));
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(k.data.QRpt.SQL, kDesigned);
        QCOMPARE(k.data.QRptS.SQL, kDesigned);
        QVERIFY(!k.data.QRpt.active());
    }

    // The VIRODIV print entry is marked `keepHelp`, so the criterion keeps its own help topic
    // during the dialog. The report throws and `guarded` returns false, yet criterion, query and
    // tax office lookup are restored.
    void printKeepsHelpAndRestoresAfterAnError()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIRODIV.DAT"));
        KindTable::instance().addReport(ReportRow{QStringLiteral("TRPT022SVodivO"), &k.data.QRpt, [] { throw Error(QStringLiteral("Napaka poročila")); }});
        p.window->UpdateMenu();
        k.criterion.Pomoc = QStringLiteral("own topic");
        QString helpAtDialog;
        env.dialogs.onDialog([&](QDialog *d) {
            helpAtDialog = k.criterion.Pomoc;
            d->done(1);
            return 1;
        });
        // Finds the menu table's print entry for VIRODIV.DAT so that `Izpis` can be called with it
        // directly.
        const auto it = std::find_if(MainMenuTable().begin(), MainMenuTable().end(), [](const MenuEntry &e) {
            return e.command == Command::Print && qstrcmp(e.target, "VIRODIV.DAT") == 0;
        });
        QVERIFY(it != MainMenuTable().end());
        QVERIFY(it->print.keepHelp);
        QVERIFY(!guarded(nullptr, [&] { p.window->Izpis(*it); }));
        QCOMPARE(helpAtDialog, QStringLiteral("own topic"));
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(k.data.QRpt.SQL, kDesigned);
        QVERIFY(!k.data.QRpt.active());
        QVERIFY(shown(k.criterion.DBLDavIzp));
    }

    // Import hides the tax office button and lookup, the kind lookup and the taxpayer control, and
    // shows "Uvozi" with the import help topic. It passes the main window as owner; afterwards
    // button, visibility and help are back.
    void import()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &k = p.add(QStringLiteral("VIRVDC.DAT"));
        QList<QList<int>> imports;
        QWidget *owner = nullptr;
        KindTable::instance().importWindow = [&](QWidget *o, int payer, int kind) {
            owner = o;
            imports.append({payer, kind});
        };
        p.window->UpdateMenu();
        k.criterion.Pomoc = QStringLiteral("prej");
        QStringList atDialog;
        env.dialogs.onDialog([&](QDialog *d) {
            atDialog << k.criterion.BitBtn1->text() << k.criterion.Pomoc << QString::number(shown(k.criterion.BBIzp))
                     << QString::number(shown(k.criterion.DBLDavIzp)) << QString::number(shown(k.criterion.DBLVir))
                     << QString::number(k.criterion.taxpayerShown);
            // Payer 7 is chosen; the hook must receive {7, 7}.
            k.criterion.DBLIzp->setKeyValue(7);
            d->done(1);
            return 1;
        });
        p.window->HandlerAction(QStringLiteral("UvozVIRVDCDATClick"))->trigger();
        QCOMPARE(atDialog, QStringList({QStringLiteral("Uvozi"), QStringLiteral("Podatki dohodnine\\Uvoz podatkov\\uvoz podatkov.htm"),
                                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(imports, QList<QList<int>>{QList<int>({7, 7})});
        QCOMPARE(owner, static_cast<QWidget *>(p.window));
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QVERIFY(shown(k.criterion.BBIzp));
        QCOMPARE(k.criterion.Pomoc, QStringLiteral("prej"));

        // cancelled: nothing imported, the same restored
        env.dialogs.onDialog([&](QDialog *d) {
            d->done(2);
            return 2;
        });
        // Cancelled with 2: no further import call, and the criterion is still restored.
        p.window->Zdruzevanje(QStringLiteral("VIRVDC.DAT"));
        QCOMPARE(imports.size(), 1);
        QCOMPARE(k.criterion.BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(k.criterion.Pomoc, QStringLiteral("prej"));
    }

    // A change to 2014 rebuilds no criterion. A change to 2010 calls `Sestavi` with the year on
    // VIR.DAT and VIR5200.DAT, the kinds here whose needs include `SestaviKriterij`, and not on
    // VIROBR.
    void yearChangeRebuildsTwoCriteria()
    {
        test::TestEnvironment env;
        Program p(env);
        TestKind &vir = p.add(QStringLiteral("VIR.DAT"));
        TestKind &v41 = p.add(QStringLiteral("VIR5200.DAT"));
        TestKind &obr = p.add(QStringLiteral("VIROBR.DAT"));
        FRM022XLeto->show();
        FRM022XLeto->CBLeto->setEditText(QStringLiteral("2014"));
        FRM022XLeto->BBVReduClick();
        QVERIFY(vir.criterion.calls.isEmpty());
        FRM022XLeto->CBLeto->setEditText(QStringLiteral("2010"));
        FRM022XLeto->BBVReduClick();
        QCOMPARE(vir.criterion.calls, QStringList{QStringLiteral("Sestavi 2010")});
        QCOMPARE(v41.criterion.calls, QStringList{QStringLiteral("Sestavi 2010")});
        QVERIFY(obr.criterion.calls.isEmpty());
    }

    // The withdrawal hook gets `Povezava`: false from the menu command on a fresh window, true
    // from the delivery command after `Povezava` is set.
    void withdrawalGetsTheOnlineFlag()
    {
        test::TestEnvironment env;
        Program p(env);
        QList<bool> runs;
        KindTable::instance().withdrawal = [&](bool online) { runs << online; };
        p.window->UpdateMenu();
        QVERIFY(test::reachable(p.window->menuBar()).contains(QStringLiteral("Podatki dohodnine / Umik podatkov")));
        p.window->HandlerAction(QStringLiteral("UmikpodatkovClick"))->trigger();
        p.window->Povezava = true;
        p.window->HandlerAction(QStringLiteral("DostavaVIRUMIKDATClick"))->trigger();
        QCOMPARE(runs, QList<bool>({false, true}));
    }

    // VIR5900 appears in three paths: entry, review and delivery. Without a writer the delivery
    // entry goes, leaving two, and an empty `DeliveryWindows` removes delivery again, submenu
    // included.
    void menuShowsTheKindsThatExist()
    {
        test::TestEnvironment env;
        Program p(env);
        p.add(QStringLiteral("VIR5900.DAT"));
        p.add(QStringLiteral("VIR.DAT"));
        const QStringList r = test::reachable(p.window->menuBar());
        QCOMPARE(std::count_if(r.begin(), r.end(), [](const QString &s) { return s.contains(QLatin1String("VIR5900")); }), 3);
        // VIR.DAT exists, but its entries are hidden as shipped
        QVERIFY(!std::any_of(r.begin(), r.end(), [](const QString &s) { return s.contains(QLatin1String(" VIR.DAT ")); }));
        QVERIFY(p.window->HandlerAction(QStringLiteral("DostavaVirDatClick")));
        // a kind whose file cannot be written yet is entered and reviewed, not delivered
        const KindRow whole = *KindTable::instance().kind(QStringLiteral("VIR5900.DAT"));
        KindRow withoutWriter = whole;
        withoutWriter.writer = nullptr;
        // Adding a row for a file already registered replaces that row, as the count of two shows.
        KindTable::instance().addKind(withoutWriter);
        p.window->UpdateMenu();
        const QStringList r1 = test::reachable(p.window->menuBar());
        QCOMPARE(std::count_if(r1.begin(), r1.end(), [](const QString &s) { return s.contains(QLatin1String("VIR5900")); }), 2);
        KindTable::instance().addKind(whole);
        p.window->UpdateMenu();
        // without the delivery dialog there is no delivery
        KindTable::instance().delivery = DeliveryWindows();
        p.window->UpdateMenu();
        const QStringList r2 = test::reachable(p.window->menuBar());
        QCOMPARE(std::count_if(r2.begin(), r2.end(), [](const QString &s) { return s.contains(QLatin1String("VIR5900")); }), 2);
        QVERIFY(!r2.contains(QStringLiteral("Podatki dohodnine / Dostava podatkov na ULMO")));
    }

    // With every kind, report, register, import and withdrawal registered, the menu must offer
    // exactly the expected set of paths.
    void menuAsShipped()
    {
        test::TestEnvironment env;
        Program p(env);
        for (const KindFile &f : KindFiles())
            p.add(QLatin1String(f.file));
        TestKind &any = *p.kinds.front();
        // Every report row reuses the first kind's query.
        for (const char *report : {"TRPT022SKar", "TRPT022SKarS", "TRPT022SPovO", "TRPT022SPovS", "TRPT022SVoprO", "TRPT022SVobrO",
                                   "TRPT022SPon", "TRPT022SVodivO", "TRPT022SPdz1"})
            KindTable::instance().addReport(ReportRow{QLatin1String(report), &any.data.QRpt, [] {}});
        for (const char *reg : {"Zavezanci", "Izplacevalci", "Skupnosti"})
            KindTable::instance().addRegister(RegisterRow{QLatin1String(reg), &any.list, &any.entry, {}});
        KindTable::instance().importWindow = [](QWidget *, int, int) {};
        KindTable::instance().withdrawal = [](bool) {};
        p.window->UpdateMenu();
        const QStringList r = test::reachable(p.window->menuBar());
        // No path may go through Izpis podatkov or Test dostave, or start in Nastavitve or Orodja.
        for (const QString &path : r) {
            QVERIFY2(!path.contains(QLatin1String("Izpis podatkov")), qPrintable(path));
            QVERIFY2(!path.contains(QLatin1String("Test dostave")), qPrintable(path));
            QVERIFY2(!path.startsWith(QLatin1String("Nastavitve")), qPrintable(path));
            QVERIFY2(!path.startsWith(QLatin1String("Orodja")), qPrintable(path));
        }
        // These kinds have no reachable entry; the file name is matched between spaces.
        for (const char *kind : {"VIR.DAT", "VIRPOVP.DAT", "VIR5200.DAT", "VIRAPS.DAT", "VIRINVA.DAT", "VIRIFI.DAT", "VIROPRKM.DAT"})
            for (const QString &path : r)
                QVERIFY2(!path.contains(QLatin1Char(' ') + QLatin1String(kind) + QLatin1Char(' ')), qPrintable(path));
        // Ten kinds in three submenus give the 30 kind commands counted below.
        for (const char *kind : {"VIR5900", "VIROPR", "VIRVDC", "VIROBR", "VIRODIV", "VIRPON", "VIRPN2", "VIR6600", "VIRSUB", "VIRSKUPKM"}) {
            for (const char *prefix : {"Podatki dohodnine / Vnos podatkov / Vnos ", "Podatki dohodnine / Pregledi podatkov / Pregled ",
                                       "Podatki dohodnine / Dostava podatkov na ULMO / Dostava "}) {
                const QString start = QLatin1String(prefix) + QLatin1String(kind);
                // A match must continue with '.' or ' ', so "Vnos VIROPR" does not also count
                // "Vnos VIROPRKM".
                QVERIFY2(std::count_if(r.begin(), r.end(),
                                       [&](const QString &s) { return s.startsWith(start + QLatin1Char('.')) || s.startsWith(start + QLatin1Char(' ')); })
                             == 1,
                         qPrintable(start));
            }
        }
        // 30 kind commands, withdrawal and exit, six register commands, three help commands
        QCOMPARE(r.size(), 30 + 2 + 6 + 3);
        QVERIFY(r.contains(QStringLiteral("Podatki dohodnine / Umik podatkov")));
        QVERIFY(r.contains(QStringLiteral("Evidence / Pregled / Zavezanci za dajanje podatkov")));

        // the test deliveries are the seventh item of their menu, separators counted, and run the
        // delivery handlers
        QMenu *data = test::topMenu(p.window, QStringLiteral("Podatki dohodnine"))->menu();
        // `value(6)` is the seventh action, separators included; it is the test delivery submenu,
        // which no reachable path goes through.
        QCOMPARE(data->actions().value(6), p.window->TestDostave());
        QAction *test = test::menuEntry(p.window->TestDostave()->menu(), QStringLiteral("Test dostave VIRPN2.DAT datoteke"));
        QVERIFY(test);
        QCOMPARE(test->objectName(), QStringLiteral("DostavaVirPn2Click"));
        // Refusing the file stops the delivery right after `prepare` has recorded the kind's code
        // and help topic.
        p.log.confirm = false;
        test->trigger();
        QCOMPARE(p.log.code, 4);
        QCOMPARE(p.log.topic, QStringLiteral("Podatki dohodnine\\Dostava podatkov na ULMO\\Dostava podatkov za VIRPN2.htm"));
        // the disabled print entry stays disabled when shown
        QMenu *print = test::menuEntry(data, QStringLiteral("Izpis podatkov"))->menu();
        QAction *pn2 = test::menuEntry(print, QStringLiteral("Izpis VIRPN2.DAT - podatkov o vplačanih premijah PDPZ  delodajalca za zaposlene"));
        QVERIFY(pn2);
        // Making the entry visible must not enable it.
        pn2->setVisible(true);
        QVERIFY(!pn2->isEnabled());
    }
};

KQZ_TEST_MAIN(TestUkazi)
#include "tst_ukazi.moc"
