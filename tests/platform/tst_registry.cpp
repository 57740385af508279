/*
 * Qt Test cases for the settings store behind Registry, for .reg import through importRegFile and
 * parseRegFile, and for the code page 1250 helpers. Each test sets up a fresh
 * test::TestEnvironment and writes, damages or replaces a store file. It then opens one or more
 * Registry objects on that file and checks the values, the returned errors, the report's problems,
 * the copies kept aside as registry.ini.poskodovana-*, and the messages the environment's dialogs
 * record. A second Registry opened on the same path is the usual proof of what reached the disk.
 * The helpers build a store of 165 values with Slovene letters and find the byte offset of a key
 * or value line, so the damage tests can place bytes exactly and work out which written lines they
 * touch.
 */
#include "codepage.h"
#include "registry.h"
#include "regimport.h"
#include "besidefiles.h"
#include "testenv.h"

#include "../delivery/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <unistd.h>

using namespace kqz;

// Q_OBJECT in a class defined in this .cpp file is why the moc output is included at the very end.
// Each private slot runs as one test, and each slot ending in _data feeds rows to the slot of the
// same name without that suffix.
class TestRegistry : public QObject {
    Q_OBJECT

    // A literal with the NUL bytes it holds.
    template <size_t N>
    static QByteArray raw(const char (&s)[N])
    {
        // N counts the NUL the compiler adds after the literal, so N - 1 is the literal's own
        // length. Passing the length keeps embedded NULs, where the plain const char * constructor
        // stops at the first one; raw("a\0b") gives the three bytes a, NUL, b.
        return QByteArray(s, N - 1);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failed open is recorded as a test failure, but QVERIFY returns only from this helper,
        // so the calling test goes on to its next step.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A marker instead of an empty array keeps a missing or unreadable file from looking like
        // an empty one in the byte-for-byte comparisons that follow.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // A store such as the program leaves: the data directory in a folder with a Slovene name,
    // and many keys with Slovene letters in their values, so that a damage of 4 KB falls among
    // whole keys.
    static QString dataDirectory(const QString &root) { return root + QStringLiteral("/Plače in prispevki/PODATKI"); }
    // Returns SetValue operations only, for Registry::apply. There are five values under the
    // program's key, then 40 window keys with four values each (three texts and one dword), 165
    // values in all. The long texts full of two-byte UTF-8 letters make the file large enough that
    // a 4 KB block of damage spans several whole keys.
    static QList<RegOperation> slovenianStore(const QString &root)
    {
        QList<RegOperation> ops;
        // Each call appends one operation that sets only the name and text, leaving op.value.type
        // at its default. The key goes through normaliseKeyPath, so apply receives it in the
        // normalised form however it is spelled here.
        auto set = [&](const QString &key, const QString &name, const QString &text) {
            RegOperation op;
            op.kind = RegOperation::SetValue;
            op.key = normaliseKeyPath(key);
            op.value.name = name;
            op.value.text = text;
            ops << op;
        };
        // Unlike set, this fills both the typed and the raw type: RegType::DWord, and 4, the
        // Windows registry's REG_DWORD code. The number goes in op.value.number, the field the
        // damage tests compare for every value.
        auto dword = [&](const QString &key, const QString &name, quint32 n) {
            RegOperation op;
            op.kind = RegOperation::SetValue;
            op.key = normaliseKeyPath(key);
            op.value.name = name;
            op.value.type = RegType::DWord;
            op.value.rawType = 4;
            op.value.number = n;
            ops << op;
        };
        const QString program = QStringLiteral("\\Software\\KQZ\\MORVIK2013");
        set(program + QStringLiteral("\\Alias"), QStringLiteral("PATH"), dataDirectory(root));
        set(program + QStringLiteral("\\Alias"), QStringLiteral("TYPE"), QStringLiteral("PARADOX"));
        set(program + QStringLiteral("\\Direktoriji"), QStringLiteral("Podatki"), dataDirectory(root));
        set(program + QStringLiteral("\\Direktoriji"), QStringLiteral("Skupni"), root + QStringLiteral("/Plače in prispevki"));
        set(program + QStringLiteral("\\Nastavitve"), QStringLiteral("Leto"), QStringLiteral("2013"));
        // Names run Okno00 to Okno39, since arg pads with '0' to width 2, so other tests can
        // address a key by the same string, as with Okno05 or Okno38.
        for (int i = 0; i < 40; ++i) {
            const QString key = program + QStringLiteral("\\Pogledi\\Okno%1").arg(i, 2, 10, QLatin1Char('0'));
            set(key, QStringLiteral("Opis"), QStringLiteral("Obračun št. %1: čiščenje žlebov, šivanje, Ćiril Đurić, ŽIGA ČEŠNOVAR – prispevki "
                                                            "za pokojninsko in invalidsko zavarovanje")
                                                 .arg(i));
            set(key, QStringLiteral("Pot"), root + QStringLiteral("/Izvoz/Plače/%1/Dohodnina čez leto").arg(i));
            // Each key gets a different width, 600 for Okno00 up to 639 for Okno39, so a dword
            // read back under the wrong key would not compare equal.
            dword(key, QStringLiteral("Sirina"), quint32(600 + i));
            set(key, QStringLiteral("Zadnji"), QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
        }
        return ops;
    }

    // The byte offsets of each line of the file (0-based lines), with its line end.
    static QList<QPair<qsizetype, qsizetype>> lineRanges(const QByteArray &bytes)
    {
        // Each pair is [start, end) in bytes, with the end just past the line's '\n'. The loop
        // runs while from <= size, so a file ending in '\n' also yields a final empty range. For
        // "a\nb" the ranges are {0,2} and {2,3}; for "a\n" they are {0,2} and {2,2}.
        QList<QPair<qsizetype, qsizetype>> out;
        qsizetype from = 0;
        while (from <= bytes.size()) {
            const qsizetype nl = bytes.indexOf('\n', from);
            const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
            out.append({from, end});
            if (nl < 0)
                break;
            from = end;
        }
        return out;
    }

    // Gives the offset where a key's line starts in a store file or, given a name, where that
    // value's line starts after it. The value search is not bounded by the next key line. It takes
    // the first line starting with "name"= after the key line, which lies within the key for
    // slovenianStore's window keys because each holds the same four names. A missing key gives -1;
    // a missing value gives -1 + 1 = 0, hence the check for an offset above 0 in
    // damageLosesOnlyItsLines.
    static qsizetype offsetOfLine(const QByteArray &bytes, const QString &key, const QString &name)
    {
        // Rebuilds the key line as the store writes it: HKEY_CURRENT_USER, the normalised path,
        // ']' and CR LF. Callers pass paths with a leading backslash, so the match, which the
        // callers assert, needs normaliseKeyPath to drop that backslash.
        const QByteArray keyLine = "[HKEY_CURRENT_USER\\" + normaliseKeyPath(key).toUtf8() + "]\r\n";
        const qsizetype k = bytes.indexOf(keyLine);
        if (k < 0 || name.isEmpty())
            return k;
        // Searching for the '\n' before the quote keeps a name from matching in the middle of
        // another line's text. The + 1 moves the offset from that '\n' to the opening quote of the
        // value line.
        return bytes.indexOf("\n\"" + name.toUtf8() + "\"=", k) + 1;
    }

private slots:
    void keysAndValuesIgnoreCase()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        // Checked before the write, so the keyExists below is known to come from this writeString;
        // the test relies on the environment starting with an empty store.
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013")));
        QVERIFY(r.writeString(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji"), QStringLiteral("Podatki"), QStringLiteral("/d/č")));
        QVERIFY(r.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013")));
        // Lower case, no leading backslash and a trailing backslash still name the same key.
        QVERIFY(r.keyExists(QStringLiteral("software\\kqz\\morvik2013\\DIREKTORIJI\\")));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\morvik2013\\direktoriji"), QStringLiteral("PODATKI")).value(), QStringLiteral("/d/č"));
        // a second writer with another case keeps one value
        QVERIFY(r.writeString(QStringLiteral("\\SOFTWARE\\KQZ\\MORVIK2013\\DIREKTORIJI"), QStringLiteral("podatki"), QStringLiteral("x")));
        // The second write changed the text, not the spelling: the value name is still listed as
        // first written, and so is the key's name below.
        QCOMPARE(r.valueNames(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji")), QStringList{QStringLiteral("Podatki")});
        QCOMPARE(r.subKeyNames(QStringLiteral("\\Software\\KQZ")), QStringList{QStringLiteral("MORVIK2013")});
    }

    void emptyKeysAndValuesExist()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        // A key made by createKey alone exists with no values in it.
        QVERIFY(r.createKey(QStringLiteral("\\Software\\KQZ\\Prazen")));
        QVERIFY(r.keyExists(QStringLiteral("\\Software\\KQZ\\Prazen")));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")));
        // readString tells a missing value from an empty one by returning an empty optional.
        QVERIFY(!r.readString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")).has_value());
        // An empty QString is stored as a value that exists: has_value() turns true and the text
        // read back is empty.
        QVERIFY(r.writeString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X"), QString()));
        QVERIFY(r.readString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")).has_value());
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Prazen"), QStringLiteral("X")).value(), QString());
    }

    void typedReadsRefuseOtherTypes()
    {
        test::TestEnvironment env;
        Registry &r = Registry::instance();
        const QString k = QStringLiteral("\\Software\\KQZ\\T");
        // Three types sit under one key: an integer, a string whose text looks like a number, and
        // a bool. A typed read returns an empty optional for a value of another type instead of
        // converting it, so "1" is not read as an integer and -5 is not read as text.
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
        // Two Registry objects on one file stand for two running programs. The test requires each
        // write by one to show in the other's next read, in both directions.
        Registry a(env.registryFile());
        Registry b(env.registryFile());
        QVERIFY(a.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V"), QStringLiteral("1")));
        QCOMPARE(b.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V")).value(), QStringLiteral("1"));
        QVERIFY(b.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V"), QStringLiteral("2")));
        QCOMPARE(a.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V")).value(), QStringLiteral("2"));
        // Deleting the parent key takes its subkey with it, as the other object sees.
        QVERIFY(a.deleteKey(QStringLiteral("\\Software\\KQZ")));
        QVERIFY(!b.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
    }

    void failedWriteIsReported()
    {
        test::TestEnvironment env;
        // A plain file named 'plain' makes the store's path pass through a file as if it were a
        // folder, so the store's file cannot be created there.
        writeFile(env.root() + QStringLiteral("/plain"), "x");
        Registry r(env.root() + QStringLiteral("/plain/registry.ini"));
        // The write fails and lastError carries the reason. The value is not left in memory
        // either, since keyExists stays false afterwards.
        QVERIFY(!r.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("V"), QStringLiteral("1")));
        QVERIFY(!r.lastError().isEmpty());
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
    }

    void importsTheFormats_data()
    {
        // Three rows hold the same body: a comment line, a key, a string with escaped backslashes
        // and quotes, the default value '@', a dword, and a hex value continued onto a second line
        // by a trailing backslash.
        QTest::addColumn<QByteArray>("bytes");
        const QString body = QStringLiteral(
            "\r\n; comment\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\Uvoz]\r\n"
            "\"Pot\"=\"C:\\\\Program Files\\\\KQZ\\\\Čž \\\"x\\\"\"\r\n"
            "@=\"privzeto\"\r\n"
            "\"Stevec\"=dword:0000002a\r\n"
            "\"Bin\"=hex:01,02,\\\r\n  03\r\n");
        // REGEDIT4 files are read in code page 1250, so the body is encoded with toCp1250; the
        // ASCII header is prepended unchanged.
        QTest::newRow("REGEDIT4 in code page 1250") << (QByteArray("REGEDIT4\r\n") + toCp1250(body));
        QStringEncoder enc(QStringEncoder::Utf16LE);
        // Version 5 in UTF-16LE starts with the byte-order mark FF FE. The encoder is not asked to
        // write a mark, so the mark is prepended by hand.
        QTest::newRow("version 5 in UTF-16LE") << (QByteArray("\xFF\xFE") + QByteArray(enc(QStringLiteral("Windows Registry Editor Version 5.00\r\n") + body)));
        // The same text in UTF-8 carries no mark, so the file itself does not announce its
        // encoding.
        QTest::newRow("version 5 in UTF-8") << (QStringLiteral("Windows Registry Editor Version 5.00\r\n") + body).toUtf8();
    }

    void importsTheFormats()
    {
        QFETCH(QByteArray, bytes);
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/u.reg");
        writeFile(file, bytes);
        // Imports into the shared instance; if the report is not ok, summary() becomes the failure
        // message.
        const RegImportReport rep = importRegFile(file, Registry::instance());
        QVERIFY2(rep.ok(), qPrintable(rep.summary()));
        Registry &r = Registry::instance();
        const QString k = QStringLiteral("\\Software\\KQZ\\Uvoz");
        // In the file each backslash is doubled and each quote escaped. Read back, they are single
        // characters, and the Slovene letters come back the same from code page 1250, UTF-16 and
        // UTF-8 alike.
        QCOMPARE(r.readString(k, QStringLiteral("Pot")).value(), QStringLiteral("C:\\Program Files\\KQZ\\Čž \"x\""));
        // An empty name reads the key's default value, the one the file writes as @=.
        QCOMPARE(r.readString(k, QString()).value(), QStringLiteral("privzeto"));
        // dword:0000002a is hexadecimal: 2 × 16 + 10 = 42.
        QCOMPARE(r.readInteger(k, QStringLiteral("Stevec")).value(), 42);
        // The continuation joins the bytes across lines: 01,02 on the first line and 03 on the
        // next give three bytes.
        QCOMPARE(r.value(k, QStringLiteral("Bin"))->bytes, QByteArray("\x01\x02\x03", 3));
    }

    void importRefusesBadLinesAndForeignKeys()
    {
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/bad.reg");
        // The number comments count the file's lines with the header as 1, the same numbering the
        // report's 'vrstica' entries use.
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
        // Staro is written before the import, so the deletion line at the end of the file has
        // something to remove and its effect can be seen.
        QVERIFY(r.writeString(QStringLiteral("\\Software\\KQZ\\Staro"), QStringLiteral("Z"), QStringLiteral("1")));
        const RegImportReport rep = importRegFile(file, r);
        QVERIFY(rep.fileFound);
        QVERIFY(!rep.ok());
        const QString s = rep.summary();
        // A refused key costs its values too, and each is named. The value under the foreign root
        // and the one outside the program's key appear as problems of their own rather than being
        // skipped silently.
        for (const char *line : {"vrstica 5:", "vrstica 6:", "vrstica 7:", "vrstica 8:", "vrstica 9:", "vrstica 10:", "vrstica 11:"})
            QVERIFY2(s.contains(QLatin1String(line)), qPrintable(s));
        // The good value lines around the bad ones are not reported, so one bad line does not
        // spoil the key it is in.
        QVERIFY2(!s.contains(QLatin1String("vrstica 4:")) && !s.contains(QLatin1String("vrstica 13:")), qPrintable(s));
        // what the user reads is Slovene
        QVERIFY2(s.contains(QStringLiteral("vrstica 10: ključ HKEY_CURRENT_USER\\Software\\Drugo ni pod HKEY_CURRENT_USER\\Software\\KQZ")),
                 qPrintable(s));
        // The values that were taken are stored even though the report as a whole is not ok.
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Dobro"), QStringLiteral("A")).value(), QStringLiteral("1"));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Dobro\\Pod"), QStringLiteral("F")).value(), QStringLiteral("2"));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\Dobro"), QStringLiteral("B")));
        // Refused keys are not created, not even as empty keys.
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\Drugo")));
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Tuje")));
        // The deletion line at the end was carried out in a file that also had errors.
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\Staro")));
    }

    void importWithoutHeaderOrFile()
    {
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/noheader.reg");
        // A file without a header line is refused as a whole: applied stays 0, and not even its
        // valid key is created.
        writeFile(file, "[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\"=\"1\"\r\n");
        RegImportReport rep = importRegFile(file, Registry::instance());
        QVERIFY(!rep.ok());
        QCOMPARE(rep.applied, 0);
        QVERIFY(!Registry::instance().keyExists(QStringLiteral("\\Software\\KQZ\\X")));
        // fileFound tells a missing file apart, and the summary names the file that was sought.
        rep = importRegFile(env.root() + QStringLiteral("/missing.reg"), Registry::instance());
        QVERIFY(!rep.fileFound);
        QVERIFY(rep.summary().contains(QLatin1String("missing.reg")));
    }

    // A value that the file does not finish is not stored, and the warning names it; the values
    // around it are.
    void unfinishedValuesAreNotStored_data()
    {
        // The base file ends with Pred, a hex value finished over its fourth and fifth lines.
        // Every tail therefore starts on the sixth line, which each expected problem names.
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("problem");
        // These are four ways the file can end before a continued value is done: after a backslash
        // and CR LF, after a backslash with no line end, after a second continuation, and inside a
        // byte.
        QTest::newRow("continuation at the end of the file") << QByteArray("\"Cut\"=hex:01,02,\\\r\n")
                                                             << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("continuation without a line end") << QByteArray("\"Cut\"=hex:01,02,\\")
                                                         << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("second continuation missing") << QByteArray("\"Cut\"=hex:01,02,\\\r\n  03,04,\\\r\n")
                                                     << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        QTest::newRow("byte cut in half") << QByteArray("\"Cut\"=hex:01,02,\\\r\n  03,0")
                                          << "vrstica 6: vrednost \"Cut\" je nedokončana (datoteka se konča sredi vrednosti)";
        // A trailing comma with no backslash is not a continuation. The value ends there with a
        // malformed hex list, so the problem differs from the rows above.
        QTest::newRow("ends on a comma") << QByteArray("\"Cut\"=hex:01,02,") << "vrstica 6: vrednost \"Cut\" ima nepravilne šestnajstiške bajte";
        // hex(2) holds UTF-16 text, two bytes per code unit; three bytes leave half a character,
        // which is reported as incomplete text.
        QTest::newRow("UTF-16 text cut in a character") << QByteArray("\"Cut\"=hex(2):44,00,3a") << "vrstica 6: vrednost \"Cut\" ima nepopolno besedilo";
        // A key line where the continuation should be leaves the value unfinished, while the key
        // and value after it are still read.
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
        // Each row has exactly one problem, so the cut value spoils neither Pred nor the lines
        // after it.
        QCOMPARE(rep.problems, QStringList{problem});
        Registry &r = Registry::instance();
        // Pred, continued and finished before the tail, keeps both of its bytes.
        QCOMPARE(r.value(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("Pred"))->bytes, QByteArray("\x0a\x0b"));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("Cut")));
        // Only the row whose tail goes on into the key Drugi has a value after the cut one to
        // check.
        if (tail.contains("Drugi"))
            QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Drugi"), QStringLiteral("Po")).value_or(QString()), QStringLiteral("1"));
    }

    // A version 5.00 file saved in the system's 8-bit code page is read as code page 1250; one
    // in UTF-8 stays UTF-8; one in UTF-16 without its mark is refused as an unknown encoding.
    void encodingsWithoutMark_data()
    {
        // Every row is a version 5.00 file with no byte-order mark.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value"); // empty: refused
        const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"V\"=\"";
        // Written in code page 1250, these bytes must read back as the same letters the UTF-8 row
        // writes.
        QTest::newRow("code page 1250") << (head + "\xC8\x8A\x8E\xE8\x9A\x9E \x80\"\r\n") << QStringLiteral("ČŠŽčšž €");
        QTest::newRow("UTF-8") << (head + QStringLiteral("ČŠŽčšž €\"\r\n").toUtf8()) << QStringLiteral("ČŠŽčšž €");
        // Pure ASCII gives the same text whichever of the two encodings is chosen.
        QTest::newRow("ASCII") << (head + "abc\"\r\n") << QStringLiteral("abc");
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        // fromLatin1 keeps the ASCII head unchanged before encoding. Unmarked UTF-16 of ASCII text
        // has a NUL byte in every code unit, and such a file must be refused rather than read.
        QTest::newRow("UTF-16 without mark") << QByteArray(utf16(QString::fromLatin1(head) + QStringLiteral("x\"\r\n"))) << QString();
    }

    void encodingsWithoutMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        // The one-argument parseRegFile applies the rules for imported files; tests that pass true
        // as a second argument get the stricter rules of the store's own file.
        const RegParseResult r = parseRegFile(bytes);
        if (value.isEmpty()) {
            // A refused encoding is a fault of the whole file, so no operation at all comes out of
            // it.
            QCOMPARE(r.fault, RegFileFault::UnknownEncoding);
            QVERIFY(r.operations.isEmpty());
            return;
        }
        QCOMPARE(r.problems, QStringList());
        // Operation 0 is the CreateKey for the key line and operation 1 is the value, so two
        // operations and no problems mean the value line was read whole.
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
            // The writer is destroyed at the end of this block, before the file is changed
            // underneath it.
            Registry w(env.registryFile());
            QVERIFY(w.writeString(alias, QStringLiteral("PATH"), QStringLiteral("/srv/podatki")));
            QVERIFY(w.writeString(QStringLiteral("\\Software\\KQZ\\Pluvo"), QStringLiteral("Podatki"), QStringLiteral("/srv/p")));
        }
        QFile f(env.registryFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Byte 10 lies in the file's first line, as the expected message about the missing header
        // shows. The length stays the same, so writing from offset 0 replaces the file's bytes in
        // place.
        bytes[10] = '#';
        QVERIFY(f.seek(0));
        f.write(bytes);
        f.close();

        Registry r(env.registryFile());
        // Both values still read although the header is gone, because the lines after it are taken
        // on their own.
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Pluvo"), QStringLiteral("Podatki")).value_or(QString()), QStringLiteral("/srv/p"));
        // Exactly one copy is kept aside, and it holds the damaged bytes exactly as they were.
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), 1);
        QFile old(env.root() + QLatin1Char('/') + aside.first());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), bytes);
        QCOMPARE(env.dialogs.messages.size(), 1);
        // The message names both the store and the copy, filled in by arg in that order, and lists
        // the one line that could not be read.
        QCOMPARE(env.dialogs.messages.at(0).text,
                 QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral vse nastavitve, ki jih je bilo mogoče "
                                "prebrati, in jih zapisal znova.\nPoškodovana datoteka je shranjena kot\n%2\nNi bilo mogoče prebrati:\n"
                                "vrstica 1: to ni datoteka registra (manjka glava \"REGEDIT4\" ali \"Windows Registry Editor Version 5.00\")")
                     .arg(env.registryFile(), old.fileName()));
        // the store is sound again: read and written without another word
        QVERIFY(r.writeString(alias, QStringLiteral("TYPE"), QStringLiteral("X")));
        // A fresh object still sees PATH and adds no message, so the damage is reported once and
        // not again.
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
        // Four bytes of /srv/arhiv become NUL. The replacement has the same length, so every later
        // offset stays where it was.
        bytes.replace(at, 4, QByteArray(4, '\0'));
        QVERIFY(f.seek(0));
        f.write(bytes);
        f.close();
        const int line = int(bytes.left(at).count('\n')) + 1;

        Registry r(env.registryFile());
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(r.readString(pluvo, QStringLiteral("Podatki")).value_or(QString()), QStringLiteral("/srv/p"));
        // Podatki, in the same key as the damaged value, still reads; only the damaged line,
        // Arhiv, is lost.
        QVERIFY(!r.valueExists(pluvo, QStringLiteral("Arhiv")));
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(env.dialogs.messages.size(), 1);
        // The message ends with the one unread line, and its reason names NUL bytes.
        QVERIFY2(env.dialogs.messages.at(0).text.endsWith(QStringLiteral("Ni bilo mogoče prebrati:\nvrstica %1: poškodovana vrstica (ničelni bajti)").arg(line)),
                 qPrintable(env.dialogs.messages.at(0).text));
        Registry again(env.registryFile());
        QCOMPARE(again.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QCOMPARE(env.dialogs.messages.size(), 1);
    }

    // A store that cannot be read at all is never written over.
    void unreadableStoreIsNotOverwritten()
    {
        // Permission bits do not stop the superuser, so an unreadable file cannot be made there
        // and the test is skipped.
        if (geteuid() == 0)
            QSKIP("the superuser reads any file");
        test::TestEnvironment env;
        writeFile(env.registryFile(), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\"=\"1\"\r\n");
        // The owner may write but not read, so the store's file exists but cannot be read.
        QVERIFY(QFile::setPermissions(env.registryFile(), QFileDevice::WriteOwner));
        Registry r(env.registryFile());
        // Nothing is read, and the write is refused as well, so settings that were never read are
        // not replaced.
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
        QVERIFY(!r.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("B"), QStringLiteral("2")));
        QVERIFY(!r.lastError().isEmpty());
        // With reading allowed again, the same object reads A, so the earlier failure was not kept
        // for good. B, from the refused write, reached neither the file nor memory.
        QFile::setPermissions(env.registryFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("A")).value_or(QString()), QStringLiteral("1"));
        QVERIFY(!r.valueExists(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("B")));
    }

    // Keys nest at most 512 levels; a deeper one is refused with a warning and the rest is read.
    void deepKeysAreRefused_data()
    {
        QTest::addColumn<int>("depth"); // below HKEY_CURRENT_USER\Software\KQZ
        QTest::addColumn<bool>("taken");
        // The rows sit on both sides of the limit: 510 levels below the program's key are taken,
        // 511 are refused, and 10 000 shows that a far deeper key is refused the same way.
        QTest::newRow("510") << 510 << true;
        QTest::newRow("511") << 511 << false;
        QTest::newRow("10 000") << 10000 << false;
    }

    void deepKeysAreRefused()
    {
        QFETCH(int, depth);
        QFETCH(bool, taken);
        test::TestEnvironment env;
        // The deep key is built from 'k' parts under the full root name and lands on the store
        // file's third line. A shallow key, Plitvo, follows and must be read whatever happens to
        // the deep one.
        QByteArray key = "HKEY_CURRENT_USER\\Software\\KQZ";
        for (int i = 0; i < depth; ++i)
            key += "\\k";
        writeFile(env.registryFile(), "Windows Registry Editor Version 5.00\r\n\r\n[" + key + "]\r\n\"Globoko\"=\"1\"\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\KQZ\\Plitvo]\r\n\"A\"=\"2\"\r\n");
        Registry r(env.registryFile());
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Plitvo"), QStringLiteral("A")).value_or(QString()), QStringLiteral("2"));
        // This path starts with HKEY_CURRENT_USER, and the test requires valueExists to take it as
        // the same key.
        QCOMPARE(r.valueExists(QString::fromLatin1(key), QStringLiteral("Globoko")), taken);
        if (taken) {
            // A key within the limit is not damage, so no message is shown.
            QVERIFY(env.dialogs.messages.isEmpty());
        } else {
            // A refused deep key gives one message naming the file's third line; right(300) puts
            // only the message's end into the failure output.
            QCOMPARE(env.dialogs.messages.size(), 1);
            QVERIFY2(env.dialogs.messages.at(0).text.contains(QStringLiteral("vrstica 3: ključ je vgnezden globlje od 512 ravni")),
                     qPrintable(env.dialogs.messages.at(0).text.right(300)));
        }
        // the same rule for an imported file
        const QString file = env.root() + QStringLiteral("/deep.reg");
        // The imported key adds one level, \x, under the deep one. At depth 510 that makes 511
        // levels, which is refused, so problems are empty only for depths below 510.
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
        // 0xD800 is a high surrogate with no low surrogate after it, so the name is not valid
        // UTF-16.
        name += QChar(0xD800);
        name += QStringLiteral("x");
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\") + name +
                             QStringLiteral("]\r\n\"V\"=\"1\"\r\n");
        const QString file = env.root() + QStringLiteral("/s.reg");
        writeFile(file, QByteArray("\xFF\xFE") + QByteArray(utf16(text)));
        Registry &r = Registry::instance();
        QVERIFY(importRegFile(file, r).ok());
        // The name held after import is compared with the one a fresh object reads from the
        // store's file, rather than with the name built above. The test therefore asks only that
        // the held name survives writing and reading unchanged.
        const QStringList held = r.subKeyNames(QStringLiteral("\\Software\\KQZ"));
        QCOMPARE(held.size(), 1);
        Registry fresh(env.registryFile());
        QCOMPARE(fresh.subKeyNames(QStringLiteral("\\Software\\KQZ")), held);
        QCOMPARE(fresh.readString(QStringLiteral("\\Software\\KQZ\\") + held.first(), QStringLiteral("V")).value_or(QString()), QStringLiteral("1"));
        // No message is shown, so the file written with that name was not taken as damaged.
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
        // raw keeps the NUL inside the literal; converting the literal as a plain C string would
        // end the line at that NUL.
        QTest::newRow("in a value's name") << raw("[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\0B\"=\"1\"\r\n")
                                           << x << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << QStringLiteral("1") << QString();
        QTest::newRow("in a value's text") << raw("[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"V\"=\"a\0b\"\r\n")
                                           << x << QStringLiteral("V") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
        // A NUL in a key line is refused as an invalid key line, and this row's key and name then
        // read as empty text.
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
        // Po follows every row's lines, so each row also checks that a refused key does not stop
        // the rest of the file.
        writeFile(file, "REGEDIT4\r\n\r\n" + lines + "[HKEY_CURRENT_USER\\Software\\KQZ\\Po]\r\n\"P\"=\"2\"\r\n");
        Registry &r = Registry::instance();
        const RegImportReport rep = importRegFile(file, r);
        // value(0) gives an empty string when there are no problems, which matches the rows that
        // expect none.
        QCOMPARE(rep.problems.value(0), problem);
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\Po"), QStringLiteral("P")).value_or(QString()), QStringLiteral("2"));
        QCOMPARE(r.readString(key, name).value_or(QString()), text);
        // A fresh object rereads the store's file, so the NUL must survive being written and read
        // back. The absence of a copy kept aside and of a message shows the file was not taken as
        // damaged.
        Registry fresh(env.registryFile());
        QCOMPARE(fresh.readString(key, name).value_or(QString()), text);
        QCOMPARE(fresh.readString(QStringLiteral("\\Software\\KQZ\\Po"), QStringLiteral("P")).value_or(QString()), QStringLiteral("2"));
        QVERIFY(QDir(env.root()).entryList({QStringLiteral("*.poskodovana-*")}).isEmpty());
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // A write that does not reach the disk whole is refused: the store stays byte for byte as it
    // was, and the caller hears why, as every writer of the program names a full disk.
    void fullDiskWriteIsRefused_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<int>("views");   // further keys with long values: the store's size
        QTest::newRow("a page left") << qint64(4096) << 0;
        QTest::newRow("nothing left") << qint64(0) << 0;
        // With 250 extra keys the store grows to about 120 KB, well above the 40 KB left.
        QTest::newRow("40 KB left, a store of 120 KB") << qint64(40960) << 250;
    }

    void fullDiskWriteIsRefused()
    {
        QFETCH(qint64, free);
        QFETCH(int, views);
        test::TestEnvironment env;
        // test::SmallDisk provides a small file system that can be filled without filling the real
        // disk; where none can be mounted, the test is skipped.
        test::SmallDisk disk(512);
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        const QString file = disk.path(QStringLiteral("registry.ini"));
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        QList<RegOperation> ops = slovenianStore(env.root());
        // Each extra key copies the last operation, Okno39's Zadnji value, under a new key given
        // without a leading backslash. Its text is 200 copies of U+017E, a letter two bytes long
        // in UTF-8.
        for (int i = 0; i < views; ++i) {
            RegOperation op = ops.last();
            op.key = QStringLiteral("Software\\KQZ\\MORVIK2013\\Pogledi\\Dodatno%1").arg(i);
            op.value.text = QString(200, QChar(0x17E));
            ops << op;
        }
        // The store is written while the disk still has room, before it is filled.
        QVERIFY(Registry(file).apply(ops));
        const QByteArray before = readFile(file);
        // Each extra value is 200 two-byte letters, so 400 bytes. With 250 keys the file must
        // exceed 8192 + 100 000 bytes; without them, slovenianStore alone must exceed 8192.
        QVERIFY(before.size() > 8192 + views * 400);
        QVERIFY(disk.fillLeaving(free));

        const QString expected = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: Na disku ni več prostora.").arg(file);
        Registry r(file);
        // Without extra keys the new value is 20 000 two-byte letters, 40 000 bytes, far more than
        // a page or nothing. With them a short value is enough, since the file as a whole is
        // larger than the 40 KB left.
        QVERIFY(!r.writeString(alias, QStringLiteral("Opomba"), QString(views ? 10 : 20000, QChar(0x10D))));
        // The error names the file and a full disk; the same text comes back inside the import
        // report below.
        QCOMPARE(r.lastError(), expected);
        // The file is unchanged to the byte, and the refused value is not kept in memory either.
        QCOMPARE(readFile(file), before);
        QVERIFY(!r.valueExists(alias, QStringLiteral("Opomba")));
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        // nothing half-written is left beside it
        QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("registry.ini")}));

        // an import, as the first start runs it: its report says so
        const QString reg = env.root() + QStringLiteral("/u.reg");
        // The import's one value cannot be stored on the full disk, so the report holds a single
        // problem: the store's write error behind a prefix.
        writeFile(reg, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\MORVIK2013\\Direktoriji]\r\n\"URLVerzija\"=\"" +
                           QByteArray(20000, 'x') + "\"\r\n");
        const RegImportReport rep = importRegFile(reg, r);
        QVERIFY(!rep.ok());
        QCOMPARE(rep.problems, QStringList{QStringLiteral("nastavitev ni bilo mogoče zapisati: ") + expected});
        QCOMPARE(readFile(file), before);

        // room again: the same write goes through, and every value is there
        QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
        QVERIFY(r.writeString(alias, QStringLiteral("Opomba"), QStringLiteral("čž")));
        Registry fresh(file);
        QCOMPARE(fresh.readString(alias, QStringLiteral("Opomba")).value_or(QString()), QStringLiteral("čž"));
        QCOMPARE(fresh.readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        // None of this counts as damage, so no message was shown.
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // A write that would make the file larger than the program reads back is refused, saying so
    // (not a full disk: the disk has room); the file stays as it was. Held writes are refused the
    // same.
    void writePastTheReadCapIsRefused()
    {
        test::TestEnvironment env;
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        const QString views = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Pogledi\\Velik");
        QVERIFY(Registry(env.registryFile()).apply(slovenianStore(env.root())));
        Registry r(env.registryFile());
        // One value of kMaxFileSize - 64 KB characters brings the file close to the read limit
        // while the whole store still fits under it.
        QVERIFY(r.writeString(views, QStringLiteral("A"), QString(int(Registry::kMaxFileSize - 64 * 1024), QLatin1Char('x'))));
        const QByteArray before = readFile(env.registryFile());
        QVERIFY(before.size() <= Registry::kMaxFileSize);
        // The message gives the new size and the limit in MB. The disk has room, so the reason is
        // not the full-disk one.
        const QString expected = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: Datoteka bi postala prevelika (17 MB, "
                                                "program bere največ 16 MB).")
                                     .arg(env.registryFile());
        // The same write is refused twice, first directly and then while writes are held. A held
        // write that would pass the limit is refused when made, releaseHeldWrites still succeeds,
        // and the file stays as it was both times.
        for (const bool held : {false, true}) {
            if (held)
                r.holdWrites();
            QVERIFY(!r.writeString(views, QStringLiteral("B"), QString(128 * 1024, QLatin1Char('y'))));
            QCOMPARE(r.lastError(), expected);
            QVERIFY(r.releaseHeldWrites());
            QCOMPARE(readFile(env.registryFile()), before);
        }
        // a write that keeps within it still goes through, and the file reads back
        QVERIFY(r.writeString(alias, QStringLiteral("Opomba"), QStringLiteral("čž")));
        QCOMPARE(Registry(env.registryFile()).readString(views, QStringLiteral("A")).value_or(QString()).size(),
                 qsizetype(Registry::kMaxFileSize - 64 * 1024));
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // Held writes: reads see them at once, the file only when they are released; dropped, the
    // file is byte for byte as it was. A damaged file is kept aside and told about once, and
    // mended only when the writes are released.
    void heldWritesReachTheFileOnlyWhenReleased_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("release");
        QTest::newRow("whole, released") << false << true;
        QTest::newRow("whole, dropped") << false << false;
        QTest::newRow("damaged, released") << true << true;
        QTest::newRow("damaged, dropped") << true << false;
    }

    void heldWritesReachTheFileOnlyWhenReleased()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, release);
        test::TestEnvironment env;
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        const QString okno = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Pogledi\\Okno05");
        QVERIFY(Registry(env.registryFile()).apply(slovenianStore(env.root())));
        QByteArray bytes = readFile(env.registryFile());
        // 0xFF lands 12 bytes into Okno05's Opis line, past the 8 bytes of "Opis"=" and so inside
        // the text, which makes that line invalid UTF-8.
        if (damaged)
            bytes[offsetOfLine(bytes, okno, QStringLiteral("Opis")) + 12] = char(0xFF);
        writeFile(env.registryFile(), bytes);

        Registry r(env.registryFile());
        // From here on, writes stay with this object until they are released or dropped.
        r.holdWrites();
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        QVERIFY(r.writeString(alias, QStringLiteral("PATH"), QStringLiteral("/srv/podatki")));
        QVERIFY(r.createKey(QStringLiteral("\\Software\\KQZ\\Nov")));
        // Reads through the same object see held writes at once, while the file stays byte for
        // byte as before.
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
        QVERIFY(r.keyExists(QStringLiteral("\\Software\\KQZ\\Nov")));
        QCOMPARE(readFile(env.registryFile()), bytes);
        // A damaged file is already copied aside and reported once it has been read with writes
        // held, before anything is written.
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), damaged ? 1 : 0);
        if (damaged)
            QCOMPARE(readFile(env.root() + QLatin1Char('/') + aside.first()), bytes);
        QCOMPARE(env.dialogs.messages.size(), damaged ? 1 : 0);

        if (release) {
            // Released, the held write and new key reach the file. The damaged key keeps its sound
            // Zadnji value and loses Opis, and no second copy is made.
            QVERIFY(r.releaseHeldWrites());
            Registry fresh(env.registryFile());
            QCOMPARE(fresh.readString(alias, QStringLiteral("PATH")).value_or(QString()), QStringLiteral("/srv/podatki"));
            QVERIFY(fresh.keyExists(QStringLiteral("\\Software\\KQZ\\Nov")));
            QCOMPARE(fresh.readString(okno, QStringLiteral("Zadnji")).value_or(QString()), QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
            QCOMPARE(fresh.valueExists(okno, QStringLiteral("Opis")), !damaged);
            QCOMPARE(QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")}), aside);
        } else {
            // Dropped, the file stays as it was, and the copy kept aside for a damaged file is
            // gone again, as the empty list shows.
            r.dropHeldWrites();
            QCOMPARE(readFile(env.registryFile()), bytes);
            QCOMPARE(QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")}), QStringList());
        }
        // the damage was told once, whatever came after
        QCOMPARE(env.dialogs.messages.size(), damaged ? 1 : 0);
    }

    // A damaged store on a full disk: its bytes cannot be kept aside, so it is not written over;
    // the program reads what it can and says why it cannot mend the file. With room again the
    // bytes that were read are kept aside first, then the store is mended.
    void damagedStoreOnFullDiskIsNotRewritten()
    {
        test::TestEnvironment env;
        // The disk is filled below to nothing left, so no copy of the damaged file can be made.
        test::SmallDisk disk(256);
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        const QString file = disk.path(QStringLiteral("registry.ini"));
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        const QString okno = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Pogledi\\Okno07");
        QVERIFY(Registry(file).apply(slovenianStore(env.root())));
        QByteArray bytes = readFile(file);
        // The damage goes 12 bytes into Okno07's Opis line, inside its text, as in
        // heldWritesReachTheFileOnlyWhenReleased.
        const qsizetype at = offsetOfLine(bytes, okno, QStringLiteral("Opis")) + 12;
        bytes[at] = char(0xFF);
        writeFile(file, bytes);
        // The file's line of the damaged byte, counted from 1, which the message must name.
        const int line = int(bytes.left(at).count('\n')) + 1;
        QVERIFY(disk.fillLeaving(0));

        Registry r(file);
        // Reading works on the full disk: PATH and Okno07's sound Zadnji read, while the damaged
        // Opis does not.
        QCOMPARE(r.readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        QVERIFY(!r.valueExists(okno, QStringLiteral("Opis")));
        QCOMPARE(r.readString(okno, QStringLiteral("Zadnji")).value_or(QString()), QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
        // The store is not rewritten, since without a copy kept aside a rewrite would lose the
        // damaged bytes.
        QCOMPARE(readFile(file), bytes);
        // One message names the file and the damaged line, and says the file is read but not
        // written while the disk is full.
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana, na stran pa je ni mogoče shraniti. Program "
                                                                 "iz nje bere, kar se da prebrati, vanjo pa ne piše.\nNa disku ni več prostora.\n"
                                                                 "Ni bilo mogoče prebrati:\nvrstica %2: poškodovana vrstica (neveljavni bajti)")
                                                      .arg(file)
                                                      .arg(line)});
        // Writes are refused with the full-disk error for as long as the damaged store cannot be
        // copied aside.
        QVERIFY(!r.writeString(alias, QStringLiteral("TYPE"), QStringLiteral("X")));
        QCOMPARE(r.lastError(), QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: Na disku ni več prostora.").arg(file));
        QCOMPARE(readFile(file), bytes);
        // Only the filler and the store are on the disk, so no partial copy is left behind.
        QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("registry.ini")}));

        QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
        // Messages are cleared so that the count below covers only what the new object reports.
        env.dialogs.clear();
        // With room again, a new object keeps the damaged bytes aside first, reports once, and
        // then mends the store, whose bytes now differ from the damaged ones.
        Registry again(file);
        QCOMPARE(again.readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        const QStringList aside = QDir(disk.path(QString())).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(disk.path(aside.first())), bytes);
        QCOMPARE(env.dialogs.messages.size(), 1);
        QVERIFY(readFile(file) != bytes);
    }

    // Damage in a store whose values hold Slovene letters. Each line is decoded on its own, so
    // the damaged lines are lost and every other value reads back exactly, letters and data
    // directory included. Damage that may have hidden a key line (a zeroed block) also costs
    // the values after it up to the next key line: their key is not known, and they are named
    // as unread, never read into the key before the block.
    void damageLosesOnlyItsLines_data()
    {
        QTest::addColumn<QString>("key");      // the line where the damage starts: a key line,
        QTest::addColumn<QString>("name");     // or the value of that name in the key
        QTest::addColumn<QByteArray>("within"); // from the first byte of these in the line ("" = line start)
        QTest::addColumn<int>("shift");        // bytes on from there
        QTest::addColumn<int>("length");
        QTest::addColumn<char>("fill");
        QTest::addColumn<bool>("keyGoesOn");   // the damage stays within one value line
        const QString okno = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Pogledi\\Okno%1");
        // 0xFF goes two bytes on from "Obra" in Okno07's Opis, within one value line, so the key
        // goes on and only that value is lost.
        QTest::newRow("0xFF in a value") << okno.arg(QStringLiteral("07")) << QStringLiteral("Opis") << QByteArray("Obra") << 2 << 1
                                         << char(0xFF) << true;
        // Č is two bytes in UTF-8; shift 1 hits its second byte.
        QTest::newRow("0xFF in the second byte of a letter")
            << okno.arg(QStringLiteral("09")) << QStringLiteral("Zadnji") << QByteArray("Čuk") << 1 << 1 << char(0xFF) << true;
        // Shift 0 hits the first byte of the two-byte letter č.
        QTest::newRow("0xFF in the first byte of a letter")
            << okno.arg(QStringLiteral("11")) << QStringLiteral("Pot") << QByteArray("če") << 0 << 1 << char(0xFF) << true;
        // A single NUL at the start of that word, which is also within one value line.
        QTest::newRow("NUL in a value") << okno.arg(QStringLiteral("13")) << QStringLiteral("Opis") << QByteArray("ŽIGA") << 0 << 1 << char(0)
                                        << true;
        // 4 KB of NULs from the start of Okno05's Pot line run over several lines and key lines,
        // so keyGoesOn is false.
        QTest::newRow("4 KB zeroed from a line start") << okno.arg(QStringLiteral("05")) << QStringLiteral("Pot") << QByteArray() << 0
                                                       << 4096 << char(0) << false;
        // An empty name makes offsetOfLine return the key line itself, so the block starts at
        // Okno15's key line.
        QTest::newRow("4 KB zeroed from a key line's start") << okno.arg(QStringLiteral("15")) << QString() << QByteArray() << 0 << 4096
                                                             << char(0) << false;
        // With shift 1 the block starts at the second byte of the word's first two-byte letter.
        QTest::newRow("4 KB zeroed from inside a two-byte letter")
            << okno.arg(QStringLiteral("12")) << QStringLiteral("Opis") << QByteArray("čiščenje") << 1 << 4096 << char(0) << false;
        QTest::newRow("4 KB zeroed over a key line")
            << okno.arg(QStringLiteral("20")) << QStringLiteral("Zadnji") << QByteArray("Đor") << 0 << 4096 << char(0) << false;
        // 100 bytes from "Ana" in Okno25's last value run past its line end into the key line that
        // follows.
        QTest::newRow("100 bytes zeroed over a key line")
            << okno.arg(QStringLiteral("25")) << QStringLiteral("Zadnji") << QByteArray("Ana") << 0 << 100 << char(0) << false;
        QTest::newRow("4 KB of 0xFF from a line start") << okno.arg(QStringLiteral("27")) << QStringLiteral("Opis") << QByteArray() << 0
                                                        << 4096 << char(0xFF) << false;
        // This finds the first CR LF CR LF after Okno34's last value and puts a space over its
        // final LF, so two lines run together without any invalid byte.
        QTest::newRow("the line end before a key line lost")
            << okno.arg(QStringLiteral("34")) << QStringLiteral("Zadnji") << QByteArray("\r\n\r\n") << 3 << 1 << char(' ') << false;
    }

    void damageLosesOnlyItsLines()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QByteArray, within);
        QFETCH(int, shift);
        QFETCH(int, length);
        QFETCH(char, fill);
        QFETCH(bool, keyGoesOn);
        test::TestEnvironment env;
        QVERIFY(Registry(env.registryFile()).apply(slovenianStore(env.root())));
        const QByteArray original = readFile(env.registryFile());
        // Parsing the undamaged file with the store's rules gives every written key and value with
        // its line (op.line, counted from 1); the damaged file is judged against this list.
        const RegParseResult written = parseRegFile(original, true);
        QCOMPARE(written.problems, QStringList());

        // where the damage goes
        const qsizetype lineAt = offsetOfLine(original, key, name);
        QVERIFY(lineAt > 0);
        // With within empty the damage starts at the line itself; otherwise it starts at the first
        // match of within at or after the line. Then it moves shift bytes on.
        const qsizetype at = (within.isEmpty() ? lineAt : original.indexOf(within, lineAt)) + shift;
        // The damage must start inside the chosen line and end before the end of the file.
        QVERIFY(at >= lineAt && at + length < original.size());
        QByteArray bytes = original;
        // Replacing with the same length keeps every later byte at its offset, so the ranges of
        // the undamaged file still describe the damaged one.
        bytes.replace(at, length, QByteArray(length, fill));
        QCOMPARE(bytes.size(), original.size());
        writeFile(env.registryFile(), bytes);

        // The lines the damage touches (0-based): those with a damaged byte, and the one after a
        // line whose end it took. The values up to the next whole key line follow when the
        // damage may have hidden one.
        const auto ranges = lineRanges(original);
        // A line is touched when its range [first, second) overlaps the damage [at, at + length).
        int firstTouched = -1, lastTouched = -1;
        for (int l = 0; l < ranges.size(); ++l)
            if (ranges[l].first < at + length && ranges[l].second > at) {
                if (firstTouched < 0)
                    firstTouched = l;
                lastTouched = l;
            }
        // If the damage covers the '\n' ending the last touched line, the next line runs into it
        // and counts as touched. In the row that puts a space over a LF, the line after that LF is
        // touched this way.
        if (original[ranges[lastTouched].second - 1] == '\n' && ranges[lastTouched].second - 1 < at + length)
            ++lastTouched;
        // This is the first key line past the touched lines, 0-based, or the file's end when none
        // follows. When the damage may have hidden a key line, the values between the touched
        // lines and it have no known key.
        int nextKeyLine = int(ranges.size());
        for (const RegOperation &op : written.operations)
            if (op.kind == RegOperation::CreateKey && op.line - 1 > lastTouched) {
                nextKeyLine = op.line - 1;
                break;
            }

        Registry r(env.registryFile());
        int read = 0, lost = 0, unread = 0;
        QStringList keysOfLost;
        for (const RegOperation &op : written.operations) {
            const int l = op.line - 1;
            const bool touched = l >= firstTouched && l <= lastTouched;
            // A touched key line is not required to be gone, since a subkey's line may still
            // create the key.
            if (op.kind == RegOperation::CreateKey) {
                // a key is there when its line is, or when a subkey's line is
                if (!touched)
                    QVERIFY2(r.keyExists(op.key), qPrintable(op.key));
                continue;
            }
            const auto v = r.value(op.key, op.value.name);
            if (touched) {
                QVERIFY2(!v, qPrintable(QStringLiteral("line %1 was damaged: %2").arg(op.line).arg(op.value.name)));
                ++lost;
            } else if (l > lastTouched && l < nextKeyLine && !keyGoesOn) {
                QVERIFY2(!v, qPrintable(QStringLiteral("line %1 is read under a key it may not be in").arg(op.line)));
                ++unread;
            } else {
                QVERIFY2(v, qPrintable(QStringLiteral("line %1: %2 is lost").arg(op.line).arg(op.value.name)));
                QCOMPARE(v->type, op.value.type);
                QCOMPARE(v->text, op.value.text);
                QCOMPARE(v->number, op.value.number);
                ++read;
            }
        }
        // Every row loses or leaves unread at least one value, yet most of the 165 are still read.
        QVERIFY(lost + unread >= 1);
        QVERIFY(read > 100);
        // When lines lie between the damage and the next key line, at least one value among them
        // must be counted unread.
        if (!keyGoesOn && nextKeyLine > lastTouched + 1)
            QVERIFY(unread >= 1);
        // nothing is read that was not written, under the key it was written to
        int held = 0;
        // Walks every key from the root, which is the empty path, checking each held value against
        // a written one with the same name under the same key. The key comparison ignores case
        // after normalising, and text and number must both be equal. held must then equal read, so
        // nothing is held beyond the values already checked above.
        std::function<void(const QString &)> walk = [&](const QString &k) {
            for (const QString &n : r.valueNames(k)) {
                ++held;
                bool found = false;
                for (const RegOperation &op : written.operations)
                    if (op.kind == RegOperation::SetValue && op.key.compare(normaliseKeyPath(k), Qt::CaseInsensitive) == 0 && op.value.name == n)
                        found = r.value(k, n)->text == op.value.text && r.value(k, n)->number == op.value.number;
                QVERIFY2(found, qPrintable(k + QStringLiteral(" / ") + n));
            }
            for (const QString &s : r.subKeyNames(k))
                walk(k.isEmpty() ? s : k + QLatin1Char('\\') + s);
        };
        walk(QString());
        QCOMPARE(held, read);

        // the user is told once, with the damaged line and the unread values; the bytes read are
        // kept aside as they were
        const int firstLine = int(bytes.left(at).count('\n')) + 1;
        QCOMPARE(env.dialogs.messages.size(), 1);
        const QString text = env.dialogs.messages.at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral vse nastavitve").arg(env.registryFile())),
                 qPrintable(text));
        // The message names the first damaged line, and its reason follows in parentheses.
        QVERIFY2(text.contains(QStringLiteral("\nNi bilo mogoče prebrati:\nvrstica %1: poškodovana vrstica (").arg(firstLine)), qPrintable(text));
        // Parsed again with the store's rules, the damaged file yields one 'ni prebrana' problem,
        // whose full wording storeLinesOutOfShape shows, for each value counted unread above.
        const RegParseResult damaged = parseRegFile(bytes, true);
        QCOMPARE(damaged.problems.filter(QStringLiteral(" ni prebrana, ker za poškodovano vrstico ")).size(), unread);
        const QStringList aside = QDir(env.root()).entryList({QStringLiteral("registry.ini.poskodovana-*")});
        // One copy is kept aside, holding exactly the damaged bytes that were read.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(env.root() + QLatin1Char('/') + aside.first()), bytes);

        // The data directory reads back as it was written, also from the mended store, which
        // reads back whole and without a word.
        const QString alias = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Alias");
        const QString dirs = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji");
        // r has already mended the file. A new object reads the data directory under both names,
        // and the file holds PATH as a plain UTF-8 line.
        Registry mended(env.registryFile());
        QCOMPARE(mended.readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        QCOMPARE(mended.readString(dirs, QStringLiteral("Podatki")).value_or(QString()), dataDirectory(env.root()));
        QVERIFY(readFile(env.registryFile()).contains("\"PATH\"=\"" + dataDirectory(env.root()).toUtf8() + "\"\r\n"));
        // A further write and a fresh read keep the data directory, the rewritten file parses
        // without problems, and the damage's single message stays the only one.
        QVERIFY(mended.writeString(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Nastavitve"), QStringLiteral("Leto"), QStringLiteral("2012")));
        QCOMPARE(Registry(env.registryFile()).readString(alias, QStringLiteral("PATH")).value_or(QString()), dataDirectory(env.root()));
        const RegParseResult again = parseRegFile(readFile(env.registryFile()), true);
        QCOMPARE(again.problems, QStringList());
        QCOMPARE(env.dialogs.messages.size(), 1);
    }

    // An imported file keeps its rules: REGEDIT4 is code page 1250, a version 5.00 file that is
    // not UTF-8 is too, while the store's own file is read as UTF-8 line by line, so a line in
    // code page 1250 there is a damaged line and its neighbours keep their letters.
    void storeFileIsUtf8LineByLine()
    {
        const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n";
        // Value A is UTF-8, B is code page 1250 and C is UTF-8. The literals are split after \x
        // escapes so that the next 'e' is not read as another hex digit of the escape.
        const QByteArray bytes = head + "\"A\"=\"Pla\xC4\x8D" "e\"\r\n\"B\"=\"Pla\xE8" "e\"\r\n\"C\"=\"\xC5\xBDiga\"\r\n";
        // As an imported file that is not UTF-8, the whole file is taken as code page 1250, so A's
        // UTF-8 letter comes out as two letters while B reads right.
        const RegParseResult imported = parseRegFile(bytes);
        QCOMPARE(imported.problems, QStringList());
        QCOMPARE(imported.operations.at(1).value.text, QStringLiteral("PlaÄŤe"));
        QCOMPARE(imported.operations.at(2).value.text, QStringLiteral("Plače"));

        // With the store's rules each line is decoded alone as UTF-8. B's line is damaged, while A
        // and C on either side keep their letters, and the operations are the key, A and C.
        const RegParseResult store = parseRegFile(bytes, true);
        QCOMPARE(store.problems, QStringList{QStringLiteral("vrstica 5: poškodovana vrstica (neveljavni bajti)")});
        QCOMPARE(store.operations.size(), 3);
        QCOMPARE(store.operations.at(1).value.text, QStringLiteral("Plače"));
        QCOMPARE(store.operations.at(2).value.name, QStringLiteral("C"));
        QCOMPARE(store.operations.at(2).value.text, QStringLiteral("Žiga"));
    }

    // Forms of damage that hold no invalid byte: the store writes CR LF after every line, no
    // comments, and never a cut line, so each of these is damage and may have taken a key line.
    void storeLinesOutOfShape_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("read");   // values read from key Y, as name=text
        // Key Y ends each run of damage, so values after it read again under a known key.
        const QByteArray y = "[HKEY_CURRENT_USER\\Software\\KQZ\\Y]\r\n";
        // A CR followed by a space instead of CR LF runs two key lines together. That line is
        // damaged and B after it is unread because its key is unknown, while C under Y is read.
        QTest::newRow("a line end lost between key lines")
            << QByteArray("\"A\"=\"1\"\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\W]\r [HKEY_CURRENT_USER\\Software\\KQZ\\Z]\r\n\"B\"=\"2\"\r\n" + y +
                          "\"C\"=\"3\"\r\n")
            << QStringList{QStringLiteral("vrstica 5: poškodovana vrstica (manjka konec vrstice)"),
                           QStringLiteral("vrstica 6: vrednost \"B\" ni prebrana, ker za poškodovano vrstico 5 ni znano, v katerem ključu je")}
            << QStringList{QStringLiteral("C=3")};
        // The store never writes comments, so in its file a line starting with ';' is an
        // unrecognised line, not a comment to skip.
        QTest::newRow("a key line's bracket damaged into a comment")
            << QByteArray("\"A\"=\"1\"\r\n;HKEY_CURRENT_USER\\Software\\KQZ\\Z]\r\n\"B\"=\"2\"\r\n" + y + "\"C\"=\"3\"\r\n")
            << QStringList{QStringLiteral("vrstica 5: neprepoznana vrstica"),
                           QStringLiteral("vrstica 6: vrednost \"B\" ni prebrana, ker za poškodovano vrstico 5 ni znano, v katerem ključu je")}
            << QStringList{QStringLiteral("C=3")};
        // A key line without its closing bracket is an invalid key line, with the same effect on
        // B.
        QTest::newRow("a key line without its bracket")
            << QByteArray("\"A\"=\"1\"\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\Z\r\n\"B\"=\"2\"\r\n" + y + "\"C\"=\"3\"\r\n")
            << QStringList{QStringLiteral("vrstica 5: nepravilna vrstica ključa"),
                           QStringLiteral("vrstica 6: vrednost \"B\" ni prebrana, ker za poškodovano vrstico 5 ni znano, v katerem ključu je")}
            << QStringList{QStringLiteral("C=3")};
        // The file is cut inside its last line, giving an unfinished line with nothing after it to
        // lose; C is read.
        QTest::newRow("the file cut in its last line")
            << QByteArray(y + "\"C\"=\"3\"\r\n\"D\"=dword:0000002")
            << QStringList{QStringLiteral("vrstica 6: nedokončana vrstica (datoteka se konča sredi vrstice)")}
            << QStringList{QStringLiteral("C=3")};
        // "D"="4" is complete but lacks its CR LF, and in the store's file that still counts as an
        // unfinished line.
        QTest::newRow("the file cut after a whole line") << QByteArray(y + "\"C\"=\"3\"\r\n\"D\"=\"4\"") << QStringList{
            QStringLiteral("vrstica 6: nedokončana vrstica (datoteka se konča sredi vrstice)")} << QStringList{QStringLiteral("C=3")};
        // The CR LF splits C's eight digits into seven and one. C is a bad dword, the lone '0' an
        // unrecognised line, and D after it unread, so nothing of Y is read.
        QTest::newRow("a line end inside a dword")
            << QByteArray(y + "\"C\"=dword:0000001\r\n0\r\n\"D\"=dword:00000258\r\n")
            << QStringList{QStringLiteral("vrstica 5: vrednost \"C\" ni pravilno zapisana vrednost dword"), QStringLiteral("vrstica 6: neprepoznana vrstica"),
                           QStringLiteral("vrstica 7: vrednost \"D\" ni prebrana, ker za poškodovano vrstico 6 ni znano, v katerem ključu je")}
            << QStringList();
        // Nine digits are refused in the store's file, and D is unread because the line before it
        // was damaged.
        QTest::newRow("a dword of nine digits") << QByteArray(y + "\"C\"=dword:000000258\r\n\"D\"=dword:00000025\r\n")
                                                << QStringList{QStringLiteral("vrstica 5: vrednost \"C\" ni pravilno zapisana vrednost dword"),
                                                               QStringLiteral("vrstica 6: vrednost \"D\" ni prebrana, ker za poškodovano "
                                                                              "vrstico 5 ni znano, v katerem ključu je")}
                                                << QStringList();
        // Exactly eight digits are read: 0x258 = 2 × 256 + 5 × 16 + 8 = 600.
        QTest::newRow("a dword of eight digits") << QByteArray(y + "\"C\"=dword:00000258\r\n") << QStringList() << QStringList{QStringLiteral("C=600")};
        // A lost line end leaves C and D on one line. That line is damaged, so E after it is
        // unread and Y yields nothing.
        QTest::newRow("a value line that lost its end") << QByteArray(y + "\"C\"=\"3\"\r \"D\"=\"4\"\r\n\"E\"=\"5\"\r\n")
                                                        << QStringList{QStringLiteral("vrstica 5: poškodovana vrstica (manjka konec vrstice)"),
                                                                       QStringLiteral("vrstica 6: vrednost \"E\" ni prebrana, ker za poškodovano "
                                                                                      "vrstico 5 ni znano, v katerem ključu je")}
                                                        << QStringList();
    }

    void storeLinesOutOfShape()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, read);
        // The tail starts on the file's fourth line, after the header, a blank line and key X.
        const QByteArray bytes = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n" + tail;
        const RegParseResult r = parseRegFile(bytes, true);
        QCOMPARE(r.problems, problems);
        QStringList got;
        for (const RegOperation &op : r.operations) {
            if (op.kind != RegOperation::SetValue)
                continue;
            // Only A may be read under X and values are collected under Y; a value under any other
            // key, such as W or Z from a damaged line, fails the test.
            if (op.key == QLatin1String("Software\\KQZ\\X"))
                QCOMPARE(op.value.name, QStringLiteral("A"));
            else if (op.key == QLatin1String("Software\\KQZ\\Y"))
                got << op.value.name + QLatin1Char('=') + (op.value.type == RegType::String ? op.value.text : QString::number(op.value.number));
            else
                QFAIL(qPrintable(op.key));
        }
        QCOMPARE(got, read);
    }

    // An imported file keeps the lenient reading of regedit: a dword of fewer digits is a number.
    void importedDwordOfFewerDigits()
    {
        // Under an imported file's rules dword:1 is accepted as 1, whereas the store's own file
        // needs all eight digits.
        const RegParseResult r = parseRegFile("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\"=dword:1\r\n");
        QCOMPARE(r.problems, QStringList());
        QCOMPARE(r.operations.at(1).value.number, quint64(1));
    }

    // A store saved again by an editor in UTF-16 (with its byte-order mark, little or big end
    // first) reads whole, every letter as it was; damage there costs its line alone, as in UTF-8.
    void utf16StoreReadsLineByLine_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QString>("damage");   // "", "lone surrogate", "zeroed", "cut"
        QTest::newRow("UTF-16LE whole") << false << QString();
        QTest::newRow("UTF-16BE whole") << true << QString();
        QTest::newRow("UTF-16LE, a lone surrogate in a value") << false << QStringLiteral("lone surrogate");
        QTest::newRow("UTF-16LE, a zeroed character in a value") << false << QStringLiteral("zeroed");
        QTest::newRow("UTF-16LE, cut in half a character") << false << QStringLiteral("cut");
        // the rest of the file out of step by one byte: the line end is found where it lies
        QTest::newRow("UTF-16LE, a byte deleted in a value") << false << QStringLiteral("deleted");
        QTest::newRow("UTF-16BE, a byte deleted in a value") << true << QStringLiteral("deleted");
    }

    void utf16StoreReadsLineByLine()
    {
        QFETCH(bool, bigEndian);
        QFETCH(QString, damage);
        test::TestEnvironment env;
        QVERIFY(Registry(env.registryFile()).apply(slovenianStore(env.root())));
        const QByteArray utf8 = readFile(env.registryFile());
        // The store written in UTF-8 is parsed to list every value with its line, then rewritten
        // below by hand in UTF-16.
        const RegParseResult written = parseRegFile(utf8, true);
        QString text = QString::fromUtf8(utf8);
        const QString okno = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Pogledi\\Okno07");
        // at is the index, in UTF-16 code units, of the searched word's first letter after
        // Okno07's key line; that letter falls inside the key's Opis value.
        const qsizetype at = text.indexOf(QStringLiteral("Ćiril"), text.indexOf(QStringLiteral("\\Okno07]")));
        // Either kind of damage replaces one code unit, with an unpaired high surrogate or with a
        // NUL.
        if (damage == QLatin1String("lone surrogate"))
            text[at] = QChar(0xD800);
        else if (damage == QLatin1String("zeroed"))
            text[at] = QChar(0);
        // The byte-order mark for big or little end first, then each code unit as two bytes in
        // that order.
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : std::as_const(text)) {
            // hi and lo are the two bytes of one code unit; the loop runs over code units, so the
            // byte offset of index at is 2 + 2 * at.
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
            bytes += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
        }
        // The store ends with CR LF, so dropping three bytes takes the LF and half of the CR,
        // leaving the last line cut inside a character.
        if (damage == QLatin1String("cut"))
            bytes.chop(3);
        // 2 skips the mark and 2 * at skips the code units before the letter; + 1 removes the
        // letter's second byte, which puts every later byte out of step by one.
        if (damage == QLatin1String("deleted"))
            bytes.remove(2 + 2 * at + 1, 1);
        writeFile(env.registryFile(), bytes);

        Registry r(env.registryFile());
        int read = 0;
        for (const RegOperation &op : written.operations) {
            if (op.kind != RegOperation::SetValue)
                continue;
            const auto v = r.value(op.key, op.value.name);
            // out of step, the rest of its key cannot be told from lines run together: it is not read
            const bool damaged = (!damage.isEmpty() && damage != QLatin1String("cut") && op.key.endsWith(QLatin1String("Okno07")) &&
                                  (op.value.name == QLatin1String("Opis") || damage == QLatin1String("deleted"))) ||
                                 (damage == QLatin1String("cut") && op.line == written.operations.constLast().line);
            if (damaged) {
                QVERIFY2(!v, qPrintable(op.value.name));
                continue;
            }
            QVERIFY2(v, qPrintable(op.key + QLatin1Char('/') + op.value.name));
            QCOMPARE(v->text, op.value.text);
            QCOMPARE(v->number, op.value.number);
            ++read;
        }
        // In every row more than 150 of the 165 values read.
        QVERIFY(read > 150);
        // With a deleted byte, Okno07's Zadnji is among the lost values, so it is checked only in
        // the other rows.
        if (damage != QLatin1String("deleted"))
            QCOMPARE(r.readString(okno, QStringLiteral("Zadnji")).value_or(QString()), QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
        // every key after the gap reads whole
        QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Pogledi\\Okno38"), QStringLiteral("Zadnji")).value_or(QString()),
                 QStringLiteral("Šuster Žan, Čuk Ana, Đorđević Šime"));
        // Only a damaged file brings a message.
        QCOMPARE(env.dialogs.messages.size(), damage.isEmpty() ? 0 : 1);
    }

    // The store's file is read only when it is a plain file of sane size; anything else is
    // refused at once with its reason, and never written over.
    void onlyAPlainFileOfSaneSizeIsRead_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("why");
        QTest::newRow("a FIFO") << "fifo" << "To ni navadna datoteka, ampak cev (FIFO).";
        QTest::newRow("a link to /dev/zero") << "zero" << "To ni navadna datoteka, ampak naprava.";
        QTest::newRow("a folder") << "folder" << "To ni datoteka, ampak mapa.";
        QTest::newRow("17 MB") << "large" << "Datoteka je prevelika (17 MB, največ 16 MB).";
        QTest::newRow("16 MB") << "limit" << "";
    }

    void onlyAPlainFileOfSaneSizeIsRead()
    {
        QFETCH(QString, shape);
        QFETCH(QString, why);
        test::TestEnvironment env;
        const QString store = env.registryFile();
        const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\X]\r\n\"A\"=\"1\"\r\n";
        // Each shape stands at the store's path itself. The plain-file rows pad a small store with
        // '\n' to exactly 17 << 20 = 17 825 792 or 16 << 20 = 16 777 216 bytes.
        if (shape == QLatin1String("fifo"))
            QVERIFY(test::makeFifo(store));
        else if (shape == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), store));
        else if (shape == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(store));
        else
            writeFile(store, head + QByteArray((shape == QLatin1String("large") ? 17 << 20 : 16 << 20) - head.size(), '\n'));
        Registry r(store);
        // The 16 MB file is read in full and readProblem stays empty.
        if (why.isEmpty()) {
            QCOMPARE(r.readString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("A")).value_or(QString()), QStringLiteral("1"));
            QVERIFY(r.readProblem().isEmpty());
            return;
        }
        // The file is refused at once: nothing is read, readProblem gives the reason, and a write
        // fails with the same text. No message is shown, so this is not treated as damage.
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\KQZ\\X")));
        const QString expected = QStringLiteral("datoteke z nastavitvami %1 ni mogoče prebrati: %2").arg(store, why);
        QCOMPARE(r.readProblem(), expected);
        QVERIFY(!r.writeString(QStringLiteral("\\Software\\KQZ\\X"), QStringLiteral("B"), QStringLiteral("2")));
        QCOMPARE(r.lastError(), expected);
        QVERIFY(env.dialogs.messages.isEmpty());
        // Whatever stood at the path is left as it was: the link is still a link, the large file
        // keeps its size, and the FIFO or folder is still not a plain file.
        if (shape == QLatin1String("zero"))
            QVERIFY(QFileInfo(store).isSymLink());
        else if (shape == QLatin1String("large"))
            QCOMPARE(QFileInfo(store).size(), qint64(17 << 20));
        else
            QVERIFY(!QFileInfo(store).isFile());
    }

    void codePage1250RoundTrip()
    {
        // Every letter and the euro sign exist in code page 1250, so the conversion reports
        // lossless and fromCp1250 gives back the same string.
        const QString s = QStringLiteral("ČŠŽčšžĆćĐđ €");
        bool lossless = false;
        const QByteArray b = toCp1250(s, &lossless);
        QVERIFY(lossless);
        QCOMPARE(b, QByteArray("\xC8\x8A\x8E\xE8\x9A\x9E\xC6\xE6\xD0\xF0\x20\x80"));
        QCOMPARE(fromCp1250(b), s);
        // Only the last character has no place in code page 1250; it becomes '?' and lossless
        // turns false.
        QCOMPARE(toCp1250(QStringLiteral("a€ß漢"), &lossless), QByteArray("a\x80\xDF?"));
        QVERIFY(!lossless);
        QVERIFY(!fitsCp1250(QStringLiteral("漢")));
    }

    // The registry file comes from outside: what stands at its name may be no file (a FIFO, a
    // link to one, a folder) or a file far larger than any registry file. It is refused at once
    // with one line that names it and says why, without waiting on a pipe or reading it whole,
    // and nothing of it is stored.
    void aRegFileThatIsNoFileOrTooLargeIsRefused_data()
    {
        QTest::addColumn<QString>("put");
        QTest::addColumn<QString>("why");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("to ni navadna datoteka, ampak mapa, cev ali naprava");
        QTest::newRow("a link to a FIFO") << QStringLiteral("link") << QStringLiteral("to ni navadna datoteka, ampak mapa, cev ali naprava");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("to ni navadna datoteka, ampak mapa, cev ali naprava");
        QTest::newRow("larger than the store reads") << QStringLiteral("large") << QStringLiteral("datoteka je prevelika (17 MB, največ 16 MB)");
    }
    void aRegFileThatIsNoFileOrTooLargeIsRefused()
    {
        QFETCH(QString, put);
        QFETCH(QString, why);
        test::TestEnvironment env;
        const QString file = env.root() + QStringLiteral("/Morvik2013KQZ.reg");
        const QString pipe = env.root() + QStringLiteral("/cev");
        // A pipe is made in every row, so the watchdog has the same thing to watch even when the
        // imported name is a folder or a large file.
        QVERIFY(test::makePipe(pipe));
        if (put == QLatin1String("fifo")) {
            // ::link makes a hard link, so the name itself is a FIFO; in the row using QFile::link
            // it is a symbolic link to the pipe.
            QCOMPARE(::link(QFile::encodeName(pipe).constData(), QFile::encodeName(file).constData()), 0);
        } else if (put == QLatin1String("link")) {
            QVERIFY(QFile::link(pipe, file));
        } else if (put == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(file));
        } else {
            // A whole registry file at the start, then nothing (a sparse file): one byte past the limit.
            writeFile(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KQZ\\Veliko]\r\n\"A\"=\"1\"\r\n");
            // The size becomes kMaxFileSize + 1 bytes, one past the limit, without the bytes being
            // written.
            QVERIFY(QFile::resize(file, Registry::kMaxFileSize + 1));
        }
        // The watchdog covers the import for up to 30 seconds; stop() must return false, and the
        // failure message names a wait on the pipe.
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        const RegImportReport rep = importRegFile(file, Registry::instance());
        QVERIFY2(!watch.stop(), "the import waited on a pipe");
        QVERIFY(rep.fileFound);
        QVERIFY(!rep.ok());
        QCOMPARE(rep.applied, 0);
        // One problem line: the path with native separators, a colon and a space, then the reason.
        QCOMPARE(rep.problems, QStringList{QDir::toNativeSeparators(file) + QStringLiteral(": ") + why});
        QVERIFY(!Registry::instance().keyExists(QStringLiteral("\\Software\\KQZ\\Veliko")));
    }
};

KQZ_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
