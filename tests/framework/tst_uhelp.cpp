/*
 * Tests the help module, in which HelpRec maps each screen and each data-file kind to a page path
 * relative to the help folder, with backslashes as separators. showHelpTopic looks that path up in
 * the folder of the file given to setHelpFile and passes the page to the opener installed by
 * setUrlOpener. init gives each test a fresh TestEnvironment, with the help folder DOC/HELP under
 * its root, and an opener that records URLs instead of launching them. Warnings appear in
 * env->dialogs.messages, which the tests count and read.
 */
#include "Uhelp.h"
#include "help.h"
#include "paths.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

using namespace kqz;

namespace {
// Creates the page and any missing parent folders, so that a row can name a path several folders
// deep, with a minimal HTML body; if the open fails, QVERIFY records the failure and returns from
// touch only.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}
} // namespace

class TestUhelp : public QObject {
    Q_OBJECT

    QList<QUrl> opened;
    // The folder that holds the help file; every page the tests create lies inside it.
    QString helpDir;
    // Owned by the test; it is created in init and deleted in cleanup, so each test starts from an
    // empty root.
    test::TestEnvironment *env = nullptr;

private slots:
    void init()
    {
        env = new test::TestEnvironment;
        helpDir = env->root() + QStringLiteral("/DOC/HELP");
        QDir().mkpath(helpDir);
        // The tests only ever place pages in the folder of this file, never inside it.
        setHelpFile(helpDir + QStringLiteral("/morvik.chm"));
        opened.clear();
        // Returning true makes showHelpTopic treat the page as opened, and recording the URL lets
        // each test compare exactly what would have been launched, in order.
        setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    void cleanup()
    {
        // Clearing the opener and the help file before the environment goes keeps one test's
        // settings from reaching the next.
        setUrlOpener({});
        setHelpFile(QString());
        delete env;
        env = nullptr;
    }

    // Pins the exact relative path of every topic, backslashes and non-ASCII letters included, so
    // that a change to HelpRec shows up as a failing row.
    void topics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("expected");

        const THelpRec &h = HelpRec;
        QTest::newRow("payers list") << h.Izplacevalci << "Podatki\\Evidence zavezancev\\izplačevalcev\\Pregled\\Izplačevalci\\Delodajalci.htm";
        QTest::newRow("payers entry") << h.IzplacevalciVnos << "Podatki\\Evidence zavezancev\\izplačevalcev\\Vnos\\Izplačevalci\\Delodajalci.htm";
        QTest::newRow("taxpayers") << h.Zavezanci << "Podatki\\Evidence zavezancev\\izplačevalcev\\Vnos\\Zavezanci\\Zavarovanci.htm";
        QTest::newRow("communities") << h.Skupnosti << "Podatki\\Evidence zavezancev\\skupnosti\\Vnos\\skupnosti\\Skupnosti.htm";
        QTest::newRow("review") << h.PregledPodatkov << "Podatki\\Podatki dohodnine\\Pregled podatkov.htm";
        QTest::newRow("print") << h.IzpisPodatkov << "Podatki dohodnine\\Izpis podatkov.htm";
        QTest::newRow("faq") << h.PogostaVprasanja << "Pogosta vprasanja\\Pogosta vprasanja.htm";
        QTest::newRow("import") << h.UvozPodatkov << "Podatki dohodnine\\Uvoz podatkov\\uvoz podatkov.htm";
        QTest::newRow("withdrawal") << h.UmikPodatkov << "Podatki\\Podatki dohodnine\\Umik podatkov.htm";
        QTest::newRow("main window") << h.DeloSProgramom << "Splosno o programu\\Delo s programom.htm";
        QTest::newRow("about") << h.Pomoc << "Pomoc\\Pomoc.htm";
        // Dostava is looked up by data-file name: VIR, VIRAPS and VIRPOVP share one page, while
        // VIR5200, VIRSKUPKM and VIRVDC each have their own.
        QTest::newRow("delivery VIR") << h.Dostava.value("VIR.DAT") << "Podatki dohodnine\\Dostava podatkov na ULMO.htm";
        QTest::newRow("delivery VIRAPS") << h.Dostava.value("VIRAPS.DAT") << "Podatki dohodnine\\Dostava podatkov na ULMO.htm";
        QTest::newRow("delivery VIRPOVP") << h.Dostava.value("VIRPOVP.DAT") << "Podatki dohodnine\\Dostava podatkov na ULMO.htm";
        QTest::newRow("delivery VIR5200") << h.Dostava.value("VIR5200.DAT") << "Podatki dohodnine\\Dostava podatkov na ULMO\\Dostava podatkov za VIR5200.htm";
        QTest::newRow("delivery VIRSKUPKM") << h.Dostava.value("VIRSKUPKM.DAT") << "Podatki dohodnine\\Dostava podatkov na ULMO\\Dostava podatkov za VIRSKUPKM.htm";
        QTest::newRow("delivery VIRVDC") << h.Dostava.value("VIRVDC.DAT") << "Podatki dohodnine\\Dostava podatkov na ULMO\\Dostava podatkov za VIRVDC.htm";
        QTest::newRow("entry VIR") << h.Vnos.value("VIR.DAT") << "Podatki dohodnine\\Vnos podatkov\\vnos podatkov za VIR.htm";
        QTest::newRow("entry VIRPOVP") << h.Vnos.value("VIRPOVP.DAT") << "Podatki dohodnine\\Vnos podatkov\\vnos podatkov za VIRPOVP.htm";
        QTest::newRow("entry VIR5200") << h.Vnos.value("VIR5200.DAT") << "Podatki dohodnine\\Vnos podatkov\\Vnos podatkov Vir5200.htm";
        QTest::newRow("entry VIRPN2") << h.Vnos.value("VIRPN2.DAT") << "Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRPN2.htm";
        // The entry topic for VIROPRKM is the FAQ page itself.
        QTest::newRow("entry VIROPRKM") << h.Vnos.value("VIROPRKM.DAT") << "Pogosta vprasanja\\Pogosta vprasanja.htm";
    }

    void topics()
    {
        QFETCH(QString, topic);
        QFETCH(QString, expected);
        QCOMPARE(topic, expected);
    }

    // Both maps are checked against these 17 distinct names. value() of a missing key is an empty
    // string, which does not end in ".htm", so each listed name must be present, and the equal
    // counts then leave no room for an extra key.
    void everyKindHasItsTopics()
    {
        const QStringList files{"VIR.DAT", "VIRPOVP.DAT", "VIRAPS.DAT", "VIR5200.DAT", "VIR5900.DAT", "VIRIFI.DAT",
                                "VIROBR.DAT", "VIRODIV.DAT", "VIRPON.DAT", "VIROPR.DAT", "VIRPN2.DAT", "VIRVDC.DAT",
                                "VIRINVA.DAT", "VIR6600.DAT", "VIROPRKM.DAT", "VIRSUB.DAT", "VIRSKUPKM.DAT"};
        QCOMPARE(QStringList(HelpRec.Dostava.keys()).size(), files.size());
        QCOMPARE(QStringList(HelpRec.Vnos.keys()).size(), files.size());
        for (const QString &f : files) {
            QVERIFY2(HelpRec.Dostava.value(f).endsWith(QLatin1String(".htm")), qPrintable(f));
            QVERIFY2(HelpRec.Vnos.value(f).endsWith(QLatin1String(".htm")), qPrintable(f));
        }
    }

    // Topics find their pages whatever the case of the files on disk, and open as file URLs.
    void opensThePageOfATopic_data()
    {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("topic");

        // The expected URL is the path on disk, not the topic's spelling, so the lookup has to
        // return the real name of each folder and file.
        QTest::newRow("same case") << "Podatki dohodnine/Izpis podatkov.htm" << HelpRec.IzpisPodatkov;
        QTest::newRow("other case") << "PODATKI DOHODNINE/izpis PODATKOV.HTM" << HelpRec.IzpisPodatkov;
        // The folder name differs from the topic only in the case of a non-ASCII letter, so case
        // folding must cover more than ASCII.
        QTest::newRow("deep, non-ASCII") << "podatki/evidence zavezancev/IZPLAČEVALCEV/pregled/izplačevalci/delodajalci.htm"
                                         << HelpRec.Izplacevalci;
        QTest::newRow("kind written in mixed case") << "Podatki dohodnine/Vnos podatkov/Vnos podatkov VIR5200.htm"
                                                    << HelpRec.Vnos.value("VIR5200.DAT");
        QTest::newRow("blank in a name") << "Pomoc/Pomoc.htm" << HelpRec.Pomoc;
    }

    void opensThePageOfATopic()
    {
        QFETCH(QString, onDisk);
        QFETCH(QString, topic);
        touch(helpDir + QLatin1Char('/') + onDisk);
        QVERIFY(showHelpTopic(topic));
        // Exactly one URL is expected, a local file URL for the page as it lies on disk.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(helpDir + QLatin1Char('/') + onDisk)});
        QVERIFY(opened.first().isLocalFile());
        QCOMPARE(env->dialogs.messages.size(), 0);
    }

    // Each row creates a file that does not match the topic, so the lookup has to fail even though
    // something exists nearby.
    void topicWithoutAPage_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("onDisk");

        QTest::newRow("missing file") << "Pomoc\\Pomoc.htm" << "Pomoc/Druga.htm";
        QTest::newRow("missing folder") << "Pomoc\\Pomoc.htm" << "Druga/Pomoc.htm";
        QTest::newRow("a folder, not a page") << "Pomoc\\Pomoc.htm" << "Pomoc/Pomoc.htm/x.htm";
        QTest::newRow("a page in the middle") << "Pomoc.htm\\x.htm" << "Pomoc.htm";
        // The file lands one level above the help folder, so it exists but lies outside the folder
        // the topic may reach.
        QTest::newRow("up and out") << "..\\secret.htm" << "../secret.htm";
        // Here the ".." would lead back to a page that exists, and the topic must still be
        // refused.
        QTest::newRow("up and back in") << "Pomoc\\..\\Pomoc\\Pomoc.htm" << "Pomoc/Pomoc.htm";
    }

    void topicWithoutAPage()
    {
        QFETCH(QString, topic);
        QFETCH(QString, onDisk);
        touch(helpDir + QLatin1Char('/') + onDisk);
        QVERIFY(!showHelpTopic(topic));
        QVERIFY(opened.isEmpty());
        // A single warning is expected, and it must quote the topic as given, backslashes
        // included.
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages.first().kind, MessageKind::Warning);
        QVERIFY(env->dialogs.messages.first().text.contains(topic));
    }

    // Without a topic (a window whose topic was never set) the contents open.
    void emptyTopicOpensTheContents()
    {
        touch(helpDir + QStringLiteral("/Index.htm"));
        // Both the empty topic and a topic of only blanks open Index.htm, which gives two equal
        // URLs for two calls.
        QVERIFY(showHelpTopic(QString()));
        QVERIFY(showHelpTopic(QStringLiteral("  ")));
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(helpDir + QStringLiteral("/Index.htm")), QUrl::fromLocalFile(helpDir + QStringLiteral("/Index.htm"))}));
        QCOMPARE(env->dialogs.messages.size(), 0);
    }

    // No program opens web pages: the user is told so, in Slovene, with the page's file.
    void noBrowser()
    {
        touch(helpDir + QStringLiteral("/Pomoc/Pomoc.htm"));
        // An opener that returns false stands for a system with no program to open the page, so
        // the call itself must fail.
        setUrlOpener([](const QUrl &) { return false; });
        QVERIFY(!showHelpTopic(QStringLiteral("Pomoc\\Pomoc.htm")));
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages.first().kind, MessageKind::Warning);
        const QString text = env->dialogs.messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Strani pomoči ni bilo mogoče odpreti")), qPrintable(text));
        // The path is compared in native separators, as the user would see it.
        QVERIFY2(text.contains(QDir::toNativeSeparators(helpDir + QStringLiteral("/Pomoc/Pomoc.htm"))), qPrintable(text));
    }

    void noHelpFileOpensNothing()
    {
        touch(helpDir + QStringLiteral("/Pomoc/Pomoc.htm"));
        // With no help file set, the call fails and nothing opens even though the page exists;
        // messages are not checked here.
        setHelpFile(QString());
        QVERIFY(!showHelpTopic(HelpRec.Pomoc));
        QVERIFY(opened.isEmpty());
    }
};

KQZ_TEST_MAIN(TestUhelp)
#include "tst_uhelp.moc"
