// The record of the data folder the user worked in last and the utilities' entry for the
// program's data folder, through the program's real start: the record belongs to one settings
// file and changes the rights of no folder that was there; the utilities follow the data folder
// when it moves, so that a settings file that then loses its PATH still finds the user's data;
// and what cannot be kept (the record, a settings file grown too large) is said with its cause.

#include "BeriReg.h"
#include "D022Osnova.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "database.h"
#include "registry.h"
#include "UIzgubljenaMapa.h"
#include "UOrodja.h"
#include "sqlhelpers.h"
#include "testenv.h"

#include "../delivery/smalldisk.h"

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

const QString kProgram = QStringLiteral("\\Software\\KQZ\\MORVIK2013");
const QString kAlias = kProgram + QStringLiteral("\\Alias");
const QStringList kUtilityKeys{QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki")};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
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

// A settings file as the program leaves it for a user whose data folder is named by PATH.
QList<RegOperation> userStore(const QString &data)
{
    const QString dirs = kProgram + QStringLiteral("\\Direktoriji");
    QList<RegOperation> ops{setString(dirs, QStringLiteral("URLVerzija"), QStringLiteral("https://www.kqz.example/morvik2013/verzija.htm")),
                            setString(dirs, QStringLiteral("OsmiraURL"), QStringLiteral("https://osmira.kqz.example/")),
                            setString(kProgram + QStringLiteral("\\Nastavitve"), QStringLiteral("Leto"), QStringLiteral("2013"))};
    if (!data.isEmpty())
        ops << setString(kAlias, QStringLiteral("PATH"), data);
    return ops;
}

// The user's database, with a person in it.
void makeUserDatabase(const QString &data, const QString &surname = QStringLiteral("Šuster"))
{
    StartDatabase(data);
    execSql(openConnection(QStringLiteral("MORVIK")),
            QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, ?, ?, ?)"),
            {7, QStringLiteral("Ana"), surname, QStringLiteral("Kranj"), QStringLiteral("76543218"), QStringLiteral("Z")});
    delete DM022Osnova;
}

QString personInDatabase()
{
    return selectValue(openConnection(QStringLiteral("MORVIK")), QStringLiteral("SELECT Priimek FROM posebe WHERE ID_POsebe = 7")).toString();
}

// One start of the program as it runs: settings, the database step, the windows. False when
// the user ended it at a question about the data folder.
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
    DM022Osnova = nullptr;
    delete BeriReg;
    BeriReg = nullptr;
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

QStringList databasesBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("morvik.db")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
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

class TestZagonZadnjaMapa : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("KQZ_LAST_DATA");
        // a case that failed half-way leaves no program behind for the next
        if (BeriReg || DM022Osnova)
            endProgram();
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
        makeUserDatabase(dataA, QStringLiteral("Šuster"));
        makeUserDatabase(dataB, QStringLiteral("Čuk"));
        QVERIFY(Registry(first).apply(userStore(dataA)));
        QVERIFY(Registry(other).apply(userStore(second == QLatin1String("own") ? dataB : QString())));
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
        QVERIFY(Registry(env.registryFile()).apply(userStore(oldData)));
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
        const QString data = env.root() + QStringLiteral("/Plače in prispevki/PODATKI");
        makeUserDatabase(data);
        QVERIFY(Registry(env.registryFile()).apply(userStore(data)));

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
        QVERIFY(Registry(env.registryFile()).apply(userStore(data)));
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

KQZ_TEST_MAIN(TestZagonZadnjaMapa)
#include "tst_zagonzadnjamapa.moc"
