#include "Crypto.h"
#include "codepage.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kqz;

namespace {

QByteArray run(TCrypto &c, const QByteArray &in, bool encipher)
{
    QByteArray out(in.size() + 16, '\xAA');
    c.InputType = SourceByteArray;
    c.InputPointer = in.constData();
    c.OutputPointer = out.data();
    c.InputLength = quint16(in.size());
    encipher ? c.Encipher() : c.Decipher();
    return out.left(c.CipherMode == CFBMode ? in.size() : c.InputLength);
}

// The same cipher driven one block at a time through the component's own mode routines: what
// the whole-buffer routines of Blowfish must match byte for byte.
class BlockwiseBlowFish : public TBlowFish {
protected:
    void EncipherData(const quint8 *in, quint8 *out, int length) override { TCrypto::EncipherData(in, out, length); }
    void DecipherData(const quint8 *in, quint8 *out, int length) override { TCrypto::DecipherData(in, out, length); }
};

} // namespace

class TestCrypto : public QObject {
    Q_OBJECT

private slots:
    void blowfishVectors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("zeros") << QString(8, QChar(0)) << QByteArray(8, '\0') << QByteArray::fromHex("4EF997456198DD78");
        QTest::newRow("alphabet") << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << QByteArray("BLOWFISH")
                                  << QByteArray::fromHex("324ED0FEF413A203");
        QTest::newRow("ones") << fromCp1250(QByteArray(8, '\xFF')) << QByteArray(8, '\xFF') << QByteArray::fromHex("51866FD5B85ECB8A");
        QTest::newRow("65 characters") << QString(65, QLatin1Char('k')) << QByteArray(8, '\0') << QByteArray();
    }

    void blowfishVectors()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        TBlowFish b;
        b.setKey(key);
        const QByteArray out = run(b, plain, true);
        if (!cipher.isEmpty())
            QCOMPARE(out.toHex(' ').toUpper(), cipher.toHex(' ').toUpper());
        QCOMPARE(run(b, out, false), plain);
    }

    void keyLimitsAreRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("7") << 7;
        QTest::newRow("66") << 66;
        QTest::newRow("empty") << 0;
    }

    void keyLimitsAreRefused()
    {
        QFETCH(int, length);
        TBlowFish b;
        b.setKey(QString(length, QLatin1Char('k')));
        const QByteArray in(8, '\0');
        QVERIFY_THROWS_EXCEPTION(ECryptoError, run(b, in, true));
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("outLength");
        QTest::newRow("ECB 13 padded") << int(ECBMode) << 13 << 16;
        QTest::newRow("CBC 13 padded") << int(CBCMode) << 13 << 16;
        QTest::newRow("CBC 4096") << int(CBCMode) << 4096 << 4096;
        QTest::newRow("CFB 13 unpadded") << int(CFBMode) << 13 << 13;
        QTest::newRow("CFB 1") << int(CFBMode) << 1 << 1;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(int, length);
        QFETCH(int, outLength);
        QByteArray plain(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            plain[i] = char(i * 31 + 5);
        TBlowFish b;
        b.setKey(QStringLiteral("ključ123"));
        b.CipherMode = TCipherMode(mode);
        b.IVector = QStringLiteral("vektor!!");
        const QByteArray c1 = run(b, plain, true);
        QCOMPARE(c1.size(), outLength);
        // Every call starts from the same schedule and vector.
        QCOMPARE(run(b, plain, true), c1);
        QVERIFY(c1.left(length) != plain);
        QCOMPARE(run(b, c1, false).left(length), plain);
        if (mode != ECBMode && length >= 16) {
            // Chained: equal plain blocks give different cipher blocks.
            QByteArray same(16, 'x');
            const QByteArray c = run(b, same, true);
            QVERIFY(c.left(8) != c.mid(8, 8));
        }
    }

    void wholeBuffersMatchBlockwise_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("inPlace");
        for (const auto &[name, mode] : {std::pair{"ECB", ECBMode}, std::pair{"CBC", CBCMode}, std::pair{"CFB", CFBMode}})
            for (int length : {1, 7, 8, 13, 4096, 4099})
                for (bool inPlace : {false, true})
                    QTest::addRow("%s %d%s", name, length, inPlace ? " in place" : "") << int(mode) << length << inPlace;
    }

    void wholeBuffersMatchBlockwise()
    {
        QFETCH(int, mode);
        QFETCH(int, length);
        QFETCH(bool, inPlace);
        QByteArray plain(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            plain[i] = char(i * 131 + 7);
        TBlowFish fast;
        BlockwiseBlowFish slow;
        for (TBlowFish *b : {&fast, static_cast<TBlowFish *>(&slow)}) {
            b->setKey(QStringLiteral("Morvik2013Ključ"));
            b->CipherMode = TCipherMode(mode);
            b->IVector = QStringLiteral("vektor!!");
        }
        const QByteArray expected = run(slow, plain, true);
        QByteArray got;
        if (inPlace) {
            // The engine's buffers may be one and the same.
            got = plain + QByteArray(16, '\0');
            fast.InputPointer = got.constData();
            fast.OutputPointer = got.data();
            fast.InputLength = quint16(length);
            fast.Encipher();
            got.truncate(mode == CFBMode ? length : fast.InputLength);
        } else {
            got = run(fast, plain, true);
        }
        QCOMPARE(got.toHex(), expected.toHex());
        QCOMPARE(run(fast, expected, false).left(length), run(slow, expected, false).left(length));
        QCOMPARE(run(fast, expected, false).left(length), plain);
    }

    void emptyInputWritesNothing()
    {
        TBlowFish b;
        b.setKey(QStringLiteral("12345678"));
        QByteArray out(8, '\x55');
        b.InputPointer = "";
        b.OutputPointer = out.data();
        b.InputLength = 0;
        b.Encipher();
        QCOMPARE(out, QByteArray(8, '\x55'));
    }

    void randomVectorWhenEmpty()
    {
        TBlowFish b;
        b.setKey(QStringLiteral("12345678"));
        b.CipherMode = CBCMode;
        run(b, QByteArray(8, 'a'), true);
        QCOMPARE(b.IVector.size(), 8);
        for (QChar c : b.IVector)
            QVERIFY(c.unicode() >= 33 && c.unicode() <= 125);
    }

    void stringAndFileInput()
    {
        TBlowFish b;
        b.setKey(QStringLiteral("12345678"));
        b.CipherMode = CBCMode;
        b.IVector = QStringLiteral("iv-iv-iv");
        QByteArray out(32, '\0');
        b.InputType = SourceString;
        b.InputString = QStringLiteral("Pluvo");
        b.OutputPointer = out.data();
        b.Encipher();
        QCOMPARE(int(b.InputLength), 8);

        QTemporaryDir dir;
        QByteArray content(9001, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i % 251);
        QFile in(dir.filePath(QStringLiteral("in")));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(content);
        in.close();
        b.InputType = SourceFile;
        b.InputFilePath = in.fileName();
        b.OutputFilePath = dir.filePath(QStringLiteral("enc"));
        b.Encipher();
        QCOMPARE(QFileInfo(b.OutputFilePath).size(), qint64(9008));   // the last piece padded
        b.InputFilePath = b.OutputFilePath;
        b.OutputFilePath = dir.filePath(QStringLiteral("dec"));
        b.Decipher();
        QFile dec(b.OutputFilePath);
        QVERIFY(dec.open(QIODevice::ReadOnly));
        QCOMPARE(dec.readAll().left(9001), content);
    }
};

KQZ_TEST_MAIN(TestCrypto)
#include "tst_crypto.moc"
