#include "BeriReg.h"
#include "registry.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>

using namespace kqz;

namespace {
const QString kDir = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji");
const QString kAlias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
} // namespace

class TestBeriReg : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        delete BeriReg;
        BeriReg = nullptr;
    }

    void firstStartImportsAndDefaults()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013")));
        OberiReg();
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.texts().join(QLatin1Char('\n'))));
        // the shipped file beside the program was imported
        QVERIFY(r.readString(kDir, QStringLiteral("URLVerzija")).value().startsWith(QLatin1String("https://")));
        QVERIFY(r.valueExists(kDir, QStringLiteral("OsmiraURL")));
        QVERIFY(r.valueExists(kDir, QStringLiteral("installerURL")));
        QVERIFY(r.keyExists(kAlias));

        const QString app = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        QCOMPARE(BeriReg->Aplikacija, app);
        QCOMPARE(BeriReg->Help, app + QStringLiteral("/DOC/HELP"));
        const QString shared = env.root() + QStringLiteral("/share/KQZ");
        QCOMPARE(BeriReg->Skupni, shared);
        QCOMPARE(BeriReg->Podatki, shared + QStringLiteral("/PODATKI"));
        QCOMPARE(BeriReg->StariPodatki, shared + QStringLiteral("/PODATKI.OLD"));
        QCOMPARE(BeriReg->DatModel, shared + QStringLiteral("/DATMODEL"));
        QCOMPARE(BeriReg->PATH, BeriReg->Podatki);
        QCOMPARE(BeriReg->TYPE, QStringLiteral("PARADOX"));
        QCOMPARE(BeriReg->NETPROTOCOL, QStringLiteral("TNS"));
        QCOMPARE(BeriReg->LANGDRIVER, QStringLiteral("AnsiSlov"));
        QCOMPARE(BeriReg->OPENMODE, QStringLiteral("READ/WRITE"));
        QCOMPARE(BeriReg->SCHEMACACHESIZE, QStringLiteral("8"));
        QCOMPARE(BeriReg->SQLPASSTHRUMODE, QStringLiteral("SHARED AUTOCOMMIT"));
        QCOMPARE(BeriReg->SCHEMACACHETIME, QStringLiteral("-1"));
        QVERIFY(BeriReg->SQLQRYMODE.isEmpty());
        QVERIFY(BeriReg->USERNAME.isEmpty() && BeriReg->USERPASSWORD.isEmpty() && BeriReg->DATABASENAME.isEmpty());
        QCOMPARE(BeriReg->SERVERNAME.size(), 2);
        // What the installation writes for the two utilities: this user's data directory.
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), QStringLiteral("Morvik2013")), BeriReg->PATH);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki"), QStringLiteral("Morvik2013")), BeriReg->PATH);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Pluvo\\Direktoriji"), QStringLiteral("Aplikacija")), app);
    }

    void missingRegistryFileIsReportedAndDefaultsHold()
    {
        test::TestEnvironment env;
        OberiReg(env.root() + QStringLiteral("/ni/Morvik2013KQZ.reg"));
        QCOMPARE(env.dialogs.messages.size(), 1);
        QVERIFY(env.dialogs.messages[0].text.contains(QLatin1String("Morvik2013KQZ.reg")));
        QVERIFY(BeriReg);
        QCOMPARE(BeriReg->PATH, env.root() + QStringLiteral("/share/KQZ/PODATKI"));
        // the keys exist now, so the next start does not import again
        QVERIFY(Registry::instance().keyExists(kDir));
    }

    void storedKeyIsNotImportedAgain()
    {
        test::TestEnvironment env;
        QVERIFY(Registry::instance().createKey(QStringLiteral("\\Software\\KQZ\\morvik2013")));
        OberiReg(env.root() + QStringLiteral("/ni.reg"));
        QVERIFY(env.dialogs.messages.isEmpty());
        QVERIFY(!Registry::instance().valueExists(kDir, QStringLiteral("URLVerzija")));
    }

    void trailingSeparators_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Podatki D:\\DATA\\") << "Podatki" << "D:\\DATA\\" << "Podatki" << "D:\\DATA";
        QTest::newRow("Podatki D:\\") << "Podatki" << "D:\\" << "Podatki" << "D:";
        QTest::newRow("Podatki /srv/data/") << "Podatki" << "/srv/data/" << "Podatki" << "/srv/data";
        QTest::newRow("empty Podatki stays empty") << "Podatki" << "" << "Podatki" << "";
        QTest::newRow("StariPodatki after empty Podatki") << "Podatki" << "" << "StariPodatki" << ".OLD";
        QTest::newRow("only one separator goes") << "Help" << "/h//" << "Help" << "/h/";
        QTest::newRow("Skupni E:\\SHARE\\ -> Podatki") << "Skupni" << "E:\\SHARE\\" << "Podatki" << "E:\\SHARE/PODATKI";
        QTest::newRow("Skupni E:\\SHARE\\ -> DatModel") << "Skupni" << "E:\\SHARE\\" << "DatModel" << "E:\\SHARE/DATMODEL";
        QTest::newRow("Skupni /srv/share/ -> PATH") << "Skupni" << "/srv/share/" << "PATH" << "/srv/share/PODATKI";
    }

    void trailingSeparators()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        test::TestEnvironment env;
        QVERIFY(Registry::instance().writeString(kDir, name, stored));
        TBeriReg b(ProgramKey);
        const QMap<QString, QString> f{{"Podatki", b.Podatki}, {"StariPodatki", b.StariPodatki}, {"Help", b.Help},
                                       {"DatModel", b.DatModel}, {"PATH", b.PATH}};
        QCOMPARE(f.value(field), expected);
    }

    void aliasValues()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        QVERIFY(r.writeString(kAlias, QStringLiteral("PATH"), QStringLiteral("D:\\BAZA\\")));
        QVERIFY(r.writeString(kAlias, QStringLiteral("TYPE"), QString(40, QLatin1Char('T')) + QStringLiteral("X")));
        QVERIFY(r.writeString(kAlias, QStringLiteral("NETPROTOCOL"), QString()));
        // a value of the wrong type reads as the default
        QVERIFY(r.writeInteger(kAlias, QStringLiteral("OPENMODE"), 1));
        QVERIFY(r.writeInteger(kDir, QStringLiteral("Podatki"), 7));
        TBeriReg b(QStringLiteral("\\SOFTWARE\\kqz\\Morvik2013"));
        QCOMPARE(b.PATH, QStringLiteral("D:\\BAZA\\"));
        QCOMPARE(b.TYPE, QString(30, QLatin1Char('T')));
        QCOMPARE(b.NETPROTOCOL, QString());
        QCOMPARE(b.OPENMODE, QStringLiteral("READ/WRITE"));
        QCOMPARE(b.Podatki, b.Skupni + QStringLiteral("/PODATKI"));
    }

    void unwritableStoreLeavesGroupsEmpty()
    {
        test::TestEnvironment env;
        QFile f(env.root() + QStringLiteral("/file"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("KQZ_REGISTRY", (env.root() + QStringLiteral("/file/registry.ini")).toLocal8Bit());
        TBeriReg b(ProgramKey);
        QVERIFY(b.Aplikacija.isEmpty());
        QVERIFY(b.PATH.isEmpty());
        QVERIFY(b.TYPE.isEmpty());
    }
};

KQZ_TEST_MAIN(TestBeriReg)
#include "tst_berireg.moc"
