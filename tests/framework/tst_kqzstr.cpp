/*
 * Tests the string helpers and the notation collation: padding to a width, collapsing, trimming
 * and deleting characters, number checks, and comparisons under a selected notation table. init
 * selects table 0 before every test, so alternativeTable's switch to tables 1 and 7 does not leak
 * into later tests. Data-driven cases run through padding, numberTests and collation, the last
 * checking each pair in both orders. orderIsTotal checks that the order is transitive.
 * slovenePlacesOfOtherLetters checks where letters of other alphabets fall among the Slovene ones.
 */
#include "KQZStr.h"
#include "codepage.h"
#include "testenv.h"

#include <algorithm>

using namespace kqz;

class TestKQZStr : public QObject {
    Q_OBJECT

private slots:
    // Table 0 is the order every other test expects; alternativeTable changes it.
    void init() { SelectNotation(0); }

    void padding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("left");
        QTest::newRow("shorter") << "ABC" << 5 << " " << "ABC  " << "  ABC";
        // Too long text is cut to width at its end for PadRight and at its start for PadLeft:
        // "ABCDEFG" at 5 gives "ABCDE" and "CDEFG".
        QTest::newRow("longer") << "ABCDEFG" << 5 << " " << "ABCDE" << "CDEFG";
        QTest::newRow("number zero-filled") << "42" << 5 << "0" << "42000" << "00042";
        QTest::newRow("number too wide loses leading digits") << "1234567" << 5 << "0" << "12345" << "34567";
        QTest::newRow("exact width") << "ČŠŽ" << 3 << " " << "ČŠŽ" << "ČŠŽ";
        // A width of zero or less gives an empty string whatever the text.
        QTest::newRow("width 0") << "ABC" << 0 << " " << "" << "";
        QTest::newRow("negative width") << "ABC" << -1 << " " << "" << "";
        // Empty text is filled to the full width on either side.
        QTest::newRow("empty text") << "" << 2 << "0" << "00" << "00";
    }

    void padding()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, fill);
        QFETCH(QString, right);
        QFETCH(QString, left);
        // fill holds one character, and only that first character is passed.
        QCOMPARE(PadRight(text, width, fill.at(0)), right);
        QCOMPARE(PadLeft(text, width, fill.at(0)), left);
    }

    void trimmingAndDeleting()
    {
        // Runs of the character shrink to one; a leading run stays as a single blank rather than
        // being removed.
        QCOMPARE(CollapseChar(QStringLiteral("  ena   dva"), QLatin1Char(' ')), QStringLiteral(" ena dva"));
        QCOMPARE(CollapseChar(QString(), QLatin1Char(' ')), QString());
        QCOMPARE(TrimCharRight(QStringLiteral("x,,"), QLatin1Char(',')), QStringLiteral("x"));
        QCOMPARE(TrimCharRight(QString(), QLatin1Char(',')), QString());
        QCOMPARE(TrimCharLeft(QStringLiteral(",,x,"), QLatin1Char(',')), QStringLiteral("x,"));
        // DeleteAll removes every character found in its second argument, so "aabb" without a and
        // b leaves nothing, and an empty set leaves the text as it is.
        QCOMPARE(DeleteAll(QStringLiteral("aabb"), QStringLiteral("ab")), QString());
        QCOMPARE(DeleteAll(QStringLiteral("xaby"), QString()), QStringLiteral("xaby"));
        // DeleteFirst takes the pattern first and matches case-sensitively: only the first WHERE
        // goes, and a lowercase where is left alone.
        QCOMPARE(DeleteFirst(QStringLiteral("WHERE"), QStringLiteral("WHERE X=1 WHERE")), QStringLiteral(" X=1 WHERE"));
        QCOMPARE(DeleteFirst(QStringLiteral("WHERE"), QStringLiteral("where X=1")), QStringLiteral("where X=1"));
        // at most 255 characters are kept behind the removed occurrence
        QCOMPARE(DeleteFirst(QStringLiteral("A"), QStringLiteral("A") + QString(300, QLatin1Char('b'))).size(), 255);
    }

    void numberTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nonNegative");
        QTest::addColumn<bool>("allDigits");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("letter") << "12a" << false << false;
        QTest::newRow("digits") << "0123" << true << true;
        QTest::newRow("zero") << "0" << true << true;
        // A decimal comma passes the non-negative test but not the all-digits one. A minus sign, a
        // blank, a letter or empty text fails both.
        QTest::newRow("decimal comma") << "12,5" << true << false;
        QTest::newRow("negative") << "-1" << false << false;
        QTest::newRow("negative zero-point") << "-0,01" << false << false;
        QTest::newRow("blank inside") << "1 2" << false << false;
    }

    void numberTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, nonNegative);
        QFETCH(bool, allDigits);
        QCOMPARE(IsNonNegativeNumber(text), nonNegative);
        QCOMPARE(IsAllDigits(text), allDigits);
    }

    void collation_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Under table 0 a word with Č sorts after every C word and before D, and C, Ć, Č follow
        // one another.
        QTest::newRow("Čebela after Cvet") << "Čebela" << "Cvet" << 1;
        QTest::newRow("Ć before Č") << "Ćao" << "Čao" << -1;
        QTest::newRow("C before Ć") << "Cao" << "Ćao" << -1;
        QTest::newRow("Č before D") << "Čož" << "Dan" << -1;
        // Đ, Š and Ž sort after their base letter followed by any other letter, so Šola comes
        // after Sz.
        QTest::newRow("Đ after D") << "Đuro" << "Dz" << 1;
        QTest::newRow("Š after S") << "Šola" << "Sz" << 1;
        QTest::newRow("Š before T") << "Šola" << "Ta" << -1;
        QTest::newRow("Ž last") << "Žaba" << "Zz" << 1;
        // Case is ignored, so words that differ only in case compare equal.
        QTest::newRow("case does not count") << "cvet" << "CVET" << 0;
        QTest::newRow("small č as Č") << "čebela" << "Cvet" << 1;
        QTest::newRow("a prefix first") << "Cvet" << "Cvetka" << -1;
        // Among non-letters, * comes before -, - before digits, digits before letters, and a blank
        // before letters.
        QTest::newRow("9 before A") << "9" << "A" << -1;
        QTest::newRow("- before 0") << "-" << "0" << -1;
        QTest::newRow("* before -") << "*" << "-" << -1;
        QTest::newRow("blank before letters") << "A B" << "AB" << -1;
        // Accented letters that are not letters of the table fall between their base letter and
        // the next one.
        QTest::newRow("accented letter after its base") << "Ü" << "U" << 1;
        QTest::newRow("accented letter before the next") << "Ü" << "V" << -1;
        QTest::newRow("Ł after L") << "Łukasz" << "Lz" << 1;
        QTest::newRow("Ł before M") << "Łukasz" << "Marko" << -1;
        QTest::newRow("ł as Ł") << "łuk" << "ŁUK" << 0;
        // ß compares as ss: equal to WEISS, after Weis and before Weiz.
        QTest::newRow("ß as ss") << "Weiß" << "WEISS" << 0;
        QTest::newRow("ß before z") << "Weiß" << "Weiz" << -1;
        QTest::newRow("ß after s") << "Weiß" << "Weis" << 1;
        QTest::newRow("ß before t") << "ßa" << "T" << -1;
    }

    void slovenePlacesOfOtherLetters()
    {
        QStringList names{QStringLiteral("Žan"), QStringLiteral("Weiz"), QStringLiteral("Łukasz"), QStringLiteral("Weiß"),
                          QStringLiteral("Marko"), QStringLiteral("Lana")};
        // Sorted with the collation as less-than; the expected order puts Ł straight after L and
        // Weiß before Weiz.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return CompareNotation(a, b) < 0; });
        QCOMPARE(names, (QStringList{QStringLiteral("Lana"), QStringLiteral("Łukasz"), QStringLiteral("Marko"), QStringLiteral("Weiß"),
                                     QStringLiteral("Weiz"), QStringLiteral("Žan")}));
        // no Latin letter of code page 1250 sorts after Ž unless it is one (the micro sign is a
        // Greek letter, as for a Slovene collator)
        for (int byte = 0x80; byte < 0x100; ++byte) {
            // Each byte from 0x80 to 0xFF is converted from code page 1250, and only single upper-
            // or lower-case characters are checked.
            const QString c = fromCp1250(QByteArray(1, char(byte)));
            if (c.size() != 1 || !(c.at(0).isUpper() || c.at(0).isLower()) || c.at(0) == QChar(0x00B5))
                continue;
            // Ž itself and its small form are skipped, as they compare equal to Ž rather than
            // before it.
            if (c.at(0).toUpper() == QChar(0x017D))
                continue;
            // The character is printed on failure, so the message shows which letter sorted too
            // late.
            QVERIFY2(CompareNotation(c, QStringLiteral("Ž")) < 0, qPrintable(c));
        }
        // CompareNotationChar gives a signed distance, not only its sign: ß against S gives
        // exactly 1.
        QCOMPARE(CompareNotationChar(QStringLiteral("ß"), QStringLiteral("S")), 1);
        QVERIFY(CompareNotationChar(QStringLiteral("ß"), QStringLiteral("T")) < 0);
        QVERIFY(CompareNotationChar(QStringLiteral("Ł"), QStringLiteral("M")) < 0);
    }

    void collation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign is compared, since CompareNotation can return values such as -2 rather
        // than just -1, 0 or 1.
        auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(CompareNotation(a, b)), sign);
        // Swapping the arguments must flip the sign, which keeps the order antisymmetric.
        QCOMPARE(sgn(CompareNotation(b, a)), -sign);
    }

    void collationCharacterDistances()
    {
        // the order's ranks give the answer when both characters are in it
        QCOMPARE(CompareNotationChar(QStringLiteral("Č"), QStringLiteral("C")), 2);
        // Letters that differ only in case are at distance 0.
        QCOMPARE(CompareNotationChar(QStringLiteral("a"), QStringLiteral("A")), 0);
        // A prefix sorts first, and the result is a distance: AB against ABCD gives -2.
        QCOMPARE(CompareNotation(QStringLiteral("AB"), QStringLiteral("ABCD")), -2);
        // Under table 0, NotationKey upper-cases letters, č included, and keeps the hyphen and the
        // digit.
        QCOMPARE(NotationKey(QStringLiteral("čebela-1")), QStringLiteral("ČEBELA-1"));
    }

    void orderIsTotal()
    {
        // sorting and searching rely on a consistent order: check transitivity on a mixed set
        const QStringList words = {QStringLiteral("Čebela"), QStringLiteral("cvet"), QStringLiteral("Cvet"), QStringLiteral("Ünal"),
                                   QStringLiteral("Dan"), QStringLiteral("Đuro"), QStringLiteral("9a"), QStringLiteral("*x"),
                                   QStringLiteral("-x"), QStringLiteral(" a"), QStringLiteral("Ž"), QStringLiteral("Ö"),
                                   QStringLiteral("Ωmega"), QStringLiteral("a.b"), QStringLiteral("Ćao"),
                                   QStringLiteral("Łuka"), QStringLiteral("Luka"), QStringLiteral("Weiß"), QStringLiteral("Weiss"),
                                   QStringLiteral("Weis"), QStringLiteral("ß")};
        // All 21 cubed = 9261 triples are tried; any a below b below c where a is not below c
        // fails and names the three words.
        for (const QString &a : words)
            for (const QString &b : words)
                for (const QString &c : words)
                    if (CompareNotation(a, b) < 0 && CompareNotation(b, c) < 0)
                        QVERIFY2(CompareNotation(a, c) < 0, qPrintable(a + QLatin1Char(' ') + b + QLatin1Char(' ') + c));
    }

    void caseTieBreakOrder()
    {
        QStringList names = {QStringLiteral("cvet"), QStringLiteral("Čebela"), QStringLiteral("Cvet"), QStringLiteral("Ćao"), QStringLiteral("Dan")};
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            // Works on raw characters and lengths; words equal apart from case are then ordered
            // capital first, as Cvet before cvet.
            return CompareNotationCaseTieBreak(a.constData(), a.size(), b.constData(), b.size()) < 0;
        });
        QCOMPARE(names, (QStringList{QStringLiteral("Cvet"), QStringLiteral("cvet"), QStringLiteral("Ćao"), QStringLiteral("Čebela"), QStringLiteral("Dan")}));
    }

    void alternativeTable()
    {
        // Table 1 puts letters before digits, and its key drops - and *: "a-b*c" gives "ABC", so
        // a-b compares equal to AB.
        SelectNotation(1);
        QVERIFY(CompareNotation(QStringLiteral("A"), QStringLiteral("9")) < 0);
        QCOMPARE(NotationKey(QStringLiteral("a-b*c")), QStringLiteral("ABC"));
        QCOMPARE(CompareNotation(QStringLiteral("a-b"), QStringLiteral("AB")), 0);
        // Table 7 puts digits before letters again.
        SelectNotation(7);
        QVERIFY(CompareNotation(QStringLiteral("A"), QStringLiteral("9")) > 0);
    }
};

KQZ_TEST_MAIN(TestKQZStr)
#include "tst_kqzstr.moc"
