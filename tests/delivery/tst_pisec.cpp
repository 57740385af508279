// The writer engine on VIR.DAT: lines as bytes (code page 1250, CR LF), running numbers across
// detail and totals lines, rounding, negative values, overflow, missing columns, and a layout
// of another shape carried by the same engine.

#include "D022Pdoh.h"
#include "F022Napake.h"
#include "besidefiles.h"
#include "database.h"
#include "durablefile.h"
#include "numbers.h"
#include "registerfixture.h"
#include "smalldisk.h"
#include "writerrun.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace kqz;
using kqz::test::RegisterFixture;

namespace {

// Tests the delivery writer by building register rows through a fixture, writing VIR.DAT and
// comparing its bytes, whole or at fixed offsets. The helpers at the top build expected fields:
// blanks, texts padded to a width, 12-character amounts, and files read or written raw. Fixture
// creates the global data module DM022PDoh in its constructor and deletes it in its destructor, so
// each test makes a Fixture before touching DM022PDoh. The detail line traced in the first test
// fixes the offsets the later tests read: payer 2–9, running number 10–16, taxpayer 17–24, name
// 25–44, surname 45–64, code 65–68, Znesek 69–80, Stroski 81–92, Prispevki 93–104, AkontacijaRS
// 105–116 and residence 117.
QByteArray blanks(int n) { return QByteArray(n, ' '); }
// The expected texts passed here are never longer than the width; the text itself is not cut.
QByteArray padded(const QByteArray &text, int width) { return text + blanks(width - int(text.size())); }
// A 12-character amount: eleven zero-filled digits and a blank.
QByteArray amount(const QByteArray &cents) { return QByteArray(11 - cents.size(), '0') + cents + ' '; }

// A file that cannot be opened yields the marker "<missing>" rather than an empty array, so it
// never matches the empty file that an empty selection must leave.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeRaw(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The rights of what stands at the name (not following a link), as `ls -l` shows them; -1 when
// nothing is there.
int modeAt(const QString &path)
{
    struct stat st;
    // The mask 07777 keeps the permission bits and drops the file-type bits, so a regular file's
    // result compares straight against 0600.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Adds the writer's data module, the record helpers and the VIR.DAT path in a temporary folder to
// the register fixture.
struct Fixture : RegisterFixture {
    // The global must be set before any test calls write(), which hands *DM022PDoh to the writing
    // helper.
    Fixture() { DM022PDoh = new TDM022PDoh(); }
    ~Fixture()
    {
        delete DM022PDoh;
        // Cleared after deletion so nothing later finds a pointer to a freed module.
        DM022PDoh = nullptr;
    }
    // A payer is a person of kind "P" with the name PODJETJE and no surname; the returned key is
    // what income() takes as ID_POsebe.
    double payer(const QString &davSt) { return addPerson(QStringLiteral("P"), QStringLiteral("PODJETJE"), QString(), davSt); }
    double taxpayer(const QString &name, const QString &surname, const QString &davSt)
    {
        return addPerson(QStringLiteral("Z"), name, surname, davSt);
    }
    // Maps an income code such as "1101" to its VrstaDoh key; the tests only pass codes that the
    // register holds.
    int kind(const QString &code)
    {
        return selectValue(db(), QStringLiteral("SELECT ID_VrstaDoh FROM VrstaDoh WHERE Sifra = ?"), {code}).toInt();
    }
    // The year defaults to 2013, matching the criterion write() uses by default, so a row given
    // another year is left out of the file.
    void income(double izp, double zav, const QString &code, const QVariantMap &amounts, const QString &rez = QStringLiteral("R"),
                const QString &year = QStringLiteral("2013"))
    {
        // The amounts are copied first and the key columns set after, so a key the caller puts in
        // amounts is overwritten.
        QVariantMap row = amounts;
        row.insert(QStringLiteral("LL"), year);
        row.insert(QStringLiteral("ID_POsebe"), izp);
        row.insert(QStringLiteral("ID_Zavezanec"), zav);
        row.insert(QStringLiteral("ID_VrstaDoh"), kind(code));
        row.insert(QStringLiteral("Rezident"), rez);
        addRow(QStringLiteral("VirDoh"), row);
    }
    // Writes VIR.DAT as the delivery command does: the criterion merged into the query.
    int write(const QStringList &conditions = {QStringLiteral("WHERE VIR.LL='2013'")})
    {
        // Returns the number of lines written: details plus totals, e.g. 2 for one income row of
        // one payer.
        return test::writeWithCriterion(*DM022PDoh, conditions, file());
    }
    QString file() const { return out.filePath(QStringLiteral("VIR.DAT")); }
    QList<QByteArray> lines() const
    {
        QByteArray all = readAll(file());
        // Splitting on LF leaves an empty last element after the final CR LF; it is dropped, and
        // each remaining line keeps its CR, which is why lines measure 146 bytes.
        QList<QByteArray> result = all.split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    // Removed with the fixture, so no VIR.DAT outlives a test.
    QTemporaryDir out;
};

// Unnamed amounts default to zero, so a call with one value still sets all five amount columns.
QVariantMap amounts(double znesek, double stroski = 0, double prispevki = 0, double akRS = 0, double akEU = 0)
{
    return {{QStringLiteral("Znesek"), znesek},
            {QStringLiteral("Stroski"), stroski},
            {QStringLiteral("Prispevki"), prispevki},
            {QStringLiteral("AkontacijaRS"), akRS},
            {QStringLiteral("AkontacijaEU"), akEU}};
}

} // namespace

class TestPisec : public QObject {
    Q_OBJECT

private slots:
    // The single row traces through every field: 1234.56 becomes "00000123456 ", 100 becomes
    // "00000010000 " and 250.5 becomes "00000025050 ".
    void workedExampleByteForByte()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        const double zav = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(1234.56, 0, 100, 250.5, 0));
        // The second criterion narrows the merged query to this payer; one detail and its totals
        // give 2.
        QCOMPARE(f.write({QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(izp)}), 2);

        // The detail carries payer, running number, taxpayer, names padded to 20, code, the four
        // amounts, residence "R", a blank, AkontacijaEU and 14 trailing blanks.
        const QByteArray detail = "13" "12345679" "0000001" "76543218" + padded("JANEZ", 20) + padded("NOVAK", 20) + "1101"
                                  + amount("123456") + amount("0") + amount("10000") + amount("25050") + "R" + " "
                                  + amount("0") + blanks(14);
        // The totals line leaves the taxpayer number, both names and the residence blank, and
        // continues the running number at 0000002.
        const QByteArray totals = "13" "12345679" "0000002" + blanks(8) + blanks(20) + blanks(20) + "1101" + amount("123456")
                                  + amount("0") + amount("10000") + amount("25050") + " " + " " + amount("0") + blanks(14);
        // 2+8+7+8+20+20+4+12·4+1+1+12+14 = 145 bytes before CR LF.
        QCOMPARE(detail.size(), 145);
        QCOMPARE(readAll(f.file()), detail + "\r\n" + totals + "\r\n");
    }

    void slovenianLettersAreSingleBytes()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        // Slovenian letters are in code page 1250, so ž, Č and š each stay one byte and the field
        // widths hold.
        f.income(izp, f.taxpayer(QStringLiteral("Tomaž"), QStringLiteral("Čebašek"), QStringLiteral("11111110")), QStringLiteral("1101"),
                 amounts(1));
        // A letter the code page does not have is written as "?", so the widths hold.
        f.income(izp, f.taxpayer(QStringLiteral("Жана"), QStringLiteral("Šuštar"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(1));
        // One beyond the Basic Multilingual Plane is one character, and one "?".
        f.income(izp, f.taxpayer(QStringLiteral("\U0001F600Ana"), QStringLiteral("Ko\U0001F600\U0001F600"), QStringLiteral("88888881")),
                 QStringLiteral("1101"), amounts(1));
        f.write();
        const QList<QByteArray> lines = f.lines();
        // Three detail lines and one totals line.
        QCOMPARE(lines.size(), 4);
        // In code page 1250 ž is 0x9E, Č is 0xC8 and š is 0x9A; each fills one of the 20 places.
        QCOMPARE(lines.at(0).mid(25, 40), padded("Toma\x9e", 20) + padded("\xc8" "eba\x9a" "ek", 20));
        // Each of the four Cyrillic letters becomes one "?", while Š (0x8A) and š stay letters.
        QCOMPARE(lines.at(1).mid(25, 40), padded("????", 20) + padded("\x8au\x9atar", 20));
        QCOMPARE(lines.at(2).mid(25, 40), padded("?Ana", 20) + padded("Ko??", 20));
        // Holds for the totals line too, so no substitution changed any width.
        for (const QByteArray &l : lines)
            QCOMPARE(l.size(), 146);   // 145 and the CR
    }

    // Texts that another program stored with line breaks, tabs or NULs: each is written as a blank,
    // so every line keeps its width and the file its number of lines.
    void controlCharactersInStoredTextsKeepTheLineWhole()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("a\nb"), QStringLiteral("PASTE\r\nSECOND\tTAB"), QStringLiteral("11111110")),
                 QStringLiteral("1101"), amounts(1));
        f.income(izp, f.taxpayer(QStringLiteral("NUL") + QChar(0) + QStringLiteral("X"), QStringLiteral("DEL") + QChar(0x7F),
                                 QStringLiteral("76543218")),
                 QStringLiteral("1101"), amounts(2));
        // Two detail lines and one totals line for the single payer and code.
        QCOMPARE(f.write(), 3);
        const QByteArray all = readAll(f.file());
        // Exactly one LF and one CR per line shows that no stored break reached the file.
        QCOMPARE(all.count('\n'), 3);
        QCOMPARE(all.count('\r'), 3);
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.size(), 3);
        for (const QByteArray &l : lines) {
            QCOMPARE(l.size(), 146);   // 145 and the CR
            // The bound i + 1 stops before the line's own closing CR, which is the one control
            // byte allowed.
            for (qsizetype i = 0; i + 1 < l.size(); ++i)
                QVERIFY2(quint8(l.at(i)) >= 0x20 && quint8(l.at(i)) != 0x7F, l.constData());
        }
        // CR LF inside the text gives two blanks and the tab one, so "PASTE\r\nSECOND\tTAB" keeps
        // its 17 places.
        QCOMPARE(lines.at(0).mid(25, 40), padded("a b", 20) + padded("PASTE  SECOND TAB", 20));
        // NUL and DEL (0x7F) are both written as blanks.
        QCOMPARE(lines.at(1).mid(25, 40), padded("NUL X", 20) + padded("DEL ", 20));
    }

    void runningNumbersGoAcrossDetailAndTotals()
    {
        Fixture f;
        const double a = f.payer(QStringLiteral("11111111"));
        const double b = f.payer(QStringLiteral("22222222"));
        f.income(a, f.taxpayer(QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("30000001")), QStringLiteral("2210"), amounts(5));
        f.income(a, f.taxpayer(QStringLiteral("BOR"), QStringLiteral("B"), QStringLiteral("30000002")), QStringLiteral("1101"), amounts(10));
        f.income(a, f.taxpayer(QStringLiteral("CIRIL"), QStringLiteral("C"), QStringLiteral("30000003")), QStringLiteral("1101"), amounts(20));
        f.income(b, f.taxpayer(QStringLiteral("DANA"), QStringLiteral("D"), QStringLiteral("30000004")), QStringLiteral("1101"), amounts(7));
        // Four details, two totals for payer a (codes 1101 and 2210) and one for payer b: 7 lines.
        QCOMPARE(f.write(), 7);

        struct Want {
            const char *number, *payer, *taxpayer, *code, *bruto;
        };
        // One running number goes through the whole file: a payer's details by taxpayer number,
        // then its totals by code, then the next payer.
        const QList<Want> want = {
            {"0000001", "11111111", "30000001", "2210", "500"},   // ordered by taxpayer
            {"0000002", "11111111", "30000002", "1101", "1000"},
            {"0000003", "11111111", "30000003", "1101", "2000"},
            {"0000004", "11111111", "        ", "1101", "3000"},   // totals in code order
            {"0000005", "11111111", "        ", "2210", "500"},
            {"0000006", "22222222", "30000004", "1101", "700"},
            {"0000007", "22222222", "        ", "1101", "700"},
        };
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            const QByteArray &l = lines.at(i);
            QCOMPARE(l.mid(2, 8), QByteArray(want[i].payer));
            QCOMPARE(l.mid(10, 7), QByteArray(want[i].number));
            QCOMPARE(l.mid(17, 8), QByteArray(want[i].taxpayer));
            QCOMPARE(l.mid(65, 4), QByteArray(want[i].code));
            QCOMPARE(l.mid(69, 12), amount(want[i].bruto));
        }
    }

    // Each case is a decimal tie or edge once taken to cents.
    void amountsAreRoundedHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("field");
        // 12.5 cents ties and goes to the even 12.
        QTest::newRow("0,125") << 0.125 << amount("12");
        // 37.5 cents ties and goes to the even 38.
        QTest::newRow("0,375") << 0.375 << amount("38");
        // Scaled on its decimal form 0.295, the value is an exact tie at 29.5 and goes to the even
        // 30, though the nearest double lies just below 0.295.
        QTest::newRow("0,295") << 0.295 << amount("30");
        QTest::newRow("1234,56") << 1234.56 << amount("123456");
        // 99999999999 cents is eleven digits, the widest amount that fits the field.
        QTest::newRow("999999999,99") << 999999999.99 << amount("99999999999");
    }
    void amountsAreRoundedHalfToEven()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, field);
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(value));
        f.write();
        // With one row the totals line carries the same rounded value as the detail.
        QCOMPARE(f.lines().at(0).mid(69, 12), field);
        QCOMPARE(f.lines().at(1).mid(69, 12), field);
    }

    void negativeAmountsAreWrittenAndReported()
    {
        Fixture f;
        // The warnings are collected into f.lists rather than shown.
        f.expectErrorList();
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(-12.5, 0, 0, -1));
        f.income(izp, f.taxpayer(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("80000000")), QStringLiteral("1101"), amounts(100));
        // Negative values do not stop the writing: two details and one totals line.
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.size(), 3);
        // The zeros fill in front of the minus sign: -12.5 gives -1250 cents, right-aligned in
        // eleven places as "000000-1250 ".
        QCOMPARE(lines.at(0).mid(69, 12), QByteArray("000000-1250 "));
        QCOMPARE(lines.at(0).mid(105, 12), QByteArray("0000000-100 "));
        // The total still adds the negative row: -12.50 + 100.00 = 87.50.
        QCOMPARE(lines.at(2).mid(69, 12), amount("8750"));   // the total goes on
        // One list holds a warning for each negative field, naming the taxpayer number and the
        // field's caption, then one closing error line.
        QCOMPARE(f.lists.size(), 1);
        QCOMPARE(f.lists.at(0), QStringLiteral("OPOZORILO: Negativne vrednosti v podatkih! Zapis: 76543218, Bruto=-1250\n"
                                               "OPOZORILO: Negativne vrednosti v podatkih! Zapis: 76543218, Akontacija v RS=-100\n"
                                               "NAPAKA: Popravite negativne vrednosti in ponovite pripravo!"));
    }

    void taxpayersWithEqualNamesStayApart()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        const double t1 = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("00000000"));
        // Same name and same tax number, but a different key, so t2 is another taxpayer.
        const double t2 = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("00000000"));
        f.income(izp, t1, QStringLiteral("1101"), amounts(100));
        f.income(izp, t2, QStringLiteral("1101"), amounts(200));
        // Two rows of one taxpayer, kind, residence and mark are one line.
        f.income(izp, t2, QStringLiteral("1101"), amounts(0.5));
        // Two details and one totals line; the third row merges into t2's line.
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.at(0).mid(69, 12), amount("10000"));
        // 200 + 0.5 = 200.50, written as 20050 cents.
        QCOMPARE(lines.at(1).mid(69, 12), amount("20050"));
        // 100 + 200.50 = 300.50 for the payer's 1101 total.
        QCOMPARE(lines.at(2).mid(69, 12), amount("30050"));
    }

    // Taxpayers who share the number "00000000" keep the order of the codes: the taxpayer's key
    // only breaks ties.
    void sharedTaxNumberFollowsTheCodes()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        const double first = f.taxpayer(QStringLiteral("ANA"), QStringLiteral("ZAJC"), QStringLiteral("00000000"));
        const double second = f.taxpayer(QStringLiteral("BOR"), QStringLiteral("KOS"), QStringLiteral("00000000"));
        // The tie-break on the key is only tested if the first taxpayer's key is the lower.
        QVERIFY(first < second);
        f.income(izp, first, QStringLiteral("6300"), amounts(100));
        f.income(izp, second, QStringLiteral("1102"), amounts(200));
        f.income(izp, second, QStringLiteral("6300"), amounts(300));
        f.income(izp, first, QStringLiteral("1102"), amounts(400));
        QCOMPARE(f.write(), 6); // the four lines first, then the payer's totals
        const QList<QByteArray> lines = f.lines();
        // contains() is enough here, since only the order of code and surname is in question.
        QVERIFY(lines.at(0).contains("1102") && lines.at(0).contains("ZAJC"));
        QVERIFY(lines.at(1).contains("1102") && lines.at(1).contains("KOS"));
        QVERIFY(lines.at(2).contains("6300") && lines.at(2).contains("ZAJC"));
        QVERIFY(lines.at(3).contains("6300") && lines.at(3).contains("KOS"));
    }

    void residenceAndMarkSplitLines()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        const double zav = f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(1), QStringLiteral("R"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(2), QStringLiteral("N"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(4), QStringLiteral("N"), QStringLiteral("2012"));   // another year
        // The 2012 row is outside the criterion; R and N split the 2013 rows into two details,
        // plus one total.
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        // Offset 117 is the residence: N sorts before R, and the totals line leaves it blank.
        QCOMPARE(lines.at(0).mid(117, 1) + lines.at(1).mid(117, 1) + lines.at(2).mid(117, 1), QByteArray("NR "));
        // 1 + 2 = 3.00; the 4.00 of 2012 is not counted.
        QCOMPARE(lines.at(2).mid(69, 12), amount("300"));
    }

    void valuesAndTotalsThatDoNotFitAreReported()
    {
        Fixture f;
        // The overflow messages are collected into f.lists.
        f.expectErrorList();
        const double izp = f.payer(QStringLiteral("12345679"));
        // 600000000 gives 60000000000 cents, eleven digits, which still fits.
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(600000000));
        f.income(izp, f.taxpayer(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("11111110")), QStringLiteral("1101"),
                 amounts(600000000, 12345678901.0));
        // The file is written in full despite the overflows: two details and one total.
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        // The field keeps its width: the last eleven digits.
        QCOMPARE(lines.at(0).mid(81, 12), QByteArray("34567890100 "));
        // The Bruto total 1200000000.00 is 120000000000 cents, twelve digits; its last eleven are
        // written.
        QCOMPARE(lines.at(2).mid(69, 12), QByteArray("20000000000 "));
        QCOMPARE(f.lists.size(), 1);
        // One error for the detail value, then one for each total that does not fit, naming the
        // payer and the full number.
        QCOMPARE(f.lists.at(0), QStringLiteral("NAPAKA: Vrednost ne gre v polje! Zapis: 11111110, Normirani odhodki=1234567890100\n"
                                               "NAPAKA: Vsota ne gre v polje! Izplačevalec: 12345679, Bruto=120000000000\n"
                                               "NAPAKA: Vsota ne gre v polje! Izplačevalec: 12345679, Normirani odhodki=1234567890100"));
    }

    void emptySelectionWritesAnEmptyFile()
    {
        Fixture f;
        QFile old(f.file());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // An old file stands at the name, so the test shows that an empty selection still replaces
        // it.
        old.write("old\r\n");
        old.close();
        // No rows match, so no lines are written.
        QCOMPARE(f.write(), 0);
        // The old content is gone and the file is empty, not removed.
        QCOMPARE(readAll(f.file()), QByteArray());
        // An empty delivery raises no dialog.
        QCOMPARE(f.env.dialogs.unexpected, 0);
    }

    void aFileThatCannotBeWrittenRaises()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"), amounts(1));
        DataSet &q = DM022PDoh->QVdh;
        // The query is opened before PripraviDatoteko is called directly and closed after it, as
        // write() would otherwise arrange.
        q.open();
        bool raised = false;
        try {
            // The folder does not exist, so the file cannot be made.
            DM022PDoh->PripraviDatoteko(q, f.out.filePath(QStringLiteral("no/such/dir/VIR.DAT")));
        } catch (const Error &e) {
            raised = true;
            QVERIFY(e.message().contains(QStringLiteral("VIR.DAT")));
        }
        q.close();
        // The flag fails the test if no Error was thrown.
        QVERIFY(raised);
    }

    // A delivery onto a disk that fills up on the way: the file delivered before stays whole, no
    // part of the new one is left beside it, and the message gives the cause in Slovene.
    void aFullDiskKeepsTheOldFileAndSaysWhy()
    {
        Fixture f;
        test::SmallDisk disk;
        // The test needs a small mounted file system and is skipped where none can be had.
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        const double izp = f.payer(QStringLiteral("12345679"));
        // 60 taxpayers of one payer and code give 60 details and one total, 61 lines of 147 bytes,
        // 8967 bytes in all.
        for (int i = 0; i < 60; ++i)
            f.income(izp, f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("%1").arg(10000000 + i)),
                     QStringLiteral("1101"), amounts(1 + i));
        const QString file = disk.path(QStringLiteral("VIR.DAT"));
        QByteArray old;
        // Three 147-byte lines of the earlier delivery, each filled with its own digit.
        for (int i = 0; i < 3; ++i)
            old += "13" "12345679" + QByteArray(135, char('0' + i)) + "\r\n";
        {
            QFile o(file);
            QVERIFY(o.open(QIODevice::WriteOnly));
            QCOMPARE(o.write(old), old.size());
        }
        // One page is left; the new file needs about nine thousand bytes.
        QVERIFY(disk.fillLeaving(4096));
        QString failure;
        try {
            test::writeWithCriterion(*DM022PDoh, {QStringLiteral("WHERE VIR.LL='2013'")}, file);
        } catch (const Error &e) {
            failure = e.message();
        }
        // The message names the file and gives the cause in Slovene.
        QCOMPARE(failure, QStringLiteral("Napaka pri pisanju datoteke ") + file + QStringLiteral(": Na disku ni več prostora."));
        // The old file is byte for byte as before.
        QCOMPARE(readAll(file), old);
        // Only the filler and VIR.DAT remain, so the partial new file was removed.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral("filler"), QStringLiteral("VIR.DAT")}));
        // With room again the same delivery is written whole.
        QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
        QCOMPARE(test::writeWithCriterion(*DM022PDoh, {QStringLiteral("WHERE VIR.LL='2013'")}, file), 61);
        // 145 bytes and CR LF make 147 per line.
        QCOMPARE(readAll(file).size(), 61 * 147);
    }

    // Whoever can write the folder the delivery goes to may have put a link at the file's name:
    // the delivery file takes the link's place, and the file the link leads to (another file of
    // the user) stays as it was, or is never made.
    void aLinkAtTheNameIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file of the user") << false;
        QTest::newRow("to nowhere") << true;
    }
    void aLinkAtTheNameIsReplacedNotWrittenThrough()
    {
        QFETCH(bool, dangling);
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(1234.56));
        const QString plain = f.out.filePath(QStringLiteral("PLAIN.DAT"));
        // A first delivery to a plain name gives the bytes the delivery through the link must
        // match.
        QCOMPARE(test::writeWithCriterion(*DM022PDoh, {QStringLiteral("WHERE VIR.LL='2013'")}, plain), 2);
        const QByteArray delivery = readAll(plain);

        QTemporaryDir home;
        const QString mine = home.filePath(QStringLiteral(".bashrc"));
        const QByteArray own("export PATH=/usr/bin\n");
        // In the dangling case the link's target is never made, so the test can check that it is
        // never made later either.
        if (!dangling)
            QVERIFY(writeRaw(mine, own));
        // A symbolic link now stands at VIR.DAT.
        QVERIFY(QFile::link(mine, f.file()));
        QCOMPARE(f.write(), 2);
        // The name now holds a file of its own, not the link.
        QVERIFY(!QFileInfo(f.file()).isSymLink());
        QCOMPARE(readAll(f.file()), delivery);
        // lstat reads the new file itself, and it carries mode 0600.
        QCOMPARE(modeAt(f.file()), 0600);
        if (dangling)
            QVERIFY(!QFileInfo::exists(mine));
        else
            QCOMPARE(readAll(mine), own);
        // The folder holds only the two delivery files; no link or partial file is left.
        QCOMPARE(QDir(f.out.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("PLAIN.DAT"), QStringLiteral("VIR.DAT")}));
    }

    // Someone who watches the folder swaps something in at the new file's name the moment it is
    // made: the delivery is still written into the file that was made, but that file no longer
    // stands at its name, so nothing is put in the delivery file's place. The run is refused
    // with the reason, the file delivered before stays byte for byte, and whatever was swapped in
    // (and anything a link leads to) is left as it was, never written or waited on.
    void aNameSwappedAtTheNewFileWritesNothingOutside_data()
    {
        QTest::addColumn<QString>("put");
        QTest::newRow("a link to a file of the user") << QStringLiteral("link");
        QTest::newRow("a link to nowhere") << QStringLiteral("dangling");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("another file") << QStringLiteral("file");
    }
    void aNameSwappedAtTheNewFileWritesNothingOutside()
    {
        QFETCH(QString, put);
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(1234.56));
        // The earlier delivery that must survive the refused run: one 147-byte line.
        const QByteArray old = "13" "12345679" + QByteArray(135, '7') + "\r\n";
        QVERIFY(writeRaw(f.file(), old));
        QTemporaryDir home;
        const QString mine = home.filePath(QStringLiteral(".bashrc"));
        const QByteArray own("export PATH=/usr/bin\n");
        QVERIFY(writeRaw(mine, own));
        const QString nowhere = home.filePath(QStringLiteral("novo"));
        const QString pipe = home.filePath(QStringLiteral("cev"));
        // A FIFO that must never be opened; opening it for writing would block.
        QVERIFY(test::makePipe(pipe));
        const QByteArray foreign("tuje\r\n");

        QString beside;
        // Called with the name of the new file made beside the target; it removes that file and
        // puts the chosen thing at its name, while the writer still holds what it made.
        setFileBesideCreatedHook([&](const QString &name) {
            beside = name;
            QFile::remove(name);
            if (put == QLatin1String("link"))
                QFile::link(mine, name);
            else if (put == QLatin1String("dangling"))
                QFile::link(nowhere, name);
            else if (put == QLatin1String("fifo"))
                (void)::link(QFile::encodeName(pipe).constData(), QFile::encodeName(name).constData());
            else
                writeRaw(name, foreign);
        });
        // The hook is cleared when the test ends, even on an early failure, so no later test runs
        // with it.
        const auto noHook = qScopeGuard([] { setFileBesideCreatedHook({}); });
        // Set over the pipe with a thirty-second span; a true result from stop() fails the test as
        // a wait on the pipe.
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        QString failure;
        try {
            f.write();
        } catch (const Error &e) {
            failure = e.message();
        }
        QVERIFY2(!watch.stop(), "the writer waited on a pipe");
        // An empty name means the hook never ran, so no swap was tested.
        QVERIFY2(!beside.isEmpty(), "the delivery file was not made beside its name");
        // The run is refused with the cause, and the target is not replaced.
        QCOMPARE(failure, QStringLiteral("Napaka pri pisanju datoteke ") + f.file()
                              + QStringLiteral(": Novo datoteko ob ciljni je med pisanjem zamenjala druga datoteka ali povezava; "
                                               "program je ni postavil na mesto ciljne."));
        // The earlier delivery is unchanged and still a regular file.
        QCOMPARE(readAll(f.file()), old);
        QVERIFY(!QFileInfo(f.file()).isSymLink());
        QCOMPARE(readAll(mine), own);
        // The dangling link's target was never made.
        QVERIFY(!QFileInfo::exists(nowhere));
        // What was swapped in is not the program's to take away.
        if (put == QLatin1String("file"))
            QCOMPARE(readAll(beside), foreign);
        else if (put == QLatin1String("fifo"))
            QVERIFY(isSpecialFile(beside));
        else
            QVERIFY(QFileInfo(beside).isSymLink());
    }

    // The engine takes any layout as data: dates, scaled quantities, fill characters, a
    // fixed totals kind, and a column that the query lacks named once.
    void anotherLayoutAsData()
    {
        Fixture f;
        // Builds one field: caption, width, alignment 'L' or 'D', whether it is numeric, and the
        // source column, which is empty for fields the engine fills itself.
        auto field = [](const char *caption, int width, char align, bool numeric, const char *column) {
            TPolje p;
            p.Opis = QString::fromUtf8(caption);
            p.Dolzina = width;
            p.Poravnava = QLatin1Char(align);
            p.Stevilcno = numeric;
            p.Stolpec = QLatin1String(column);
            return p;
        };
        TOpisDatoteke o;
        o.Datoteka = QStringLiteral("TEST.DAT");
        o.Polja = {field("Payer", 3, 'L', false, "Payer"), field("ZapSt", 3, 'D', true, ""), field("Kind", 4, 'L', false, ""),
                   field("Datum prodaje", 8, 'D', false, "D"), field("Kolicina", 8, 'D', true, "Q"), field("Mesec", 2, 'D', false, "M"),
                   field("Manjka", 2, 'L', false, "Nothing")};
        // A fixed value: every line carries 5200 in the kind field.
        o.Polja[2].Vrednost = QStringLiteral("5200");
        // Dates are written as eight digits, YYYYMMDD; a NULL date as eight blanks.
        o.Polja[3].Datum = true;
        // 0.05 × 10000 = 500, and 1.00005 × 10000 = 10000.5, which ties and goes to the even
        // 10000.
        o.Polja[4].Mnozitelj = 10000;
        // Zero-filled on the left: 3 gives "03", and the empty month of a totals line gives "00".
        o.Polja[5].PolniLevo = QLatin1Char('0');
        // Totals are made per Payer value: A gets one totals line after its two rows, B after its
        // one.
        o.StolpecSkupine = QStringLiteral("Payer");
        o.PoljeVrste = 3;
        o.PoljeZapisa = 1;
        // The one kind listed gets totals lines.
        o.Vrste = {QStringLiteral("5200")};
        TDM022Pisec writer(o);
        // The query is given directly, so the rows, including the NULL date, come straight from
        // it.
        writer.QVdh.SQL = {QStringLiteral("SELECT 'A' AS Payer, '2013-03-05' AS D, 0.05 AS Q, 3 AS M UNION ALL "
                                          "SELECT 'A', NULL, 1.00005, 12 UNION ALL SELECT 'B', '2013-12-31', 2, 1")};
        // The missing column raises one dialog, answered OK beforehand.
        f.env.dialogs.answer(Button::Ok);
        // Three details and two totals lines.
        QCOMPARE(writer.PripraviDatoteko(writer.QVdh, f.file()), 5);
        // Running numbers 001–005 go across details and totals; A's total quantity is 500 + 10000
        // = 10500; totals leave the date blank, and the missing column stays blank.
        QCOMPARE(readAll(f.file()), QByteArray("A  00152002013030500000500" "03" "  \r\n"
                                               "A  0025200        00010000" "12" "  \r\n"
                                               "A  0035200        00010500" "00" "  \r\n"
                                               "B  00452002013123100020000" "01" "  \r\n"
                                               "B  0055200        00020000" "00" "  \r\n"));
        QCOMPARE(f.env.dialogs.texts(), QStringList{QStringLiteral("Ni polja Nothing")});
    }

    // Past the rows the query fetched when it opened, rows are read straight from the engine:
    // they give the very bytes and messages of the fetched ones. The first and the last payer
    // carry the same awkward rows, with many lines of another payer between them.
    void rowsReadFromTheEngineAreWrittenAsTheFetchedOnes()
    {
        Fixture f;
        f.expectErrorList();
        const double first = f.payer(QStringLiteral("10000001"));
        const double middle = f.payer(QStringLiteral("50000005"));
        const double last = f.payer(QStringLiteral("90000009"));
        // 300 rows between the first and last payer make the last payer's rows lie beyond those
        // fetched on opening.
        for (int i = 0; i < 300; ++i)
            f.income(middle, f.taxpayer(QStringLiteral("IME"), QStringLiteral("PRIIMEK%1").arg(i), QStringLiteral("3%1").arg(i, 7, 10, QLatin1Char('0'))),
                     QStringLiteral("1101"), amounts(i));
        struct Row {
            QString name, surname, davSt, code;
            QVariantMap amounts;
            QString rez;
        };
        // Ties, negatives, overflows, letters outside the code page and NULL sums, given in the
        // same way to both outer payers.
        const QList<Row> rows = {
            {QStringLiteral("Tomaž"), QStringLiteral("Čebašek"), QStringLiteral("11111110"), QStringLiteral("1101"),
             amounts(0.125, 0.375, -12.5, 0.295, 1000.005), QStringLiteral("R")},
            {QStringLiteral("Жана"), QStringLiteral("\U0001F600Šuštar"), QStringLiteral("22222220"), QStringLiteral("2210"),
             amounts(-0.005, 1e-9, 12345678901.0, 999999999.995, -1e12), QStringLiteral("N")},
            // no amounts at all: the sums are NULL
            {QStringLiteral("X"), QStringLiteral("Priimek, daljši od dvajsetih znakov"), QStringLiteral("33333330"), QStringLiteral("1101"),
             {{QStringLiteral("Znesek"), 2.675}}, QString()},
            {QStringLiteral("ŽAN"), QStringLiteral("ŠKOF"), QStringLiteral("44444440"), QStringLiteral("1101"),
             amounts(-0.125, -0.375, 1e13 + 0.5, 0.005, 2.5), QStringLiteral("R")},
        };
        for (const Row &r : rows) {
            const double zav = f.taxpayer(r.name, r.surname, r.davSt);
            f.income(first, zav, r.code, r.amounts, r.rez);
            f.income(last, zav, r.code, r.amounts, r.rez);
        }
        DataSet &q = DM022PDoh->QVdh;
        // The designed query is kept so it can be put back after the criterion is merged in.
        const QStringList designed = q.SQL;
        MergeSql({QStringLiteral("WHERE VIR.LL='2013'")}, q.SQL);
        q.open();
        const int n = DM022PDoh->PripraviDatoteko(q, f.file());
        QVERIFY(!q.active());   // it held more rows than it had fetched
        q.SQL = designed;
        // Each outer payer has four details and totals for 1101 and 2210, so 6 lines; the middle
        // payer has 300 details and one total.
        QCOMPARE(n, 2 * 6 + 301);

        // The lines of the two payers differ only in the payer and the running number.
        QList<QByteArray> lines = f.lines();
        for (QByteArray &l : lines)
            l.replace(2, 15, QByteArray(15, '#'));
        QCOMPARE(lines.mid(0, 6), lines.mid(6 + 301, 6));
        // 0.125, 0.375 and 0.295 round to 12, 38 and 30 cents, -12.5 gives -1250, and 1000.005
        // ties at 100000.5 cents and goes to 100000.
        QCOMPARE(readAll(f.file()).left(146), QByteArray("1310000001" "0000001" "11111110" "Toma\x9e" + blanks(15) + "\xc8" "eba\x9a" "ek"
                                                         + blanks(13) + "1101" + amount("12") + amount("38") + "000000-1250 "
                                                         + amount("30") + "R" + " " + amount("100000") + blanks(14) + "\r"));

        QCOMPARE(f.lists.size(), 1);
        QStringList messages = f.lists.at(0).split(QLatin1Char('\n'));
        // The closing error comes once, after the warnings of all payers.
        QCOMPARE(messages.takeLast(), QStringLiteral("NAPAKA: Popravite negativne vrednosti in ponovite pripravo!"));
        // The warnings fall evenly on the two outer payers, and with the payer number swapped the
        // first half matches the second.
        QCOMPARE(messages.size() % 2, 0);
        QVERIFY(messages.size() >= 10);
        const QStringList ofFirst = messages.mid(0, messages.size() / 2).replaceInStrings(QStringLiteral("10000001"), QStringLiteral("90000009"));
        QCOMPARE(ofFirst, messages.mid(messages.size() / 2));
    }

    // The same for a layout over columns of every declared type: dates, numbers held as text,
    // text in number columns, scaled and unscaled numbers, fills, a missing column and a fixed
    // kind list.
    void columnsOfEveryFormAreWrittenAsTheFetchedOnes()
    {
        Fixture f;
        f.expectErrorList();
        // Declared column types, so the engine reads typed values as well as values of another
        // kind stored in them.
        execSql(f.db(), QStringLiteral("CREATE TABLE Surovo (Izp VARCHAR(8), Zap INTEGER, D DATE, F FLOAT, I INTEGER, S VARCHAR(30), "
                                       "N NUMERIC, T TEXT, Q REAL, K VARCHAR(2))"));
        // k runs 0–17 for each of A and Z, so each payer gets 18 rows whose columns cycle through
        // dates, NULLs, invalid dates, text, numbers and emoji.
        execSql(f.db(), QStringLiteral(
                            "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 17), "
                            "p(izp) AS (VALUES ('A'), ('Z')) "
                            "INSERT INTO Surovo SELECT izp, k, "
                            "CASE k % 6 WHEN 0 THEN '2013-03-05' WHEN 1 THEN NULL WHEN 2 THEN '2013-02-30' WHEN 3 THEN '0999-01-01' "
                            "WHEN 4 THEN '2013-03-05 10:00' ELSE '' END, "
                            "CASE k % 6 WHEN 0 THEN 0.125 WHEN 1 THEN -12.5 WHEN 2 THEN NULL WHEN 3 THEN 1e13 WHEN 4 THEN 7 ELSE 'abc' END, "
                            "CASE k % 5 WHEN 0 THEN 42 WHEN 1 THEN NULL WHEN 2 THEN 2.5 WHEN 3 THEN '-12' ELSE 'x' END, "
                            "CASE k % 7 WHEN 0 THEN 'Čebašek' WHEN 1 THEN '' WHEN 2 THEN NULL WHEN 3 THEN 'Жx' "
                            "WHEN 4 THEN char(128512) || 'ž' WHEN 5 THEN '5.3.2013' ELSE '12345678901234' END, "
                            "CASE k % 4 WHEN 0 THEN 0.00005 WHEN 1 THEN 1.23456 WHEN 2 THEN NULL ELSE '1,5' END, "
                            "CASE k % 5 WHEN 0 THEN '12' WHEN 1 THEN '-5' WHEN 2 THEN '1,5' WHEN 3 THEN 'abc' ELSE '' END, "
                            "CASE k % 3 WHEN 0 THEN 'abc' WHEN 1 THEN 3 ELSE -0.005 END, "
                            "CASE k % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'B' ELSE 'C' END FROM n, p"));
        // 300 plain rows of payer M come between A and Z, beyond the rows fetched on opening.
        execSql(f.db(), QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 299) "
                                       "INSERT INTO Surovo (Izp, Zap, D, F, S, K) SELECT 'M', k, '2014-01-01', k, 'polnilo', 'A' FROM n"));
        TOpisDatoteke o;
        o.Datoteka = QStringLiteral("TEST.DAT");
        o.Polja = {Polje("ZapSt", 5, 'D', 0, true, ""),         Polje("Izp", 2, 'L', 0, false, "Izp"),       Polje("Datum", 8, 'D', 0, false, "D"),
                   Polje("Datum besedila", 8, 'L', 0, false, "S"), Polje("F", 12, 'D', 0, true, "F"),        Polje("I", 6, 'D', 0, true, "I"),
                   Polje("S", 12, 'L', 0, false, "S"),          Polje("N", 10, 'D', 0, true, "N"),         Polje("T", 6, 'D', 0, true, "T"),
                   Polje("Q", 8, 'D', 0, true, "Q"),            Polje("FE", 12, 'D', 0, true, "FE"),       Polje("SE", 10, 'D', 0, false, "SE"),
                   Polje("Manjka", 4, 'D', 0, true, "Nothing"), Polje("Vrsta", 2, 'L', 0, false, "K"),
                   Polje("Datum izraza", 8, 'D', 0, false, "DE")};
        o.Polja[2].Datum = true;
        o.Polja[3].Datum = true;
        // A text that reads as no date is written as "00000000" in this field.
        o.Polja[3].PrazenDatum = QStringLiteral("00000000");
        o.Polja[4].Mnozitelj = 100;
        // With Rezerva set, the 12-wide F field holds 11 digits and a trailing blank, as
        // "00000000012 " shows.
        o.Polja[4].Rezerva = 1;
        o.Polja[6].PolniDesno = QLatin1Char('.');
        o.Polja[7].Mnozitelj = 10000;
        o.Polja[9].Mnozitelj = 100;
        o.Polja[10].Mnozitelj = 100;
        o.Polja[11].PolniLevo = QLatin1Char('*');
        // A fixed value of 7, written "0007" even though its column is missing.
        o.Polja[12].Vrednost = QStringLiteral("7");
        o.Polja[14].Datum = true;
        o.StolpecSkupine = QStringLiteral("Izp");
        o.PoljeVrste = 14;
        o.PoljeZapisa = 7;
        // Totals are made for these two kinds; rows of kind C get none.
        o.Vrste = {QStringLiteral("B"), QStringLiteral("A")};
        TDM022Pisec writer(o);
        // FE, SE and DE are expressions, so they are read without the table's declared type.
        writer.QVdh.SQL = {QStringLiteral("SELECT Izp, D, F, I, S, N, T, Q, K, F * 1 AS FE, S || '' AS SE, D || '' AS DE FROM Surovo ORDER BY Izp, Zap")};
        f.env.dialogs.answer(Button::Ok);
        const int n = writer.PripraviDatoteko(writer.QVdh, f.file());
        QVERIFY(!writer.QVdh.active());
        // A and Z each give 18 details and two totals, M gives 300 details and one total.
        QCOMPARE(n, 2 * (18 + 2) + 301);
        QCOMPARE(f.env.dialogs.texts(), QStringList{QStringLiteral("Ni polja Nothing")});

        QList<QByteArray> lines = f.lines();
        for (QByteArray &l : lines)
            l.replace(0, 7, QByteArray(7, '#'));
        // Z's twenty lines, read from the engine, must equal A's fetched ones.
        QCOMPARE(lines.mid(0, 20), lines.mid(20 + 301, 20));
        // A few of them as they must read.
        QCOMPARE(lines.at(0), QByteArray("#######" "20130305" "00000000" "00000000012 " "000042" "\xc8" "eba\x9a" "ek....." "0000000000"
                                         "000012" "00000000" "000000000012" "***\xc8" "eba\x9a" "ek" "0007" "A " "20130305" "\r"));
        // a year before 1000 as the date routine writes it, text in number columns as 0,
        // letters beyond the code page as "?"
        QCOMPARE(lines.at(3), QByteArray("#######" " 9990101" "00000000" "00000000000 " "000-12" "?x.........." "0000000000"
                                         "000abc" "00000000" "000000000000" "********?x" "0007" "A " " 9990101" "\r"));
        // a date read from text; -0,005 is no cent
        QCOMPARE(lines.at(5), QByteArray("#######" "        " "20130305" "00000000000 " "000042" "5.3.2013...." "0000012346"
                                         "000012" "00000000" "000000000000" "**5.3.2013" "0007" "C " "        " "\r"));

        QCOMPARE(f.lists.size(), 1);
        QStringList messages = f.lists.at(0).split(QLatin1Char('\n'));
        // An odd count: the per-payer errors in two equal halves, plus the closing line.
        QCOMPARE(messages.size() % 2, 1);
        const QString closing = messages.takeLast();
        QCOMPARE(closing, QStringLiteral("NAPAKA: Popravite negativne vrednosti in ponovite pripravo!"));
        // With the payer name swapped, A's half of the messages must equal Z's.
        QCOMPARE(messages.mid(0, messages.size() / 2).replaceInStrings(QStringLiteral("Izplačevalec: A,"), QStringLiteral("Izplačevalec: Z,")),
                 messages.mid(messages.size() / 2));
    }

    // Amounts are scaled on their shortest decimal form, halves to even, as the decimal
    // rounding of the number routines does it.
    void scalingAgreesWithDecimalRounding()
    {
        // Ties, values just below a tie, negatives, the smallest denormal and negative zero.
        QList<double> values = {0.125, 0.375, 0.295, -0.125, -12.505, 1000.005, 2.675, 1.005, 0.0049999, 999999999.995,
                                1e-9, -0.005, 0.5, 1e13 + 0.5, 123456789012.345, 5e-324, -0.0};
        // 40001 steps each of thousandths, of exact binary eighths above 1000, and of half-cents.
        for (int i = -20000; i <= 20000; ++i)
            values << i / 1000.0 << i / 8.0 + 1000 << i * 0.005;
        for (const int factor : {1, 10, 100, 10000}) {
            int decimals = 0;
            // The number of decimals is the count of zeros in the factor: 1 gives 0, 10 gives 1,
            // 100 gives 2, 10000 gives 4.
            for (int f = factor; f >= 10; f /= 10)
                ++decimals;
            for (const double v : std::as_const(values)) {
                // The reference rounds to the decimals half to even first, then scales and rounds
                // to the nearest integer, so Pomnozi must agree with it for every value and
                // factor.
                const qint64 want = qint64(std::llround(roundDecimal(v, decimals, Rounding::HalfEven) * factor));
                QVERIFY2(TDM022Pisec::Pomnozi(v, factor) == want,
                         qPrintable(QStringLiteral("%1 x %2: %3 instead of %4").arg(v, 0, 'g', 17).arg(factor).arg(TDM022Pisec::Pomnozi(v, factor)).arg(want)));
            }
        }
    }
};

KQZ_TEST_MAIN(TestPisec)
#include "tst_pisec.moc"
