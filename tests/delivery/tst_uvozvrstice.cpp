// The lines of an import file and the checks of one VIR.DAT or VIRVDC.DAT line, without a
// database: line ends, byte-order mark, very long lines, code page or UTF-8, and every check in
// its order with its text.

#include "UUvozVrstice.h"
#include "importlines.h"
#include "codepage.h"
#include "testenv.h"

#include <QBuffer>

using namespace kqz;
using namespace kqz::test;

namespace {

// Tests reading import files and checking single VIR.DAT and VIRVDC.DAT lines without a database.
// virContext and vdcContext build contexts for the checks: year 2013, the payer's tax number, and
// lambdas in place of lookups that accept only the listed codes, tax numbers and kinds. readLines
// wraps bytes in a QBuffer, can run SurveyLines over them first, rewinds, and collects what
// LineReader::next returns. Each data-driven slot has a _data function of rows and a function that
// fetches them. Messages are compared as exact lists, so the order of the checks is tested along
// with their texts.
VirLineContext virContext()
{
    VirLineContext k;
    k.year = QStringLiteral("2013");
    k.payerTaxNumber = QStringLiteral("12345679");
    // Only codes 1101 and 1109 have rules. Any other code yields nullopt, which the line check
    // reports as a wrong income kind. The five letters apply in order to income, costs, advance
    // RS, contributions and abroad.
    k.rules = [](const QString &code) -> std::optional<IncomeRules> {
        IncomeRules r;
        if (code == QLatin1String("1101"))
            r.letters = {QStringLiteral("X"), QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T")};
        else if (code == QLatin1String("1109"))
            r.letters = {QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T")};
        else
            return std::nullopt;
        return r;
    };
    // Exactly two taxpayer numbers pass, so any other eight digits fail the taxpayer check.
    k.taxpayerNumberOk = [](const QString &n) { return n == QLatin1String("00000000") || n == QLatin1String("76543218"); };
    return k;
}

VdcLineContext vdcContext()
{
    VdcLineContext k;
    k.year = QStringLiteral("2013");
    k.payerTaxNumber = QStringLiteral("12345679");
    k.taxpayerNumberOk = [](const QString &n) { return n == QLatin1String("00000000") || n == QLatin1String("76543218"); };
    k.memberNumberOk = [](const QString &n) { return n == QLatin1String("11111119"); };
    k.kindExists = [](const QString &c) { return c == QLatin1String("A1") || c == QLatin1String("B1"); };
    return k;
}

QList<QByteArray> readLines(const QByteArray &bytes, FileSurvey *survey = nullptr)
{
    // QBuffer needs a non-const QByteArray, so a copy is read and the caller's bytes stay as they
    // are.
    QByteArray copy = bytes;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    if (survey) {
        *survey = SurveyLines(b);
        // SurveyLines reads the buffer through to its end. Without this seek the reader would
        // start at the end and return no lines.
        b.seek(0);
    }
    LineReader r(b);
    QList<QByteArray> out;
    QByteArray line;
    while (r.next(line))
        out << line;
    return out;
}

} // namespace

class TestUvozVrstice : public QObject {
    Q_OBJECT

private slots:
    void linesEndWithCrLfLfOrCr_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("empty") << QByteArray() << L{};
        // A lone CR, a lone LF and a CR LF each end one line. A last line with no end is still
        // returned.
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("lf only") << QByteArray("a\nb\n") << L{"a", "b"};
        QTest::newRow("lone cr") << QByteArray("a\rb") << L{"a", "b"};
        QTest::newRow("no last end") << QByteArray("a\r\nb") << L{"a", "b"};
        QTest::newRow("blank lines") << QByteArray("\r\n\n\r") << L{"", "", ""};
        // LF followed by CR is two ends, so an empty line comes between a and b.
        QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << L{"a", "", "b"};
        // A leading UTF-8 byte-order mark is dropped and never becomes part of a line. A file
        // holding only the mark has no lines.
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF" "a\n") << L{"a"};
        QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << L{};
        // NUL and high bytes pass through untouched. Only the end of line is interpreted here.
        QTest::newRow("nul and garbage") << QByteArray("\0\xff\x80\n", 4) << L{QByteArray("\0\xff\x80", 3)};
    }
    void linesEndWithCrLfLfOrCr()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        FileSurvey survey;
        QCOMPARE(readLines(bytes, &survey), lines);
        // The survey must count the same lines the reader returns, including blank ones, and none
        // for an empty file.
        QCOMPARE(survey.lines, qint64(lines.size()));
    }

    void lineEndsAcrossTheReadBuffer()
    {
        // A CR LF split between two reads is one end.
        QByteArray bytes(64 * 1024 - 1, 'x');
        // The 65535 x's put the CR at offset 65535 and the LF at 65536, on either side of a 64 KiB
        // boundary.
        bytes += "\r\nb\r\n";
        const QList<QByteArray> lines = readLines(bytes);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).size(), 64 * 1024 - 1);
        QCOMPARE(lines.at(1), QByteArray("b"));
    }

    void aHugeLineIsCutButReadPast()
    {
        // The line is kMaxBytes + 100 bytes long. next returns only the first kMaxBytes,
        // lastLength reports the full length, and the rest is skipped so the next call yields
        // "next".
        QByteArray bytes(LineReader::kMaxBytes + 100, 'x');
        bytes += "\nnext\n";
        QByteArray copy = bytes;
        QBuffer b(&copy);
        b.open(QIODevice::ReadOnly);
        LineReader r(b);
        QByteArray line;
        QVERIFY(r.next(line));
        QCOMPARE(line.size(), LineReader::kMaxBytes);
        QCOMPARE(r.lastLength(), LineReader::kMaxBytes + 100);
        QVERIFY(r.next(line));
        QCOMPARE(line, QByteArray("next"));
        QVERIFY(!r.next(line));
        // Cutting an overlong line is not a read failure.
        QVERIFY(!r.failed());
    }

    void utf8IsTakenOnlyWhenTheWholeFileIsUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        // Pure ASCII is not reported as UTF-8. Only non-ASCII text that decodes as UTF-8
        // throughout, or a byte-order mark, gives true.
        QTest::newRow("ascii") << QByteArray("JANEZ NOVAK\r\n") << false;
        QTest::newRow("cp1250") << toCp1250(QStringLiteral("TOMAŽ ČEBAŠEK\r\n")) << false;
        QTest::newRow("utf8") << QStringLiteral("TOMAŽ ČEBAŠEK\r\n").toUtf8() << true;
        // One code page line among UTF-8 lines makes the whole file code page: the choice is made
        // once for the whole file.
        QTest::newRow("utf8 and one cp1250 line") << QStringLiteral("TOMAŽ\r\n").toUtf8() + toCp1250(QStringLiteral("ČEBAŠEK\r\n")) << false;
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF" "JANEZ\r\n") << true;
    }
    void utf8IsTakenOnlyWhenTheWholeFileIsUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        FileSurvey survey;
        const QList<QByteArray> lines = readLines(bytes, &survey);
        QCOMPARE(survey.utf8, utf8);
        // Only these two rows begin with "TOMAŽ", so only they can check the decoded first word.
        if (QByteArray(QTest::currentDataTag()) == "cp1250" || QByteArray(QTest::currentDataTag()) == "utf8")
            QCOMPARE(DecodeLine(lines.at(0), survey.utf8).left(5), QStringLiteral("TOMAŽ"));
    }

    // Only a file that is no text is refused as a whole: UTF-16 (with or without its mark), a
    // NUL in the first line, or, in the lines read for the check, more than one byte in twenty
    // that no text holds. A text file is never refused for its lines' lengths, nor for a stray
    // byte in one field, which its line's check reports.
    void onlyWhatIsNoTextIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("text");
        const QByteArray line = toCp1250(Vir().text());
        // This gives raw UTF-16 code units in host byte order, with no mark.
        auto utf16 = [](const QString &t) { return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2); };
        // A linear congruential generator seeded with 7 appends bytes in [lowest, 255] until the
        // size is reached. It gives the same noise every run, and with lowest set to 1 no NUL can
        // appear.
        auto noise = [](QByteArray head, int size, int lowest) {
            quint32 seed = 7;
            while (head.size() < size) {
                seed = seed * 1103515245u + 12345u;
                head += char(lowest + (seed >> 16) % (256 - lowest));
            }
            return head;
        };
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("short lines") << QByteArray("13123456790000001\r\nJANEZ NOVAK\r\n") << true;
        QTest::newRow("one long line") << QByteArray(5000, 'x') << true;
        QTest::newRow("cp1250 letters") << toCp1250(QStringLiteral("ČŠŽčšž ĆćĐđ\r\n")).repeated(50) << true;
        // UTF-8 holds bytes that code page 1250 leaves undefined (Á is C3 81)
        QTest::newRow("utf-8") << QStringLiteral("ÁÁÁÁ ČŠŽ\r\n").toUtf8().repeated(50) << true;
        QTest::newRow("tabs") << QByteArray("a\tb\tc\r\n").repeated(50) << true;
        // A byte 0x01 at position 31 of the second line keeps the file text. Only that line's
        // check will refuse it.
        QTest::newRow("a control byte in a field") << line + "\r\n" + line.left(30) + '\x01' + line.mid(31) + "\r\n" << true;
        // NUL bytes are refused as a whole only in the first line. Here three NULs at positions 19
        // to 21 of the second line do not refuse the file.
        QTest::newRow("nul past the first line") << line + "\r\n" + line.left(18) + QByteArray(3, '\0') + line.mid(21) << true;
        QTest::newRow("nul in the first line") << QByteArray("13\0" "45", 5) << false;
        QTest::newRow("utf-16 with mark") << QByteArray("\xFF\xFE") + utf16(QStringLiteral("13 JANEZ\r\n")) << false;
        QTest::newRow("utf-16 without mark") << utf16(Vir().text() + QStringLiteral("\r\n")) << false;
        QTest::newRow("binary") << noise(QByteArray(), 20000, 0) << false;
        QTest::newRow("binary after a text line, no nul") << noise(line + "\r\n", 20000, 1) << false;
        // Each 34-byte line holds five of these bytes. Five in 34 is more than one in twenty, so
        // the file is refused.
        QTest::newRow("undefined bytes of cp1250") << QByteArray("\x81\x83\x88\x90\x98 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n").repeated(20) << false;
        // Eighty copies of a line with no ends between them are followed by noise up to 40000
        // bytes. NULs are turned into 'x', so no NUL rule applies, and the row expects the file to
        // be taken as text.
        QTest::newRow("text, then binary past the check") << noise(line.repeated(80), 40000, 0).replace('\0', 'x') << true;
    }
    void onlyWhatIsNoTextIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, text);
        FileSurvey survey;
        readLines(bytes, &survey);
        // An empty result means the file is taken. Otherwise the text names the format given as
        // its second argument.
        const QString why = NotFormatText(survey, QStringLiteral("VIR.DAT"));
        if (text)
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QCOMPARE(why, QStringLiteral("Datoteka ni besedilo oblike VIR.DAT: zapisana je v kodiranju UTF-16 ali pa sploh ni besedilna. "
                                         "Izberite datoteko VIR.DAT, kot jo pripravi program za oddajo podatkov."));
    }

    void virLineAccepted()
    {
        Vir v;
        // Surrounding spaces are trimmed: "  Tomaž " is stored as "Tomaž".
        v.name = QStringLiteral("  Tomaž ");
        v.znesek = amount(123456);
        // The sign stands in the twelfth position of the 12-character amount field. 500 with '-'
        // there is read as -500 cents.
        v.akRS = amount(500, QLatin1Char('-'));
        QStringList messages;
        VirLine out;
        QString mismatch;
        // 145 characters is within the 150-character limit tested below.
        QCOMPARE(v.text().size(), 145);
        QCOMPARE(PreveriVrsticoVir(v.text(), virContext(), messages, out, mismatch), LineOutcome::Accepted);
        QCOMPARE(messages, QStringList());
        QCOMPARE(out.name, QStringLiteral("Tomaž"));
        QCOMPARE(out.surname, QStringLiteral("NOVAK"));
        QCOMPARE(out.taxNumber, QStringLiteral("76543218"));
        QCOMPARE(out.code, QStringLiteral("1101"));
        QCOMPARE(out.residency, QStringLiteral("R"));
        QCOMPARE(out.cents[Znesek], 123456);
        // The default contributions amount is 10000 cents.
        QCOMPARE(out.cents[Prispevki], 10000);
        QCOMPARE(out.cents[AkontacijaRS], -500);   // the sign at the twelfth position
        QVERIFY(mismatch.isEmpty());
    }

    void virChecks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");
        const int rejected = int(LineOutcome::Rejected);
        const int accepted = int(LineOutcome::Accepted);
        {
            Vir v;
            v.tail = QString(20, QLatin1Char(' '));
            QTest::newRow("151 characters") << v.text() << rejected << QStringList{QStringLiteral("Vrstica je daljša od 150 znakov.")};
            v.tail = QString(19, QLatin1Char(' '));
            QTest::newRow("150 characters") << v.text() << accepted << QStringList();
        }
        {
            Vir v;
            v.rez = QStringLiteral("N");
            QTest::newRow("non-resident") << v.text() << rejected << QStringList{QStringLiteral("Nepravilna oznaka rezidentstva - N")};
            // A blank residency is accepted; only a non-blank mark other than the expected one is
            // refused.
            v.rez = QStringLiteral(" ");
            QTest::newRow("blank residency") << v.text() << accepted << QStringList();
        }
        // Cutting the line to 117 characters leaves the EU advance field and the residency
        // (position 118) with nothing to read. Both are reported with empty values.
        QTest::newRow("short line: residency missing") << Vir().text().left(117) << rejected
                                                       << QStringList{QStringLiteral("Nepravilni znesek akontacije EU - "),
                                                                      QStringLiteral("Nepravilna oznaka rezidentstva - ")};
        {
            // Everything wrong at once: the messages come in the order of the checks.
            Vir v;
            v.tail = QString(20, QLatin1Char(' '));
            v.year = QStringLiteral("12");
            v.number = QStringLiteral("00000a1");
            v.taxpayer = QStringLiteral("7654321x");
            v.name = QString();
            v.code = QStringLiteral("9999");
            // A minus inside the digits is refused. A sign is read only at the twelfth position.
            v.znesek = QStringLiteral("0000000-500 ");   // the writer's minus inside the digits
            v.stroski = QStringLiteral("000000000x0 ");
            v.akRS = QStringLiteral("           -");
            // The contributions check reports with the plain "Nepravilni znesek" text, not a label
            // of its own.
            v.prispevki = QStringLiteral("0000000001A ");
            v.akEU = QStringLiteral("00000000 01 ");
            v.rez = QStringLiteral("X");
            QTest::newRow("all ten in order")
                << v.text() << rejected
                << QStringList{QStringLiteral("Vrstica je daljša od 150 znakov."),
                               QStringLiteral("Nepravilno leto - 12"),
                               QStringLiteral("Napačna zaporedna številka zapisa - 00000a1"),
                               QStringLiteral("Nepravilna davčna številka zavezanca - 7654321x"),
                               QStringLiteral("Ni obveznega imena zavezanca."),
                               QStringLiteral("Napačna vrsta dohodka - 9999"),
                               QStringLiteral("Nepravilni znesek - 0000000-500"),
                               QStringLiteral("Nepravilni znesek stroškov - 000000000x0"),
                               QStringLiteral("Nepravilni znesek akontacije RS - ") + QString(11, QLatin1Char(' ')),
                               QStringLiteral("Nepravilni znesek - 0000000001A"),
                               QStringLiteral("Nepravilni znesek akontacije EU - 00000000 01"),
                               QStringLiteral("Nepravilna oznaka rezidentstva - X")};
        }
        {
            // Rules: 1101 is X F T T T (income, costs, advance RS, contributions, abroad).
            Vir v;
            // Rule X needs an amount above 0 and rule F needs exactly 0. Each failure has its own
            // message naming the field.
            v.znesek = amount(0);
            v.stroski = amount(1, QLatin1Char('-'));
            QTest::newRow("rules X and F") << v.text() << rejected
                                           << QStringList{QStringLiteral("Nepravilni znesek - dohodek - znesek mora biti večji od 0"),
                                                          QStringLiteral("Nepravilni znesek - normirani stroški - znesek mora biti 0")};
            // A zero with a minus sign still counts as 0 under rule F.
            v.znesek = amount(1);
            v.stroski = amount(0, QLatin1Char('-'));
            QTest::newRow("F passes a zero with a minus") << v.text() << accepted << QStringList();
        }
        {
            Vir v;
            // 76543219 is refused by the context's lambda, while 00000000 is one of the two
            // numbers it accepts.
            v.taxpayer = QStringLiteral("76543219");
            QTest::newRow("refused tax number") << v.text() << rejected
                                                << QStringList{QStringLiteral("Nepravilna davčna številka zavezanca - 76543219")};
            v.taxpayer = QStringLiteral("00000000");
            QTest::newRow("non-resident's number") << v.text() << accepted << QStringList();
        }
        {
            // An unknown code has no letters: its amounts only need to be digits.
            Vir v;
            v.code = QStringLiteral("ABCD");
            // Zero income would fail rule X for 1101. With an unknown code, no rule applies, so
            // only the code message appears.
            v.znesek = amount(0);
            QTest::newRow("unknown code") << v.text() << rejected << QStringList{QStringLiteral("Napačna vrsta dohodka - ABCD")};
        }
        {
            // A control character inside a field is no data, however the field's own check reads it.
            Vir v;
            // The NUL is the 20th character of the surname and is reported at position 65, so the
            // surname field starts at 46. Positions are 1-based.
            v.surname = QStringLiteral("PRIIMEK1") + QString(11, QLatin1Char(' ')) + QChar(0);
            QTest::newRow("NUL at the end of the surname")
                << v.text() << rejected << QStringList{QStringLiteral("Nedovoljen kontrolni znak v polju Priimek zavezanca na mestu 65.")};
            v = Vir();
            // The tab is the 6th character of the name, at position 31, so the name field starts
            // at 26.
            v.name = QStringLiteral("JANEZ\tMARKO");
            QTest::newRow("tab inside the first name")
                << v.text() << rejected << QStringList{QStringLiteral("Nedovoljen kontrolni znak v polju Ime zavezanca na mestu 31.")};
            v = Vir();
            v.surname = QStringLiteral("NOVAK") + QChar(0x7F);
            // ESC fails the residency check first. Control-character messages follow all field
            // messages, one for each affected field.
            v.rez = QString(QChar(0x1B));
            QTest::newRow("DEL and ESC, each field once")
                << v.text() << rejected
                << QStringList{QStringLiteral("Nepravilna oznaka rezidentstva - ") + QChar(0x1B),
                               QStringLiteral("Nedovoljen kontrolni znak v polju Priimek zavezanca na mestu 51."),
                               QStringLiteral("Nedovoljen kontrolni znak v polju Rezidentstvo na mestu 118.")};
            v = Vir();
            // The upo field and the tail past the last checked field are not read, so a tab or a
            // NUL there does not refuse the line.
            v.upo = QStringLiteral("\t");
            v.tail = QString(13, QLatin1Char(' ')) + QChar(0);
            QTest::newRow("what is not read is not checked") << v.text() << accepted << QStringList();
        }
        {
            Vir v;
            // A blank taxpayer number marks a totals line. It is skipped with no messages, even
            // though it is longer than 150 characters.
            v.taxpayer = QStringLiteral("        ");
            v.tail += QStringLiteral("too long");
            QTest::newRow("totals line") << v.text() << int(LineOutcome::Skipped) << QStringList();
            // An empty line is skipped the same way.
            QTest::newRow("empty line") << QString() << int(LineOutcome::Skipped) << QStringList();
        }
    }
    void virChecks()
    {
        QFETCH(QString, line);
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QStringList got;
        VirLine out;
        QString mismatch;
        QCOMPARE(int(PreveriVrsticoVir(line, virContext(), got, out, mismatch)), outcome);
        QCOMPARE(got, messages);
    }

    void virForeignPayer()
    {
        Vir v;
        v.payer = QStringLiteral("87654321");
        // The payer check comes first and ends the checks, so the bad year gives no message.
        v.year = QStringLiteral("xx");   // no further check runs
        QStringList messages;
        VirLine out;
        QString mismatch;
        QCOMPARE(PreveriVrsticoVir(v.text(), virContext(), messages, out, mismatch), LineOutcome::ForeignPayer);
        QCOMPARE(messages, QStringList());
        // The mismatch text names both tax numbers, separated by a CR.
        QCOMPARE(mismatch, QStringLiteral("Vhodna datoteka vsebuje zapise zavezanca za dajanje podatkov z DŠ 87654321\rki ne ustreza "
                                          "izbranemu z DŠ 12345679"));
    }

    void vdcLineAccepted()
    {
        Vdc v;
        // A month with a leading space, " 3", is stored with a leading zero, "03".
        v.from = QStringLiteral(" 3");
        v.to = QStringLiteral("12");
        v.kind = QStringLiteral("B1");
        QStringList messages;
        VdcLine out;
        QString mismatch;
        QCOMPARE(v.text().size(), 120);
        QCOMPARE(PreveriVrsticoVdc(v.text(), vdcContext(), messages, out, mismatch), LineOutcome::Accepted);
        QCOMPARE(messages, QStringList());
        QCOMPARE(out.fromMonth, QStringLiteral("03"));
        QCOMPARE(out.toMonth, QStringLiteral("12"));
        QCOMPARE(out.memberTaxNumber, QStringLiteral("11111119"));
        QCOMPARE(out.memberName, QStringLiteral("MIHA"));
        QCOMPARE(out.kind, QStringLiteral("B1"));
    }

    void vdcChecks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("messages");
        {
            Vdc v;
            // One space past 120 characters brings only the length message.
            QTest::newRow("121 characters") << v.text() + QLatin1Char(' ') << QStringList{QStringLiteral("Vrstica je daljša od 120 znakov.")};
        }
        {
            Vdc v;
            v.year = QStringLiteral("14");
            v.number = QStringLiteral("-000001");
            v.taxpayer = QStringLiteral("        ");
            v.name = QStringLiteral("  ");
            v.member = QStringLiteral("00000000");
            v.memberName = QString();
            v.memberSurname = QString();
            v.from = QStringLiteral("  ");
            v.to = QStringLiteral("13");
            v.kind = QStringLiteral("ZZ");
            // With every field wrong, the messages follow the fields from left to right.
            QTest::newRow("all in order") << v.text()
                                          << QStringList{QStringLiteral("Nepravilno leto - 14"),
                                                         QStringLiteral("Napačna zaporedna številka zapisa - -000001"),
                                                         QStringLiteral("Nepravilna davčna številka zavezanca -         "),
                                                         QStringLiteral("Ni obveznega imena zavezanca."),
                                                         QStringLiteral("Nepravilna davčna številka vzdrževanega člana - 00000000"),
                                                         QStringLiteral("Nepravilna ime in priimek zavezanca - ") + QString(40, QLatin1Char(' ')),
                                                         QStringLiteral("Nepravilni podatek OD MESECA -   "),
                                                         QStringLiteral("Nepravilni podatek DO MESECA - 13"),
                                                         QStringLiteral("Napačna oznaka vzdrževanega člana - ZZ")};
        }
        {
            Vdc v;
            v.from = QStringLiteral("05");
            v.to = QStringLiteral(" 4");
            // The message shows the "from" month as written, "05", and the "to" month without its
            // leading space, "4".
            QTest::newRow("months the wrong way")
                << v.text() << QStringList{QStringLiteral("Začetni mesec vzdrževanja (05) ne more biti večji od končnega meseca vzdrževanja (4)")};
            // The order of the months is compared only when both are valid, so a bad "to" month
            // gives just its own message.
            v.to = QStringLiteral("x ");
            QTest::newRow("a bad month skips the order test") << v.text() << QStringList{QStringLiteral("Nepravilni podatek DO MESECA - x ")};
        }
        {
            Vdc v;
            v.memberSurname = QStringLiteral("NOVAK\nDRUGI");
            // The line feed inside the member's surname is reported at position 99.
            QTest::newRow("line feed in the member's surname")
                << v.text() << QStringList{QStringLiteral("Nedovoljen kontrolni znak v polju Priimek člana na mestu 99.")};
            v = Vdc();
            v.from = QStringLiteral("\t3");
            v.kind = QStringLiteral("A") + QChar(0);
            // The kind "A" plus NUL fails the kind check and also gets a control-character
            // message. The tab in the month is reported at position 114.
            QTest::newRow("tab in a month, NUL in the kind")
                << v.text()
                << QStringList{QStringLiteral("Napačna oznaka vzdrževanega člana - A") + QChar(0),
                               QStringLiteral("Nedovoljen kontrolni znak v polju Mesec Od na mestu 114."),
                               QStringLiteral("Nedovoljen kontrolni znak v polju Oznaka vzdrž. druž. člana na mestu 119.")};
        }
        // Cutting the line to 20 characters leaves the taxpayer number as "765" and every later
        // field empty, and each of those fields is reported.
        QTest::newRow("short line") << Vdc().text().left(20)
                                    << QStringList{QStringLiteral("Nepravilna davčna številka zavezanca - 765"),
                                                   QStringLiteral("Ni obveznega imena zavezanca."),
                                                   QStringLiteral("Nepravilna davčna številka vzdrževanega člana - "),
                                                   QStringLiteral("Nepravilna ime in priimek zavezanca - "),
                                                   QStringLiteral("Nepravilni podatek OD MESECA - "),
                                                   QStringLiteral("Nepravilni podatek DO MESECA - "),
                                                   QStringLiteral("Napačna oznaka vzdrževanega člana - ")};
    }
    void vdcChecks()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, messages);
        QStringList got;
        VdcLine out;
        QString mismatch;
        QCOMPARE(int(PreveriVrsticoVdc(line, vdcContext(), got, out, mismatch)), int(LineOutcome::Rejected));
        QCOMPARE(got, messages);
    }

    void vdcHasNoSkippedLines()
    {
        // A blank line is another payer's: VIRVDC.DAT has no totals lines.
        QStringList messages;
        VdcLine out;
        QString mismatch;
        // VIRVDC.DAT has no totals lines, so an empty line has a blank payer that differs from
        // 12345679 and is treated as another payer's line.
        QCOMPARE(PreveriVrsticoVdc(QString(), vdcContext(), messages, out, mismatch), LineOutcome::ForeignPayer);
        QCOMPARE(mismatch, PayerMismatchText(QString(), QStringLiteral("12345679")));
    }

    // A field's text is taken by its positions, composed and stored so; what the code page still
    // cannot hold refuses the line, named by its code point (the errors file is in the code page).
    void fieldTextIsComposedOrRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("stored");     // name|surname of an accepted line
        QTest::addColumn<QStringList>("messages");
        // Combining marks take a position of their own in the file layout. The check composes them
        // with the letter before them, so C plus caron is stored as Č.
        const QString caron(QChar(0x030C)), acute(QChar(0x0301));
        QTest::newRow("Č") << QStringLiteral("C") + caron + QStringLiteral("RT") << QStringLiteral("NOVAK") << QStringLiteral("ČRT|NOVAK") << QStringList();
        QTest::newRow("Š") << QStringLiteral("JANEZ") << QStringLiteral("S") + caron + QStringLiteral("USTAR") << QStringLiteral("JANEZ|ŠUSTAR") << QStringList();
        QTest::newRow("Ž") << QStringLiteral("Z") + caron + QStringLiteral("AN") << QStringLiteral("NOVAK") << QStringLiteral("ŽAN|NOVAK") << QStringList();
        // KOVAc, the acute and EVICEVICEVICEV take 5 + 1 + 14 = 20 positions, the whole surname
        // field. After composing, 19 characters are stored.
        QTest::newRow("ć, a full field") << QStringLiteral("JANEZ") << QStringLiteral("KOVAc") + acute + QStringLiteral("EVICEVICEVICEV")
                                         << QStringLiteral("JANEZ|KOVAćEVICEVICEVICEV") << QStringList();
        // đ is stored as it stands.
        QTest::newRow("đ as it is") << QStringLiteral("đURđA") << QStringLiteral("NOVAK") << QStringLiteral("đURđA|NOVAK") << QStringList();
        // d with U+0335 does not compose into a letter the code page holds, so the line is refused
        // and the mark is named by its code point.
        QTest::newRow("d with a stroke overlay") << QStringLiteral("d") + QChar(0x0335) + QStringLiteral("URA") << QStringLiteral("NOVAK") << QString()
                                                 << QStringList{QStringLiteral("V polje Ime zavezanca ni mogoče vnesti znakov: U+0335")};
        // A mark at the start of a field has no letter to combine with, so it is refused.
        QTest::newRow("a mark with no letter to take it") << QStringLiteral("JANEZ") << caron + QStringLiteral("NOVAK") << QString()
                                                          << QStringList{QStringLiteral("V polje Priimek zavezanca ni mogoče vnesti znakov: U+030C")};
        // Every character the code page cannot hold is listed by its code point, one message per
        // field. The emoji is named as the single U+1F600, not as two surrogates.
        QTest::newRow("beyond the code page, every field")
            << QStringLiteral("MUÑOZ") << QStringLiteral("ØRSTED😀") + QChar(0xFFFD) << QString()
            << QStringList{QStringLiteral("V polje Ime zavezanca ni mogoče vnesti znakov: U+00D1"),
                           QStringLiteral("V polje Priimek zavezanca ni mogoče vnesti znakov: U+00D8 U+1F600 U+FFFD")};
    }
    void fieldTextIsComposedOrRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        // The fields as a program lays out decomposed letters: a mark takes a position of its own.
        Vir v;
        v.name = name;
        v.surname = surname;
        QStringList got;
        VirLine out;
        QString mismatch;
        // The same check is run on the name as a VIR.DAT taxpayer's, and below as a VIRVDC.DAT
        // member's.
        const LineOutcome outcome = PreveriVrsticoVir(v.text(), virContext(), got, out, mismatch);
        QCOMPARE(got, messages);
        QCOMPARE(outcome, messages.isEmpty() ? LineOutcome::Accepted : LineOutcome::Rejected);
        if (messages.isEmpty())
            QCOMPARE(out.name + QLatin1Char('|') + out.surname, stored);
        // The same names as a family member's in VIRVDC.DAT.
        Vdc d;
        d.memberName = name;
        d.memberSurname = surname;
        VdcLine member;
        QStringList vdcMessages;
        const LineOutcome vdc = PreveriVrsticoVdc(d.text(), vdcContext(), vdcMessages, member, mismatch);
        QStringList expected = messages;
        // The member fields get the same checks. Only the field names in the messages change from
        // "zavezanca" to "člana".
        expected.replaceInStrings(QStringLiteral("Ime zavezanca"), QStringLiteral("Ime člana"));
        expected.replaceInStrings(QStringLiteral("Priimek zavezanca"), QStringLiteral("Priimek člana"));
        QCOMPARE(vdcMessages, expected);
        QCOMPARE(vdc, messages.isEmpty() ? LineOutcome::Accepted : LineOutcome::Rejected);
        if (messages.isEmpty())
            QCOMPARE(member.memberName + QLatin1Char('|') + member.memberSurname, stored);
    }
};

KQZ_TEST_MAIN(TestUvozVrstice)
#include "tst_uvozvrstice.moc"
