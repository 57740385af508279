// Code page 1250 at the file boundary: one byte for every character, so that the widths of a
// fixed-width line hold whatever text reaches it; what the code page cannot hold is one "?".

#include "codepage.h"
#include "testenv.h"

using namespace kqz;

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void oneByteForEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("plain") << QStringLiteral("ABC 123") << QByteArray("ABC 123") << true;
        QTest::newRow("Slovene letters") << QStringLiteral("ČŠŽčšž") << QByteArray("\xc8\x8a\x8e\xe8\x9a\x9e") << true;
        QTest::newRow("outside the code page") << QStringLiteral("Жx") << QByteArray("?x") << false;
        QTest::newRow("outside the Basic Multilingual Plane") << QStringLiteral("\U0001F600Šu") << QByteArray("?\x8au") << false;
        QTest::newRow("two of them side by side") << QStringLiteral("a\U0001F600\U00020000b") << QByteArray("a??b") << false;
        QTest::newRow("a lone high surrogate") << QString(QChar(0xD83D)) + QStringLiteral("x") << QByteArray("?x") << false;
        QTest::newRow("a lone low surrogate") << QStringLiteral("x") + QChar(0xDE00) << QByteArray("x?") << false;
        QTest::newRow("a low surrogate before a high one") << QString(QChar(0xDE00)) + QChar(0xD83D) << QByteArray("??") << false;
        QTest::newRow("empty") << QString() << QByteArray() << true;
    }
    void oneByteForEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lossless);
        bool all = !lossless;
        QCOMPARE(toCp1250(text, &all), bytes);
        QCOMPARE(all, lossless);
        // Appended after what is there already.
        QByteArray out("<");
        QCOMPARE(appendCp1250(out, text), lossless);
        QCOMPARE(out, "<" + bytes);
        QCOMPARE(fitsCp1250(text), lossless);
    }
};

KQZ_TEST_MAIN(TestCodePage)
#include "tst_codepage.moc"
