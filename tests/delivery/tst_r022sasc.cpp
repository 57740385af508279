// The preview of a delivery file: a short file whole, a long one as its first ten lines, the
// marker and its last ten lines.

#include "R022SAsc.h"
#include "besidefiles.h"
#include "codepage.h"
#include "errors.h"
#include "testenv.h"

#include <QPrintPreviewDialog>
#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>

using namespace kqz;

namespace {
// Tests the delivery-file preview of TRPT022SAsc by writing files of numbered lines into a
// temporary folder and running IzpisiDatoteko or Napolni on them. Each case runs under a test
// environment whose dialog hook answers whatever dialog the report raises. The passing cases check
// the memo lines, the font height and the one laid-out page. The failing cases check that an Error
// carries the file name and a reason, and that the environment counted no unexpected dialog.
QString numbered(int i) { return QStringLiteral("vrstica %1 čšž").arg(i); }

// Both ends are inclusive, so range(991, 1000) gives ten lines, and a from greater than to gives
// an empty list.
QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << numbered(i);
    return out;
}
} // namespace

class TestR022SAsc : public QObject {
    Q_OBJECT

private slots:
    void showsTheBeginningAndTheEnd_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("shown");
        const QString marker = QStringLiteral("/// zadnjih 10");
        QTest::newRow("empty") << 0 << QStringList();
        QTest::newRow("10") << 10 << range(1, 10);
        // A file of 19 lines is still shown whole. At 20 lines the first ten and the last ten just
        // meet around the marker, so no line is repeated or skipped.
        QTest::newRow("19") << 19 << range(1, 19);
        QTest::newRow("20") << 20 << range(1, 10) + QStringList{marker} + range(11, 20);
        QTest::newRow("1000") << 1000 << range(1, 10) + QStringList{marker} + range(991, 1000);
    }
    void showsTheBeginningAndTheEnd()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, shown);
        test::TestEnvironment env;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("VIR.DAT"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= lines; ++i)
            f.write(toCp1250(numbered(i)) + "\r\n");
        f.close();

        TRPT022SAsc report;
        bool previewed = false;
        // Records whether the dialog raised is a QPrintPreviewDialog, and answers it so the call
        // can return.
        env.dialogs.onDialog([&](QDialog *d) {
            previewed = qobject_cast<QPrintPreviewDialog *>(d) != nullptr;
            return 2;
        });
        report.IzpisiDatoteko(file, 0);
        QVERIFY(previewed);
        QCOMPARE(report.QRMemo, shown);
        QCOMPARE(report.VisinaPisave, 11);
        // One page that holds the memo, in the fixed-pitch font; printed also when empty.
        const std::vector<ReportPage> pages = report.layout();
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(pages.at(0).items.size(), size_t(1));
        QCOMPARE(pages.at(0).items.at(0).text, shown.join(QLatin1Char('\n')));
        QCOMPARE(pages.at(0).items.at(0).font.family(), QStringLiteral("Courier"));
    }

    void aFileThatCannotBeReadRaises()
    {
        test::TestEnvironment env;
        TRPT022SAsc report;
        // A missing path must throw before any dialog is opened.
        QVERIFY_THROWS_EXCEPTION(Error, report.IzpisiDatoteko(QStringLiteral("/nonexistent/VIR.DAT"), 0));
        QCOMPARE(env.dialogs.unexpected, 0);
    }

    // What stands at the name may be no file: a FIFO (or a link to one), a folder, nothing. The
    // preview refuses it at once with the reason and never waits for a pipe's other end.
    void aNameThatHoldsNoFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("put");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("a link to a FIFO") << QStringLiteral("link");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("nothing") << QStringLiteral("nothing");
    }
    void aNameThatHoldsNoFileIsRefusedAtOnce()
    {
        QFETCH(QString, put);
        test::TestEnvironment env;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("VIR.DAT"));
        const QString pipe = dir.filePath(QStringLiteral("cev"));
        // The pipe is made for every row, even "folder" and "nothing", so the watchdog always has
        // a pipe to guard.
        QVERIFY(test::makePipe(pipe));
        if (put == QLatin1String("fifo"))
            QCOMPARE(::link(QFile::encodeName(pipe).constData(), QFile::encodeName(file).constData()), 0);
        else if (put == QLatin1String("link"))
            QVERIFY(QFile::link(pipe, file));
        else if (put == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(file));
        // The watchdog guards the pipe for up to 30 seconds, and stop() returning true means the
        // code under test waited on it.
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        TRPT022SAsc report;
        QString failure;
        try {
            // Napolni is called rather than IzpisiDatoteko, so the memo is filled without any
            // preview dialog.
            report.Napolni(file, 0);
        } catch (const Error &e) {
            failure = e.message();
        }
        QVERIFY2(!watch.stop(), "the preview waited on a pipe");
        QVERIFY2(failure.startsWith(QStringLiteral("Datoteke ") + file + QStringLiteral(" ni mogoče prebrati: ")), qPrintable(failure));
        // Beyond the fixed prefix with the name, the message must also carry a non-empty reason.
        QVERIFY(failure.size() > (QStringLiteral("Datoteke ") + file + QStringLiteral(" ni mogoče prebrati: ")).size());
        // A refused name leaves the memo empty rather than partly filled.
        QVERIFY(report.QRMemo.isEmpty());
        QCOMPARE(env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestR022SAsc)
#include "tst_r022sasc.moc"
