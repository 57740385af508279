// The program started on a settings store that a bad sector damaged: one byte 0xFF in an unrelated
// value and a zeroed block of 4 KB that starts inside a two-byte letter. The data directory lies in
// a folder with a Slovene name and already holds the user's database: the program must read that
// path exactly, open that database, tell the user about the damage, and never start a new, empty
// database under another name. The record of the data directory the user worked in last, kept
// apart from the settings file, makes every shape of damage end the same way: the user's data.

#include "BeriReg.h"
#include "D022Osnova.h"
#include "F022Uvod.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "codepage.h"
#include "database.h"
#include "guard.h"
#include "registry.h"
#include "UIzgubljenaMapa.h"
#include "sqlhelpers.h"
#include "testenv.h"

#include "../delivery/smalldisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace kqz;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

RegOperation setString(const QString &key, const QString &name, const QString &text)
{
    RegOperation op;
    op.kind = RegOperation::SetValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    op.value.text = text;
    return op;
}

const QString kProgram = QStringLiteral("\\Software\\KQZ\\MORVIK2013");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The user's database, with a person in it, in a folder with a Slovene name.
void makeUserDatabase(const QString &data)
{
    StartDatabase(data);
    execSql(openConnection(QStringLiteral("MORVIK")),
            QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, ?, ?, ?)"),
            {7, QStringLiteral("Ana"), QStringLiteral("Šuster"), QStringLiteral("Kranj"), QStringLiteral("76543218"), QStringLiteral("Z")});
    delete DM022Osnova;
}

// A store as the program leaves it for a user whose data directory is named by PATH alone (no
// Podatki), with the utilities' data directories as given, and views of many windows.
QList<RegOperation> userStore(const QString &data, const QString &utilities)
{
    const QString dirs = kProgram + QStringLiteral("\\Direktoriji");
    QList<RegOperation> ops{setString(QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki"), QStringLiteral("Morvik2013"), utilities),
                            setString(QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), QStringLiteral("Morvik2013"), utilities),
                            setString(kProgram + QStringLiteral("\\Alias"), QStringLiteral("PATH"), data),
                            setString(dirs, QStringLiteral("URLVerzija"), QStringLiteral("https://www.kqz.example/morvik2013/verzija.htm")),
                            setString(dirs, QStringLiteral("OsmiraURL"), QStringLiteral("https://osmira.kqz.example/")),
                            setString(kProgram + QStringLiteral("\\Nastavitve"), QStringLiteral("Leto"), QStringLiteral("2013"))};
    for (int i = 0; i < 30; ++i) {
        const QString key = kProgram + QStringLiteral("\\Oblika\\Okno%1").arg(i, 2, 10, QLatin1Char('0'));
        ops << setString(key, QStringLiteral("Opis"), QStringLiteral("Obračun %1: čiščenje žlebov, Ćiril Đurić, ŽIGA ČEŠNOVAR").arg(i))
            << setString(key, QStringLiteral("Zadnji"), QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
    }
    return ops;
}

// One start of the program as it runs: settings, the database step, the windows. False when
// the user ended it at the question about the data directory.
bool startProgram()
{
    delete BeriReg;
    BeriReg = nullptr;
    InitialiseModules();
    try {
        UstvariPodatke();
    } catch (const SilentAbort &) {
        return false;
    }
    UstvariOkna();
    return FRM022XMni != nullptr;
}

void endProgram()
{
    UniciVse();
    delete DM022Osnova;
    delete BeriReg;
    BeriReg = nullptr;
}

// Every database file below the folder.
QStringList databasesBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("morvik.db")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// The question about the data directory the user worked in last, as the window shows it.
const Message *lastDirectoryQuestion(const test::ScriptedDialogs &dialogs)
{
    for (const Message &m : dialogs.messages)
        if (m.title == QLatin1String("Podatkovna mapa") && m.text.contains(QLatin1String("Nazadnje ste delali s podatki v mapi")))
            return &m;
    return nullptr;
}

QString personInDatabase()
{
    return selectValue(openConnection(QStringLiteral("MORVIK")), QStringLiteral("SELECT Priimek FROM posebe WHERE ID_POsebe = 7")).toString();
}

} // namespace

class TestZagonPoskodovaneNastavitve : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { endProgram(); }

    // Damage that took the setting naming the data directory (PATH, the only one that names it)
    // never gives the user a new, empty database: at this start and the next, the program opens
    // the user's database or asks, naming the lost setting and where it pointed; the answer is
    // written back, and the start after it opens the data without a word.
    void lostDataDirectoryIsNeverReplaced_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("utilitiesNameData"); // the utilities' data directory is the user's (else the default)
        QTest::addColumn<QString>("setting");        // the lost setting the question names; empty: no question
        QTest::addColumn<QString>("pointed");        // where it pointed, below the test's root, as shown
        const QString alias = QStringLiteral("PATH v ključu HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alias");
        const QString obnova = QStringLiteral("Morvik2013 v ključu HKEY_CURRENT_USER\\Software\\KQZ\\KQZObnova\\Podatki");
        const QString data = QStringLiteral("/Plače in prispevki/PODATKI");
        QTest::newRow("0xFF in the path") << "ff" << false << alias << "/Pla?e in prispevki/PODATKI";
        QTest::newRow("a zeroed block over the Alias key line") << "zeroKeyLine" << false << alias << data;
        QTest::newRow("4 KB zeroed from the Alias key line") << "zero4k" << true << obnova << data;
        QTest::newRow("cut inside the Alias key line") << "cutInKey" << true << obnova << data;
        QTest::newRow("cut at the line end before the Alias key line") << "cutBeforeKey" << true << obnova << data;
        QTest::newRow("saved again in code page 1250") << "cp1250" << false << alias << "/Pla?e in prispevki/PODATKI";
        QTest::newRow("saved again in UTF-16") << "utf16" << false << QString() << QString();
        QTest::newRow("the Alias key's name changed by one letter")
            << "aliasName" << false << QStringLiteral("PATH v ključu HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alibs") << data;
        QTest::newRow("the program key's name changed by one letter")
            << "programName" << false << QStringLiteral("PATH v ključu HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2O13\\Alias") << data;
    }

    void lostDataDirectoryIsNeverReplaced()
    {
        QFETCH(QString, shape);
        QFETCH(bool, utilitiesNameData);
        QFETCH(QString, setting);
        QFETCH(QString, pointed);
        const bool damageBox = QStringList{"ff", "zeroKeyLine", "zero4k", "cutInKey", "cp1250"}.contains(shape);
        test::TestEnvironment env;
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        const QString defaultData = env.root() + QStringLiteral("/share/KQZ/PODATKI");
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(userStore(data, utilitiesNameData ? data : defaultData)));

        QByteArray bytes = readFile(env.registryFile());
        const QByteArray keyLine = "[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alias]\r\n";
        const qsizetype aliasAt = bytes.indexOf(keyLine);
        QVERIFY(aliasAt > 0 && aliasAt + 4096 < bytes.size());
        if (shape == QLatin1String("ff"))
            bytes[bytes.indexOf("Pla\xC4\x8D", aliasAt) + 3] = char(0xFF);
        else if (shape == QLatin1String("zeroKeyLine"))
            bytes.replace(aliasAt, keyLine.size(), QByteArray(keyLine.size(), '\0'));
        else if (shape == QLatin1String("zero4k"))
            bytes.replace(aliasAt, 4096, QByteArray(4096, '\0'));
        else if (shape == QLatin1String("cutInKey"))
            bytes.truncate(aliasAt + 20);
        else if (shape == QLatin1String("cutBeforeKey"))
            bytes.truncate(aliasAt);
        else if (shape == QLatin1String("cp1250"))
            bytes = toCp1250(QString::fromUtf8(bytes));
        else if (shape == QLatin1String("utf16")) {
            const QString text = QString::fromUtf8(bytes);
            bytes = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        } else if (shape == QLatin1String("aliasName"))
            bytes.replace(keyLine, "[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alibs]\r\n");
        else if (shape == QLatin1String("programName"))
            bytes.replace("\\MORVIK2013", "\\MORVIK2O13");
        writeFile(env.registryFile(), bytes);

        auto question = [&]() -> QString {
            for (const Message &m : std::as_const(env.dialogs.messages))
                if (m.buttons.contains(Button::Cancel))
                    return m.text;
            return QString();
        };
        if (setting.isEmpty()) {
            // read whole: the user's database opens, without a box
            QVERIFY(startProgram());
            QCOMPARE(BeriReg->PATH, data);
            QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
            QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.texts().join(QLatin1Char('\n'))));
            endProgram();
        } else {
            // This start: the user is asked, with the lost setting and where it pointed, and ends
            // the program; nothing is created or written.
            // the box that says the store was damaged comes first
            if (damageBox)
                env.dialogs.answer(Button::Ok);
            env.dialogs.answer(Button::Cancel);
            QVERIFY2(!startProgram(), qPrintable(env.dialogs.texts().join(QStringLiteral("\n----\n"))));
            const QString asked = question();
            QVERIFY2(asked.contains(QStringLiteral("Nastavitev %1 je kazala na mapo\n%2\n").arg(setting, env.root() + pointed)), qPrintable(asked));
            QVERIFY2(asked.contains(QStringLiteral("Podatkovna baza je v mapi\n%1\n").arg(data)), qPrintable(asked));
            QVERIFY(!QFileInfo::exists(defaultData));
            QVERIFY(!DM022Osnova);
            endProgram();
            // "ničesar ne spremeni": the settings file is as it was, and no copy of it is left
            QCOMPARE(readFile(env.registryFile()), bytes);
            QCOMPARE(QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")}), QStringList());

            // The next start asks again; this time the user takes the directory offered.
            env.dialogs.clear();
            if (damageBox)
                env.dialogs.answer(Button::Ok);
            env.dialogs.answer(Button::Yes);
            QVERIFY(startProgram());
            QVERIFY2(question().contains(QStringLiteral("Nastavitev %1 je kazala na mapo\n%2\n").arg(setting, env.root() + pointed)),
                     qPrintable(question()));
            QCOMPARE(BeriReg->PATH, data);
            QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
            QVERIFY(!QFileInfo::exists(defaultData));
            QCOMPARE(env.dialogs.unexpected, 0);
            endProgram();
        }

        // The answer was written back: the next start opens the data without a question.
        env.dialogs.clear();
        QVERIFY(startProgram());
        QCOMPARE(BeriReg->PATH, data);
        QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
        QVERIFY(question().isEmpty());
        QVERIFY(!QFileInfo::exists(defaultData));
        endProgram();
        QCOMPARE(Registry(env.registryFile()).readString(kProgram + QStringLiteral("\\Alias"), QStringLiteral("PATH")).value_or(QString()), data);
    }

    // The user may choose another folder instead; a first start, where nothing the settings or
    // their kept copies name holds a database, creates the default directory without a question.
    void anotherFolderOrAFirstStart()
    {
        test::TestEnvironment env;
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        const QString other = env.root() + QStringLiteral("/Druga");
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(userStore(data, data)));
        QByteArray bytes = readFile(env.registryFile());
        bytes.truncate(bytes.indexOf("[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alias]"));
        writeFile(env.registryFile(), bytes);
        QVERIFY(QDir().mkpath(other));
        env.dialogs.answer(Button::No);
        env.dialogs.onFileName(QString()); // the picker closed: asked again
        env.dialogs.answer(Button::No);
        env.dialogs.onFileName(other);
        QVERIFY(startProgram());
        QCOMPARE(env.dialogs.messages.size(), 2);
        QCOMPARE(BeriReg->PATH, other);
        QVERIFY(QFileInfo::exists(other + QStringLiteral("/morvik.db")));
        QCOMPARE(env.dialogs.unexpected, 0);
        endProgram();
        QCOMPARE(Registry(env.registryFile()).readString(kProgram + QStringLiteral("\\Alias"), QStringLiteral("PATH")).value_or(QString()), other);
        // the folder chosen is the one the program works in: the next start asks nothing
        env.dialogs.clear();
        QVERIFY(startProgram());
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(BeriReg->PATH, other);
        endProgram();

        test::TestEnvironment first;
        QVERIFY(startProgram());
        QCOMPARE(BeriReg->PATH, first.root() + QStringLiteral("/share/KQZ/PODATKI"));
        QVERIFY(QFileInfo::exists(BeriReg->PATH + QStringLiteral("/morvik.db")));
        QVERIFY2(first.dialogs.messages.isEmpty(), qPrintable(first.dialogs.texts().join(QLatin1Char('\n'))));
        endProgram();
    }

    // A settings file that cannot be written or read at a first start leaves the program its
    // defaults: one message says that changes will not be kept and why, and the main window comes.
    void unusableStoreStillStarts_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("why");
        QTest::newRow("a full disk") << "full" << "datoteke z nastavitvami %1 ni mogoče zapisati: Na disku ni več prostora.";
        QTest::newRow("a FIFO") << "fifo" << "datoteke z nastavitvami %1 ni mogoče prebrati: To ni navadna datoteka, ampak cev (FIFO).";
        QTest::newRow("a link to /dev/zero") << "zero" << "datoteke z nastavitvami %1 ni mogoče prebrati: To ni navadna datoteka, ampak naprava.";
        QTest::newRow("a folder") << "folder" << "datoteke z nastavitvami %1 ni mogoče prebrati: To ni datoteka, ampak mapa.";
        QTest::newRow("17 MB") << "large" << "datoteke z nastavitvami %1 ni mogoče prebrati: Datoteka je prevelika (17 MB, največ 16 MB).";
    }

    void unusableStoreStillStarts()
    {
        QFETCH(QString, shape);
        QFETCH(QString, why);
        test::TestEnvironment env;
        test::SmallDisk disk(64);
        QString store = env.registryFile();
        if (shape == QLatin1String("full")) {
            if (!disk.ok())
                QSKIP("no small file system can be mounted here");
            store = disk.path(QStringLiteral("registry.ini"));
            QVERIFY(disk.fillLeaving(0));
        } else if (shape == QLatin1String("fifo")) {
            QVERIFY(test::makeFifo(store));
        } else if (shape == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), store));
        } else if (shape == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(store));
        } else {
            QByteArray big = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Alias]\r\n";
            big += QByteArray(17 << 20, ' ');
            writeFile(store, big);
        }
        qputenv("KQZ_REGISTRY", store.toLocal8Bit());

        QVERIFY(startProgram());
        QCOMPARE(BeriReg->PATH, env.root() + QStringLiteral("/share/KQZ/PODATKI"));
        QVERIFY(QFileInfo::exists(BeriReg->PATH + QStringLiteral("/morvik.db")));
        QVERIFY(!BeriReg->Aplikacija.isEmpty() && !BeriReg->Help.isEmpty());
        QCOMPARE(BeriReg->TYPE, QStringLiteral("PARADOX"));
        QCOMPARE(env.dialogs.messages.size(), 1);
        const QString text = env.dialogs.messages.at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("Program sprememb nastavitev ne bo shranil, ker %1\nDela z nastavitvami, ki jih je lahko "
                                                "prebral, in s privzetimi.")
                                     .arg(why.arg(store))),
                 qPrintable(text));
        // the registry file beside the program is there: no advice to copy it
        QVERIFY2(!text.contains(QLatin1String("mora biti v mapi programa")), qPrintable(text));
        // the introduction's "V redu" cannot keep its switch either, and needs no second box
        QVERIFY(FRM022Uvod);
        FRM022Uvod->BBUvodClick();
        QCOMPARE(env.dialogs.messages.size(), 1);
        endProgram();
        if (shape == QLatin1String("zero"))
            QVERIFY(QFileInfo(store).isSymLink());
        if (shape == QLatin1String("fifo") || shape == QLatin1String("folder"))
            QVERIFY(!QFileInfo(store).isFile());
    }

    void damagedStoreOpensTheExistingDatabase()
    {
        test::TestEnvironment env;
        QStringList errors;
        setExceptionHandler([&](QObject *, const std::exception &e) {
            const auto *err = dynamic_cast<const Error *>(&e);
            errors << (err ? err->message() : QString::fromUtf8(e.what()));
        });
        const QString shared = env.root() + QStringLiteral("/Plače in prispevki");
        const QString data = shared + QStringLiteral("/PODATKI");

        // The user's database, with a person in it.
        StartDatabase(data);
        execSql(openConnection(QStringLiteral("MORVIK")),
                QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, ?, ?, ?)"),
                {7, QStringLiteral("Ana"), QStringLiteral("Šuster"), QStringLiteral("Kranj"), QStringLiteral("76543218"), QStringLiteral("Z")});
        delete DM022Osnova;
        QVERIFY(!DM022Osnova);

        // The store the earlier starts left, with views of many windows after the directories.
        const QString program = QStringLiteral("\\Software\\KQZ\\MORVIK2013");
        QList<RegOperation> ops{setString(program + QStringLiteral("\\Direktoriji"), QStringLiteral("Skupni"), shared),
                                setString(program + QStringLiteral("\\Direktoriji"), QStringLiteral("Podatki"), data),
                                setString(program + QStringLiteral("\\Alias"), QStringLiteral("PATH"), data),
                                setString(program + QStringLiteral("\\Nastavitve"), QStringLiteral("Leto"), QStringLiteral("2013"))};
        for (int i = 0; i < 30; ++i) {
            const QString key = program + QStringLiteral("\\Oblika\\Okno%1").arg(i, 2, 10, QLatin1Char('0'));
            ops << setString(key, QStringLiteral("Opis"), QStringLiteral("Obračun %1: čiščenje žlebov, Ćiril Đurić, ŽIGA ČEŠNOVAR").arg(i))
                << setString(key, QStringLiteral("Pot"), shared + QStringLiteral("/Izvoz/%1/Dohodnina čez leto").arg(i))
                << setString(key, QStringLiteral("Zadnji"), QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
        }
        QVERIFY(Registry(env.registryFile()).apply(ops));
        QByteArray bytes = readFile(env.registryFile());
        const qsizetype byteAt = bytes.indexOf("Obra", bytes.indexOf("\\Okno03]")) + 2;
        const qsizetype blockAt = bytes.indexOf("\xC4\x8Di\xC5\xA1", bytes.indexOf("\\Okno12]")) + 1;
        QVERIFY(byteAt > 0 && blockAt > byteAt && blockAt + 4096 < bytes.size());
        bytes[byteAt] = char(0xFF);
        bytes.replace(blockAt, 4096, QByteArray(4096, '\0'));
        {
            QFile f(env.registryFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        // The program's own start.
        delete BeriReg;
        BeriReg = nullptr;
        InitialiseModules();
        QCOMPARE(BeriReg->PATH, data);
        QCOMPARE(BeriReg->Podatki, data);
        QCOMPARE(BeriReg->Skupni, shared);
        QCOMPARE(env.dialogs.messages.size(), 1);
        QVERIFY2(env.dialogs.texts().at(0).startsWith(QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral")
                                                          .arg(env.registryFile())),
                 qPrintable(env.dialogs.texts().at(0)));
        UstvariPodatke();
        UstvariOkna();
        QVERIFY(FRM022XMni);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(env.dialogs.messages.size(), 1);

        // It works on the user's database, where it was; no other one was made.
        QCOMPARE(selectValue(openConnection(QStringLiteral("MORVIK")), QStringLiteral("SELECT Priimek FROM posebe WHERE ID_POsebe = 7")).toString(),
                 QStringLiteral("Šuster"));
        QCOMPARE(QDir(env.root()).entryList({QStringLiteral("Pla*")}, QDir::Dirs), QStringList{QStringLiteral("Plače in prispevki")});
        QCOMPARE(QDir(shared).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("PODATKI")});

        // The mended store keeps the path as it was; the damaged bytes are kept aside.
        Registry again(env.registryFile());
        QCOMPARE(again.readString(program + QStringLiteral("\\Alias"), QStringLiteral("PATH")).value_or(QString()), data);
        QCOMPARE(again.readString(program + QStringLiteral("\\Oblika\\Okno29"), QStringLiteral("Zadnji")).value_or(QString()),
                 QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(env.root() + QLatin1Char('/') + aside.first()), bytes);

        setExceptionHandler(nullptr);
        UniciVse();
        delete DM022Osnova;
        delete BeriReg;
        BeriReg = nullptr;
    }

    // The settings' data directory lost or changed by damage, on a store that names the user's
    // folder only by PATH: with the record of where the user worked last, the program names
    // both folders and, on the default answer, opens the user's database; no database is made
    // anywhere, whether or not the first start left an empty one in the default folder. Without
    // the record the start is what it was before it: the record alone makes the difference.
    void lastDirectoryWins_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("firstStartDatabase"); // the first start's empty database in the default folder
        QTest::addColumn<QString>("pointed");         // where the damaged settings point, below the test's root
        QTest::addColumn<QString>("without");         // without the record: "user", "default" or "pointed" is opened
        const QString def = QStringLiteral("/share/KQZ/PODATKI");
        const QString changed = QStringLiteral("/Plače in prispevki/QODATKI");
        for (const bool first : {false, true}) {
            const char *tag = first ? ", first start's database in the default folder" : "";
            // today, without the record: the search finds the lost line and asks (default: the
            // user's folder), unless the default folder already holds a database
            QTest::addRow("0xFF in the path%s", tag) << "ff" << first << def << (first ? "default" : "user");
            QTest::addRow("the PATH line removed%s", tag) << "noPathLine" << first << def << "default";
            QTest::addRow("cut before the utilities' keys%s", tag) << "cutBeforeUtilities" << first << def << "default";
            // the utilities' folder is offered when it holds a database: after the first start's
            // folder it follows the user's
            QTest::addRow("one letter of the path changed%s", tag) << "letter" << first << changed << (first ? "user" : "pointed");
            QTest::addRow("grown past the read cap%s", tag) << "pastCap" << first << def << "default";
        }
    }

    void lastDirectoryWins()
    {
        QFETCH(QString, shape);
        QFETCH(bool, firstStartDatabase);
        QFETCH(QString, pointed);
        QFETCH(QString, without);
        test::TestEnvironment env;
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        const QString defaultData = env.root() + QStringLiteral("/share/KQZ/PODATKI");
        const QString target = env.root() + pointed;

        // The usual order: a first start before the data folder is set, then PATH points at the
        // office's folder; the first start there asks, and the user takes the settings' folder.
        if (firstStartDatabase) {
            QVERIFY(startProgram());
            QCOMPARE(BeriReg->PATH, defaultData);
            endProgram();
            QCOMPARE(ZadnjaMapa(), defaultData);
        }
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(userStore(data, defaultData)));
        env.dialogs.clear();
        if (firstStartDatabase)
            env.dialogs.answer(Button::No);
        QVERIFY(startProgram());
        QCOMPARE(lastDirectoryQuestion(env.dialogs) != nullptr, firstStartDatabase);
        QCOMPARE(BeriReg->PATH, data);
        QCOMPARE(env.dialogs.unexpected, 0);
        endProgram();
        QCOMPARE(ZadnjaMapa(), data);
        QVERIFY(QFile::permissions(ZadnjaMapaFile()) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                         QFileDevice::WriteUser));

        QByteArray bytes = readFile(env.registryFile());
        const qsizetype pathAt = bytes.indexOf("\"PATH\"=");
        QVERIFY(pathAt > 0);
        if (shape == QLatin1String("ff")) {
            bytes[bytes.indexOf("Pla\xC4\x8D", pathAt) + 3] = char(0xFF);
        } else if (shape == QLatin1String("noPathLine")) {
            bytes.remove(pathAt, bytes.indexOf("\r\n", pathAt) + 2 - pathAt);
        } else if (shape == QLatin1String("cutBeforeUtilities")) {
            const qsizetype at = bytes.indexOf("[HKEY_CURRENT_USER\\Software\\KQZ\\KQZObnova");
            QVERIFY(at > 0 && at < pathAt);
            bytes.truncate(at);
        } else if (shape == QLatin1String("letter")) {
            bytes[bytes.indexOf("PODATKI", pathAt)] = 'Q';
        } else {
            bytes += "\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Oblika\\Okno99]\r\n\"Opis\"=\"" +
                     QByteArray(Registry::kMaxFileSize, 'x') + "\"\r\n";
        }
        writeFile(env.registryFile(), bytes);
        const QStringList databases = databasesBelow(env.root());

        // The default answer to every box.
        env.dialogs.clear();
        QVERIFY(startProgram());
        const Message *asked = lastDirectoryQuestion(env.dialogs);
        QVERIFY2(asked, qPrintable(env.dialogs.texts().join(QStringLiteral("\n----\n"))));
        QCOMPARE(asked->defaultButton, Button::Yes);
        QCOMPARE(asked->buttons, (QList<Button>{Button::Yes, Button::No, Button::Cancel}));
        QVERIFY2(asked->text.contains(QStringLiteral("podatkovno mapo\n%1\nv kateri").arg(target)), qPrintable(asked->text));
        QVERIFY2(asked->text.contains(QStringLiteral("Nazadnje ste delali s podatki v mapi\n%1\n").arg(data)), qPrintable(asked->text));
        QVERIFY2(asked->text.endsWith(QStringLiteral("Prekliči: program se konča in ničesar ne spremeni.")), qPrintable(asked->text));
        QCOMPARE(BeriReg->PATH, data);
        QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
        endProgram();
        QCOMPARE(databasesBelow(env.root()), databases);
        QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("/Plače in prispevki/QODATKI")));
        QCOMPARE(ZadnjaMapa(), data);
        // the utilities, whose keys were cut away, are given the user's folder, not the default
        if (shape == QLatin1String("cutBeforeUtilities"))
            for (const QString &key : {QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki")})
                QCOMPARE(Registry(env.registryFile()).readString(key, QStringLiteral("Morvik2013")).value_or(QString()), data);

        // The answer was written back (a store too large to read cannot take it: it asks again).
        env.dialogs.clear();
        QVERIFY(startProgram());
        QCOMPARE(lastDirectoryQuestion(env.dialogs) != nullptr, shape == QLatin1String("pastCap"));
        QCOMPARE(BeriReg->PATH, data);
        endProgram();
        QCOMPARE(databasesBelow(env.root()), databases);

        // The same damage without the record: the start is what it was before the record.
        writeFile(env.registryFile(), bytes);
        for (const QString &copy : QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")}))
            QVERIFY(QFile::remove(env.root() + QLatin1Char('/') + copy));
        QVERIFY(QFile::remove(ZadnjaMapaFile()));
        env.dialogs.clear();
        QVERIFY(startProgram());
        QVERIFY(!lastDirectoryQuestion(env.dialogs));
        const QString opened = without == QLatin1String("user") ? data : without == QLatin1String("default") ? defaultData : target;
        QCOMPARE(BeriReg->PATH, opened);
        QVERIFY(QFileInfo::exists(opened + QStringLiteral("/morvik.db")));
        endProgram();
    }

    // A data directory chosen through the program is the one it works in from then on: the
    // next start asks nothing.
    void directoryChosenInTheProgramIsKept()
    {
        test::TestEnvironment env;
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        const QString defaultData = env.root() + QStringLiteral("/share/KQZ/PODATKI");
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(userStore(data, defaultData)));
        QVERIFY(startProgram());
        endProgram();
        QCOMPARE(ZadnjaMapa(), data);

        // The settings now point at a new folder: the user takes it instead of the last one.
        const QString other = env.root() + QStringLiteral("/Leto 2014/PODATKI");
        QVERIFY(Registry(env.registryFile()).writeString(kProgram + QStringLiteral("\\Alias"), QStringLiteral("PATH"), other));
        env.dialogs.clear();
        env.dialogs.answer(Button::No);
        QVERIFY(startProgram());
        QVERIFY(lastDirectoryQuestion(env.dialogs));
        QCOMPARE(BeriReg->PATH, other);
        QVERIFY(QFileInfo::exists(other + QStringLiteral("/morvik.db")));
        endProgram();
        QCOMPARE(ZadnjaMapa(), other);

        env.dialogs.clear();
        QVERIFY(startProgram());
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(BeriReg->PATH, other);
        endProgram();

        // Ended at the question, the program leaves the settings file as it was, byte for byte.
        QVERIFY(Registry(env.registryFile()).writeString(kProgram + QStringLiteral("\\Alias"), QStringLiteral("PATH"), data));
        const QByteArray before = readFile(env.registryFile());
        env.dialogs.clear();
        env.dialogs.answer(Button::Cancel);
        QVERIFY(!startProgram());
        QVERIFY(lastDirectoryQuestion(env.dialogs));
        QCOMPARE(readFile(env.registryFile()), before);
        QCOMPARE(ZadnjaMapa(), other);
    }

    // A record that is not one (damaged, cut, not a path) is no record: the start is as before.
    void damagedRecordIsNoRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("0xFF in the path") << QByteArray("/tmp/Pla\xFF\xFE/PODATKI\n");
        QTest::newRow("a relative path") << QByteArray("PODATKI\n");
        QTest::newRow("two lines") << QByteArray("/tmp/a\n/tmp/b\n");
        QTest::newRow("zeros") << QByteArray(64, '\0');
    }

    void damagedRecordIsNoRecord()
    {
        QFETCH(QByteArray, record);
        test::TestEnvironment env;
        writeFile(ZadnjaMapaFile(), record);
        QVERIFY(ZadnjaMapa().isEmpty());
        QVERIFY(startProgram());
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(BeriReg->PATH, env.root() + QStringLiteral("/share/KQZ/PODATKI"));
        endProgram();
        QCOMPARE(ZadnjaMapa(), env.root() + QStringLiteral("/share/KQZ/PODATKI"));
    }
};

KQZ_TEST_MAIN(TestZagonPoskodovaneNastavitve)
#include "tst_zagonposkodovanenastavitve.moc"
