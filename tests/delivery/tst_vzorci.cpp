// The delivery files beside VIR.DAT on the one writer engine: each file's line length, lines
// compared as bytes (code page 1250, CR LF), their totals and special lines, the scalings of the
// capital-gains files, the plan records of VIRPN2.DAT, the three lines of VIRSKUPKM.DAT and the
// tests each line passes before it is written, with and without the registry's override.

#include "F022Napake.h"
#include "U022Dostava.h"
#include "U022Pisec.h"
#include "U022Vzorci.h"
#include "database.h"
#include "registerfixture.h"
#include "writerrun.h"
#include "registry.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kqz;
using kqz::test::RegisterFixture;

namespace {

// A field of n blanks. With padded and zeros below, every expected line is built field by field,
// so each width can be read off. For example, padded("JANEZ", 20) is JANEZ followed by 15 blanks,
// and zeros("10050", 12) is "000000010050".
QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray padded(const QByteArray &text, int width) { return text + blanks(width - int(text.size())); }
QByteArray zeros(const QByteArray &digits, int width) { return QByteArray(width - digits.size(), '0') + digits; }
// A 12-character amount: eleven zero-filled digits and a blank.
QByteArray amount(const QByteArray &cents) { return zeros(cents, 11) + ' '; }

// Reads the whole output as bytes. A file that cannot be opened yields the marker "<missing>", so
// a comparison with an expected empty file fails rather than passes, as in the VIROBR.DAT check of
// virPonWithoutRows.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test builds its own fixture, so rows, error lists and the output directory start fresh. The
// writers are created once in the constructor, with owner passed to UstvariPisce, and write later
// finds them by file name through Pisec.
struct Fixture : RegisterFixture {
    Fixture() { UstvariPisce(&owner); }

    // Adds a person with the role letter "P" and returns its key; taxpayer adds the role letter
    // "Z". The pre-write tests below look at these roles, and existenceTestOfEachPayerAndRun later
    // swaps the same letters in POsebe.PF.
    double payer(const QString &davSt, const QString &name = QStringLiteral("PODJETJE"))
    {
        return addPerson(QStringLiteral("P"), name, QString(), davSt);
    }
    double taxpayer(const QString &name, const QString &surname, const QString &davSt)
    {
        return addPerson(QStringLiteral("Z"), name, surname, davSt);
    }
    // The key of a code in a code list.
    QVariant code(const QString &table, const QString &key, const QString &column, const QString &value)
    {
        // Looks up the key column of a code list where column equals value, with the value bound.
        // The names fill %1 key, %2 table and %3 column, for example SELECT ID_VrstaDohPov FROM
        // VrstaDohPov WHERE Sifra = ? with 1101.
        return selectValue(db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(key, table, column), {value});
    }
    // A row of a family kind in 2013.
    void row(const QString &table, double izp, double zav, const QVariantMap &values)
    {
        // The year and both person keys are inserted after the caller's values, so they replace
        // any LL, ID_POsebe or ID_Zavezanec the caller passes. Rows of another year are therefore
        // added with addRow directly, as in ownRowAgreesWithTheTest.
        QVariantMap v = values;
        v.insert(QStringLiteral("LL"), QStringLiteral("2013"));
        v.insert(QStringLiteral("ID_POsebe"), izp);
        v.insert(QStringLiteral("ID_Zavezanec"), zav);
        addRow(table, v);
    }
    void setOverride(const QString &name, bool value)
    {
        // A failed registry write fails the test through QVERIFY, which returns only from this
        // helper. The caller goes on after it.
        QVERIFY(Registry::instance().writeBool(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Nastavitve"), name, value));
    }
    // Writes the file as the delivery command does: the criterion merged into the query.
    int write(const QString &datoteka, const QStringList &conditions = {}, int izplacevalec = 0)
    {
        // Returns -2 when no writer is found under the file name, a value no test expects, so a
        // misspelt name fails the comparison. Otherwise the returned count is what the tests
        // compare with the written lines; virPonWithoutRows shows a line written but not counted.
        TDM022Pisec *w = Pisec(datoteka);
        return w ? test::writeWithCriterion(*w, conditions, file(datoteka), izplacevalec) : -2;
    }
    QString file(const QString &datoteka) const { return out.filePath(datoteka); }
    QList<QByteArray> lines(const QString &datoteka) const
    {
        // Splits on LF, drops the empty piece after the final CR LF and chops each CR, so
        // "A\r\nB\r\n" gives A and B. An empty file gives no lines, which
        // averagedIncomeAgainstVirDat relies on when nothing is written.
        QList<QByteArray> result = readAll(file(datoteka)).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        for (QByteArray &l : result)
            if (l.endsWith('\r'))
                l.chop(1);
        return result;
    }
    // owner is the parent passed to UstvariPisce. out is removed with the fixture, so the files of
    // one test never reach another.
    QObject owner;
    QTemporaryDir out;
};

// The payer's and the taxpayer's tax numbers, eight digits each. In every line built by head they
// stand at offsets 2 and 17.
const QByteArray kIzp = "12345679";
const QByteArray kZav = "76543218";
// The common 65-byte start of a detail line: "13", the payer's number, the seven-digit line
// number, then the taxpayer's number (blanks when empty), then name and surname padded to 20 each.
// 2+8+7+8+20+20 = 65, which is also the whole length of a VIRINVA.DAT line.
QByteArray head(const QByteArray &number, const QByteArray &zav = kZav, const QByteArray &ime = "JANEZ",
                const QByteArray &priimek = "NOVAK")
{
    return "13" + kIzp + number + (zav.isEmpty() ? blanks(8) : zav) + padded(ime, 20) + padded(priimek, 20);
}
// The start of a totals line: the same first 17 bytes, then 48 blanks where the taxpayer and names
// would stand, so it also has 65 bytes.
QByteArray totalsHead(const QByteArray &number) { return "13" + kIzp + number + blanks(48); }

} // namespace

// Each slot builds a Fixture, enters rows, writes one delivery file through its writer and
// compares the bytes, the returned count or the collected error list f.lists with what is
// expected.
class TestVzorci : public QObject {
    Q_OBJECT

private slots:
    // One row of each file: every line of the file has the file's length and ends with CR LF.
    void lineLengths_data()
    {
        // Lengths exclude CR LF. Files with a totals line have 2 lines for one row, while
        // VIRVDC.DAT and VIRINVA.DAT have none. VIRSKUPKM.DAT adds a community line before the
        // member and totals lines.
        QTest::addColumn<QString>("datoteka");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lines");
        QTest::newRow("VIRPOVP") << "VIRPOVP.DAT" << 114 << 2;
        QTest::newRow("VIROPR") << "VIROPR.DAT" << 145 << 2;
        QTest::newRow("VIROPRKM") << "VIROPRKM.DAT" << 82 << 2;
        QTest::newRow("VIRSUB") << "VIRSUB.DAT" << 82 << 2;
        QTest::newRow("VIRAPS") << "VIRAPS.DAT" << 93 << 2;
        QTest::newRow("VIROBR") << "VIROBR.DAT" << 81 << 2;
        QTest::newRow("VIRODIV") << "VIRODIV.DAT" << 106 << 2;
        QTest::newRow("VIR6600") << "VIR6600.DAT" << 106 << 2;
        QTest::newRow("VIRPON") << "VIRPON.DAT" << 125 << 2;
        QTest::newRow("VIRVDC") << "VIRVDC.DAT" << 119 << 1;
        QTest::newRow("VIRINVA") << "VIRINVA.DAT" << 65 << 1;
        QTest::newRow("VIR5200") << "VIR5200.DAT" << 169 << 2;
        QTest::newRow("VIR5900") << "VIR5900.DAT" << 132 << 2;
        QTest::newRow("VIRIFI") << "VIRIFI.DAT" << 201 << 2;
        QTest::newRow("VIRPN2") << "VIRPN2.DAT" << 118 << 2;
        QTest::newRow("VIRSKUPKM") << "VIRSKUPKM.DAT" << 81 << 3;
    }
    void lineLengths()
    {
        QFETCH(QString, datoteka);
        QFETCH(int, length);
        QFETCH(int, lines);
        Fixture f;
        // One payer and one taxpayer in their proper roles, so every file's pre-write test passes
        // and no line is left out.
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double zav = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QString::fromLatin1(kZav));
        const QString c = QStringLiteral("Sifra");
        // with takes its map by value, so money stays unchanged between the branches that extend
        // it.
        const QVariantMap money{{QStringLiteral("Znesek"), 10}, {QStringLiteral("Rezident"), QStringLiteral("R")}};
        auto with = [&](QVariantMap m, const QString &key, const QVariant &value) {
            m.insert(key, value);
            return m;
        };
        if (datoteka == QLatin1String("VIRPOVP.DAT")) {
            // A VIRPOVP.DAT line also needs a VIR.DAT row of the same kind and residency with an
            // amount at least as high. Without it the line is not written, as
            // averagedIncomeAgainstVirDat shows.
            f.row(QStringLiteral("VirPovp"), izp, zav, with(money, QStringLiteral("ID_VrstaDohPov"), f.code(QStringLiteral("VrstaDohPov"), QStringLiteral("ID_VrstaDohPov"), c, QStringLiteral("1101"))));
            f.row(QStringLiteral("VirDoh"), izp, zav, with(money, QStringLiteral("ID_VrstaDoh"), f.code(QStringLiteral("VrstaDoh"), QStringLiteral("ID_VrstaDoh"), c, QStringLiteral("1101"))));
        } else if (datoteka == QLatin1String("VIROPR.DAT")) {
            // The key 1 of each code list is enough for a line of full length.
            f.row(QStringLiteral("VirOpr"), izp, zav, with(money, QStringLiteral("ID_VrstaOpro"), 1));
        } else if (datoteka == QLatin1String("VIROPRKM.DAT")) {
            f.row(QStringLiteral("VirOprkm"), izp, zav, with(money, QStringLiteral("ID_VrstaOprkm"), 1));
        } else if (datoteka == QLatin1String("VIRSUB.DAT")) {
            f.row(QStringLiteral("VirSub"), izp, zav, with(money, QStringLiteral("ID_VrstaSub"), 1));
        } else if (datoteka == QLatin1String("VIRAPS.DAT")) {
            f.row(QStringLiteral("VirAps"), izp, zav, {{QStringLiteral("Znesek"), 10}, {QStringLiteral("ID_VrstaAps"), 1}});
        } else if (datoteka == QLatin1String("VIROBR.DAT")) {
            f.row(QStringLiteral("VirObr"), izp, zav, {{QStringLiteral("Znesek"), 10}, {QStringLiteral("ID_VrstaObr"), 1}});
        } else if (datoteka == QLatin1String("VIRODIV.DAT")) {
            f.row(QStringLiteral("VirOdiv"), izp, zav, with(money, QStringLiteral("ID_VrstaOdiv"), 1));
        } else if (datoteka == QLatin1String("VIR6600.DAT")) {
            f.row(QStringLiteral("Vir6600"), izp, zav, with(money, QStringLiteral("ID_Vrsta6600"), 1));
        } else if (datoteka == QLatin1String("VIRPON.DAT")) {
            f.row(QStringLiteral("VirPon"), izp, zav, with(with(money, QStringLiteral("ID_VrstaPon"), 1), QStringLiteral("Datum"), QStringLiteral("2013-05-06")));
        } else if (datoteka == QLatin1String("VIRVDC.DAT")) {
            f.row(QStringLiteral("VirVdc"), izp, zav, {{QStringLiteral("ID_Clana"), 11111110}, {QStringLiteral("Od_MM"), QStringLiteral("01")},
                                                       {QStringLiteral("Do_MM"), QStringLiteral("12")}, {QStringLiteral("ID_VrstaVdc"), 1}});
        } else if (datoteka == QLatin1String("VIRINVA.DAT")) {
            f.row(QStringLiteral("VirInv"), izp, zav, {});
        } else if (datoteka == QLatin1String("VIR5200.DAT")) {
            f.row(QStringLiteral("vir41"), izp, zav, {{QStringLiteral("ID_VrVira"), 1}, {QStringLiteral("Kol_nab"), 1}, {QStringLiteral("Dat_nab"), QStringLiteral("2012-01-02")}});
        } else if (datoteka == QLatin1String("VIR5900.DAT")) {
            f.row(QStringLiteral("vir5900"), izp, zav, {{QStringLiteral("ID_Vrsta5900"), 1}, {QStringLiteral("Obresti_prod"), 5}});
        } else if (datoteka == QLatin1String("VIRIFI.DAT")) {
            f.row(QStringLiteral("virifi"), izp, zav, {{QStringLiteral("ID_VrVira"), 1}, {QStringLiteral("Cena_nab"), 5}});
        } else if (datoteka == QLatin1String("VIRPN2.DAT")) {
            // VirPN2 names its year and persons LLLL, ID_Delodajalec and ID_Zavarovanec. row sets
            // LL, ID_POsebe and ID_Zavezanec instead, so it is not used here.
            f.addRow(QStringLiteral("VirPN2"), {{QStringLiteral("LLLL"), QStringLiteral("2013")}, {QStringLiteral("ID_Delodajalec"), izp},
                                                {QStringLiteral("ID_Zavarovanec"), zav}, {QStringLiteral("ZnesekPremije"), 10},
                                                {QStringLiteral("OznakaPN"), QStringLiteral("PN2")}});
        } else if (datoteka == QLatin1String("VIRSKUPKM.DAT")) {
            // The community is added first so that its key can fill ID_Skupnosti.
            f.addRow(QStringLiteral("VirSkupKm"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                                                   {QStringLiteral("ID_Zavezanec"), zav},
                                                   {QStringLiteral("ID_Skupnosti"), f.addCommunity(QStringLiteral("PAŠNA SKUPNOST"), QStringLiteral("123456789"))},
                                                   {QStringLiteral("Delez"), 100}, {QStringLiteral("Znesek"), 10}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        }
        // For every file here the returned count equals the number of lines, and each line has the
        // file's length once CR LF is removed.
        QCOMPARE(f.write(datoteka), lines);
        const QByteArray all = readAll(f.file(datoteka));
        // The last line also ends with CR LF, so lines() cannot have dropped a partial last line.
        QVERIFY(all.endsWith("\r\n"));
        const QList<QByteArray> got = f.lines(datoteka);
        QCOMPARE(got.size(), lines);
        for (const QByteArray &l : got)
            QCOMPARE(l.size(), length);
        // As many CR LF pairs as lines split on LF means every LF is preceded by CR.
        QCOMPARE(all.count("\r\n"), lines);
        // No dialog beyond those the fixture expects was counted.
        QCOMPARE(f.env.dialogs.unexpected, 0);
    }

    // The amount files line by line: their heads, kinds, amounts and marks, and the totals after
    // each payer in the order of the kinds.
    void amountFilesByteForByte()
    {
        Fixture f;
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double zav = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QString::fromLatin1(kZav));
        // The second taxpayer's names carry Š and Č, which appear in the expected lines as single
        // code page 1250 bytes ("\x8a", "\xc8").
        const double zav2 = f.taxpayer(QStringLiteral("ŠPELA"), QStringLiteral("ČUK"), QStringLiteral("11111110"));
        const QString c = QStringLiteral("Sifra");

        // VIRPOVP.DAT: one line per row, months and years blank-filled, no summing.
        const QVariant k1101 = f.code(QStringLiteral("VrstaDohPov"), QStringLiteral("ID_VrstaDohPov"), c, QStringLiteral("1101"));
        // Amounts are in cents: 1200.5 gives 120050, 100 gives 10000 and 0.01 gives 1. Month 3 is
        // written " 3", and the years 2011 and 2012 by their last two digits.
        f.row(QStringLiteral("VirPovp"), izp, zav, {{QStringLiteral("ID_VrstaDohPov"), k1101}, {QStringLiteral("Znesek"), 1200.5},
                                                    {QStringLiteral("Prispevki"), 100}, {QStringLiteral("Stroski"), 0.01},
                                                    {QStringLiteral("MesOd"), QStringLiteral("3")}, {QStringLiteral("LetoOd"), QStringLiteral("2011")},
                                                    {QStringLiteral("MesDo"), QStringLiteral("12")}, {QStringLiteral("LetoDo"), QStringLiteral("2012")},
                                                    {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // The matching VIR.DAT row of kind 1101 and residency R holds 5000, enough to let the
        // averaged line through.
        f.row(QStringLiteral("VirDoh"), izp, zav, {{QStringLiteral("ID_VrstaDoh"), f.code(QStringLiteral("VrstaDoh"), QStringLiteral("ID_VrstaDoh"), c, QStringLiteral("1101"))},
                                                   {QStringLiteral("Znesek"), 5000}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        QCOMPARE(f.write(QStringLiteral("VIRPOVP.DAT")), 2);
        // The totals line repeats the three sums and blanks the 9 bytes of months, years and
        // residency: 65+4+3*12+9 = 114.
        QCOMPARE(readAll(f.file(QStringLiteral("VIRPOVP.DAT"))),
                 head("0000001") + "1101" + amount("120050") + amount("10000") + amount("1") + " 3" "11" "12" "12" "R" "\r\n"
                 + totalsHead("0000002") + "1101" + amount("120050") + amount("10000") + amount("1") + blanks(9) + "\r\n");

        // VIRAPS.DAT: whole euros, rounded (halves to even), not cents.
        f.row(QStringLiteral("VirAps"), izp, zav, {{QStringLiteral("ID_VrstaAps"), f.code(QStringLiteral("VrstaAps"), QStringLiteral("ID_VrstaAps"), c, QStringLiteral("3223"))},
                                                   {QStringLiteral("Znesek"), 1234.6}, {QStringLiteral("AkontacijaRS"), 2.5}});
        // 1234.6 rounds to 1235, 2.5 to 2 and 3.5 to 4. The 3213 line comes before the 3223 line
        // both among the details and among the totals, with one totals line per kind.
        f.row(QStringLiteral("VirAps"), izp, zav2, {{QStringLiteral("ID_VrstaAps"), f.code(QStringLiteral("VrstaAps"), QStringLiteral("ID_VrstaAps"), c, QStringLiteral("3213"))},
                                                    {QStringLiteral("Znesek"), 10}, {QStringLiteral("AkontacijaRS"), 3.5}});
        QCOMPARE(f.write(QStringLiteral("VIRAPS.DAT")), 4);
        // Lines are compared without CR LF, each being 65+4+12+12 = 93 bytes.
        QCOMPARE(f.lines(QStringLiteral("VIRAPS.DAT")),
                 (QList<QByteArray>{head("0000001", "11111110", "\x8aPELA", "\xc8UK") + "3213" + amount("10") + amount("4"),
                                    head("0000002") + "3223" + amount("1235") + amount("2"),
                                    totalsHead("0000003") + "3213" + amount("10") + amount("4"),
                                    totalsHead("0000004") + "3223" + amount("1235") + amount("2")}));

        // VIRODIV.DAT: three amounts in cents and the residence.
        f.row(QStringLiteral("VirOdiv"), izp, zav, {{QStringLiteral("ID_VrstaOdiv"), 1}, {QStringLiteral("Znesek"), 99.99}, {QStringLiteral("Dohodnina"), 1},
                                                    {QStringLiteral("DohodninaEU"), 0}, {QStringLiteral("Rezident"), QStringLiteral("N")}});
        // Kind key 1 is written as 5800. 99.99 gives 9999 and Dohodnina 1 gives 100. The totals
        // line has a blank residency: 65+4+36+1 = 106.
        QCOMPARE(f.write(QStringLiteral("VIRODIV.DAT")), 2);
        QCOMPARE(f.lines(QStringLiteral("VIRODIV.DAT")),
                 (QList<QByteArray>{head("0000001") + "5800" + amount("9999") + amount("100") + amount("0") + "N",
                                    totalsHead("0000002") + "5800" + amount("9999") + amount("100") + amount("0") + " "}));

        // VIROPRKM.DAT: rows of one taxpayer and kind summed; the amount fills all twelve positions.
        const QVariant k8101 = f.code(QStringLiteral("VrstaOprkm"), QStringLiteral("ID_VrstaOprkm"), QStringLiteral("Oznaka"), QStringLiteral("8101"));
        f.row(QStringLiteral("VirOprkm"), izp, zav, {{QStringLiteral("ID_VrstaOprkm"), k8101}, {QStringLiteral("Znesek"), 100}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        f.row(QStringLiteral("VirOprkm"), izp, zav, {{QStringLiteral("ID_VrstaOprkm"), k8101}, {QStringLiteral("Znesek"), 0.5}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // 100 and 0.5 of the same taxpayer and kind become one detail line of 10050, using all
        // twelve positions without a trailing blank. The count 2 is that line plus the totals
        // line.
        QCOMPARE(f.write(QStringLiteral("VIROPRKM.DAT")), 2);
        QCOMPARE(f.lines(QStringLiteral("VIROPRKM.DAT")),
                 (QList<QByteArray>{head("0000001") + "8101" + zeros("10050", 12) + "R", totalsHead("0000002") + "8101" + zeros("10050", 12) + " "}));

        // VIRSUB.DAT: two taxpayers and one totals line with a blank kind.
        f.row(QStringLiteral("VirSub"), izp, zav, {{QStringLiteral("ID_VrstaSub"), 1}, {QStringLiteral("Znesek"), 1}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        f.row(QStringLiteral("VirSub"), izp, zav2, {{QStringLiteral("ID_VrstaSub"), 1}, {QStringLiteral("Znesek"), 2}, {QStringLiteral("Rezident"), QStringLiteral("N")}});
        // ŠPELA's line is numbered 1 and comes before JANEZ's. The totals add 100 and 200 into 300
        // under a blank kind.
        QCOMPARE(f.write(QStringLiteral("VIRSUB.DAT")), 3);
        QCOMPARE(f.lines(QStringLiteral("VIRSUB.DAT")),
                 (QList<QByteArray>{head("0000001", "11111110", "\x8aPELA", "\xc8UK") + blanks(4) + zeros("200", 12) + "N",
                                    head("0000002") + blanks(4) + zeros("100", 12) + "R", totalsHead("0000003") + blanks(4) + zeros("300", 12) + " "}));

        // VIROPR.DAT: blanks around the residence.
        const QVariant k8020 = f.code(QStringLiteral("VrstaOpro"), QStringLiteral("ID_VrstaOpro"), QStringLiteral("Oznaka"), QStringLiteral("8020"));
        f.row(QStringLiteral("VirOpr"), izp, zav, {{QStringLiteral("ID_VrstaOpro"), k8020}, {QStringLiteral("Znesek"), 7}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // Only the first line is checked: 4 kind bytes, a 12-byte amount, 36 blanks, the residency
        // and 27 blanks, which gives 65+4+12+36+1+27 = 145.
        QCOMPARE(f.write(QStringLiteral("VIROPR.DAT")), 2);
        QCOMPARE(f.lines(QStringLiteral("VIROPR.DAT")).at(0), head("0000001") + "8020" + amount("700") + blanks(36) + "R" + blanks(27));

        // VIRPON.DAT: the payment date as YYYYMMDD, blanks when there is none.
        const QVariant k7110 = f.code(QStringLiteral("VrstaPon"), QStringLiteral("ID_VrstaPon"), c, QStringLiteral("7110"));
        f.row(QStringLiteral("VirPon"), izp, zav, {{QStringLiteral("ID_VrstaPon"), k7110}, {QStringLiteral("Znesek"), 3}, {QStringLiteral("Dohodnina"), 1},
                                                   {QStringLiteral("ZnesekO"), 2}, {QStringLiteral("DohodninaO"), 0.5}, {QStringLiteral("Datum"), QStringLiteral("2013-03-05")},
                                                   {QStringLiteral("Rezident"), QStringLiteral("R")}});
        f.row(QStringLiteral("VirPon"), izp, zav2, {{QStringLiteral("ID_VrstaPon"), k7110}, {QStringLiteral("Znesek"), 4}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // ŠPELA's row has only Znesek, so the other amounts are written as zeros and the date as 8
        // blanks. JANEZ's 0.5 gives 50 and 2013-03-05 gives 20130305. The totals add 3 and 4 into
        // 700.
        QCOMPARE(f.write(QStringLiteral("VIRPON.DAT")), 3);
        QCOMPARE(f.lines(QStringLiteral("VIRPON.DAT")),
                 (QList<QByteArray>{head("0000001", "11111110", "\x8aPELA", "\xc8UK") + "7110" + amount("400") + amount("0") + amount("0") + amount("0") + blanks(8),
                                    head("0000002") + "7110" + amount("300") + amount("100") + amount("200") + amount("50") + "20130305",
                                    totalsHead("0000003") + "7110" + amount("700") + amount("100") + amount("200") + amount("50") + blanks(8)}));

        // VIRVDC.DAT: the member's tax number with its leading zero, months with theirs, no totals.
        f.row(QStringLiteral("VirVdc"), izp, zav, {{QStringLiteral("ID_Clana"), 1234567}, {QStringLiteral("Ime_Clana"), QStringLiteral("MIHA")},
                                                   {QStringLiteral("Priimek_Clana"), QStringLiteral("NOVAK")}, {QStringLiteral("Od_MM"), QStringLiteral("3")},
                                                   {QStringLiteral("Do_MM"), QStringLiteral("12")},
                                                   {QStringLiteral("ID_VrstaVdc"), f.code(QStringLiteral("VrstaVdc"), QStringLiteral("ID_VrstaVdc"), c, QStringLiteral("A1"))}});
        // 1234567 is widened to 8 digits with a leading zero, and month 3 to 03. With no totals
        // line write returns 1: 65+8+40+6 = 119.
        QCOMPARE(f.write(QStringLiteral("VIRVDC.DAT")), 1);
        QCOMPARE(readAll(f.file(QStringLiteral("VIRVDC.DAT"))),
                 head("0000001") + "01234567" + padded("MIHA", 20) + padded("NOVAK", 20) + "03" "12" "A1" "\r\n");

        // VIRINVA.DAT: the head alone.
        f.row(QStringLiteral("VirInv"), izp, zav, {});
        // A row with no values of its own still gives a detail line made of the 65-byte head
        // alone.
        QCOMPARE(f.write(QStringLiteral("VIRINVA.DAT")), 1);
        QCOMPARE(readAll(f.file(QStringLiteral("VIRINVA.DAT"))), head("0000001") + "\r\n");
        QCOMPARE(f.env.dialogs.unexpected, 0);
    }

    // VIRPON.DAT for a payer without rows: one line of the payer in the working year with code
    // 9999 and zero amounts, not counted.
    void virPonWithoutRows()
    {
        Fixture f;
        const double izp = f.payer(QString::fromLatin1(kIzp));
        // A second payer exists so that the criterion on ID_POsebe has a payer to leave out.
        f.payer(QStringLiteral("22222222"));
        // The criterion picks the year and the first payer. No VirPon row exists, yet the file
        // gets one placeholder line while write returns 0.
        QCOMPARE(f.write(QStringLiteral("VIRPON.DAT"), {QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(izp)}, int(izp)),
                 0);
        // Line number 1, 48 blanks for taxpayer and names, code 9999, four zero amounts and 8
        // blank date bytes: 17+48+4+48+8 = 125.
        const QByteArray line = "13" + kIzp + "0000001" + blanks(48) + "9999" + amount("0") + amount("0") + amount("0") + amount("0") + blanks(8);
        QCOMPARE(line.size(), 125);
        QCOMPARE(readAll(f.file(QStringLiteral("VIRPON.DAT"))), line + "\r\n");
        // The other files write nothing for an empty selection.
        QCOMPARE(f.write(QStringLiteral("VIROBR.DAT"), {}, int(izp)), 0);
        QCOMPARE(readAll(f.file(QStringLiteral("VIROBR.DAT"))), QByteArray());
    }

    void capitalGainsScalings_data()
    {
        // position is 1-based, as in the file layout. The test reads field.size() bytes starting
        // at position - 1.
        QTest::addColumn<QString>("datoteka");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("field");
        // Builds a row of one or two columns; the second column is added only when its name is
        // given.
        auto m = [](const char *column, const QVariant &v, const char *column2 = nullptr, const QVariant &v2 = QVariant()) {
            QVariantMap r{{QLatin1String(column), v}};
            if (column2)
                r.insert(QLatin1String(column2), v2);
            return r;
        };
        // Quantities of kind 1 have four decimals, so 0.05 gives 500. For kind 2, 1.00005 gives
        // 10000.
        QTest::newRow("VIR5200 quantity of securities") << "VIR5200.DAT" << "vir41" << m("Kol_nab", 0.05, "ID_VrVira", 1) << 113 << QByteArray("000000000500");
        QTest::newRow("VIR5200 quantity of shares") << "VIR5200.DAT" << "vir41" << m("Kol_prod", 1.00005, "ID_VrVira", 2) << 145 << QByteArray("000000010000");
        // Prices are in cents: 1.25 gives 125, and 0.125 gives 12.
        QTest::newRow("VIR5200 price") << "VIR5200.DAT" << "vir41" << m("Cena_nab", 1.25, "ID_VrVira", 1) << 125 << QByteArray("000000000125");
        QTest::newRow("VIR5200 sale price") << "VIR5200.DAT" << "vir41" << m("Cena_prod", 0.125, "ID_VrVira", 1) << 157 << QByteArray("000000000012");
        QTest::newRow("VIR5200 acquired") << "VIR5200.DAT" << "vir41" << m("Dat_nab", QStringLiteral("2012-11-03"), "ID_VrVira", 1) << 105 << QByteArray("20121103");
        // Without Dat_prod the sale date at position 137 is 8 blanks.
        QTest::newRow("VIR5200 never sold") << "VIR5200.DAT" << "vir41" << m("ID_VrVira", 1) << 137 << blanks(8);
        // VIRIFI.DAT prices take 14 digits with four decimals, so 1.23456 gives 12346. Its sale
        // quantity is in whole units, so 2.5 gives 2.
        QTest::newRow("VIRIFI price") << "VIRIFI.DAT" << "virifi" << m("Cena_nab", 1.23456, "ID_VrVira", 1) << 154 << QByteArray("00000000012346");
        QTest::newRow("VIRIFI quantity in units") << "VIRIFI.DAT" << "virifi" << m("Kol_prod", 2.5, "ID_VrVira", 1) << 176 << QByteArray("000000000002");
        // VIR5900.DAT interest is in cents, so 99.99 gives 9999. Its purchase quantity at position
        // 92 takes 10 whole-unit digits, so 3.5 gives 4.
        QTest::newRow("VIR5900 interest") << "VIR5900.DAT" << "vir5900" << m("Obresti_prod", 99.99, "ID_Vrsta5900", 1) << 120 << QByteArray("000000009999");
        QTest::newRow("VIR5900 quantity") << "VIR5900.DAT" << "vir5900" << m("Kol_nab", 3.5, "ID_Vrsta5900", 1) << 92 << QByteArray("0000000004");
    }
    void capitalGainsScalings()
    {
        QFETCH(QString, datoteka);
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(int, position);
        QFETCH(QByteArray, field);
        Fixture f;
        const double izp = f.payer(QString::fromLatin1(kIzp));
        // The count 2 is the detail line plus the totals line, and only the detail line is
        // checked.
        f.row(table, izp, f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QString::fromLatin1(kZav)), values);
        QCOMPARE(f.write(datoteka), 2);
        const QList<QByteArray> lines = f.lines(datoteka);
        QCOMPARE(lines.at(0).mid(position - 1, field.size()), field);
    }

    // Two payers in payer order, each followed by its one totals line with the file's code.
    void capitalGainsLinesAndTotals()
    {
        Fixture f;
        // Payer a (22222222) is added before b, and its lines come first in the file.
        const double a = f.payer(QStringLiteral("22222222"));
        const double b = f.payer(QString::fromLatin1(kIzp));
        const double zav = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QString::fromLatin1(kZav));
        // Each row sells the whole purchase at twice the purchase price.
        auto row = [&](double izp, double kol, double cena) {
            f.row(QStringLiteral("vir41"), izp, zav, {{QStringLiteral("ID_VrVira"), 1}, {QStringLiteral("Vrsta"), QStringLiteral("KRKG")},
                                                      {QStringLiteral("Izdajatelj"), QStringLiteral("KRKA D.D.")}, {QStringLiteral("Dat_nab"), QStringLiteral("2010-02-01")},
                                                      {QStringLiteral("Kol_nab"), kol}, {QStringLiteral("Cena_nab"), cena},
                                                      {QStringLiteral("Dat_prod"), QStringLiteral("2013-12-31")}, {QStringLiteral("Kol_prod"), kol},
                                                      {QStringLiteral("Cena_prod"), cena * 2}, {QStringLiteral("PretDod"), QStringLiteral("R")},
                                                      {QStringLiteral("VrsPos"), QStringLiteral("0")}});
        };
        row(a, 1, 10);
        row(a, 2, 20);
        row(b, 3, 30);
        // Three rows give three detail lines, plus one totals line after each payer: 5.
        QCOMPARE(f.write(QStringLiteral("VIR5200.DAT"), {QStringLiteral("WHERE vir41.LL='2013'")}), 5);
        const QByteArray zavB = kZav + padded("JANEZ", 20) + padded("NOVAK", 20);
        auto detail = [&](const QByteArray &izp, const QByteArray &n, const QByteArray &kol, const QByteArray &cena, const QByteArray &prod) {
            // Quantity 1 gives 10000 (four decimals) and price 10 gives 1000 (cents). The fixed
            // "5200", "01" and "0" follow the taxpayer and precede the 12-byte kind and the
            // 20-byte issuer.
            return "13" + izp + n + zavB + "5200" "01" "0" + padded("KRKG", 12) + padded("KRKA D.D.", 20) + "20100201" + zeros(kol, 12)
                   + zeros(cena, 12) + "20131231" + zeros(kol, 12) + zeros(prod, 12) + "R";
        };
        auto totals = [&](const QByteArray &izp, const QByteArray &n, const QByteArray &kol, const QByteArray &cena, const QByteArray &prod) {
            // The totals line blanks the 48 person bytes, the 35 bytes of 01, 0, kind and issuer,
            // and both dates: 65+4+35+8+12+12+8+12+12+1 = 169.
            return "13" + izp + n + blanks(48) + "5200" + blanks(35) + blanks(8) + zeros(kol, 12) + zeros(cena, 12) + blanks(8) + zeros(kol, 12)
                   + zeros(prod, 12) + " ";
        };
        // a's totals hold quantities 1+2 as 30000, prices 10+20 as 3000 and sale prices 20+40 as
        // 6000. b's single row is repeated in its own totals.
        QCOMPARE(f.lines(QStringLiteral("VIR5200.DAT")),
                 (QList<QByteArray>{detail("22222222", "0000001", "10000", "1000", "2000"), detail("22222222", "0000002", "20000", "2000", "4000"),
                                    totals("22222222", "0000003", "30000", "3000", "6000"), detail(kIzp, "0000004", "30000", "3000", "6000"),
                                    totals(kIzp, "0000005", "30000", "3000", "6000")}));
    }

    // A capital-gains query without a column of the layout: named once, the rest written.
    void capitalGainsMissingColumn()
    {
        Fixture f;
        // A writer built from the VIR5900.DAT layout but given its own query, which lacks
        // ZnesekObr and other columns of the layout.
        TDM022Pisec writer(OpisDatoteke(QStringLiteral("VIR5900.DAT")));
        writer.QVdh.SQL = {QStringLiteral("SELECT '2013' AS LL, 1 AS ID_Posebe, '12345679' AS DSIzpl, 2.5 AS Kol_Nab UNION ALL "
                                          "SELECT '2013', 1, '12345679', 1")};
        // The answer to the dialog naming the missing column is queued before the file is
        // prepared.
        f.env.dialogs.answer(Button::Ok);
        // Both detail lines and the totals line are still written: 3.
        QCOMPARE(writer.PripraviDatoteko(writer.QVdh, f.file(QStringLiteral("VIR5900.DAT"))), 3);
        QVERIFY(f.env.dialogs.texts().contains(QStringLiteral("Ni polja ZnesekObr !!")));
        const QList<QByteArray> lines = f.lines(QStringLiteral("VIR5900.DAT"));
        QCOMPARE(lines.at(0).mid(91, 10), QByteArray("0000000002"));   // 2,5 in whole units, halves to even
        // The totals hold 3, which is 2 + 1 of the written lines; rounding the raw sum 3.5 halves
        // to even would give 4.
        QCOMPARE(lines.at(2).mid(91, 10), QByteArray("0000000003"));
        // The code 5900 stands at offset 65 of the totals line, right after its 65-byte head.
        QCOMPARE(lines.at(2).mid(65, 4), QByteArray("5900"));
    }

    // VIRPN2.DAT: the lines of one employer's plan, then its plan record with the sums; a plan
    // mark that differs only in letter case stays in the group; another plan starts a new one.
    void virPn2PlanRecords()
    {
        Fixture f;
        // The employer's name, padded to 20, appears in every member line.
        const double del = f.payer(QString::fromLatin1(kIzp), QStringLiteral("DELODAJALEC D.O.O."));
        const double z1 = f.taxpayer(QStringLiteral("ANA"), QStringLiteral("AVSEC"), QStringLiteral("30000001"));
        const double z2 = f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002"));
        const double z3 = f.taxpayer(QStringLiteral("CENE"), QStringLiteral("CERAR"), QStringLiteral("30000003"));
        // Every row shares the employer, the plan account SI56 0123 and the entry date 2010-01-15.
        // The exit date is set only when one is given.
        auto pn2 = [&](double zav, const QString &plan, double premija, double obv, const QVariant &izstop = QVariant()) {
            QVariantMap v{{QStringLiteral("LLLL"), QStringLiteral("2013")}, {QStringLiteral("ID_Delodajalec"), del}, {QStringLiteral("ID_Zavarovanec"), zav},
                          {QStringLiteral("ZnesekPremije"), premija}, {QStringLiteral("ZnesekObvPri"), obv}, {QStringLiteral("OznakaPN"), plan},
                          {QStringLiteral("StevPDR"), QStringLiteral("SI56 0123")}, {QStringLiteral("DatVstopaZav"), QStringLiteral("2010-01-15")}};
            if (izstop.isValid())
                v.insert(QStringLiteral("DatIzstopaZav"), izstop);
            f.addRow(QStringLiteral("VirPN2"), v);
        };
        // Three rows of plan PN2 (one marked in lower case), then one row of plan PN9: 3 lines, a
        // plan record, 1 line and a plan record give 6.
        pn2(z1, QStringLiteral("PN2"), 1234.56, 10, QStringLiteral("2013-06-30"));
        pn2(z2, QStringLiteral("pn2"), 100, 0);
        pn2(z3, QStringLiteral("PN2"), 0.44, 0.5);
        pn2(z1, QStringLiteral("PN9"), 1, 1);
        QCOMPARE(f.write(QStringLiteral("VIRPN2.DAT"), {QStringLiteral("WHERE VirPN2.LLLL='2013'")}), 6);
        const QByteArray delHead = "13" + kIzp;
        auto line = [&](const QByteArray &n, const QByteArray &zav, const QByteArray &name, const QByteArray &prem, const QByteArray &obv,
                        const QByteArray &izstop) {
            // A member line holds the surname before the first name, premium and compulsory
            // amounts in cents over 10 digits, the exit date or 8 zeros, then 8 zeros:
            // 17+20+1+8+8+20+8+10+10+8+8 = 118.
            return delHead + n + padded("DELODAJALEC D.O.O.", 20) + " " + "20100115" + zav + padded(name, 20) + blanks(8) + zeros(prem, 10)
                   + zeros(obv, 10) + izstop + "00000000";
        };
        auto plan = [&](const QByteArray &n, const QByteArray &mark, const QByteArray &prem, const QByteArray &obv) {
            // A plan record holds the mark padded to 29, the account padded to 28, 8 blanks, the
            // summed amounts, 8 blanks and 99999999: 17+29+28+8+10+10+8+8 = 118.
            return delHead + n + padded(mark, 29) + padded("SI56 0123", 28) + blanks(8) + zeros(prem, 10) + zeros(obv, 10) + blanks(8) + "99999999";
        };
        const QList<QByteArray> lines = f.lines(QStringLiteral("VIRPN2.DAT"));
        QCOMPARE(lines.size(), 6);
        // 1234.56 gives 123456, 10 gives 1000, and the exit date 2013-06-30 is written 20130630.
        QCOMPARE(lines.at(0), line("0000001", "30000001", "AVSEC ANA", "123456", "1000", "20130630"));
        QCOMPARE(lines.at(1), line("0000002", "30000002", "BERK BOR", "10000", "0", "00000000"));
        QCOMPARE(lines.at(2), line("0000003", "30000003", "CERAR CENE", "44", "50", "00000000"));
        // The plan record's mark is compared trimmed and upper-cased, since its group holds both
        // PN2 and pn2.
        QCOMPARE(lines.at(3).left(17) + lines.at(3).mid(17, 29).trimmed().toUpper(), delHead + "0000004" + "PN2");
        // The sums: premiums 1234.56+100+0.44 = 1335.00 give 133500, and compulsory amounts
        // 10+0+0.5 = 10.5 give 1050.
        QCOMPARE(lines.at(3).mid(46), plan("0000004", "PN2", "133500", "1050").mid(46));
        QCOMPARE(lines.at(4), line("0000005", "30000001", "AVSEC ANA", "100", "100", "00000000"));
        QCOMPARE(lines.at(5), plan("0000006", "PN9", "100", "100"));
        for (const QByteArray &l : lines)
            QCOMPARE(l.size(), 118);
    }

    // VIRSKUPKM.DAT: the community line, the members with their shares, the totals of the shares.
    void virSkupKmLines()
    {
        Fixture f;
        // Called before each write whose error list is then read from f.lists; the second run of
        // existenceTestOfEachPayerAndRun calls it again.
        f.expectErrorList();
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double sku = f.addCommunity(QStringLiteral("PAŠNA SKUPNOST VRH"), QStringLiteral("100200300"));
        const double z1 = f.taxpayer(QStringLiteral("ANA"), QStringLiteral("AVSEC"), QStringLiteral("30000001"));
        const double z2 = f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002"));
        // Every member belongs to the same community and payer and has residency R.
        auto member = [&](double zav, double delez, double placilo) {
            f.addRow(QStringLiteral("VirSkupKm"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                                                   {QStringLiteral("ID_Skupnosti"), sku}, {QStringLiteral("ID_Zavezanec"), zav}, {QStringLiteral("Delez"), delez},
                                                   {QStringLiteral("Znesek"), placilo}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        };
        member(z1, 40, 1.5);
        member(z2, 60, 1.5);
        // The community line, two member lines and the totals line: 4.
        QCOMPARE(f.write(QStringLiteral("VIRSKUPKM.DAT")), 4);
        // The community line holds the 9-digit community number, the name padded to 40 (Š as byte
        // 0x8a) and 150 in 12 digits, although the two payments of 1.50 would add to 300. It ends
        // with "  G": 17+9+40+12+3 = 81.
        const QByteArray community = "13" + kIzp + "0000001" + "100200300" + padded("PA\x8aNA SKUPNOST VRH", 40) + zeros("150", 12) + "  G";
        // Shares 40 and 60 are written in hundredths as 04000 and 06000, followed by R and A. The
        // totals line blanks the 48 person bytes and holds the share sum 10000 and two blanks.
        const QList<QByteArray> want{community,
                                     "13" + kIzp + "0000002" + "100200300" + "30000001" + padded("ANA", 20) + padded("AVSEC", 20) + "04000" "R" "A",
                                     "13" + kIzp + "0000003" + "100200300" + "30000002" + padded("BOR", 20) + padded("BERK", 20) + "06000" "R" "A",
                                     "13" + kIzp + "0000004" + "100200300" + blanks(48) + "10000" " " " "};
        QCOMPARE(f.lines(QStringLiteral("VIRSKUPKM.DAT")), want);
        QVERIFY(f.lists.isEmpty());

        // An empty selection: the community line alone, blank and zero.
        QCOMPARE(f.write(QStringLiteral("VIRSKUPKM.DAT"), {QStringLiteral("WHERE VIR.LL='1999'")}), 1);
        QCOMPARE(f.lines(QStringLiteral("VIRSKUPKM.DAT")), QList<QByteArray>{blanks(2) + blanks(8) + "0000001" + blanks(49) + zeros("", 12) + "  G"});
    }

    // The totals line writes the sum of the shares, never the payments summed over the members:
    // a sum of payments that its field could not hold is no fault of the file, and is not
    // reported. A share sum that does not fit still is.
    void virSkupKmReportsOnlyTotalsItWrites()
    {
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double sku = f.addCommunity(QStringLiteral("SKUPNOST"), QStringLiteral("100200300"));
        auto members = [&](int count, double delez) {
            for (int i = 0; i < count; ++i)
                f.addRow(QStringLiteral("VirSkupKm"),
                         {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                          {QStringLiteral("ID_Skupnosti"), sku},
                          {QStringLiteral("ID_Zavezanec"), f.taxpayer(QStringLiteral("IME"), QStringLiteral("PRIIMEK"), QStringLiteral("3%1").arg(i, 7, 10, QLatin1Char('0')))},
                          {QStringLiteral("Delez"), delez}, {QStringLiteral("Znesek"), 9000000000.0}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        };
        // A payment of twelve digits in cents on each of two members: 1800000000000 summed.
        members(2, 50);
        QCOMPARE(f.write(QStringLiteral("VIRSKUPKM.DAT")), 4);
        // The community line's payment field, 12 bytes at offset 66, holds 900000000000.
        QCOMPARE(f.lines(QStringLiteral("VIRSKUPKM.DAT")).at(0).mid(66, 12), QByteArray("900000000000"));
        // The totals line's share sum, 50+50 = 100.00, is 10000 and fits its five digits.
        QCOMPARE(f.lines(QStringLiteral("VIRSKUPKM.DAT")).at(3).mid(74, 5), QByteArray("10000"));
        QCOMPARE(f.lists, QStringList());

        // Shares summed beyond five digits are a total the file writes: reported.
        execSql(f.db(), QStringLiteral("DELETE FROM VirSkupKm"));
        // Eleven shares of 100 sum to 1100.00, which is 110000 in hundredths and six digits for a
        // five-digit field. The file still has 13 lines: community, eleven members and the totals.
        members(11, 100);
        QCOMPARE(f.write(QStringLiteral("VIRSKUPKM.DAT")), 13);
        QCOMPARE(f.lists, QStringList{QStringLiteral("NAPAKA: Vsota ne gre v polje! Izplačevalec: ") + QString::fromLatin1(kIzp)
                                      + QStringLiteral(", Delež=110000")});
    }

    // A negative payment is warned about with every member line written, and the closing error follows.
    void virSkupKmNegativePayment()
    {
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double sku = f.addCommunity(QStringLiteral("SKUPNOST"), QStringLiteral("100200300"));
        // Two members each pay -2, which the warnings show as -200 in cents.
        for (const char *davSt : {"30000001", "30000002"})
            f.addRow(QStringLiteral("VirSkupKm"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                                                   {QStringLiteral("ID_Skupnosti"), sku},
                                                   {QStringLiteral("ID_Zavezanec"), f.taxpayer(QStringLiteral("A"), QStringLiteral("B"), QLatin1String(davSt))},
                                                   {QStringLiteral("Delez"), 50}, {QStringLiteral("Znesek"), -2}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // Both member lines are still written, so the count is 4.
        QCOMPARE(f.write(QStringLiteral("VIRSKUPKM.DAT")), 4);
        // The list holds a single entry: one warning per member line and then the closing error,
        // joined by LF.
        QCOMPARE(f.lists, QStringList{QStringLiteral("OPOZORILO: Negativne vrednosti v podatkih! Zapis: 100200300, Nakazilo=-200\n"
                                                     "OPOZORILO: Negativne vrednosti v podatkih! Zapis: 100200300, Nakazilo=-200\n"
                                                     "NAPAKA: Popravite negativne vrednosti in ponovite pripravo!")});
    }

    // A VIROBR row whose taxpayer is registered as a payer fails its test: the line is left out,
    // the next line takes its number, and the error list says why; with the override the line
    // is written and the error still shown.
    void preWriteCheckAndOverride_data()
    {
        QTest::addColumn<bool>("override");
        QTest::newRow("without PisiVObr") << false;
        QTest::newRow("with PisiVObr") << true;
    }
    void preWriteCheckAndOverride()
    {
        QFETCH(bool, override);
        Fixture f;
        f.expectErrorList();
        // The registry override is set before any row is entered or the file written.
        if (override)
            f.setOverride(QStringLiteral("PisiVObr"), true);
        const double izp = f.payer(QString::fromLatin1(kIzp));
        // ANA is added as a payer without a surname and then used as a taxpayer, so her row fails
        // the test.
        const double wrong = f.payer(QStringLiteral("30000001"), QStringLiteral("ANA"));
        const double right = f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002"));
        f.row(QStringLiteral("VirObr"), izp, wrong, {{QStringLiteral("ID_VrstaObr"), 1}, {QStringLiteral("Znesek"), 1}});
        f.row(QStringLiteral("VirObr"), izp, right, {{QStringLiteral("ID_VrstaObr"), 1}, {QStringLiteral("Znesek"), 2}});
        // Without the override ANA's line is left out, leaving BOR's line and the totals (2); with
        // the override there are 3.
        QCOMPARE(f.write(QStringLiteral("VIROBR.DAT")), override ? 3 : 2);
        // BOR's line takes number 0000001 when ANA's is left out, so numbering counts only written
        // lines.
        const QByteArray bor = "13" + kIzp + (override ? "0000002" : "0000001") + "30000002" + padded("BOR", 20) + padded("BERK", 20) + "5300" + amount("200");
        // ANA's surname field is 20 blanks, since the payer was added with an empty surname. Her 1
        // gives 100.
        const QByteArray ana = "13" + kIzp + "0000001" + "30000001" + padded("ANA", 20) + blanks(20) + "5300" + amount("100");
        if (override)
            QCOMPARE(f.lines(QStringLiteral("VIROBR.DAT")), (QList<QByteArray>{ana, bor, totalsHead("0000003") + "5300" + amount("300")}));
        else
            QCOMPARE(f.lines(QStringLiteral("VIROBR.DAT")), (QList<QByteArray>{bor, totalsHead("0000002") + "5300" + amount("200")}));
        // The same error is listed whether or not the override lets the line through.
        QCOMPARE(f.lists, QStringList{QStringLiteral("NAPAKA: Med podatki VIROBR.DAT - podatki o obrestih na denarne depozite pri bankah in "
                                                     "hranilnicah za nerezidenta z davčno številko 30000001 ni vnešenih dohodkov!")});
    }

    // The test reads a payer's rows once for all the payer's lines: the next payer's lines are
    // tested against that payer's own rows (here a payer registered only as a taxpayer, whose
    // lines all fail although the first payer has a row of the same taxpayer and kind), and a
    // later run sees what was changed since.
    void existenceTestOfEachPayerAndRun()
    {
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double notPayer = f.taxpayer(QStringLiteral("ZALA"), QStringLiteral("ZORE"), QStringLiteral("23456789"));
        const double zav = f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002"));
        // ANA is registered as a payer and notPayer as a taxpayer; each is then used in the other
        // role.
        const double ana = f.payer(QStringLiteral("30000001"), QStringLiteral("ANA"));
        const QVariantMap values{{QStringLiteral("ID_VrstaObr"), 1}, {QStringLiteral("Znesek"), 1}};
        f.row(QStringLiteral("VirObr"), izp, ana, values);
        f.row(QStringLiteral("VirObr"), izp, zav, values);
        // notPayer's row is of BOR and the same kind as izp's passing row. It still fails, since
        // the test reads notPayer's own rows.
        f.row(QStringLiteral("VirObr"), notPayer, zav, values);
        const QString text = QStringLiteral("NAPAKA: Med podatki VIROBR.DAT - podatki o obrestih na denarne depozite pri bankah in "
                                            "hranilnicah za nerezidenta z davčno številko %1 ni vnešenih dohodkov!");
        // Only izp's BOR line passes, giving one detail line and one totals line.
        QCOMPARE(f.write(QStringLiteral("VIROBR.DAT")), 2);
        // One entry with two errors joined by LF: ANA's tax number, and BOR's for the row under
        // notPayer.
        QCOMPARE(f.lists, QStringList{text.arg(QStringLiteral("30000001")) + QLatin1Char('\n') + text.arg(QStringLiteral("30000002"))});
        QCOMPARE(f.lines(QStringLiteral("VIROBR.DAT")).first().mid(17, 8), QByteArray("30000002"));

        // ANA is registered as a taxpayer now, and the other payer as a payer.
        execSql(f.db(), QStringLiteral("UPDATE POsebe SET PF = CASE PF WHEN 'P' THEN 'Z' ELSE 'P' END WHERE DavSt IN ('30000001', '23456789')"));
        f.lists.clear();
        f.expectErrorList();
        // All three rows now pass, giving three detail lines and one totals line after each of the
        // two payers (5) with no error. The new roles are seen, not those read in the first run.
        QCOMPARE(f.write(QStringLiteral("VIROBR.DAT")), 5);
        QCOMPARE(f.lists, QStringList());
    }

    // A row stored without a residency is found again (its line's residency is empty too).
    void existenceTestOfRowWithoutResidency()
    {
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QString::fromLatin1(kIzp));
        // Rezident is stored as null. The line's residency is empty as well, and the row is still
        // found: two lines and no error.
        f.row(QStringLiteral("VirOdiv"), izp, f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002")),
              {{QStringLiteral("ID_VrstaOdiv"), 1}, {QStringLiteral("Znesek"), 1}, {QStringLiteral("Rezident"), QVariant()}});
        QCOMPARE(f.write(QStringLiteral("VIRODIV.DAT")), 2);
        QCOMPARE(f.lists, QStringList());
    }

    // An averaged income against the VIR.DAT rows of its payer, taxpayer, kind and residency:
    // when there are several, the first (the lowest key) is the one compared with.
    void averagedIncomeAgainstVirDat_data()
    {
        QTest::addColumn<QVariantList>("virDat");   // {key, amount} pairs, entered in this order
        QTest::addColumn<double>("povp");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("list");
        // Packs a VIR.DAT row's key and amount for the data table.
        const auto row = [](int key, double amount) { return QVariant(QVariantList{key, amount}); };
        const QString less = QStringLiteral("NAPAKA: Pri rezidentu z davčno številko 76543218 je znesek v podatkih VIR.DAT pri vrsti "
                                            "dohodka 1101 manjši kot pri isti vrsti, ki se povpreči!");
        // With no VIR.DAT row of the kind, the line is not written and a warning rather than an
        // error is listed.
        QTest::newRow("none in VIR.DAT") << QVariantList() << 1200.0 << false
                                         << QStringLiteral("OPOZORILO: Med podatki VIR.DAT - podatki vseh vrst dohodkov, razen vrste 5200  za rezidenta "
                                                           "z davčno številko 76543218 ni vnešena vrsta dohodka 1101!");
        QTest::newRow("less in VIR.DAT") << QVariantList{row(1, 1000.0)} << 1200.0 << false << less;
        QTest::newRow("more in VIR.DAT") << QVariantList{row(1, 1200.0)} << 1000.0 << true << QString();
        // Equal amounts pass: the line fails only when the VIR.DAT amount is lower.
        QTest::newRow("as much") << QVariantList{row(1, 1000.1)} << 1000.1 << true << QString();
        // Only the lowest key counts. 100 of key 1 against 300 fails although 500 exists, and it
        // still fails when entered in reverse order. 500 of key 1 passes although 100 exists.
        QTest::newRow("first row less, a later one more") << QVariantList{row(1, 100.0), row(2, 500.0)} << 300.0 << false << less;
        QTest::newRow("lowest key entered last") << QVariantList{row(2, 500.0), row(1, 100.0)} << 300.0 << false << less;
        QTest::newRow("first row enough, a later one less") << QVariantList{row(1, 500.0), row(2, 100.0)} << 300.0 << true << QString();
    }
    void averagedIncomeAgainstVirDat()
    {
        QFETCH(QVariantList, virDat);
        QFETCH(double, povp);
        QFETCH(bool, written);
        QFETCH(QString, list);
        Fixture f;
        f.expectErrorList();
        const double izp = f.payer(QString::fromLatin1(kIzp));
        const double zav = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QString::fromLatin1(kZav));
        const QString c = QStringLiteral("Sifra");
        f.row(QStringLiteral("VirPovp"), izp, zav, {{QStringLiteral("ID_VrstaDohPov"), f.code(QStringLiteral("VrstaDohPov"), QStringLiteral("ID_VrstaDohPov"), c, QStringLiteral("1101"))},
                                                    {QStringLiteral("Znesek"), povp}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // The VrstaDoh kind with code 1101, matched against the VirPovp kind of the same code.
        const QVariant kind = f.code(QStringLiteral("VrstaDoh"), QStringLiteral("ID_VrstaDoh"), c, QStringLiteral("1101"));
        // A row of another residency never counts, though its key is the lowest.
        f.row(QStringLiteral("VirDoh"), izp, zav, {{QStringLiteral("ID_VIRDOH"), 0}, {QStringLiteral("ID_VrstaDoh"), kind},
                                                   {QStringLiteral("Znesek"), 99999}, {QStringLiteral("Rezident"), QStringLiteral("N")}});
        // Rows are entered in the data's order with explicit keys, so entry order and key order
        // can differ.
        for (const QVariant &r : std::as_const(virDat)) {
            const QVariantList keyAndAmount = r.toList();
            f.row(QStringLiteral("VirDoh"), izp, zav, {{QStringLiteral("ID_VIRDOH"), keyAndAmount.at(0)}, {QStringLiteral("ID_VrstaDoh"), kind},
                                                       {QStringLiteral("Znesek"), keyAndAmount.at(1)}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        }
        // A failing line leaves the file without lines, not even a totals line, and write returns
        // 0.
        QCOMPARE(f.write(QStringLiteral("VIRPOVP.DAT")), written ? 2 : 0);
        QCOMPARE(f.lines(QStringLiteral("VIRPOVP.DAT")).size(), written ? 2 : 0);
        QCOMPARE(f.lists, list.isEmpty() ? QStringList() : QStringList{list});
    }

    // The existence tests of the other files: the payer and the taxpayer in their roles, the
    // kind code and the residency; VIRINVA.DAT is never overridden.
    void existenceTests_data()
    {
        QTest::addColumn<QString>("datoteka");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("error");
        // Each row names the file, its table, values enough for a line, the override name that
        // lets a failing line through, and the error text after the common prefix.
        QTest::newRow("VIRAPS") << "VIRAPS.DAT" << "VirAps" << QVariantMap{{"ID_VrstaAps", 1}, {"Znesek", 1}} << "PisiVAps"
                                << "VIRAPS.DAT - podatki o dohodkih, izplačanih agrarnim in pašnim skupnostim za nerezidenta z davčno številko 30000001 ni vnešenih dohodkov!";
        QTest::newRow("VIRODIV") << "VIRODIV.DAT" << "VirOdiv" << QVariantMap{{"ID_VrstaOdiv", 1}, {"Znesek", 1}, {"Rezident", "R"}} << "PisiVOdiv"
                                 << "VIRODIV.DAT - podatki o obrestih in dividendah za rezidenta z davčno številko 30000001 ni vnešenih dohodkov!";
        QTest::newRow("VIR6600") << "VIR6600.DAT" << "Vir6600" << QVariantMap{{"ID_Vrsta6600", 1}, {"Znesek", 1}, {"Rezident", "N"}} << "PisiV6600"
                                 << "VIR6600.DAT - podatki o obrestih in dividendah za nerezidenta z davčno številko 30000001 ni vnešenih dohodkov!";
        QTest::newRow("VIRPON") << "VIRPON.DAT" << "VirPon" << QVariantMap{{"ID_VrstaPon", 1}, {"Znesek", 1}, {"Rezident", "R"}} << "PisiVPon"
                                << "VIRPON.DAT - podatki o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize za "
                                   "rezidenta z davčno številko 30000001 ni vnešenih dohodkov!";
        QTest::newRow("VIRVDC") << "VIRVDC.DAT" << "VirVdc" << QVariantMap{{"ID_VrstaVdc", 1}, {"ID_Clana", 11111110}, {"Od_MM", "01"}, {"Do_MM", "02"}}
                                << "PisiVVdc" << "VIRVDC.DAT - podatki o vzdrževanih družinskih članih nerezidenta z davčno številko 30000001 ni vnešenih dohodkov!";
        // VIRINVA.DAT has no override name, so its failing line is left out in both passes.
        QTest::newRow("VIRINVA") << "VIRINVA.DAT" << "VirInv" << QVariantMap{} << QString()
                                 << "VIRINV.DAT - podatki o invalidih s 100% telesno okvaro nerezidenta z davčno številko 30000001 ni vnešenih podatkov!";
    }
    void existenceTests()
    {
        QFETCH(QString, datoteka);
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(QString, override);
        QFETCH(QString, error);
        // Each file is written twice, each time in a fresh fixture: once with no override and once
        // with every override set.
        for (const bool on : {false, true}) {
            Fixture f;
            f.expectErrorList();
            if (on)
                for (const char *name : {"PisiVPovp", "PisiVAps", "PisiVVdc", "PisiVObr", "PisiVOdiv", "PisiVPon", "PisiV6600", "PisiVSkupKM"})
                    f.setOverride(QLatin1String(name), true);
            const double izp = f.payer(QString::fromLatin1(kIzp));
            // A taxpayer who is registered as a payer fails; one who is a taxpayer passes.
            f.row(table, izp, f.payer(QStringLiteral("30000001"), QStringLiteral("ANA")), values);
            f.row(table, izp, f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002")), values);
            // Only an override named for the file changes the result, and ANA's line is then
            // written as well.
            const bool overridden = on && !override.isEmpty();
            const int detail = overridden ? 2 : 1;
            const bool totals = datoteka != QLatin1String("VIRVDC.DAT") && datoteka != QLatin1String("VIRINVA.DAT");
            // For example, VIRAPS.DAT with its override gives 2 detail lines and 1 totals line, 3
            // in all; VIRVDC.DAT without its override gives 1.
            QCOMPARE(f.write(datoteka), detail + (totals ? 1 : 0));
            // The error is listed in both passes.
            QCOMPARE(f.lists, QStringList{QStringLiteral("NAPAKA: Med podatki ") + error});
            const QList<QByteArray> lines = f.lines(datoteka);
            // The last line's number, 7 digits at offset 10, equals the line count, so numbering
            // stays continuous whether or not ANA's line is left out.
            QCOMPARE(lines.last().mid(10, 7), zeros(QByteArray::number(detail + (totals ? 1 : 0)), 7));
            // When ANA's line is written, it comes first.
            QCOMPARE(lines.first().mid(17, 8), QByteArray(overridden ? "30000001" : "30000002"));
        }
    }

    // A line whose own row is of the working year with its payer and taxpayer in their roles
    // passes without the test; every other line is tested. Either way the file and the error
    // list are those of the test run on every line: a row whose payer is registered as a
    // taxpayer, or of another year, still passes when a row of the same tax numbers is there.
    void ownRowAgreesWithTheTest_data()
    {
        // The same rows as existenceTests, plus VIRSKUPKM.DAT, whose values name community key 1
        // and whose error column is not used here.
        existenceTests_data();
        QTest::newRow("VIRSKUPKM") << "VIRSKUPKM.DAT" << "VirSkupKm"
                                   << QVariantMap{{"ID_Skupnosti", 1}, {"Delez", 50}, {"Znesek", 10}, {"Rezident", "R"}} << "PisiVSkupKM"
                                   << QString();
    }
    void ownRowAgreesWithTheTest()
    {
        QFETCH(QString, datoteka);
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        Fixture f;
        if (table == QLatin1String("VirSkupKm"))
            QCOMPARE(f.addCommunity(QStringLiteral("PAŠNIK VRH"), QStringLiteral("123456789")), 1.0);
        const double izp = f.payer(QString::fromLatin1(kIzp));
        // A second person with the payer's tax number but the taxpayer role.
        const double izpAsTaxpayer = f.taxpayer(QStringLiteral("IVO"), QStringLiteral("IZ"), QString::fromLatin1(kIzp));
        const double bor = f.taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002"));
        const double cene = f.taxpayer(QStringLiteral("CENE"), QStringLiteral("CEH"), QStringLiteral("30000003"));
        // 2013 rows: izp with BOR passes on its own, and izp with ANA fails. The person with kIzp
        // in the taxpayer role passes through izp's row of the same tax numbers. ZALA, with no
        // such row, fails.
        f.row(table, izp, bor, values);
        f.row(table, izp, f.payer(QStringLiteral("30000001"), QStringLiteral("ANA")), values);
        f.row(table, izpAsTaxpayer, bor, values);
        f.row(table, f.taxpayer(QStringLiteral("ZALA"), QStringLiteral("ZORE"), QStringLiteral("23456789")), bor, values);
        // 2012 rows are added directly, since row would set 2013. BOR's passes through his 2013
        // row; CENE has no 2013 row and fails.
        for (const double zav : {bor, cene}) {
            QVariantMap v = values;
            v.insert(QStringLiteral("LL"), QStringLiteral("2012"));
            v.insert(QStringLiteral("ID_POsebe"), izp);
            v.insert(QStringLiteral("ID_Zavezanec"), zav);
            f.addRow(table, v);
        }
        // Finds the file's pattern in Vzorci(), keeping the last one with the file name.
        const VzorecDatoteke *vzorec = nullptr;
        for (const VzorecDatoteke &v : Vzorci())
            if (v.Datoteka == datoteka)
                vzorec = &v;
        QVERIFY(vzorec);
        // The check requires a payer-role column; with an empty one both runs would take the full
        // test and compare nothing.
        QVERIFY(!vzorec->Opis().Preverjanje.StolpecVlogeIzplacevalca.isEmpty());
        QList<QByteArray> files;
        QStringList lists;
        // The first run keeps the column, so lines whose own row has its roles in order skip the
        // test. The second run clears it, so every line is tested.
        for (const bool shortcut : {true, false}) {
            TOpisDatoteke opis = vzorec->Opis();
            if (!shortcut)
                opis.Preverjanje.StolpecVlogeIzplacevalca.clear();
            TDM022Pisec writer(opis);
            // The writer uses the pattern's own query and no criterion, so rows of every year are
            // read.
            writer.QVdh.SQL = vzorec->SQL;
            // Each run starts with an empty error list.
            f.lists.clear();
            f.expectErrorList();
            test::writeWithCriterion(writer, {}, f.file(datoteka));
            files << readAll(f.file(datoteka));
            lists << f.lists.join(QLatin1Char('|'));
        }
        // The shortcut changes neither the file nor the error list.
        QCOMPARE(files.at(0), files.at(1));
        QCOMPARE(lists.at(0), lists.at(1));
        // Bor's three rows of the payer pass (one totals line; VIRSKUPKM.DAT also has its community
        // line); Ana (a payer), Cene (only in 2012) and Bor's row of a payer registered only as a
        // taxpayer fail.
        const bool totals = datoteka != QLatin1String("VIRVDC.DAT") && datoteka != QLatin1String("VIRINVA.DAT");
        const bool head = datoteka == QLatin1String("VIRSKUPKM.DAT");
        // Three BOR lines come under the payer tax number kIzp, and the count allows a single
        // totals line for all of them.
        QCOMPARE(files.at(0).count("\r\n"), 3 + (totals ? 1 : 0) + (head ? 1 : 0));
        QCOMPARE(lists.at(0).count(QStringLiteral("NAPAKA: Med podatki")), 3);
        for (const char *davSt : {"30000001", "30000002", "30000003"})
            QVERIFY2(lists.at(0).contains(QLatin1String(davSt)), davSt);
    }
};

KQZ_TEST_MAIN(TestVzorci)
#include "tst_vzorci.moc"
