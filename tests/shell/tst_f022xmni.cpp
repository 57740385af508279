/*
 * Tests for the TFRM022XMni main window, driven through the global form pointers that Program
 * creates and destroys around each test. Each test builds a fresh test::TestEnvironment, seeds the
 * registry (addresses, year, the "Prikazi uvod" flag), then calls Program::start, which shows the
 * window and waits for its activation steps. Dialogs never block: env.dialogs answers them through
 * onDialog handlers and records message texts, which the tests compare. HttpFixture serves the
 * version page for the online cases. The registry-file tests also carry a registry store from one
 * environment into the next to check a second start.
 */
#include "BeriReg.h"
#include "F022Napake.h"
#include "F022Uvod.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "F022XVzt.h"
#include "F022KVerzija.h"
#include "KQZNamig.h"
#include "OAppl.h"
#include "help.h"
#include "httpfixture.h"
#include "menutools.h"
#include "paths.h"
#include "registry.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace kqz;
using kqz::test::HttpFixture;

namespace {

// The windows start-up creates, around one main window.
struct Program {
    // Creates the four secondary forms before the main window, so the globals are set by the time
    // the window is built. EndProgram is replaced with a counter, so tests can assert that the
    // program did not end without the process quitting.
    Program()
    {
        FRM022XLeto = new TFRM022XLeto;
        FRM022Uvod = new TFRM022Uvod;
        FRM022Xvzt = new TFRM022Xvzt;
        FRM022Napake = new TFRM022Napake;
        window = new TFRM022XMni;
        FRM022XMni = window;
        // Bounds the version check, so a start against an address with no reachable page ends in
        // the offline state instead of hanging the test.
        window->IdHTTPVerzija.timeoutMs = 2000;
        window->EndProgram = [this] { ++ended; };
    }
    // Deletes the window first, then the forms it may refer to. Each global is reset to nullptr,
    // so a later test's `d == FRM022Uvod` comparison can never match a stale pointer.
    ~Program()
    {
        delete window;
        FRM022XMni = nullptr;
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
        delete FRM022Uvod;
        FRM022Uvod = nullptr;
        delete FRM022Xvzt;
        FRM022Xvzt = nullptr;
        delete FRM022Napake;
        FRM022Napake = nullptr;
    }
    // Activation runs after the window is shown, not inside show(). QTRY_VERIFY polls the event
    // loop until Activated() reports true, so every caller sees the dialogs and status panels of
    // activation already done.
    void start()
    {
        window->show();
        QTRY_VERIFY(window->Activated());
    }
    TFRM022XMni *window;
    int ended = 0;
};

// Stores the version-page and OsmiraURL addresses under DirektorijiKey. Tests that need the window
// started with addresses, but not online, call this first.
void shippedAddresses()
{
    Registry &reg = Registry::instance();
    QVERIFY(reg.writeString(DirektorijiKey, QStringLiteral("URLVerzija"), QStringLiteral("https://www.kqz.example/morvik2013/verzija.htm")));
    QVERIFY(reg.writeString(DirektorijiKey, QStringLiteral("OsmiraURL"), QStringLiteral("https://osmira.kqz.example/")));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Shows that with a stored year of 2009 and example addresses, start-up maximises the window,
    // appends the year to the caption, and ends offline.
    void firstShowingOffline()
    {
        test::TestEnvironment env;
        shippedAddresses();
        QVERIFY(Registry::instance().writeString(NastavitveKey, QStringLiteral("Leto"), QStringLiteral("2009")));
        Program p;
        QCOMPARE(p.window->windowTitle(), QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino"));
        // Before start() the year label still holds its placeholder, and the caption has no year.
        QCOMPARE(p.window->LabelLeto->text(), QStringLiteral("XXXX"));
        QVERIFY(!p.window->Povezava);
        // Answers the introduction dialog with 1 and every other dialog with -1. The unexpected
        // count below must stay 0.
        env.dialogs.onDialog([](QDialog *d) { return d == FRM022Uvod ? 1 : -1; });
        p.start();
        QVERIFY(p.window->windowState() & Qt::WindowMaximized);
        QCOMPARE(p.window->windowTitle(), QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino 2009"));
        QCOMPARE(p.window->LabelLeto->text(), QStringLiteral("2009"));
        QCOMPARE(p.window->StatusPanel(0), QStringLiteral("Ver: 9.1.2.0"));
        QCOMPARE(p.window->StatusPanel(1), QStringLiteral("Oddaja brez povezave"));
        QCOMPARE(p.window->StatusPanel(2), QString());
        QVERIFY(!p.window->Povezava);
        // hidden as shipped; shown, it would be disabled
        p.window->TestDostave()->setVisible(true);
        QVERIFY(!p.window->TestDostave()->isEnabled());
        QCOMPARE(env.dialogs.unexpected, 0);
        QVERIFY(env.dialogs.messages.isEmpty());
        QCOMPARE(p.window->Label2->text(), QStringLiteral("Priporočamo ogled in upoštevanje naslednjih namigov!"));
        QCOMPARE(p.window->Label1->text(), QStringLiteral("Nastavitev leta za vnos in pregled podatkov je:"));
        QCOMPARE(p.window->KQZNamig1->Vrstica, QStringLiteral("4"));
        QCOMPARE(p.window->KQZNamig2->Vrstica, QStringLiteral("7"));
        QCOMPARE(p.window->KQZNamig1->Tabela, QStringLiteral("Sporocila"));

        // a later re-test that finds the page does not bring the test deliveries back
        HttpFixture server;
        server.page("/v", "<input value=\"9.1.2.0\">");
        p.window->PovezavaURL = server.url(QStringLiteral("/v"));
        p.window->PreveriPovezavo();
        QVERIFY(p.window->Povezava);
        QCOMPARE(p.window->StatusPanel(1), QStringLiteral("Oddaja s povezavo"));
        QVERIFY(!p.window->TestDostave()->isEnabled());
    }

    // The version page is served locally, so start-up finds it and comes up online. With the
    // introduction switched off, no dialog should open at all.
    void onlineStartKeepsTheTestDeliveries()
    {
        test::TestEnvironment env;
        HttpFixture server;
        server.page("/v", "<input value=\"9.1.2.0\">");
        Registry &reg = Registry::instance();
        QVERIFY(reg.writeString(DirektorijiKey, QStringLiteral("URLVerzija"), server.url(QStringLiteral("/v"))));
        QVERIFY(reg.writeString(DirektorijiKey, QStringLiteral("OsmiraURL"), QStringLiteral("https://osmira.kqz.example/")));
        QVERIFY(reg.writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), false));
        Program p;
        p.start();
        QVERIFY(p.window->Povezava);
        QCOMPARE(p.window->StatusPanel(1), QStringLiteral("Oddaja s povezavo"));
        p.window->TestDostave()->setVisible(true);
        QVERIFY(p.window->TestDostave()->isEnabled());
        // No year is stored in this environment, so the caption ends in 2013.
        QCOMPARE(p.window->windowTitle(), QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino 2013"));
        QCOMPARE(env.dialogs.unexpected, 0);
    }

    // The "unreadable" row stores the text "da" instead of a boolean. The introduction is still
    // shown, as when the value is missing.
    void introductionAtActivation_data()
    {
        QTest::addColumn<int>("stored"); // -1 missing, 0 false, 1 true, 2 a text
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing") << -1 << true;
        QTest::newRow("true") << 1 << true;
        QTest::newRow("false") << 0 << false;
        QTest::newRow("unreadable") << 2 << true;
    }

    void introductionAtActivation()
    {
        QFETCH(int, stored);
        QFETCH(bool, shown);
        test::TestEnvironment env;
        shippedAddresses();
        Registry &reg = Registry::instance();
        // Row -1 writes nothing, so the value is absent.
        if (stored == 0 || stored == 1)
            QVERIFY(reg.writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), stored == 1));
        if (stored == 2)
            QVERIFY(reg.writeString(NastavitveKey, QStringLiteral("Prikazi uvod"), QStringLiteral("da")));
        Program p;
        int introductions = 0;
        // Counts only introduction dialogs but answers every dialog with 1, so other dialogs do
        // not raise the unexpected count.
        env.dialogs.onDialog([&](QDialog *d) {
            introductions += d == FRM022Uvod;
            return 1;
        });
        p.start();
        QCOMPARE(introductions, shown ? 1 : 0);
        QCOMPARE(env.dialogs.unexpected, 0);
        // once only: another showing and another activation message change nothing
        p.window->hide();
        p.window->show();
        p.window->WMAktiviraj();
        QTest::qWait(20);
        QCOMPARE(introductions, shown ? 1 : 0);
        QCOMPARE(env.dialogs.unexpected, 0);
        // The settings key exists afterwards, even in the "missing" row, where the test itself
        // wrote nothing.
        QVERIFY(reg.keyExists(NastavitveKey));
    }

    // The activation steps open their dialogs over a main window that has been painted.
    void activationFollowsTheFirstPaint()
    {
        test::TestEnvironment env;
        shippedAddresses();
        QVERIFY(Registry::instance().writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), false));
        Program p;
        // Counts Paint events on the window and on every child it has at this point. The filter
        // returns false, so painting itself is untouched.
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                count += e->type() == QEvent::Paint;
                return false;
            }
        } paints;
        for (QWidget *w : p.window->findChildren<QWidget *>())
            w->installEventFilter(&paints);
        p.window->installEventFilter(&paints);
        int paintedBefore = -1;
        // CarryOverOffer is one of the activation steps. Recording the paint count when it runs
        // shows whether the window had painted before activation opened anything.
        p.window->CarryOverOffer = [&](QWidget *) { paintedBefore = paints.count; };
        p.start();
        QVERIFY2(paintedBefore > 0, qPrintable(QString::number(paintedBefore)));
    }

    void errorsCollectedAtStartAreShown()
    {
        test::TestEnvironment env;
        shippedAddresses();
        QVERIFY(Registry::instance().writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), false));
        Program p;
        // The error is queued before start(), as start-up code would queue it. Activation must
        // then show FRM022Napake with the text prefixed by "NAPAKA: ".
        FRM022Napake->DodajNapako(QStringLiteral("tabela"));
        QString shownText;
        env.dialogs.onDialog([&](QDialog *d) {
            if (d == FRM022Napake)
                shownText = FRM022Napake->findChild<QPlainTextEdit *>(QStringLiteral("MNapake"))->toPlainText();
            // Reads MNapake while the dialog is open, because ImaNapake is cleared once it has
            // been shown, as the last check confirms.
            return 2;
        });
        p.start();
        QCOMPARE(shownText, QStringLiteral("NAPAKA: tabela"));
        QVERIFY(!FRM022Napake->ImaNapake);
    }

    // The registry file as a new user may find it beside the program: what the user is told,
    // that the program starts and goes on (offline when the addresses are missing), what is stored,
    // and that the next start says it once more instead of ending.
    void registryFilesAsANewUserMeetsThem_data()
    {
        // Each row gives the bytes written as Morvik2013KQZ.reg, the message expected from
        // OberiReg, whether the addresses end up stored, and the registry values to check
        // afterwards.
        QTest::addColumn<QByteArray>("file"); // "-" for none
        QTest::addColumn<QString>("told");     // %F the file, %D its directory, %S the shared directory
        QTest::addColumn<bool>("online");      // the addresses were stored
        QTest::addColumn<QStringList>("stored"); // "key|name|value" ("-" for a value that must be missing)

        // The two addresses in .reg syntax, with CRLF line ends. Rows append this to their own
        // header.
        const QByteArray addresses = "[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Direktoriji]\r\n"
                                     "\"URLVerzija\"=\"https://www.kqz.example/v.htm\"\r\n"
                                     "\"OsmiraURL\"=\"https://osmira.kqz.example/\"\r\n";
        // Suffix shared by every row that leaves the addresses unset. %D is replaced by the
        // program folder.
        const QString offline = QStringLiteral(
            "\n\nBrez naslovov iz te datoteke program ne more preveriti, ali je na voljo nova verzija, zato dela brez povezave "
            "(Oddaja brez povezave).\nDatoteka Morvik2013KQZ.reg mora biti v mapi programa\n%D\nKo jo tja prenesete (na primer s "
            "ponovno namestitvijo programa), program znova zaženite.");
        const QString dir = QStringLiteral("Software\\KQZ\\MORVIK2013\\Direktoriji|");

        QTest::newRow("missing") << QByteArray("-") << (QStringLiteral("Datoteke z nastavitvami\n%F\nni mogoče najti.") + offline) << false
                                 << QStringList{dir + "URLVerzija|-"};
        QTest::newRow("empty") << QByteArray("\r\n") << (QStringLiteral("Datoteka z nastavitvami\n%F\nje prazna.") + offline) << false
                               << QStringList{dir + "URLVerzija|-"};
        QTest::newRow("wrong header") << (QByteArray("REGEDIT5\r\n\r\n") + addresses)
                                      << (QStringLiteral("Datoteka z nastavitvami\n%F\nje poškodovana: ni datoteka registra (manjka glava).") + offline)
                                      << false << QStringList{dir + "URLVerzija|-"};
        // Encodes header and body as UTF-16LE with no byte order mark, which OberiReg must reject
        // as an unknown encoding rather than misread.
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        QTest::newRow("UTF-16 without BOM")
            << QByteArray(utf16(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + QString::fromLatin1(addresses)))
            << (QStringLiteral("Datoteka z nastavitvami\n%F\nje poškodovana: ni zapisana v znanem kodiranju.") + offline) << false
            << QStringList{dir + "URLVerzija|-"};
        QTest::newRow("cut inside a hex value")
            << (QByteArray("Windows Registry Editor Version 5.00\r\n\r\n") + addresses + "\"Dodatno\"=hex(2):44,00,3a,00,\\\r\n  5c,00,\\\r\n")
            << QStringLiteral("Nastavitev iz datoteke %F ni bilo mogoče v celoti uvoziti:\n"
                              "vrstica 6: vrednost \"Dodatno\" je nedokončana (datoteka se konča sredi vrednosti)")
            << true << QStringList{dir + "URLVerzija|https://www.kqz.example/v.htm", dir + "Dodatno|-"};
        // A REGEDIT5 header with bytes in code page 1250. No message is expected, and "Opomba"
        // must be stored as the listed text.
        QTest::newRow("version 5.00 in code page 1250")
            << (QByteArray("Windows Registry Editor Version 5.00\r\n\r\n") + addresses + "\"Opomba\"=\"\xC8\x8A\x8E \xE8\x9A\x9E\"\r\n")
            << QString() << true << QStringList{dir + "Opomba|ČŠŽ čšž"};
        // A drive-letter path is stored as written, but reported and replaced by the default
        // folder under %S.
        QTest::newRow("Windows data path")
            << (QByteArray("REGEDIT4\r\n\r\n") + addresses + "\"Podatki\"=\"C:\\\\KQZ\\\\PODATKI\\\\\"\r\n")
            << QStringLiteral("Nastavitev Podatki v ključu HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Direktoriji ima vrednost "
                              "\"C:\\KQZ\\PODATKI\\\", ki ni pot do mape na tem računalniku. Program je ne upošteva in uporablja "
                              "privzeto mapo\n%S/PODATKI")
            << true << QStringList{dir + "Podatki|C:\\KQZ\\PODATKI\\"};
        // A relative PATH in the Alias key is treated the same way: stored, reported, and not
        // used.
        QTest::newRow("relative data path")
            << (QByteArray("REGEDIT4\r\n\r\n") + addresses + "[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alias]\r\n\"PATH\"=\"podatki\"\r\n")
            << QStringLiteral("Nastavitev PATH v ključu HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alias ima vrednost \"podatki\", ki "
                              "ni pot do mape na tem računalniku. Program je ne upošteva in uporablja privzeto mapo\n%S/PODATKI")
            << true << QStringList{QStringLiteral("Software\\KQZ\\MORVIK2013\\Alias|PATH|podatki")};
    }

    void registryFilesAsANewUserMeetsThem()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, told);
        QFETCH(bool, online);
        QFETCH(QStringList, stored);
        QString expected;
        QString registryCopy;
        // Outlives the first environment, so the registry store it left can seed the second start.
        QTemporaryDir between; // the store the first start leaves, for the next
        const QString leftStore = between.filePath(QStringLiteral("registry.ini"));
        {
            test::TestEnvironment env;
            const QString regFile = env.root() + QStringLiteral("/Morvik2013KQZ.reg");
            // The "-" row writes no file, which gives the "not found" case.
            if (file != "-") {
                QFile f(regFile);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(file);
            }
            expected = told;
            // %F and %D take native separators, as the message shows them. %S is built with
            // forward slashes, matching the expected text.
            expected.replace(QStringLiteral("%F"), QDir::toNativeSeparators(regFile))
                .replace(QStringLiteral("%D"), QDir::toNativeSeparators(env.root()))
                .replace(QStringLiteral("%S"), env.root() + QStringLiteral("/share/KQZ"));

            // OberiReg creates BeriReg again, so the previous instance is deleted first, giving
            // each row a fresh read.
            delete BeriReg;
            BeriReg = nullptr;
            OberiReg(regFile);
            QCOMPARE(env.dialogs.texts(), expected.isEmpty() ? QStringList() : QStringList{expected});
            // Whatever the file held, PATH ends up under the shared directory; the two path rows
            // prove the rejected values are not used.
            QVERIFY(BeriReg->PATH.startsWith(env.root() + QStringLiteral("/share/KQZ/")));
            Registry &reg = Registry::instance();
            for (const QString &s : stored) {
                const QStringList p = s.split(QLatin1Char('|'));
                // A value of "-" means the name must not exist. Otherwise the string must match,
                // with "(missing)" standing in so an absent value fails the comparison visibly.
                if (p[2] == QLatin1String("-"))
                    QVERIFY2(!reg.valueExists(p[0], p[1]), qPrintable(s));
                else
                    QCOMPARE(reg.readString(p[0], p[1]).value_or(QStringLiteral("(missing)")), p[2]);
            }

            // the first showing goes on: no second box, no end, offline without the addresses
            env.dialogs.clear();
            QVERIFY(reg.writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), false));
            Program p;
            p.window->RegistryFile = regFile;
            p.start();
            QCOMPARE(p.ended, 0);
            QVERIFY(!p.window->Povezava);
            QCOMPARE(p.window->StatusPanel(1), QStringLiteral("Oddaja brez povezave"));
            QCOMPARE(env.dialogs.texts(), QStringList());
            QCOMPARE(AddressesPresent(), online);
            registryCopy = env.root();
            // Copies this environment's registry store before the environment is torn down.
            QVERIFY(QFile::copy(env.registryFile(), leftStore));
        }
        // The next start, on the store the first one left: the same one box, then on.
        test::TestEnvironment env;
        // The new environment's store is replaced by the copy, so the second start reads what the
        // first one left.
        QFile::remove(env.registryFile());
        QVERIFY(QFile::copy(leftStore, env.registryFile()));
        delete BeriReg;
        BeriReg = nullptr;
        // The path does not exist, so OberiReg has no file to import here.
        OberiReg(QStringLiteral("/nowhere/Morvik2013KQZ.reg"));
        Program p;
        // RegistryFile points into the first environment's root, which no longer exists. The
        // window must still start instead of ending.
        p.window->RegistryFile = registryCopy + QStringLiteral("/Morvik2013KQZ.reg"); // gone with its directory
        p.start();
        QCOMPARE(p.ended, 0);
        QCOMPARE(p.window->StatusPanel(1), QStringLiteral("Oddaja brez povezave"));
        // When the addresses were stored, they survive into the second start. Otherwise activation
        // repeats the single "not found" message with the offline note, naming the gone file.
        if (online) {
            QVERIFY(AddressesPresent());
        } else {
            QCOMPARE(env.dialogs.messages.size(), 1);
            QVERIFY2(env.dialogs.texts().at(0).startsWith(QStringLiteral("Datoteke z nastavitvami\n%1\nni mogoče najti.")
                                                              .arg(QDir::toNativeSeparators(p.window->RegistryFile))),
                     qPrintable(env.dialogs.texts().at(0)));
            QVERIFY(env.dialogs.texts().at(0).contains(QStringLiteral("(Oddaja brez povezave)")));
        }
        delete BeriReg;
        BeriReg = nullptr;
    }

    // Expected left = round(width / 2) - 12, rounding halves to even. For example, 801 gives 400.5
    // → 400 → 388, 803 gives 401.5 → 402 → 390, and 805 gives 402.5 → 402 → 390.
    void hintButtonsFollowTheLabel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        QTest::newRow("800") << 800 << 388;
        QTest::newRow("801: 400.5 goes to 400") << 801 << 388;
        QTest::newRow("803: 401.5 goes to 402") << 803 << 390;
        QTest::newRow("805: 402.5 goes to 402") << 805 << 390;
        QTest::newRow("1280") << 1280 << 628;
    }

    void hintButtonsFollowTheLabel()
    {
        QFETCH(int, width);
        QFETCH(int, left);
        test::TestEnvironment env;
        Program p;
        // Leaves the maximized state so that resize() takes effect.
        p.window->setWindowState(Qt::WindowNoState);
        p.window->resize(width, 500);
        p.window->show();
        // Waits for the layout to settle: Label2 spans the full window width before the buttons
        // are measured.
        QTRY_COMPARE(p.window->Label2->width(), width);
        QCOMPARE(p.window->KQZNamig1->x(), left);
        QCOMPARE(p.window->KQZNamig2->x(), left);
        // Both hint buttons share one x and sit below Label2, with the second below the first.
        QVERIFY(p.window->KQZNamig2->y() > p.window->KQZNamig1->y());
        QVERIFY(p.window->KQZNamig1->y() > p.window->Label2->y());
    }

    // Buttons without a caption still have a name, and tab goes as the eye does.
    void namesAndTabOrder()
    {
        test::TestEnvironment env;
        Program p;
        QCOMPARE(p.window->KQZNamig1->accessibleName(), QStringLiteral("Prvi namig"));
        QCOMPARE(p.window->KQZNamig2->accessibleName(), QStringLiteral("Drugi namig"));
        QCOMPARE(p.window->KQZNamig1->toolTip(), QStringLiteral("Prikaži namig"));
        // A TKQZNamig created on its own gets the generic name, so the two names above are set by
        // the window.
        TKQZNamig other;
        QCOMPARE(other.accessibleName(), QStringLiteral("Namig"));

        QStringList order;
        QWidget *w = FRM022Uvod->findChild<QWidget *>(QStringLiteral("MUvod"));
        // Walks the focus chain from MUvod, keeping only widgets that take tab focus. It stops
        // when a kept name repeats (the chain wrapped) or after 20 steps, so a broken chain cannot
        // loop forever.
        for (int i = 0; i < 20 && !order.contains(w->objectName()); ++i) {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(order, QStringList({QStringLiteral("MUvod"), QStringLiteral("Memo1"), QStringLiteral("CBUvod"), QStringLiteral("Button1"),
                                     QStringLiteral("BBUvod")}));
    }

    // A command's error stops at the command: the user reads it, the program goes on, and
    // nothing unwinds through Qt's event code.
    void commandErrorsStopAtTheirBoundary()
    {
        test::TestEnvironment env;
        // Installs the application object whose guard counts exceptions that escape into Qt's
        // event handling. The count is snapshotted so only this test's escapes matter.
        TAppl appl(nullptr);
        appl.install();
        Program p;
        const int escaped = GuardedApplication::escapedExceptions();
        // Every dialog now throws. The error's own text must reach the user as the only message.
        env.dialogs.onDialog([](QDialog *) -> int { throw Error(QStringLiteral("Okno se ne odpre.")); });
        p.window->HandlerAction(QStringLiteral("Vizitka1Click"))->trigger();
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Okno se ne odpre.")});
        // the activation too
        env.dialogs.clear();
        // A DatabaseError thrown during activation is shown as the fixed Slovenian text rather
        // than its own English message.
        env.dialogs.onDialog([](QDialog *) -> int { throw DatabaseError(QStringLiteral("Record locked by another user")); });
        shippedAddresses();
        p.start();
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Iste podatke že spreminja ali pregleduje nekdo drug.")});
        QCOMPARE(GuardedApplication::escapedExceptions(), escaped);
        // Resets the exception handler before the next test.
        setExceptionHandler(nullptr);
    }

    void statusBarPanels()
    {
        test::TestEnvironment env;
        Program p;
        QList<QLabel *> panels;
        // Panels are found by object name StatusPanel0 to StatusPanel2. The last panel has only a
        // minimum width, so it can stretch.
        for (int i = 0; i < 3; ++i)
            panels << p.window->StatusBar1->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
        QCOMPARE(panels[0]->width(), 100);
        QCOMPARE(panels[1]->width(), 200);
        QCOMPARE(panels[2]->minimumWidth(), 50);
    }

    void menuWithoutKinds()
    {
        test::TestEnvironment env;
        Program p;
        QCOMPARE(p.window->menuBar()->objectName(), QStringLiteral("MainMenu2"));
        // Only these four commands are reachable. The "Evidence" top menu exists but is hidden.
        QCOMPARE(test::reachable(p.window->menuBar()),
                 QStringList({QStringLiteral("Podatki dohodnine / Izhod"), QStringLiteral("Pomoč / Vsebinska pomoč"),
                              QStringLiteral("Pomoč / Delo s programom"), QStringLiteral("Pomoč / Vizitka")}));
        QVERIFY(!test::topMenu(p.window, QStringLiteral("Evidence"))->isVisible());
    }

    void helpCommands()
    {
        test::TestEnvironment env;
        const QString help = env.root() + QStringLiteral("/help");
        // Creates empty help pages. Only their presence matters to the commands that open them.
        for (const char *page : {"Splosno o programu/Delo s programom.htm", "Pogosta vprasanja/Pogosta vprasanja.htm", "index.htm"}) {
            const QString file = help + QLatin1Char('/') + QLatin1String(page);
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The pages are found in the folder of this help file path.
        setHelpFile(help + QStringLiteral("/morvik.chm"));
        QList<QUrl> opened;
        // Records each URL instead of opening it.
        setUrlOpener([&](const QUrl &u) {
            opened.append(u);
            return true;
        });
        Program p;
        p.window->setWindowState(Qt::WindowNoState);
        p.window->show();
        // The window must be active for the F1 key click to reach it.
        QVERIFY(QTest::qWaitForWindowActive(p.window));
        QTest::keyClick(p.window->windowHandle(), Qt::Key_F1);
        p.window->HandlerAction(QStringLiteral("Zakonskapodlaga1Click"))->trigger();
        p.window->HandlerAction(QStringLiteral("Vsebinskapomo1Click"))->trigger();
        // Restored before the comparison, so a failing QCOMPARE cannot leave the recorder
        // installed for later tests.
        setUrlOpener(nullptr);
        // Expected order: F1 opens the work page, Zakonskapodlaga1Click the questions page, and
        // Vsebinskapomo1Click index.htm.
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(help + QStringLiteral("/Splosno o programu/Delo s programom.htm")),
                                      QUrl::fromLocalFile(help + QStringLiteral("/Pogosta vprasanja/Pogosta vprasanja.htm")),
                                      QUrl::fromLocalFile(help + QStringLiteral("/index.htm"))}));
    }

    void yearAboutAndExit()
    {
        test::TestEnvironment env;
        shippedAddresses();
        QVERIFY(Registry::instance().writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), false));
        Program p;
        p.start();
        // Drives FRM022XLeto as a user would: shows it, types 2011, and presses BBVRedu. It
        // returns the dialog's own result; every other dialog gets -1.
        env.dialogs.onDialog([](QDialog *d) {
            if (d != FRM022XLeto)
                return -1;
            d->show();
            FRM022XLeto->CBLeto->setEditText(QStringLiteral("2011"));
            FRM022XLeto->BBVReduClick();
            return d->result();
        });
        p.window->Nastavitevleta1Click();
        QCOMPARE(FRM022XLeto->Leto, QStringLiteral("2011"));
        QCOMPARE(p.window->LabelLeto->text(), QStringLiteral("2011"));
        // the caption keeps the year of the first showing
        QCOMPARE(p.window->windowTitle(), QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino 2013"));

        bool about = false;
        env.dialogs.onDialog([&](QDialog *d) {
            about = d == FRM022Xvzt;
            return 1;
        });
        p.window->HandlerAction(QStringLiteral("Vizitka1Click"))->trigger();
        QVERIFY(about);
        QCOMPARE(env.dialogs.unexpected, 0);

        QVERIFY(p.window->isVisible());
        // Izhod1Click hides the main window.
        p.window->HandlerAction(QStringLiteral("Izhod1Click"))->trigger();
        QVERIFY(!p.window->isVisible());
    }
};

KQZ_TEST_MAIN(TestMainWindow)
#include "tst_f022xmni.moc"
