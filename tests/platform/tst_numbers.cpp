/*
 * Checks the conversions between numbers, dates and their Slovene texts: decimal rounding in two
 * modes, formatting by a pattern, and parsing of what a user types. The rounding and formats slots
 * are data-driven: each row of their _data slot gives one input with the exact value or text
 * expected, and parsing checks its cases one by one.
 */
#include "numbers.h"
#include "testenv.h"

using namespace kqz;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a value, a count of decimals, and the result for each mode. 1.005 is held in
    // binary just below 1.005, yet it rounds away to 1.01, so roundDecimal goes by the decimal
    // value as written. Half-even sends an exact tie to the even digit: 0.125 gives 0.12, 0.375
    // gives 0.38, -2.5 gives -2.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("away");
        QTest::addColumn<double>("even");
        QTest::newRow("1,005 (binary 1.00499...)") << 1.005 << 2 << 1.01 << 1.0;
        QTest::newRow("-2,5") << -2.5 << 0 << -3.0 << -2.0;
        QTest::newRow("0,125") << 0.125 << 2 << 0.13 << 0.12;
        QTest::newRow("0,375") << 0.375 << 2 << 0.38 << 0.38;
        QTest::newRow("2,675 (binary 2.67499...)") << 2.675 << 2 << 2.68 << 2.68;
        QTest::newRow("3,5") << 3.5 << 0 << 4.0 << 4.0;
        QTest::newRow("below half") << 0.1249 << 2 << 0.12 << 0.12;
        // 9.995 carries through every digit to 10; 999999999.995 carries into a tenth integer
        // digit, so large amounts must round without losing the half.
        QTest::newRow("carry") << 9.995 << 2 << 10.0 << 10.0;
        QTest::newRow("999999999,994") << 999999999.994 << 2 << 999999999.99 << 999999999.99;
        QTest::newRow("999999999,995") << 999999999.995 << 2 << 1000000000.0 << 1000000000.0;
        QTest::newRow("fewer digits than asked") << 1.5 << 4 << 1.5 << 1.5;
        QTest::newRow("tiny") << 1e-9 << 2 << 0.0 << 0.0;
    }

    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, away);
        QFETCH(double, even);
        // Both modes run on the same input, so each row pins the place where the two modes part.
        QCOMPARE(roundDecimal(value, decimals, Rounding::HalfAwayFromZero), away);
        QCOMPARE(roundDecimal(value, decimals, Rounding::HalfEven), even);
    }

    // Patterns use the C signs (# 0 , .), while the text uses a dot for thousands and a comma for
    // decimals: #,##0.00 on 1234567.891 gives 1.234.567,89, and "0" on 2.5 rounds away to 3.
    void formats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << "#,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("grouped negative") << "#,##0.00" << -1234.5 << "-1.234,50";
        QTest::newRow("plain") << "0.00" << 1.005 << "1,01";
        QTest::newRow("no decimals") << "0" << 2.5 << "3";
        QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
        QTest::newRow("empty integer part") << "#.00" << 0.5 << ",50";
        // An empty pattern gives the shortest text. -0.001 rounds to zero and shows as 0,00 with
        // no minus.
        QTest::newRow("shortest") << "" << 12.5 << "12,5";
        QTest::newRow("negative zero") << "0.00" << -0.001 << "0,00";
        QTest::newRow("four places") << "#,##0.0000" << 0.00015 << "0,0002";
    }

    void formats()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatFloat(pattern, value), text);
    }

    // parseFloat takes only a decimal comma, with blanks around the number trimmed; a dot, stray
    // letters or a null string make it return false. parseDate takes d.m.yyyy with or without
    // leading zeros and blanks, as well as ISO dates, and gives an invalid QDate for a day that
    // does not exist; formatDate writes no leading zeros.
    void parsing()
    {
        double v = 0;
        QVERIFY(parseFloat(QStringLiteral("1234,56"), &v));
        QCOMPARE(v, 1234.56);
        QVERIFY(parseFloat(QStringLiteral(" -0,5 "), &v));
        QCOMPARE(v, -0.5);
        QVERIFY(!parseFloat(QStringLiteral("12a"), &v));
        QVERIFY(!parseFloat(QStringLiteral("1.5"), &v));
        QVERIFY(!parseFloat(QString(), &v));
        QCOMPARE(parseDate(QStringLiteral("5.3.2013")), QDate(2013, 3, 5));
        QCOMPARE(parseDate(QStringLiteral("05. 03. 2013")), QDate(2013, 3, 5));
        QCOMPARE(parseDate(QStringLiteral("2013-03-05")), QDate(2013, 3, 5));
        QVERIFY(!parseDate(QStringLiteral("31.2.2013")).isValid());
        QCOMPARE(formatDate(QDate(2013, 3, 5)), QStringLiteral("5.3.2013"));
    }
};

KQZ_TEST_MAIN(TestNumbers)
#include "tst_numbers.moc"
