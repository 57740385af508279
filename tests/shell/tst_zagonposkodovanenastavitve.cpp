// The program started on a settings store that a bad sector damaged: one byte 0xFF in an unrelated
// value and a zeroed block of 4 KB that starts inside a two-byte letter. The data directory lies in
// a folder with a Slovene name and already holds the user's database: the program must read that
// path exactly, open that database, tell the user about the damage, and never start a new, empty
// database under another name.

#include "BeriReg.h"
#include "D022Osnova.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "database.h"
#include "guard.h"
#include "registry.h"
#include "sqlhelpers.h"
#include "testenv.h"

#include <QDir>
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

} // namespace

class TestZagonPoskodovaneNastavitve : public QObject {
    Q_OBJECT

private slots:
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
};

KQZ_TEST_MAIN(TestZagonPoskodovaneNastavitve)
#include "tst_zagonposkodovanenastavitve.moc"
