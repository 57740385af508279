/*
 * Checks how TBeriReg fills its directory and alias fields from the settings store. It covers the
 * first-start import of the registry file shipped beside the program, the defaults for missing,
 * wrongly typed or non-local values, the trimming of trailing separators, and the warnings
 * (Opozorila) and storage explanation (Shranjevanje) it records. Each test makes its own
 * TestEnvironment, so every test starts with an empty store and a fresh shared directory under its
 * root. OberiReg creates the global BeriReg, and cleanup deletes it after every test so the next
 * call builds a new one.
 */
#include "BeriReg.h"
#include "registry.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace kqz;

namespace {
// Directory settings key: values written here are read back into Podatki, Skupni and Help, and
// StariPodatki, DatModel and PATH are derived from them.
const QString kDir = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji");
// Alias key: its values fill the connection fields PATH, TYPE, NETPROTOCOL, OPENMODE and the rest.
const QString kAlias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
} // namespace

class TestBeriReg : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function; nulling BeriReg as well as deleting it lets a later test
    // check that OberiReg created a new object.
    void cleanup()
    {
        delete BeriReg;
        BeriReg = nullptr;
    }

    // With an empty store the program key is absent, so OberiReg imports the shipped file without
    // any message, and every field holds the default built from the application directory and the
    // test's shared directory.
    void firstStartImportsAndDefaults()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013")));
        OberiReg();
        // On failure the assertion prints every dialog text raised, so an import error shows in
        // the test log.
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.texts().join(QLatin1Char('\n'))));
        // the shipped file beside the program was imported
        QVERIFY(r.readString(kDir, QStringLiteral("URLVerzija")).value().startsWith(QLatin1String("https://")));
        QVERIFY(r.valueExists(kDir, QStringLiteral("OsmiraURL")));
        QVERIFY(r.valueExists(kDir, QStringLiteral("installerURL")));
        QVERIFY(r.keyExists(kAlias));

        // Aplikacija is compared in native separators, while the shared paths below are built with
        // '/'.
        const QString app = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        QCOMPARE(BeriReg->Aplikacija, app);
        QCOMPARE(BeriReg->Help, app + QStringLiteral("/DOC/HELP"));
        // The shared directory lies under the environment's root, so the defaults never point
        // outside the test's own directory.
        const QString shared = env.root() + QStringLiteral("/share/KQZ");
        QCOMPARE(BeriReg->Skupni, shared);
        QCOMPARE(BeriReg->Podatki, shared + QStringLiteral("/PODATKI"));
        QCOMPARE(BeriReg->StariPodatki, shared + QStringLiteral("/PODATKI.OLD"));
        QCOMPARE(BeriReg->DatModel, shared + QStringLiteral("/DATMODEL"));
        // With no Alias PATH stored, the database path falls back to the data directory.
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
        // Only the number of characters is fixed here; the content of SERVERNAME is not checked.
        QCOMPARE(BeriReg->SERVERNAME.size(), 2);
        // What the installation writes for the two utilities: this user's data directory.
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), QStringLiteral("Morvik2013")), BeriReg->PATH);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki"), QStringLiteral("Morvik2013")), BeriReg->PATH);
        // The utility's application directory is the same native-separator path as Aplikacija.
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Pluvo\\Direktoriji"), QStringLiteral("Aplikacija")), app);
    }

    // A registry file that does not exist is reported once by name, yet BeriReg is still created
    // and holds the default data directory.
    void missingRegistryFileIsReportedAndDefaultsHold()
    {
        test::TestEnvironment env;
        // The directory "ni" is never created, so the import cannot find the file.
        OberiReg(env.root() + QStringLiteral("/ni/Morvik2013KQZ.reg"));
        QCOMPARE(env.dialogs.messages.size(), 1);
        QVERIFY(env.dialogs.messages[0].text.contains(QLatin1String("Morvik2013KQZ.reg")));
        QVERIFY(BeriReg);
        QCOMPARE(BeriReg->PATH, env.root() + QStringLiteral("/share/KQZ/PODATKI"));
        // the keys exist now, so the next start does not import again
        QVERIFY(Registry::instance().keyExists(kDir));
    }

    // The program key created in other letter case counts as already stored, so no import is
    // attempted.
    void storedKeyIsNotImportedAgain()
    {
        test::TestEnvironment env;
        QVERIFY(Registry::instance().createKey(QStringLiteral("\\Software\\KQZ\\morvik2013")));
        // This file does not exist either, so an import attempt would have shown a message; the
        // empty message list proves that none ran.
        OberiReg(env.root() + QStringLiteral("/ni.reg"));
        QVERIFY(env.dialogs.messages.isEmpty());
        // URLVerzija would come only from the imported file.
        QVERIFY(!Registry::instance().valueExists(kDir, QStringLiteral("URLVerzija")));
    }

    // Each row stores one value under the directory key and names the field to read back. Exactly
    // one trailing separator is dropped, so "/h//" becomes "/h/". StariPodatki is the trimmed
    // Podatki plus ".OLD". A trimmed Skupni is the base for Podatki, DatModel and PATH, e.g.
    // "/srv/share/" gives "/srv/share/PODATKI".
    void trailingSeparators_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Podatki /srv/data/") << "Podatki" << "/srv/data/" << "Podatki" << "/srv/data";
        QTest::newRow("Podatki /srv/data") << "Podatki" << "/srv/data" << "Podatki" << "/srv/data";
        QTest::newRow("StariPodatki after Podatki") << "Podatki" << "/srv/data/" << "StariPodatki" << "/srv/data.OLD";
        QTest::newRow("only one separator goes") << "Help" << "/h//" << "Help" << "/h/";
        QTest::newRow("Skupni /srv/share/ -> Podatki") << "Skupni" << "/srv/share/" << "Podatki" << "/srv/share/PODATKI";
        QTest::newRow("Skupni /srv/share/ -> DatModel") << "Skupni" << "/srv/share/" << "DatModel" << "/srv/share/DATMODEL";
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
        // Constructed directly, without OberiReg, so nothing is imported and only the value
        // written above is in the store.
        TBeriReg b(ProgramKey);
        // Field name to value read, so a data row can pick the field it checks by name.
        const QMap<QString, QString> f{{"Podatki", b.Podatki}, {"StariPodatki", b.StariPodatki}, {"Help", b.Help},
                                       {"DatModel", b.DatModel}, {"PATH", b.PATH}};
        QCOMPARE(f.value(field), expected);
        // Every stored value in these rows is an absolute local path, so no warning is recorded.
        QVERIFY(b.Opozorila.isEmpty());
    }

    // A directory that is not an absolute path here (brought over from Windows, relative, empty)
    // would put the database under the current directory: the default is used and named.
    void unusableDirectories_data()
    {
        // The "expected" column is a suffix appended to the test's shared directory.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // below the test's shared directory
        // Drive-letter, relative, empty and UNC values are all rejected. For example
        // "C:\\KQZ\\PODATKI\\" stored as Podatki makes PATH the shared directory plus "/PODATKI".
        QTest::newRow("Windows Podatki") << kDir << "Podatki" << "C:\\KQZ\\PODATKI\\" << "PATH" << "/PODATKI";
        QTest::newRow("Windows drive root") << kDir << "Podatki" << "D:\\" << "Podatki" << "/PODATKI";
        QTest::newRow("relative Podatki") << kDir << "Podatki" << "PODATKI" << "PATH" << "/PODATKI";
        QTest::newRow("empty Podatki") << kDir << "Podatki" << "" << "StariPodatki" << "/PODATKI.OLD";
        QTest::newRow("Windows Skupni") << kDir << "Skupni" << "E:\\SHARE\\" << "DatModel" << "/DATMODEL";
        QTest::newRow("Windows PATH") << kAlias << "PATH" << "C:\\KQZ\\PODATKI\\" << "PATH" << "/PODATKI";
        QTest::newRow("relative PATH") << kAlias << "PATH" << "./baza" << "PATH" << "/PODATKI";
        QTest::newRow("UNC PATH") << kAlias << "PATH" << "\\\\streznik\\kqz" << "PATH" << "/PODATKI";
    }

    void unusableDirectories()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        test::TestEnvironment env;
        QVERIFY(Registry::instance().writeString(key, name, stored));
        // from another current directory the program still finds the same data
        const QString cwd = QDir::currentPath();
        // The current directory is moved to the test root while reading, so a value resolved
        // against it would differ from the default. Restoring it at once keeps later tests
        // unaffected.
        QDir::setCurrent(env.root());
        TBeriReg b(ProgramKey);
        QDir::setCurrent(cwd);
        const QString shared = env.root() + QStringLiteral("/share/KQZ");
        const QMap<QString, QString> f{{"Podatki", b.Podatki}, {"StariPodatki", b.StariPodatki}, {"DatModel", b.DatModel}, {"PATH", b.PATH}};
        QCOMPARE(f.value(field), shared + expected);
        // Each rejected value gives exactly one warning.
        QCOMPARE(b.Opozorila.size(), 1);
        // The warning names the folder actually used: the shared directory when Skupni was
        // rejected, otherwise its PODATKI subdirectory.
        const QString used = name == QLatin1String("Skupni") ? shared : shared + QStringLiteral("/PODATKI");
        // The arguments fill the message in order: the setting's name, its key below
        // HKEY_CURRENT_USER, the stored value, and the folder used.
        QCOMPARE(b.Opozorila.at(0), QStringLiteral("Nastavitev %1 v ključu HKEY_CURRENT_USER%2 ima vrednost \"%3\", ki ni pot do mape na "
                                                   "tem računalniku. Program je ne upošteva in uporablja privzeto mapo\n%4")
                                        .arg(name, key, stored, used));
    }

    // Reads alias values that are present but unusual.
    void aliasValues()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        QVERIFY(r.writeString(kAlias, QStringLiteral("PATH"), QStringLiteral("/srv/baza/")));
        // Stores 41 characters; the comparison below expects 30 'T's, so TYPE keeps only its first
        // 30 characters.
        QVERIFY(r.writeString(kAlias, QStringLiteral("TYPE"), QString(40, QLatin1Char('T')) + QStringLiteral("X")));
        // An empty stored string stays empty rather than being replaced by the default.
        QVERIFY(r.writeString(kAlias, QStringLiteral("NETPROTOCOL"), QString()));
        // a value of the wrong type reads as the default
        QVERIFY(r.writeInteger(kAlias, QStringLiteral("OPENMODE"), 1));
        QVERIFY(r.writeInteger(kDir, QStringLiteral("Podatki"), 7));
        // The program key is given in other letter case and the values are still found.
        TBeriReg b(QStringLiteral("\\SOFTWARE\\kqz\\Morvik2013"));
        QCOMPARE(b.PATH, QStringLiteral("/srv/baza/")); // PATH keeps its separator
        QCOMPARE(b.TYPE, QString(30, QLatin1Char('T')));
        QCOMPARE(b.NETPROTOCOL, QString());
        QCOMPARE(b.OPENMODE, QStringLiteral("READ/WRITE"));
        // Podatki stored as the integer 7 is ignored, so Podatki is derived from Skupni.
        QCOMPARE(b.Podatki, b.Skupni + QStringLiteral("/PODATKI"));
    }

    // A store that cannot be written (its folder is a file) still gives every default, the data
    // directory included, and says why nothing will be kept.
    void unwritableStoreLeavesDefaults()
    {
        // Points the store at a path inside a regular file, so its folder cannot be created. The
        // constructor must still fill Aplikacija, PATH and TYPE with defaults, and Shranjevanje
        // must name the folder that could not be made.
        test::TestEnvironment env;
        QFile f(env.root() + QStringLiteral("/file"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // KQZ_REGISTRY chooses the file the store uses.
        qputenv("KQZ_REGISTRY", (env.root() + QStringLiteral("/file/registry.ini")).toLocal8Bit());
        TBeriReg b(ProgramKey);
        QCOMPARE(b.Aplikacija, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        QCOMPARE(b.PATH, env.root() + QStringLiteral("/share/KQZ/PODATKI"));
        QCOMPARE(b.TYPE, QStringLiteral("PARADOX"));
        QCOMPARE(b.Shranjevanje, QStringLiteral("mape %1 ni mogoče ustvariti").arg(env.root() + QStringLiteral("/file")));
    }

    // A settings file left by a run under another user (an administrator's) reads, but cannot be
    // written: the program says so at once, and why, as it does for one it cannot read.
    void storeOfAnotherUserSaysWhy_data()
    {
        // Both rows expect the same explanation, filled with the file and the folder; only the
        // file's own mode differs.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("why");
        QTest::newRow("0644") << 0644 << "datoteke z nastavitvami %1 ni mogoče zapisati: Mapa %2 pripada drugemu uporabniku (root), zato "
                                         "program vanjo ne sme pisati.";
        // unreadable as well: what keeps it from being written is the same
        QTest::newRow("0600") << 0600 << "datoteke z nastavitvami %1 ni mogoče zapisati: Mapa %2 pripada drugemu uporabniku (root), zato "
                                         "program vanjo ne sme pisati.";
    }

    void storeOfAnotherUserSaysWhy()
    {
        QFETCH(int, mode);
        QFETCH(QString, why);
        // Changing the effective user needs the superuser, so elsewhere the test is skipped.
        if (::geteuid() != 0)
            QSKIP("only the superuser can be another user here");
        test::TestEnvironment env;
        const QString folder = env.root() + QStringLiteral("/KQZ");
        const QString file = folder + QStringLiteral("/registry.ini");
        QVERIFY(QDir().mkpath(folder));
        // Writes as the superuser through a Registry opened on the file, so the program key and an
        // Alias PATH already exist when the other user reads.
        QVERIFY(Registry(file).writeString(ProgramKey + QStringLiteral("\\Alias"), QStringLiteral("PATH"), QStringLiteral("/srv/podatki")));
        QVERIFY(Registry(file).createKey(ProgramKey + QStringLiteral("\\Direktoriji")));
        // Modes 0755 let the other user enter the root and the folder, but only the owner may
        // write the folder.
        QVERIFY(::chmod(QFile::encodeName(env.root()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        qputenv("KQZ_REGISTRY", QFile::encodeName(file));
        // Reads the settings under a non-zero user id and switches back at once, so the rest of
        // the test and its cleanup run as the superuser.
        QVERIFY(::seteuid(65534) == 0);
        TBeriReg b(ProgramKey);
        QVERIFY(::seteuid(0) == 0);
        QCOMPARE(b.Shranjevanje, why.arg(file, folder));
        // With 0644 the other user can read the file and gets the stored PATH. With 0600 it
        // cannot, so PATH falls back to the default data directory.
        QCOMPARE(b.PATH, mode == 0644 ? QStringLiteral("/srv/podatki") : env.root() + QStringLiteral("/share/KQZ/PODATKI"));
    }
};

KQZ_TEST_MAIN(TestBeriReg)
#include "tst_berireg.moc"
