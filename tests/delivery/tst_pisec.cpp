// The writer engine on VIR.DAT: lines as bytes (code page 1250, CR LF), running numbers across
// detail and totals lines, rounding, negative values, overflow, missing columns, and a layout
// of another shape carried by the same engine.

#include "D022Pdoh.h"
#include "F022Napake.h"
#include "database.h"
#include "registerfixture.h"
#include "writerrun.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kqz;
using kqz::test::RegisterFixture;

namespace {

QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray padded(const QByteArray &text, int width) { return text + blanks(width - int(text.size())); }
// A 12-character amount: eleven zero-filled digits and a blank.
QByteArray amount(const QByteArray &cents) { return QByteArray(11 - cents.size(), '0') + cents + ' '; }

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Fixture : RegisterFixture {
    Fixture() { DM022PDoh = new TDM022PDoh(); }
    ~Fixture()
    {
        delete DM022PDoh;
        DM022PDoh = nullptr;
    }
    double payer(const QString &davSt) { return addPerson(QStringLiteral("P"), QStringLiteral("PODJETJE"), QString(), davSt); }
    double taxpayer(const QString &name, const QString &surname, const QString &davSt)
    {
        return addPerson(QStringLiteral("Z"), name, surname, davSt);
    }
    int kind(const QString &code)
    {
        return selectValue(db(), QStringLiteral("SELECT ID_VrstaDoh FROM VrstaDoh WHERE Sifra = ?"), {code}).toInt();
    }
    void income(double izp, double zav, const QString &code, const QVariantMap &amounts, const QString &rez = QStringLiteral("R"),
                const QString &year = QStringLiteral("2013"))
    {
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
        return test::writeWithCriterion(*DM022PDoh, conditions, file());
    }
    QString file() const { return out.filePath(QStringLiteral("VIR.DAT")); }
    QList<QByteArray> lines() const
    {
        QByteArray all = readAll(file());
        QList<QByteArray> result = all.split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    QTemporaryDir out;
};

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
    void workedExampleByteForByte()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        const double zav = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(1234.56, 0, 100, 250.5, 0));
        QCOMPARE(f.write({QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(izp)}), 2);

        const QByteArray detail = "13" "12345679" "0000001" "76543218" + padded("JANEZ", 20) + padded("NOVAK", 20) + "1101"
                                  + amount("123456") + amount("0") + amount("10000") + amount("25050") + "R" + " "
                                  + amount("0") + blanks(14);
        const QByteArray totals = "13" "12345679" "0000002" + blanks(8) + blanks(20) + blanks(20) + "1101" + amount("123456")
                                  + amount("0") + amount("10000") + amount("25050") + " " + " " + amount("0") + blanks(14);
        QCOMPARE(detail.size(), 145);
        QCOMPARE(readAll(f.file()), detail + "\r\n" + totals + "\r\n");
    }

    void slovenianLettersAreSingleBytes()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("Tomaž"), QStringLiteral("Čebašek"), QStringLiteral("11111110")), QStringLiteral("1101"),
                 amounts(1));
        // A letter the code page does not have is written as "?", so the widths hold.
        f.income(izp, f.taxpayer(QStringLiteral("Жана"), QStringLiteral("Šuštar"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(1));
        f.write();
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).mid(25, 40), padded("Toma\x9e", 20) + padded("\xc8" "eba\x9a" "ek", 20));
        QCOMPARE(lines.at(1).mid(25, 40), padded("????", 20) + padded("\x8au\x9atar", 20));
        for (const QByteArray &l : lines)
            QCOMPARE(l.size(), 146);   // 145 and the CR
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
        QCOMPARE(f.write(), 7);

        struct Want {
            const char *number, *payer, *taxpayer, *code, *bruto;
        };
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

    void amountsAreRoundedHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("0,125") << 0.125 << amount("12");
        QTest::newRow("0,375") << 0.375 << amount("38");
        QTest::newRow("0,295") << 0.295 << amount("30");
        QTest::newRow("1234,56") << 1234.56 << amount("123456");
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
        QCOMPARE(f.lines().at(0).mid(69, 12), field);
        QCOMPARE(f.lines().at(1).mid(69, 12), field);
    }

    void negativeAmountsAreWrittenAndReported()
    {
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(-12.5, 0, 0, -1));
        f.income(izp, f.taxpayer(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("80000000")), QStringLiteral("1101"), amounts(100));
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).mid(69, 12), QByteArray("000000-1250 "));
        QCOMPARE(lines.at(0).mid(105, 12), QByteArray("0000000-100 "));
        QCOMPARE(lines.at(2).mid(69, 12), amount("8750"));   // the total goes on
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
        const double t2 = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("00000000"));
        f.income(izp, t1, QStringLiteral("1101"), amounts(100));
        f.income(izp, t2, QStringLiteral("1101"), amounts(200));
        // Two rows of one taxpayer, kind, residence and mark are one line.
        f.income(izp, t2, QStringLiteral("1101"), amounts(0.5));
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.at(0).mid(69, 12), amount("10000"));
        QCOMPARE(lines.at(1).mid(69, 12), amount("20050"));
        QCOMPARE(lines.at(2).mid(69, 12), amount("30050"));
    }

    void residenceAndMarkSplitLines()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        const double zav = f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(1), QStringLiteral("R"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(2), QStringLiteral("N"));
        f.income(izp, zav, QStringLiteral("1101"), amounts(4), QStringLiteral("N"), QStringLiteral("2012"));   // another year
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.at(0).mid(117, 1) + lines.at(1).mid(117, 1) + lines.at(2).mid(117, 1), QByteArray("NR "));
        QCOMPARE(lines.at(2).mid(69, 12), amount("300"));
    }

    void valuesAndTotalsThatDoNotFitAreReported()
    {
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"),
                 amounts(600000000));
        f.income(izp, f.taxpayer(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("11111110")), QStringLiteral("1101"),
                 amounts(600000000, 12345678901.0));
        QCOMPARE(f.write(), 3);
        const QList<QByteArray> lines = f.lines();
        // The field keeps its width: the last eleven digits.
        QCOMPARE(lines.at(0).mid(81, 12), QByteArray("34567890100 "));
        QCOMPARE(lines.at(2).mid(69, 12), QByteArray("20000000000 "));
        QCOMPARE(f.lists.size(), 1);
        QCOMPARE(f.lists.at(0), QStringLiteral("NAPAKA: Vrednost ne gre v polje! Zapis: 11111110, Normirani odhodki=1234567890100\n"
                                               "NAPAKA: Vsota ne gre v polje! Izplačevalec: 12345679, Bruto=120000000000\n"
                                               "NAPAKA: Vsota ne gre v polje! Izplačevalec: 12345679, Normirani odhodki=1234567890100"));
    }

    void emptySelectionWritesAnEmptyFile()
    {
        Fixture f;
        QFile old(f.file());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
        old.close();
        QCOMPARE(f.write(), 0);
        QCOMPARE(readAll(f.file()), QByteArray());
        QCOMPARE(f.env.dialogs.unexpected, 0);
    }

    void aFileThatCannotBeWrittenRaises()
    {
        Fixture f;
        const double izp = f.payer(QStringLiteral("12345679"));
        f.income(izp, f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("76543218")), QStringLiteral("1101"), amounts(1));
        DataSet &q = DM022PDoh->QVdh;
        q.open();
        bool raised = false;
        try {
            DM022PDoh->PripraviDatoteko(q, f.out.filePath(QStringLiteral("no/such/dir/VIR.DAT")));
        } catch (const Error &e) {
            raised = true;
            QVERIFY(e.message().contains(QStringLiteral("VIR.DAT")));
        }
        q.close();
        QVERIFY(raised);
    }

    // The engine takes any layout as data: dates, scaled quantities, fill characters, a
    // fixed totals kind, and a column that the query lacks named once.
    void anotherLayoutAsData()
    {
        Fixture f;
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
        o.Polja[2].Vrednost = QStringLiteral("5200");
        o.Polja[3].Datum = true;
        o.Polja[4].Mnozitelj = 10000;
        o.Polja[5].PolniLevo = QLatin1Char('0');
        o.StolpecSkupine = QStringLiteral("Payer");
        o.PoljeVrste = 3;
        o.PoljeZapisa = 1;
        o.Vrste = {QStringLiteral("5200")};
        TDM022Pisec writer(o);
        writer.QVdh.SQL = {QStringLiteral("SELECT 'A' AS Payer, '2013-03-05' AS D, 0.05 AS Q, 3 AS M UNION ALL "
                                          "SELECT 'A', NULL, 1.00005, 12 UNION ALL SELECT 'B', '2013-12-31', 2, 1")};
        f.env.dialogs.answer(Button::Ok);
        QCOMPARE(writer.PripraviDatoteko(writer.QVdh, f.file()), 5);
        QCOMPARE(readAll(f.file()), QByteArray("A  00152002013030500000500" "03" "  \r\n"
                                               "A  0025200        00010000" "12" "  \r\n"
                                               "A  0035200        00010500" "00" "  \r\n"
                                               "B  00452002013123100020000" "01" "  \r\n"
                                               "B  0055200        00020000" "00" "  \r\n"));
        QCOMPARE(f.env.dialogs.texts(), QStringList{QStringLiteral("Ni polja Nothing")});
    }
};

KQZ_TEST_MAIN(TestPisec)
#include "tst_pisec.moc"
