/*
 * Tests the main window's start-up version check and the new-version dialog that downloads the
 * installer. Each test builds a TestEnvironment with scripted dialogs and a registry, serves pages
 * from an HttpFixture, and writes the addresses under DirektorijiKey before the code under test
 * reads them. MainWindow sets the FRM022XLeto and FRM022XMni globals that PreveriVerzijo and
 * PreveriPovezavo run against. The checks cover the connection flag, status panels, dialogs shown,
 * the requests the fixture received, and how often EndProgram ran. Dialog tests drive
 * TFrm022KVerzija directly through BtnOKClick and IdHTTP1Work, with no main window.
 */
#include "F022KVerzija.h"
#include "F022Uvod.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "httpfixture.h"
#include "registry.h"
#include "testenv.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace kqz;
using kqz::test::HttpFixture;

namespace {

// QVERIFY inside this void helper returns only from the helper on failure; the failure is
// recorded, but the calling test goes on.
void setAddress(const char *name, const QString &value)
{
    QVERIFY(Registry::instance().writeString(DirektorijiKey, QLatin1String(name), value));
}

// A main window with the year dialog beside it, as start-up leaves them.
struct MainWindow {
    // The year dialog is made first, then the main window, and each is stored in its global so the
    // code under test finds them. The 2000 ms timeout keeps a stuck fetch from hanging the test.
    // EndProgram is replaced by a counter, so an end request is counted instead of ending the test
    // process.
    MainWindow()
    {
        FRM022XLeto = new TFRM022XLeto;
        window = new TFRM022XMni;
        FRM022XMni = window;
        window->IdHTTPVerzija.timeoutMs = 2000;
        window->EndProgram = [this] { ++ended; };
    }
    // Deletes in reverse order and clears both globals, so the next test's MainWindow never sees a
    // pointer to a deleted window.
    ~MainWindow()
    {
        delete window;
        FRM022XMni = nullptr;
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
    }
    TFRM022XMni *window;
    int ended = 0;
};

} // namespace

class TestVerzija : public QObject {
    Q_OBJECT

private slots:
    void readingTheVersionPage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("offered"); // empty: nothing offered
        QTest::newRow("newer build") << QByteArray("<input name=\"v\" value=\"9.1.3.0\">") << "9.1.3.0";
        QTest::newRow("newer build, page with more") << QByteArray("<html><body>\r\n<p>Morvik2013</p><input type=\"hidden\" value=\"9.1.2.1\"></body>") << "9.1.2.1";
        QTest::newRow("same build") << QByteArray("<input value=\"9.1.2.0\">") << "";
        QTest::newRow("build 10 sorts before 2") << QByteArray("<input value=\"9.1.10.0\">") << "";
        QTest::newRow("first marker counts") << QByteArray("value=\"9.1.2.0\" value=\"9.1.3.0\"") << "";
        QTest::newRow("doctype page") << QByteArray("\r\n<!doctype html>\r\n<html><head><title>KQZ</title></head></html>") << "";
        QTest::newRow("no marker, high characters") << QByteArray("<html>Mor9.9.9 version 9.1.9.0</html>") << "";
        QTest::newRow("empty page") << QByteArray() << "";
        QTest::newRow("marker at the very end") << QByteArray("<input value=\"9.1.") << "";
        QTest::newRow("marker with one character") << QByteArray("<input value=\"9.1.3") << "9.1.3";
    }

    void readingTheVersionPage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, offered);
        test::TestEnvironment env;
        HttpFixture server;
        server.page("/verzija.htm", page);
        setAddress("URLVerzija", server.url(QStringLiteral("/verzija.htm")));
        setAddress("OsmiraURL", QStringLiteral("https://osmira.kqz.example/"));
        MainWindow mw;
        QString memo;
        QString title;
        // The dialog handler is installed only when an offer is expected; any other dialog raises
        // env.dialogs.unexpected, which must stay 0.
        if (!offered.isEmpty())
            env.dialogs.onDialog([&](QDialog *d) {
                title = d->windowTitle();
                memo = d->findChild<QPlainTextEdit *>(QStringLiteral("memoTekst"))->toPlainText();
                // Answers Abort, the close button's result, so the check finishes without
                // downloading and without ending the program.
                return int(Button::Abort);
            });
        mw.window->PreveriVerzijo();
        QCOMPARE(env.dialogs.unexpected, 0);
        QVERIFY(env.dialogs.messages.isEmpty());
        // Any readable answer, newer or not, counts as connected, and the status panels stay the
        // same either way.
        QVERIFY(mw.window->Povezava);
        QCOMPARE(mw.window->StatusPanel(0), QStringLiteral("Ver: 9.1.2.0"));
        QCOMPARE(mw.window->StatusPanel(1), QStringLiteral("Oddaja s povezavo"));
        QCOMPARE(mw.window->StatusPanel(2), QString());
        QCOMPARE(mw.window->PovezavaURL, server.url(QStringLiteral("/verzija.htm")));
        if (!offered.isEmpty()) {
            QCOMPARE(title, QStringLiteral("Verzioniranje"));
            QCOMPARE(memo, QStringLiteral("Na portalu Osmira vam je na voljo nova verzija programa Morvik2013!\n\n"
                                          "Obstoječa verzija: 9.1.2.0\nNova verzija: ") + offered);
        }
        QCOMPARE(server.requests.size(), 1);
        // The request head is lower-cased so header names and values match whatever case the
        // client sends.
        const QByteArray head = server.requests[0].toLower();
        QVERIFY(head.contains("\r\naccept: text/html, */*\r\n"));
        QVERIFY(head.contains("\r\nuser-agent: mozilla/3.0 (compatible; indy library)\r\n"));
        QCOMPARE(mw.ended, 0);
    }

    // These rows fix the ordering IsNewerBuild applies to the remote text, including a shorter
    // prefix ("2."), a longer one ("2.00"), non-numeric text and the empty string, which is never
    // newer.
    void buildComparison_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        QTest::newRow("3.0") << "3.0" << true;
        QTest::newRow("2.1") << "2.1" << true;
        QTest::newRow("2.0") << "2.0" << false;
        QTest::newRow("10.") << "10." << false;
        QTest::newRow("1.9") << "1.9" << false;
        QTest::newRow("2.") << "2." << false;
        QTest::newRow("2.00 is longer") << "2.00" << true;
        QTest::newRow("e h") << "e h" << false;
        QTest::newRow("f h") << "f h" << true;
        QTest::newRow("empty") << "" << false;
    }

    void buildComparison()
    {
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        QCOMPARE(IsNewerBuild(remote), newer);
    }

    // Each row makes the version fetch fail in a different way; every one must end offline with no
    // message and no program end.
    void offline_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("shipped address under a reserved domain") << "reserved";
        QTest::newRow("server answers 404") << "404";
        QTest::newRow("server answers 500") << "500";
        QTest::newRow("server never answers") << "silent";
        QTest::newRow("nobody listens") << "closed";
        QTest::newRow("not an http address") << "file";
    }

    void offline()
    {
        QFETCH(QString, how);
        test::TestEnvironment env;
        HttpFixture server;
        HttpFixture::Answer a;
        // The body would offer a newer build, so a 404 or 500 answer must be judged by its status
        // and never by its body.
        a.status = how == QLatin1String("500") ? 500 : 404;
        a.reason = "Failed";
        a.body = "<input value=\"9.1.3.0\">";
        // A silent server accepts the request but never replies, so the 400 ms timeout set below
        // decides the outcome.
        a.silent = how == QLatin1String("silent");
        server.answer("/verzija.htm", a);
        QString url = server.url(QStringLiteral("/verzija.htm"));
        if (how == QLatin1String("reserved"))
            url = QStringLiteral("https://www.kqz.example/morvik2013/verzija.htm");
        if (how == QLatin1String("file"))
            url = QStringLiteral("file:///etc/hostname");
        if (how == QLatin1String("closed"))
            server.close();
        setAddress("URLVerzija", url);
        setAddress("OsmiraURL", QStringLiteral("https://osmira.kqz.example/"));
        MainWindow mw;
        mw.window->IdHTTPVerzija.timeoutMs = 400;
        mw.window->Povezava = true; // whatever it was: the check decides
        mw.window->PreveriVerzijo();
        QVERIFY(!mw.window->Povezava);
        QCOMPARE(mw.window->StatusPanel(0), QStringLiteral("Ver: 9.1.2.0"));
        QCOMPARE(mw.window->StatusPanel(1), QStringLiteral("Oddaja brez povezave"));
        QVERIFY(env.dialogs.messages.isEmpty());
        QCOMPARE(env.dialogs.unexpected, 0);
        QCOMPARE(mw.ended, 0);
    }

    void missingAddressEndsTheProgram_data()
    {
        QTest::addColumn<bool>("withVersionPage");
        QTest::addColumn<bool>("withPortal");
        QTest::newRow("portal missing") << true << false;
        QTest::newRow("version page missing") << false << true;
        QTest::newRow("both missing") << false << false;
    }

    // With either address missing, activating the shown main window must show one message and call
    // EndProgram once. It must fetch nothing and import the shipped registry file.
    void missingAddressEndsTheProgram()
    {
        QFETCH(bool, withVersionPage);
        QFETCH(bool, withPortal);
        test::TestEnvironment env;
        HttpFixture server;
        server.page("/verzija.htm", "<input value=\"9.1.3.0\">");
        // The key is created empty, so the addresses are missing as values rather than the whole
        // key being absent.
        QVERIFY(Registry::instance().createKey(DirektorijiKey));
        if (withVersionPage)
            setAddress("URLVerzija", server.url(QStringLiteral("/verzija.htm")));
        if (withPortal)
            setAddress("OsmiraURL", QStringLiteral("https://osmira.kqz.example/"));
        MainWindow mw;
        // The introduction global exists during activation and is deleted right after; the check
        // below confirms it was never shown.
        FRM022Uvod = new TFRM022Uvod;
        mw.window->show();
        QTRY_VERIFY(mw.window->Activated());
        delete FRM022Uvod;
        FRM022Uvod = nullptr;

        QCOMPARE(env.dialogs.texts(),
                 QStringList{QStringLiteral("Ključi v registru še niso posodobljeni!\n\rPonovno zaženite program MORVIK2013!")});
        // line feed first, then carriage return
        QCOMPARE(env.dialogs.texts()[0].indexOf(QLatin1Char('\n')), 39);
        // "Ključi v registru še niso posodobljeni!" spans indexes 0 to 38, so the line feed is at
        // 39 and the carriage return at 40.
        QCOMPARE(env.dialogs.texts()[0].indexOf(QLatin1Char('\r')), 40);
        QCOMPARE(mw.ended, 1);
        // nothing was fetched, nothing else was shown (no introduction)
        QCOMPARE(server.requests.size(), 0);
        QCOMPARE(env.dialogs.unexpected, 0);
        // the shipped registry file was imported, so the next start finds the addresses
        Registry &reg = Registry::instance();
        // The import runs even though the program ends, so the portal address is present
        // afterwards whether or not it was missing before.
        QCOMPARE(reg.readString(DirektorijiKey, QStringLiteral("OsmiraURL")).value_or(QString()), QStringLiteral("https://osmira.kqz.example/"));
        QVERIFY(reg.valueExists(DirektorijiKey, QStringLiteral("installerURL")));
        if (withVersionPage) // an existing value is overwritten by the file
            QCOMPARE(reg.readString(DirektorijiKey, QStringLiteral("URLVerzija")).value_or(QString()),
                     QStringLiteral("https://www.kqz.example/morvik2013/verzija.htm"));
    }

    // PreveriPovezavo fetches again from the address PreveriVerzijo remembered in PovezavaURL: one
    // re-test makes the second request. Once the fixture is destroyed, the re-test turns the
    // window offline without a message.
    void reTestFollowsTheServer()
    {
        test::TestEnvironment env;
        auto server = std::make_unique<HttpFixture>();
        server->page("/verzija.htm", "<input value=\"9.1.2.0\">");
        setAddress("URLVerzija", server->url(QStringLiteral("/verzija.htm")));
        setAddress("OsmiraURL", QStringLiteral("https://osmira.kqz.example/"));
        MainWindow mw;
        mw.window->IdHTTPVerzija.timeoutMs = 400;
        mw.window->PreveriVerzijo();
        QVERIFY(mw.window->Povezava);
        mw.window->PreveriPovezavo();
        QVERIFY(mw.window->Povezava);
        QCOMPARE(server->requests.size(), 2);
        server.reset(); // the page is gone
        mw.window->PreveriPovezavo();
        QVERIFY(!mw.window->Povezava);
        QCOMPARE(mw.window->StatusPanel(1), QStringLiteral("Oddaja brez povezave"));
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // No start-up check ran, so no address is remembered, and the re-test leaves the window
    // offline even though the flag was set.
    void reTestWithoutAStartUpCheckIsOffline()
    {
        test::TestEnvironment env;
        MainWindow mw;
        mw.window->Povezava = true;
        mw.window->PreveriPovezavo();
        QVERIFY(!mw.window->Povezava);
        QCOMPARE(mw.window->StatusPanel(1), QStringLiteral("Oddaja brez povezave"));
    }

    // ---- the new-version dialog

    void progressPositions_data()
    {
        // ProgressPosition divides bytes by 10 000 and rounds halves to the even neighbour, then
        // caps the result at 1000. For example, 5000 gives 0.5 and rounds to 0, 15000 gives 1.5
        // and rounds to 2, 25000 gives 2.5 and rounds to 2, and 9995000 gives 999.5 and rounds to
        // 1000.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("position");
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("5000: a half goes to 0") << qint64(5000) << 0;
        QTest::newRow("5001") << qint64(5001) << 1;
        QTest::newRow("15000: a half goes to 2") << qint64(15000) << 2;
        QTest::newRow("25000: a half goes to 2") << qint64(25000) << 2;
        QTest::newRow("35000") << qint64(35000) << 4;
        QTest::newRow("9995000") << qint64(9995000) << 1000;
        QTest::newRow("10 000 000: full") << qint64(10000000) << 1000;
        QTest::newRow("larger stays full") << qint64(123456789) << 1000;
    }

    void progressPositions()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, position);
        QCOMPARE(ProgressPosition(bytes), position);
        test::TestEnvironment env;
        TFrm022KVerzija d;
        // Starting from 1000 proves IdHTTP1Work wrote the position itself, including a position of
        // 0.
        d.ProgressBar->setValue(1000);
        d.IdHTTP1Work(bytes);
        QCOMPARE(d.ProgressBar->value(), position);
    }

    void downloadSavesThePackage()
    {
        test::TestEnvironment env;
        HttpFixture server;
        // Ten million bytes makes the last progress value exactly full (1000). The i*7 + (i>>11)
        // pattern varies the bytes, so a shifted or truncated save would not compare equal.
        QByteArray package(10000000, '\0');
        for (int i = 0; i < package.size(); ++i)
            package[i] = char(i * 7 + (i >> 11));
        server.page("/Setup.exe", package);
        setAddress("installerURL", server.url(QStringLiteral("/Setup.exe")));
        const QString target = env.root() + QStringLiteral("/Setup_Morvik2013.zip");
        env.dialogs.onFileName(target);

        TFrm022KVerzija d;
        QList<int> positions;
        QList<bool> closeEnabled;
        // Runs on each progress step: it records the bar and the buttons' state, then tries a
        // second start and a close. Both must be ignored while the package arrives.
        d.IdHTTP1.onProgress = [&](qint64 received) {
            d.IdHTTP1Work(received);
            positions.append(d.ProgressBar->value());
            closeEnabled.append(d.BtnZapri->isEnabled() || d.BtnOK->isEnabled());
            // a second start and closing the window are refused while it arrives
            d.BtnOKClick();
            d.reject();
        };
        d.show();
        d.BtnOKClick();
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!positions.isEmpty());
        QCOMPARE(positions.last(), 1000);
        QVERIFY(!closeEnabled.contains(true));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == package);
        // After the save, the dialog's result is Ok and its close button is enabled again.
        QCOMPARE(d.result(), int(Button::Ok));
        QVERIFY(d.BtnZapri->isEnabled());
        QVERIFY(env.dialogs.messages.isEmpty());
        QVERIFY(!server.requests[0].contains("verzija"));
    }

    // With no file name scripted, the save picker returns nothing. A missing address or an
    // unresolvable host sends no request, and the cap row limits reading to 4096 bytes of a
    // 5000-byte body.
    void downloadCases_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save dialog cancelled") << "cancel" << false << false;
        QTest::newRow("server answers 404") << "404" << true << false;
        QTest::newRow("package above the cap") << "cap" << true << false;
        QTest::newRow("no such server") << "reserved" << true << false;
        QTest::newRow("file cannot be written") << "unwritable" << true << false;
        QTest::newRow("no installer address") << "missing" << false << false;
    }

    void downloadCases()
    {
        QFETCH(QString, how);
        QFETCH(bool, message);
        QFETCH(bool, saved);
        test::TestEnvironment env;
        HttpFixture server;
        server.page("/Setup.exe", QByteArray(5000, 'z'));
        QString url = server.url(how == QLatin1String("404") ? QStringLiteral("/none") : QStringLiteral("/Setup.exe"));
        if (how == QLatin1String("reserved"))
            url = QStringLiteral("https://www.kqz.example/morvik2013/Morvik2013Setup.exe");
        QVERIFY(Registry::instance().createKey(DirektorijiKey));
        if (how != QLatin1String("missing"))
            setAddress("installerURL", url);
        QString target = env.root() + QStringLiteral("/paket.zip");
        if (how == QLatin1String("unwritable"))
            target = env.root() + QStringLiteral("/no/such/dir/paket.zip");
        if (how != QLatin1String("cancel"))
            env.dialogs.onFileName(target);

        TFrm022KVerzija d;
        if (how == QLatin1String("cap"))
            d.IdHTTP1.maxBytes = 4096;
        d.show();
        d.BtnOKClick();
        if (message)
            QCOMPARE(env.dialogs.texts(),
                     QStringList{QStringLiteral("Pri prenosu datoteke je prišlo do težav!\n\rVerzijo si lahko namestite iz uradne strani ULMO.")});
        else
            QVERIFY(env.dialogs.messages.isEmpty());
        QCOMPARE(QFile::exists(target), saved);
        // Every outcome, cancelled or failed, leaves the result Ok with both buttons enabled, so
        // the user can retry or close.
        QCOMPARE(d.result(), int(Button::Ok));
        QVERIFY(d.BtnZapri->isEnabled());
        QVERIFY(d.BtnOK->isEnabled());
        QCOMPARE(server.requests.size(), how == QLatin1String("missing") || how == QLatin1String("reserved") ? 0 : 1);
    }

    // The close button answers Abort, the same answer the version-check handler above returns to
    // skip the download.
    void closeButtonAnswersAbort()
    {
        test::TestEnvironment env;
        TFrm022KVerzija d;
        d.show();
        d.BtnZapri->click();
        QCOMPARE(d.result(), int(Button::Abort));
        QVERIFY(d.BtnOK->isDefault());
        QCOMPARE(d.BtnOK->text(), QStringLiteral("Shrani namestitveni paket"));
        QCOMPARE(d.ProgressBar->maximum(), 1000);
    }
};

KQZ_TEST_MAIN(TestVerzija)
#include "tst_verzija.moc"
