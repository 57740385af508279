// The program started on a settings store that a bad sector damaged: one byte 0xFF in an unrelated
// value and a zeroed block of 4 KB that starts inside a two-byte letter. The data directory lies in
// a folder with a Slovene name and already holds the user's database: the program must read that
// path exactly, open that database, tell the user about the damage, and never start a new, empty
// database under another name. The record of the data directory the user worked in last, kept
// apart from the settings file, makes every shape of damage end the same way: the user's data.
// The record belongs to one settings file and changes the rights of no folder that was there; the
// utilities' entry follows the data folder when it moves; what cannot be kept is said with its
// cause.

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
#include <QScopeGuard>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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

const QString kAlias = kProgram + QStringLiteral("\\Alias");
const QStringList kUtilityKeys{QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki")};

// A settings file that names the data folder by PATH alone (none when empty), without the
// utilities' entries: the start writes them.
QList<RegOperation> plainStore(const QString &data)
{
    const QString dirs = kProgram + QStringLiteral("\\Direktoriji");
    QList<RegOperation> ops{setString(dirs, QStringLiteral("URLVerzija"), QStringLiteral("https://www.kqz.example/morvik2013/verzija.htm")),
                            setString(dirs, QStringLiteral("OsmiraURL"), QStringLiteral("https://osmira.kqz.example/")),
                            setString(kProgram + QStringLiteral("\\Nastavitve"), QStringLiteral("Leto"), QStringLiteral("2013"))};
    if (!data.isEmpty())
        ops << setString(kAlias, QStringLiteral("PATH"), data);
    return ops;
}

// The questions about the data folder the start asked.
QStringList folderQuestions(const test::ScriptedDialogs &dialogs)
{
    QStringList out;
    for (const Message &m : dialogs.messages)
        if (m.title == QLatin1String("Podatkovna mapa"))
            out << m.text;
    return out;
}

QString utilityEntry(const QString &key)
{
    return Registry::instance().readString(key, QStringLiteral("Morvik2013")).value_or(QString());
}

int modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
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

    // The record beside a settings file in a folder that was there leaves the folder's rights
    // as they were (a shared folder stays shared, with its sticky bit); a folder the program makes
    // for the record is its owner's alone.
    void recordLeavesTheFolderRights_data()
    {
        QTest::addColumn<int>("mode");     // the folder of the settings file, -1: the record's own folder is made
        QTest::newRow("a shared folder (1777)") << 01777;
        QTest::newRow("a folder open to the group (0775)") << 0775;
        QTest::newRow("a folder open to all (0777)") << 0777;
        QTest::newRow("a folder made for the record") << -1;
    }

    void recordLeavesTheFolderRights()
    {
        QFETCH(int, mode);
        test::TestEnvironment env;
        const QString shared = env.root() + QStringLiteral("/skupna");
        QVERIFY(QDir().mkpath(shared));
        if (mode >= 0)
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), mode_t(mode)), 0);
        else
            qputenv("KQZ_LAST_DATA", (shared + QStringLiteral("/nova/mapa/zapis")).toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("KQZ_LAST_DATA"); });
        const QString settings = shared + QStringLiteral("/registry.ini");
        qputenv("KQZ_REGISTRY", settings.toLocal8Bit());

        QVERIFY(startProgram());
        const QString data = BeriReg->PATH;
        endProgram();
        QCOMPARE(ZadnjaMapa(), data);
        QCOMPARE(modeOf(ZadnjaMapaFile()), 0600);
        if (mode >= 0) {
            QCOMPARE(ZadnjaMapaFile(), settings + QStringLiteral(".zadnja-mapa"));
            QCOMPARE(modeOf(shared), mode);
        } else {
            QCOMPARE(modeOf(shared + QStringLiteral("/nova")), 0700);
            QCOMPARE(modeOf(shared + QStringLiteral("/nova/mapa")), 0700);
        }
        // a second start with a record that changes writes again, and still changes no rights
        const QString other = env.root() + QStringLiteral("/druga");
        QVERIFY(Registry::instance().writeString(kAlias, QStringLiteral("PATH"), other));
        env.dialogs.answer(Button::No);
        QVERIFY(startProgram());
        endProgram();
        QCOMPARE(ZadnjaMapa(), other);
        if (mode >= 0)
            QCOMPARE(modeOf(shared), mode);
    }

    // Two settings files in one folder (two users, two installations): each keeps its own record
    // of the folder it worked in, and neither start asks about the other's folder. A record that
    // may be another's is not read: one of the name that every settings file of a folder once
    // shared, one at this file's record name that another user owns, a link at that name.
    void twoSettingsFilesInOneFolder_data()
    {
        QTest::addColumn<QString>("second");   // the second file's PATH: "own", "none" (the default folder)
        QTest::addColumn<QString>("beside");   // what names the first's folder beside them
        for (const char *second : {"own", "none"}) {
            const char *tag = QByteArray(second) == "own" ? "each names its own folder" : "the second has no PATH";
            QTest::addRow("%s", tag) << second << "";
            QTest::addRow("%s, an old shared record beside", tag) << second << "oldName";
            QTest::addRow("%s, another user's record at its record's name", tag) << second << "otherUser";
            QTest::addRow("%s, a link at its record's name", tag) << second << "link";
        }
    }

    void twoSettingsFilesInOneFolder()
    {
        QFETCH(QString, second);
        QFETCH(QString, beside);
        test::TestEnvironment env;
        const QString shared = env.root() + QStringLiteral("/skupna");
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString first = shared + QStringLiteral("/ana.ini"), other = shared + QStringLiteral("/bojan.ini");
        const QString dataA = env.root() + QStringLiteral("/Ana/PODATKI"), dataB = env.root() + QStringLiteral("/Bojan/PODATKI");
        const QString defaultData = env.root() + QStringLiteral("/share/KQZ/PODATKI");
        makeUserDatabase(dataA);
        makeUserDatabase(dataB);
        QVERIFY(Registry(first).apply(plainStore(dataA)));
        QVERIFY(Registry(other).apply(plainStore(second == QLatin1String("own") ? dataB : QString())));
        const QByteArray recordA = dataA.toUtf8() + '\n';
        const QString elsewhere = env.root() + QStringLiteral("/drugje");
        if (beside == QLatin1String("oldName")) {
            writeFile(shared + QStringLiteral("/morvik2013-zadnja-mapa"), recordA);
        } else if (beside == QLatin1String("otherUser")) {
            writeFile(other + QStringLiteral(".zadnja-mapa"), recordA);
            if (::chown(QFile::encodeName(other + QStringLiteral(".zadnja-mapa")).constData(), 65534, 65534) != 0)
                QSKIP("the file cannot be given to another user here");
        } else if (beside == QLatin1String("link")) {
            writeFile(elsewhere, recordA);
            QVERIFY(QFile::link(elsewhere, other + QStringLiteral(".zadnja-mapa")));
        }
        const QString expectedB = second == QLatin1String("own") ? dataB : defaultData;

        for (int round = 0; round < 2; ++round) {
            qputenv("KQZ_REGISTRY", first.toLocal8Bit());
            env.dialogs.clear();
            QVERIFY(startProgram());
            QVERIFY2(folderQuestions(env.dialogs).isEmpty(), qPrintable(env.dialogs.texts().join(QStringLiteral("\n----\n"))));
            QCOMPARE(BeriReg->PATH, dataA);
            QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
            endProgram();
            QCOMPARE(ZadnjaMapa(), dataA);

            qputenv("KQZ_REGISTRY", other.toLocal8Bit());
            env.dialogs.clear();
            QVERIFY(startProgram());
            QVERIFY2(folderQuestions(env.dialogs).isEmpty(), qPrintable(env.dialogs.texts().join(QStringLiteral("\n----\n"))));
            QCOMPARE(BeriReg->PATH, expectedB);
            endProgram();
            QCOMPARE(ZadnjaMapa(), expectedB);
        }
        QCOMPARE(readFile(first + QStringLiteral(".zadnja-mapa")), dataA.toUtf8() + '\n');
        QCOMPARE(readFile(other + QStringLiteral(".zadnja-mapa")), expectedB.toUtf8() + '\n');
        // the other's data untouched, and its settings still its own
        QCOMPARE(Registry(first).readString(kAlias, QStringLiteral("PATH")).value_or(QString()), dataA);
        if (second == QLatin1String("own"))
            QCOMPARE(Registry(other).readString(kAlias, QStringLiteral("PATH")).value_or(QString()), dataB);
        else
            QVERIFY(!Registry(other).valueExists(kAlias, QStringLiteral("PATH")));
        if (beside == QLatin1String("oldName"))
            QCOMPARE(readFile(shared + QStringLiteral("/morvik2013-zadnja-mapa")), recordA);
        if (beside == QLatin1String("link")) {
            QVERIFY(!QFileInfo(other + QStringLiteral(".zadnja-mapa")).isSymLink());
            QCOMPARE(readFile(elsewhere), recordA);
        }
        QCOMPARE(modeOf(shared), 01777);
    }

    // The data folder moves (by hand, PATH edited to the new place): the utilities' entries,
    // which named the old folder, follow it, whether the old folder is gone or still holds a
    // stale copy; an entry the user set to a third folder stays. A settings file that then loses
    // its PATH line, with no record, has the start find the user's folder through the entry and
    // ask, instead of making a new, empty database.
    void utilitiesFollowTheDataFolder_data()
    {
        QTest::addColumn<QString>("old");     // "gone" or "stale" (a stale copy left in the old folder)
        QTest::addColumn<bool>("third");      // the entries name a third folder the user chose
        QTest::newRow("the old folder gone") << "gone" << false;
        QTest::newRow("the old folder holds a stale copy") << "stale" << false;
        QTest::newRow("the old folder gone, the entries name a third folder") << "gone" << true;
        QTest::newRow("the old folder holds a stale copy, the entries name a third folder") << "stale" << true;
    }

    void utilitiesFollowTheDataFolder()
    {
        QFETCH(QString, old);
        QFETCH(bool, third);
        test::TestEnvironment env;
        const QString oldData = env.root() + QStringLiteral("/Stara mapa/PODATKI");
        const QString newData = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        const QString thirdData = env.root() + QStringLiteral("/Tretja");
        const QString defaultData = env.root() + QStringLiteral("/share/KQZ/PODATKI");
        makeUserDatabase(oldData);
        QVERIFY(Registry(env.registryFile()).apply(plainStore(oldData)));
        QVERIFY(startProgram());
        endProgram();
        for (const QString &key : kUtilityKeys)
            QCOMPARE(utilityEntry(key), oldData);
        QCOMPARE(ZadnjaMapa(), oldData);

        // The user moves the folder and edits PATH.
        if (old == QLatin1String("stale")) {
            QVERIFY(copyFolder(oldData, newData));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(newData).absolutePath()));
            QVERIFY(QDir().rename(oldData, newData));
        }
        QVERIFY(Registry::instance().writeString(kAlias, QStringLiteral("PATH"), newData));
        if (third) {
            QVERIFY(QDir().mkpath(thirdData));
            for (const QString &key : kUtilityKeys)
                QVERIFY(Registry::instance().writeString(key, QStringLiteral("Morvik2013"), thirdData));
        }
        env.dialogs.clear();
        // with a stale copy the start asks which to open: the folder the settings name
        if (old == QLatin1String("stale"))
            env.dialogs.answer(Button::No);
        QVERIFY(startProgram());
        QCOMPARE(folderQuestions(env.dialogs).size(), old == QLatin1String("stale") ? 1 : 0);
        QCOMPARE(BeriReg->PATH, newData);
        QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
        QCOMPARE(env.dialogs.unexpected, 0);
        endProgram();
        QCOMPARE(ZadnjaMapa(), newData);
        for (const QString &key : kUtilityKeys)
            QCOMPARE(utilityEntry(key), third ? thirdData : newData);
        if (third)
            return;

        // The settings file loses its PATH line whole; there is no record.
        QByteArray bytes = readFile(env.registryFile());
        const qsizetype pathAt = bytes.indexOf("\"PATH\"=");
        QVERIFY(pathAt > 0);
        bytes.remove(pathAt, bytes.indexOf("\r\n", pathAt) + 2 - pathAt);
        writeFile(env.registryFile(), bytes);
        QVERIFY(QFile::remove(ZadnjaMapaFile()));
        const QStringList databases = databasesBelow(env.root());
        env.dialogs.clear();
        QVERIFY(startProgram());
        const QStringList asked = folderQuestions(env.dialogs);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(QStringLiteral("V datoteki z nastavitvami ni nastavitve PATH")), qPrintable(asked.first()));
        QVERIFY2(asked.first().contains(QStringLiteral("Podatkovna baza je v mapi\n%1\n").arg(newData)), qPrintable(asked.first()));
        QVERIFY2(!asked.first().contains(oldData), qPrintable(asked.first()));
        QCOMPARE(BeriReg->PATH, newData);
        QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
        endProgram();
        QCOMPARE(databasesBelow(env.root()), databases);
        QVERIFY(!QFileInfo::exists(defaultData + QStringLiteral("/morvik.db")));
        QCOMPARE(Registry::instance().readString(kAlias, QStringLiteral("PATH")).value_or(QString()), newData);
    }

    // A record of the data folder that cannot be written is said once, at the start, in Slovene
    // with its cause; the program opens the data and goes on.
    void unwritableRecordIsSaid_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("why");
        QTest::newRow("a full disk") << "full" << "Na disku ni več prostora.";
        // the words for this one are the file layer's; the box says them, whatever they are
        QTest::newRow("a read-only disk") << "readOnly" << "";
        QTest::newRow("a file in the way of its folder") << "fileInTheWay" << "Mape %1 ni mogoče ustvariti.";
    }

    void unwritableRecordIsSaid()
    {
        QFETCH(QString, shape);
        QFETCH(QString, why);
        test::TestEnvironment env;
        test::SmallDisk disk(64);
        QString record;
        if (shape == QLatin1String("fileInTheWay")) {
            writeFile(env.root() + QStringLiteral("/stanje"), "datoteka");
            record = env.root() + QStringLiteral("/stanje/KQZ/zapis");
            why = why.arg(env.root() + QStringLiteral("/stanje/KQZ"));
        } else {
            if (!disk.ok())
                QSKIP("no small file system can be mounted here");
            record = disk.path(QStringLiteral("zapis"));
            if (shape == QLatin1String("full")) {
                QVERIFY(disk.fillLeaving(0));
            } else {
                QCOMPARE(::mount(nullptr, QFile::encodeName(disk.path(QString())).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
            }
        }
        qputenv("KQZ_LAST_DATA", record.toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("KQZ_LAST_DATA"); });
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(plainStore(data)));

        QVERIFY(startProgram());
        QCOMPARE(BeriReg->PATH, data);
        QCOMPARE(personInDatabase(), QStringLiteral("Šuster"));
        const QString head = QStringLiteral("Program si ne bo zapomnil, da ste delali s podatki v mapi\n%1\nker zapisa o tem ni mogoče "
                                            "shraniti v datoteko\n%2\n")
                                 .arg(data, record);
        const QString tail = QStringLiteral("\n\nČe se nastavitev PATH izgubi ali spremeni, program ob naslednjem zagonu ne bo mogel "
                                            "preveriti, ali odpira podatke, s katerimi ste delali nazadnje.");
        QCOMPARE(env.dialogs.messages.size(), 1);
        const QString text = env.dialogs.messages.at(0).text;
        if (why.isEmpty())
            QVERIFY2(text.startsWith(head) && text.endsWith(tail) && text.size() > head.size() + tail.size() + 4, qPrintable(text));
        else
            QCOMPARE(text, head + why + tail);
        QCOMPARE(env.dialogs.messages.at(0).kind, MessageKind::Warning);
        endProgram();
        QVERIFY(ZadnjaMapa().isEmpty());
    }

    // A change of the settings that would make the file larger than the program reads says so,
    // not that the disk is full: the start's question answered, PATH cannot be written.
    void settingsTooLargeIsSaid()
    {
        test::TestEnvironment env;
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        const QString other = env.root() + QStringLiteral("/X");
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(plainStore(data)));
        QVERIFY(startProgram());
        endProgram();
        QCOMPARE(ZadnjaMapa(), data);

        // The settings now name another folder, and the file lies a few bytes below the most the
        // program reads.
        const QString views = kProgram + QStringLiteral("\\Oblika\\Velik");
        Registry reg(env.registryFile());
        QVERIFY(reg.writeString(kAlias, QStringLiteral("PATH"), other));
        const qsizetype filler = qsizetype(Registry::kMaxFileSize) - 64 * 1024;
        QVERIFY(reg.writeString(views, QStringLiteral("A"), QString(filler, QLatin1Char('x'))));
        const qint64 size = QFileInfo(env.registryFile()).size();
        QVERIFY(reg.writeString(views, QStringLiteral("A"), QString(filler + (Registry::kMaxFileSize - size) - 4, QLatin1Char('x'))));
        QCOMPARE(QFileInfo(env.registryFile()).size(), Registry::kMaxFileSize - 4);
        const QByteArray before = readFile(env.registryFile());

        env.dialogs.clear();
        QVERIFY(startProgram());
        QCOMPARE(BeriReg->PATH, data);
        endProgram();
        const QStringList texts = env.dialogs.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(1), QStringLiteral("Nastavitve PATH ni bilo mogoče zapisati: datoteke z nastavitvami %1 ni mogoče zapisati: "
                                             "Datoteka bi postala prevelika (17 MB, program bere največ 16 MB).\nProgram zdaj odpre "
                                             "podatke v mapi\n%2\nob naslednjem zagonu pa bo znova vprašal.")
                                  .arg(env.registryFile(), data));
        QCOMPARE(readFile(env.registryFile()), before);
    }
};

KQZ_TEST_MAIN(TestZagonPoskodovaneNastavitve)
#include "tst_zagonposkodovanenastavitve.moc"
