/*
 * Exercises TLogFile against real files in a temporary directory. A log that was never opened
 * writes nothing, and CreateNew empties the file while Append keeps earlier lines. Every line ends
 * in CR LF, and InsertAt puts the lines that follow it after the first n - 1 existing lines. The
 * braces end each log's lifetime before the file is read back, so the bytes are checked only after
 * the log object is gone. After any insertion the directory must hold no COPYTMP file.
 */
#include "LogFile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kqz;

namespace {

// Reads the whole file as raw bytes so encoding and line ends are compared exactly; a file that
// cannot be opened gives an empty array.
QByteArray content(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists regular files matching COPYTMP* in the directory; a finished insertion must leave none of
// them behind.
QStringList leftovers(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QStringList{QStringLiteral("COPYTMP*")}, QDir::Files);
}

} // namespace

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void closedLogWritesNothing()
    {
        QTemporaryDir dir;
        TLogFile log(dir.filePath(QStringLiteral("x.log")));
        log.WriteLine(QStringLiteral("lost"));
        // A log that was never opened is expected to answer -1 and to create no file at its path.
        QCOMPARE(log.CountLines(), -1);
        QVERIFY(!QFile::exists(log.path()));
    }

    void createNewAndAppend()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.log"));
        {
            TLogFile log(path);
            log.CreateNew();
            log.WriteLine(QStringLiteral("ena"));
            log.WriteLine(QStringLiteral("čšž"));
            QCOMPARE(log.CountLines(), 2);
        }
        QCOMPARE(content(path), QByteArray("ena\r\n\xE8\x9A\x9E\r\n"));   // code page 1250, CR LF
        {
            TLogFile log(path);
            log.Append();
            log.WriteLine(QStringLiteral("tri"));
        }
        QCOMPARE(content(path), QByteArray("ena\r\n\xE8\x9A\x9E\r\ntri\r\n"));
        {
            TLogFile log(path);
            // CreateNew on a file that already holds lines empties it, as the empty content read
            // below shows.
            log.CreateNew();
        }
        QCOMPARE(content(path), QByteArray());
    }

    // Lines written while inserting stand after the first n - 1 lines and before the rest.
    void insertAt_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("top") << 0 << QByteArray("S\r\na\r\nb\r\nc\r\n");
        QTest::newRow("1 is the top too") << 1 << QByteArray("S\r\na\r\nb\r\nc\r\n");
        // With lines a, b and c, position 3 keeps the first 3 - 1 = 2 lines above S and puts c
        // below it.
        QTest::newRow("after two") << 3 << QByteArray("a\r\nb\r\nS\r\nc\r\n");
        QTest::newRow("after all") << 4 << QByteArray("a\r\nb\r\nc\r\nS\r\n");
        // Position 99 with only three lines gives the same bytes as position 4, so S goes to the
        // end.
        QTest::newRow("beyond the end") << 99 << QByteArray("a\r\nb\r\nc\r\nS\r\n");
    }

    void insertAt()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.log"));
        {
            TLogFile log(path);
            log.CreateNew();
            for (const char *l : {"a", "b", "c"})
                log.WriteLine(QString::fromLatin1(l));
            log.InsertAt(position);
            // The log stays in the Inserting state while S is written; destroying it at the end of
            // the block must bring the file to the expected order.
            QCOMPARE(log.state(), TLogFile::Inserting);
            log.WriteLine(QStringLiteral("S"));
        }
        QCOMPARE(content(path), expected);
        QVERIFY(leftovers(dir).isEmpty());
    }

    void appendAfterInsertCopiesPendingLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.log"));
        TLogFile log(path);
        log.CreateNew();
        log.WriteLine(QStringLiteral("a"));
        log.WriteLine(QStringLiteral("b"));
        log.InsertAt(2);
        log.WriteLine(QStringLiteral("S"));
        // Append during an insertion must first copy the lines still below the insertion point, so
        // z comes after b and the file reads a, S, b, z.
        log.Append();
        log.WriteLine(QStringLiteral("z"));
        QVERIFY(leftovers(dir).isEmpty());
        log.Close();
        // The copy file is already gone before Close, so the switch to Append finished the
        // insertion by itself.
        QCOMPARE(content(path), QByteArray("a\r\nS\r\nb\r\nz\r\n"));

        // Create new during an insertion drops the pending lines.
        TLogFile again(path);
        again.Append();
        again.InsertAt(1);
        again.CreateNew();
        again.WriteLine(QStringLiteral("x"));
        again.Close();
        QCOMPARE(content(path), QByteArray("x\r\n"));
        QVERIFY(leftovers(dir).isEmpty());
    }

    void unwritableLogRaises()
    {
        TLogFile log(QStringLiteral("/nonexistent/dir/x.log"));
        // Creating a log under a directory that does not exist must throw ELogFileError rather
        // than silently write nothing.
        QVERIFY_THROWS_EXCEPTION(ELogFileError, log.CreateNew());
    }
};

KQZ_TEST_MAIN(TestLogFile)
#include "tst_logfile.moc"
