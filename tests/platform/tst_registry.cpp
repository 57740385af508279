#include "codepage.h"
#include "registry.h"
#include "regimport.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <unistd.h>

using namespace kqz;

class TestRegistry : public QObject {
    Q_OBJECT

    // A literal with the NUL bytes it holds.
    template <size_t N>
    static QByteArray raw(const char (&s)[N])
    {
        return QByteArray(s, N - 1);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void keysAndValuesIgnoreCase()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013")));
        QVERIFY(r.writeString(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji"), QStringLiteral("Podatki"), QStringLiteral("/d/č")));
        QVERIFY(r.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013")));
        QVERIFY(r.keyExists(QStringLiteral("software\\kqz\\morvik2013\\DIREKTORIJI\\")));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\morvik2013\\direktoriji"), QStringLiteral("PODATKI")).value(), QStringLiteral("/d/č"));
        // a second writer with another case keeps one value
        QVERIFY(r.writeString(QStringLiteral("\\SOFTWARE\\KQZ\\MORVIK2013\\DIREKTORIJI"), QStringLiteral("podatki"), QStringLiteral("x")));
        QCOMPARE(r.valueNames(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji")), QStringList{QStringLiteral("Podatki")});
        QCOMPARE(r.subKeyNames(QStringLiteral("\\Software\\KQZ")), QStringList{QStringLiteral("MORVIK2013")});
    }

    void emptyKeysAndValuesExist()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        QVERIFY(r.createKey(QStringLiteral("\\Software\\KQZ\\Prazen")));
        QVERIFY(r.keyExists(QStringLiteral("\\Software\\KQZ\\Prazen")));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")));
        QVERIFY(!r.readString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")).has_value());
        QVERIFY(r.writeString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X"), QString()));
        QVERIFY(r.readString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")).has_value());
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")).value(), QString());
    }

    void typedReadsRefuseOtherTypes()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        const QString k = QStringLiteral("\\Software\\KQZ\\T");
        QVERIFY(r.writeInteger(k, QStringLiteral("N"), -5));
        QVERIFY(r.writeString(k, QStringLiteral("S"), QStringLiteral("1")));
        QVERIFY(r.writeBool(k, QStringLiteral("B"), true));
        QCOMPARE(r.readInteger(k, QStringLiteral("N")).value(), -5);
        QVERIFY(!r.readString(k, QStringLiteral("N")).has_value());
        QVERIFY(!r.readInteger(k, QStringLiteral("S")).has_value());
        QCOMPARE(r.readBool(k, QStringLiteral("B")).value(), true);
        QVERIFY(r.deleteValue(k, QStringLiteral("S")));
        QVERIFY(!r.valueExists(k, QStringLiteral("S")));
    }

    void anotherProgramSeesWrites()
    {
        test::TestEnvironment env;
        Registry a(env.registryFile());
        Registry b(env.registryFile());
        QVERIFY(a.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V"), QStringLiteral("1")));
        QCOMPARE(b.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V")).value(), QStringLiteral("1"));
        QVERIFY(b.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V"), QStringLiteral("2")));
        QCOMPARE(a.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V")).value(), QStringLiteral("2"));
        QVERIFY(a.deleteKey(QStringLiteral("\\Software\\KQZ")));
        QVERIFY(!b.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
    }

    void failedWriteIsReported()
    {
        test::TestEnvironment env;
        writeFile(env.root() + QStringLiteral("/plain"), "x");
        Registry r(env.root() + QStringLiteral("/plain/registry.ini"));
        QVERIFY(!r.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V"), QStringLiteral("1")));
        QVERIFY(!r.lastError().isEmpty());
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
    }

    void importsTheFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString body = QStringLiteral(
            "\r\n; comment\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\Uvoz]\r\n"
            "\"Pot\"=\"C:\\\\Program Files\\\\KQZ\\\\Čž \\\"x\\\"\"\r\n"
            "@=\"privzeto\"\r\n"
            "\"Stevec\"=dword:0000002a\r\n"
            "\"Bin\"=hex:01,02,\\\r\n  03\r\n");
        QTest::newRow("REGEDIT4 in code page 1250") << (QByteArray("REGEDIT4\r\n") + toCp1250(body));
        QStringEncoder enc(QStringEncoder::Utf16LE);
        QTest::newRow("version 5 in UTF-16LE") << (QByteArray("\xFF\xFE") + QByteArray(enc(QStringLiteral("Windows Registry Editor Version 5.00\r\n") + body)));
        QTest::newRow("version 5 in UTF-8") << (QStringLiteral("Windows Registry Editor Version 5.00\r\n") + body).toUtf8();
    }

    void importsTheFormats()
    {
        QFETCH(QByteArray, bytes);
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/u.reg");
        writeFile(file, bytes);
        const RegImportReport rep = importRegFile(file, Registry::instance());
        QVERIFY2(rep.ok(), qPrintable(rep.summary()));
        Registry &r = Registry::instance();
        const QString k = QStringLiteral("\\Software\\KQZ\\Uvoz");
        QCOMPARE(r.readString(k, QStringLiteral("Pot")).value(), QStringLiteral("C:\\Program Files\\KQZ\\Čž \"x\""));
        QCOMPARE(r.readString(k, QString()).value(), QStringLiteral("privzeto"));
        QCOMPARE(r.readInteger(k, QStringLiteral("Stevec")).value(), 42);
        QCOMPARE(r.value(k, QStringLiteral("Bin"))->bytes, QByteArray("\x01\x02\x03", 3));
    }

    void importRefusesBadLinesAndForeignKeys()
    {
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/bad.reg");
        writeFile(file,
                  "Windows Registry Editor Version 5.00\r\n"
                  "\r\n"
                  "[HKEY_CURRENT_USER\\Software\\KQZ\\Dobro]\r\n"        // 3
                  "\"A\"=\"1\"\r\n"                                       // 4
                  "\"B\"=dword:xyz\r\n"                                   // 5 bad dword
                  "\"C\"=\"unterminated\r\n"                              // 6 bad string
                  "garbage line\r\n"                                      // 7
                  "[HKEY_LOCAL_MACHINE\\Software\\KQZ\\Tuje]\r\n"         // 8 other root
                  "\"D\"=\"x\"\r\n"                                       // 9
                  "[HKEY_CURRENT_USER\\Software\\Drugo]\r\n"              // 10 outside KQZ
                  "\"E\"=\"x\"\r\n"                                       // 11
                  "[HKEY_CURRENT_USER\\Software\\KQZ\\Dobro\\Pod]\r\n"    // 12
                  "\"F\"=\"2\"\r\n"                                       // 13
                  "[-HKEY_CURRENT_USER\\Software\\KQZ\\Staro]\r\n");      // 14
        Registry &r = Registry::instance();
        QVERIFY(r.writeString(QStringLiteral("\\Software\\KQZ\\Staro"), QStringLiteral("Z"), QStringLiteral("1")));
        const RegImportReport rep = importRegFile(file, r);
        QVERIFY(rep.fileFound);
        QVERIFY(!rep.ok());
        const QString s = rep.summary();
        for (const char *line : {"vrstica 5:", "vrstica 6:", "vrstica 7:", "vrstica 8:", "vrstica 9:", "vrstica 10:", "vrstica 11:"})
            QVERIFY2(s.contains(QLatin1String(line)), qPrintable(s));
        QVERIFY2(!s.contains(QLatin1String("vrstica 4:")) && !s.contains(QLatin1String("vrstica 13:")), qPrintable(s));
        // what the user reads is Slovene
        QVERIFY2(s.contains(QStringLiteral("vrstica 10: ključ HKEY_CURRENT_USER\\Software\\Drugo ni pod HKEY_CURRENT_USER\\Software\\KQZ")),
                 qPrintable(s));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Dobro"), QStringLiteral("A")).value(), QStringLiteral("1"));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Dobro\\Pod"), QStringLiteral("F")).value(), QStringLiteral("2"));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\Dobro"), QStringLiteral("B")));
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\Drugo")));
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Tuje")));
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Staro")));
    }

    void importWithoutHeaderOrFile()
    {
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/noheader.reg");
        writeFile(file, "[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\"=\"1\"\r\n");
        RegImportReport rep = importRegFile(file, Registry::instance());
        QVERIFY(!rep.ok());
        QCOMPARE(rep.applied, 0);
        QVERIFY(!Registry::instance().keyExists(QStringLiteral("\\Software\\KQZ\\X")));
        rep = importRegFile(env.root() + QStringLiteral("/missing.reg"), Registry::instance());
        QVERIFY(!rep.fileFound);
        QVERIFY(rep.summary().contains(QLatin1String("missing.reg")));
    }

    // A value that the file does not finish is not stored, and the warning names it; the values
    // around it are.
    void unfinishedValuesAreNotStored_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("problem");
        QTest::newRow("continuation at the end of the file") << QByteArray("\"Cut\"=hex:01,02,\\\r\n")
                                                             << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("continuation without a line end") << QByteArray("\"Cut\"=hex:01,02,\\")
                                                         << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("second continuation missing") << QByteArray("\"Cut\"=hex:01,02,\\\r\n  03,04,\\\r\n")
                                                     << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("byte cut in half") << QByteArray("\"Cut\"=hex:01,02,\\\r\n  03,0")
                                          << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("ends on a comma") << QByteArray("\"Cut\"=hex:01,02,") << "vrstica 6: vrednost \"Cut\" ima nepravilne šestnajstiške bajte";
        QTest::newRow("UTF-16 text cut in a character") << QByteArray("\"Cut\"=hex(2):44,00,3a") << "vrstica 6: vrednost \"Cut\" ima nepopolno besedilo";
        QTest::newRow("next key instead of the continuation")
            << QByteArray("\"Cut\"=hex:01,\\\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\Drugi]\r\n\"Po\"=\"1\"\r\n")
            << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
    }

    void unfinishedValuesAreNotStored()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, problem);
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/cut.reg");
        writeFile(file, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n"
                        "\"Pred\"=hex:0a,\\\r\n  0b\r\n" + tail);
        const RegImportReport rep = importRegFile(file, Registry::instance());
        QCOMPARE(rep.problems, QStringList{problem});
        Registry &r = Registry::instance();
        QCOMPARE(r.value(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("Pred"))->bytes, QByteArray("\x0a\x0b"));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("Cut")));
        if (tail.contains("Drugi"))
            QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Drugi"), QStringLiteral("Po")).value_or(QString()), QStringLiteral("1"));
    }

    // A version 5.00 file saved in the system's 8-bit code page is read as code page 1250; one
    // in UTF-8 stays UTF-8; one in UTF-16 without its mark is refused as an unknown encoding.
    void encodingsWithoutMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value"); // empty: refused
        const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"V\"=\"";
        QTest::newRow("code page 1250") << (head + "\xC8\x8A\x8E\xE8\x9A\x9E \x80\"\r\n") << QStringLiteral("ČŠŽčšž €");
        QTest::newRow("UTF-8") << (head + QStringLiteral("ČŠŽčšž €\"\r\n").toUtf8()) << QStringLiteral("ČŠŽčšž €");
        QTest::newRow("ASCII") << (head + "abc\"\r\n") << QStringLiteral("abc");
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        QTest::newRow("UTF-16 without mark") << QByteArray(utf16(QString::fromLatin1(head) + QStringLiteral("x\"\r\n"))) << QString();
    }

    void encodingsWithoutMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        const RegParseResult r = parseRegFile(bytes);
        if (value.isEmpty()) {
            QCOMPARE(r.fault, RegFileFault::UnknownEncoding);
            QVERIFY(r.operations.isEmpty());
            return;
        }
        QCOMPARE(r.problems, QStringList());
        QCOMPARE(r.operations.size(), 2);
        QCOMPARE(r.operations.at(1).value.text, value);
    }

    // One damaged byte in the store's header: nothing is lost. The file is kept aside under a
    // dated name, every value is read from it, and the user is told where the old file is.
    void damagedStoreIsKeptAsideAndRead()
    {
        test::TestEnvironment env;
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        {
            Registry w(env.registryFile());
            QVERIFY(w.writeString(alias, QStringLiteral("PATH"), QStringLiteral("/srv/podatki")));
            QVERIFY(w.writeString(QStringLiteral("\\Software\\KQZ\\Pluvo"), QStringLiteral("Podatki"), QStringLiteral("/srv/p")));
        }
        QFile f(env.registryFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes[10] = '#';
        QVERIFY(f.seek(0));
        f.write(bytes);
        f.close();

        Registry r(env.registryFile());
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Pluvo"), QStringLiteral("Podatki")).value_or(QString()), QStringLiteral("/srv/p"));
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), 1);
        QFile old(env.root() + QLatin1Char('/') + aside.first());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), bytes);
        QCOMPARE(env.dialogs.messages.size(), 1);
        QCOMPARE(env.dialogs.messages.at(0).text,
                 QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral vse nastavitve, ki jih je bilo mogoče "
                                "prebrati, in jih zapisal znova.\nPoškodovana datoteka je shranjena kot\n%2\nNi bilo mogoče prebrati:\n"
                                "vrstica 1: to ni datoteka registra (manjka glava \"REGEDIT4\" ali \"Windows Registry Editor Version 5.00\")")
                     .arg(env.registryFile(), old.fileName()));
        // the store is sound again: read and written without another word
        QVERIFY(r.writeString(alias, QStringLiteral("TYPE"), QStringLiteral("X")));
        Registry again(env.registryFile());
        QCOMPARE(again.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(env.dialogs.messages.size(), 1);
    }

    // A block of the store's file zeroed (as a crash of the disk's cache leaves it): the lines
    // it falls in are lost, every other setting is read; the file is kept aside as above.
    void zeroedBlockLosesOnlyItsLines()
    {
        test::TestEnvironment env;
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        const QString pluvo = QStringLiteral("\\Software\\KQZ\\Pluvo");
        {
            Registry w(env.registryFile());
            QVERIFY(w.writeString(alias, QStringLiteral("PATH"), QStringLiteral("/srv/podatki")));
            QVERIFY(w.writeString(pluvo, QStringLiteral("Arhiv"), QStringLiteral("/srv/arhiv")));
            QVERIFY(w.writeString(pluvo, QStringLiteral("Podatki"), QStringLiteral("/srv/p")));
        }
        QFile f(env.registryFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("/srv/arhiv");
        QVERIFY(at > 0);
        bytes.replace(at, 4, QByteArray(4, '\0'));
        QVERIFY(f.seek(0));
        f.write(bytes);
        f.close();
        const int line = int(bytes.left(at).count('\n')) + 1;

        Registry r(env.registryFile());
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(r.readString(pluvo, QStringLiteral("Podatki")).value_or(QString()), QStringLiteral("/srv/p"));
        QVERIFY(!r.valueExists(pluvo, QStringLiteral("Arhiv")));
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(env.dialogs.messages.size(), 1);
        QVERIFY2(env.dialogs.messages.at(0).text.endsWith(QStringLiteral("Ni bilo mogoče prebrati:\nvrstica %1: poškodovana vrstica (ničelni bajti)").arg(line)),
                 qPrintable(env.dialogs.messages.at(0).text));
        Registry again(env.registryFile());
        QCOMPARE(again.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(env.dialogs.messages.size(), 1);
    }

    // A store that cannot be read at all is never written over.
    void unreadableStoreIsNotOverwritten()
    {
        if (geteuid() == 0)
            QSKIP("the superuser reads any file");
        test::TestEnvironment env;
        writeFile(env.registryFile(), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\"=\"1\"\r\n");
        QVERIFY(QFile::setPermissions(env.registryFile(), QFileDevice::WriteOwner));
        Registry r(env.registryFile());
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
        QVERIFY(!r.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("B"), QStringLiteral("2")));
        QVERIFY(!r.lastError().isEmpty());
        QFile::setPermissions(env.registryFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("A")).value_or(QString()), QStringLiteral("1"));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("B")));
    }

    // Keys nest at most 512 levels; a deeper one is refused with a warning and the rest is read.
    void deepKeysAreRefused_data()
    {
        QTest::addColumn<int>("depth"); // below HKEY_CURRENT_USER\Software\KQZ
        QTest::addColumn<bool>("taken");
        QTest::newRow("510") << 510 << true;
        QTest::newRow("511") << 511 << false;
        QTest::newRow("10 000") << 10000 << false;
    }

    void deepKeysAreRefused()
    {
        QFETCH(int, depth);
        QFETCH(bool, taken);
        test::TestEnvironment env;
        QByteArray key = "HKEY_CURRENT_USER\\Software\\KQZ";
        for (int i = 0; i < depth; ++i)
            key += "\\k";
        writeFile(env.registryFile(), "Windows Registry Editor Version 5.00\r\n\r\n[" + key + "]\r\n\"Globoko\"=\"1\"\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\KQZ\\Plitvo]\r\n\"A\"=\"2\"\r\n");
        Registry r(env.registryFile());
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Plitvo"), QStringLiteral("A")).value_or(QString()), QStringLiteral("2"));
        QCOMPARE(r.valueExists(QString::fromLatin1(key), QStringLiteral("Globoko")), taken);
        if (taken) {
            QVERIFY(env.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(env.dialogs.messages.size(), 1);
            QVERIFY2(env.dialogs.messages.at(0).text.contains(QStringLiteral("vrstica 3: ključ je vgnezden globlje od 512 ravni")),
                     qPrintable(env.dialogs.messages.at(0).text.right(300)));
        }
        // the same rule for an imported file
        const QString file = env.root() + QStringLiteral("/deep.reg");
        writeFile(file, "REGEDIT4\r\n\r\n[" + key + "\\x]\r\n\"B\"=\"3\"\r\n");
        const RegImportReport rep = importRegFile(file, r);
        QCOMPARE(rep.problems.isEmpty(), depth < 510);
    }

    // A key name with a surrogate that has no partner is held and stored alike, so it reads back
    // under the same name.
    void loneSurrogateReadsBackEqual()
    {
        test::TestEnvironment env;
        QString name = QStringLiteral("Ime");
        name += QChar(0xD800);
        name += QStringLiteral("x");
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\") + name +
                             QStringLiteral("]\r\n\"V\"=\"1\"\r\n");
        const QString file = env.root() + QStringLiteral("/s.reg");
        writeFile(file, QByteArray("\xFF\xFE") + QByteArray(utf16(text)));
        Registry &r = Registry::instance();
        QVERIFY(importRegFile(file, r).ok());
        const QStringList held = r.subKeyNames(QStringLiteral("\\Software\\KQZ"));
        QCOMPARE(held.size(), 1);
        Registry fresh(env.registryFile());
        QCOMPARE(fresh.subKeyNames(QStringLiteral("\\Software\\KQZ")), held);
        QCOMPARE(fresh.readString(QStringLiteral("\\Software\\KQZ\\") + held.first(), QStringLiteral("V")).value_or(QString()), QStringLiteral("1"));
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // A NUL in an imported file (REGEDIT4 reads every byte as a letter): in a value's name or text
    // it is held and stored, and the store's file reads back the same at the next start; a key
    // line has no way to write it, so such a key is refused and named, and the rest is taken.
    void nulCharactersReadBackEqual_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");     // empty: refused
        QTest::addColumn<QString>("problem");
        const QString x = QStringLiteral("\\Software\\KQZ\\X");
        QTest::newRow("in a value's name") << raw("[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\0B\"=\"1\"\r\n")
                                           << x << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << QStringLiteral("1") << QString();
        QTest::newRow("in a value's text") << raw("[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"V\"=\"a\0b\"\r\n")
                                           << x << QStringLiteral("V") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
        QTest::newRow("in a key") << raw("[HKEY_CURRENT_USER\\Software\\KQZ\\Y\0Z]\r\n\"V\"=\"1\"\r\n")
                                  << QStringLiteral("\\Software\\KQZ\\Y") + QChar(0) + QStringLiteral("Z") << QStringLiteral("V") << QString()
                                  << QStringLiteral("vrstica 3: nepravilna vrstica ključa");
    }

    void nulCharactersReadBackEqual()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/nul.reg");
        writeFile(file, "REGEDIT4\r\n\r\n" + lines + "[HKEY_CURRENT_USER\\Software\\KQZ\\Po]\r\n\"P\"=\"2\"\r\n");
        Registry &r = Registry::instance();
        const RegImportReport rep = importRegFile(file, r);
        QCOMPARE(rep.problems.value(0), problem);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Po"), QStringLiteral("P")).value_or(QString()), QStringLiteral("2"));
        QCOMPARE(r.readString(key, name).value_or(QString()), text);
        Registry fresh(env.registryFile());
        QCOMPARE(fresh.readString(key, name).value_or(QString()), text);
        QCOMPARE(fresh.readString(QStringLiteral("\\Software\\KQZ\\Po"), QStringLiteral("P")).value_or(QString()), QStringLiteral("2"));
        QVERIFY(QDir(env.root()).entryList({QStringLiteral("*.poskodovana-*")}).isEmpty());
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    void codePage1250RoundTrip()
    {
        const QString s = QStringLiteral("ČŠŽčšžĆćĐđ €");
        bool lossless = false;
        const QByteArray b = toCp1250(s, &lossless);
        QVERIFY(lossless);
        QCOMPARE(b, QByteArray("\xC8\x8A\x8E\xE8\x9A\x9E\xC6\xE6\xD0\xF0\x20\x80"));
        QCOMPARE(fromCp1250(b), s);
        QCOMPARE(toCp1250(QStringLiteral("a€ß漢"), &lossless), QByteArray("a\x80\xDF?"));
        QVERIFY(!lossless);
        QVERIFY(!fitsCp1250(QStringLiteral("漢")));
    }
};

KQZ_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
