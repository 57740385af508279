// The FTP medium against a real FTP server on loopback (Debian's python3-pyftpdlib), started by
// the test. The server's PASV replies name another machine: the data must still come here.

#include "FTP.h"
#include "UBackPro.h"
#include "archivefiles.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace kqz;
using namespace kqz::test;

namespace {

const QList<std::pair<QString, QByteArray>> kFiles = {
    {QStringLiteral("prazna.dat"), QByteArray()},
    {QStringLiteral("morvik.db"), randomBytes(30000, 1)},
    {QStringLiteral("Leto 2013/vir.dat"), QByteArray(9000, 'v')},
};

} // namespace

class TestFtp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Debian's interpreter, where python3-pyftpdlib lives, before any other on the path.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 is missing (scripts/setup.sh installs it)");
        QVERIFY(serverRoot.isValid());
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(python, {QFINDTESTDATA("ftpserver.py"), serverRoot.path()});
        QVERIFY(server.waitForStarted());
        QByteArray line;
        QElapsedTimer t;
        t.start();
        while (!line.contains('\n') && t.elapsed() < 15000) {
            server.waitForReadyRead(500);
            line += server.readAllStandardOutput();
            if (server.state() == QProcess::NotRunning)
                break;
        }
        port = line.trimmed().toInt();
        QVERIFY2(port > 0, ("the FTP server did not start (is python3-pyftpdlib installed?): " + server.readAllStandardError()).constData());
    }

    void cleanupTestCase()
    {
        server.kill();
        server.waitForFinished();
    }

    void init()
    {
        env = std::make_unique<test::TestEnvironment>();
        work = std::make_unique<QTemporaryDir>();
        for (const auto &[name, content] : kFiles)
            writeFile(work->filePath(QStringLiteral("src/") + name), content);
        QDir(serverRoot.path()).removeRecursively();
        QDir().mkpath(serverRoot.filePath(QStringLiteral("arhivi")));
    }

    void cleanup() { env.reset(); }

    // The archive on the server is the one a disk backup writes; it restores from there.
    void backupAndRestore()
    {
        TUBackPro e;
        prepare(e);
        QCOMPARE(e.Backup(), 0);
        const QByteArray onServer = readAll(serverRoot.filePath(QStringLiteral("arhivi/A121326")));

        QCOMPARE(onServer.size() % 4096, 0);
        QCOMPARE(onServer, diskArchive(e.IncludeNames, e.CompressData, work->filePath(QStringLiteral("disk"))));

        TUBackPro r;
        prepare(r);
        r.IncludeNames = {QStringLiteral("*.*")};
        r.RedirectRestore = true;
        r.RestoreTo = work->filePath(QStringLiteral("out"));
        QCOMPARE(r.Restore(), 0);
        for (const auto &[name, content] : kFiles)
            QCOMPARE(readAll(work->filePath(QStringLiteral("out")) + work->filePath(QStringLiteral("src/")) + name), content);
    }

    // Every failure is an error with its result code, never a success.
    void failures_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("code");
        const QString u = QStringLiteral("pluvo"), p = QStringLiteral("ge slo"), d = QStringLiteral("/arhivi"), b = QStringLiteral("A121326");
        QTest::newRow("wrong password") << u << QStringLiteral("napak") << d << b << false << 15;
        QTest::newRow("user may not write") << QStringLiteral("bralec") << QStringLiteral("beri") << d << b << false << 15;
        // The send fails (2) or the server says so when the transfer ends (15), as the race goes.
        QTest::newRow("server's disk full") << u << p << d << QStringLiteral("poln") << false << -1;
        QTest::newRow("no such archive") << u << p << d << QStringLiteral("ni.ga") << true << 15;
        QTest::newRow("no such directory") << u << p << QStringLiteral("/ni/tega") << b << true << 15;
        QTest::newRow("archive cut short") << u << p << d << QStringLiteral("kratek") << true << 9;
        QTest::newRow("LF in the user name") << QStringLiteral("pluvo\nDELE /arhivi/ostane") << p << d << b << false << 15;
        QTest::newRow("CR in the password") << u << QStringLiteral("ge slo\rDELE /arhivi/ostane") << d << b << false << 15;
        QTest::newRow("CR LF in the path, backup") << u << p << d << QStringLiteral("x\r\nDELE /arhivi/ostane") << false << 15;
        QTest::newRow("CR LF in the path, restore") << u << p << d << QStringLiteral("x\r\nDELE ostane") << true << 15;
    }

    void failures()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, destination);
        QFETCH(QString, base);
        QFETCH(bool, restore);
        QFETCH(int, code);
        writeFile(serverRoot.filePath(QStringLiteral("arhivi/ostane")), "ostane");
        {
            // A good archive of which the server holds only the first 8192 bytes.
            TUBackPro e;
            prepare(e);
            e.ArchiveBaseName = QStringLiteral("cel");
            QCOMPARE(e.Backup(), 0);
            const QByteArray whole = readAll(serverRoot.filePath(QStringLiteral("arhivi/cel")));
            QVERIFY(whole.size() > 8192);
            writeFile(serverRoot.filePath(QStringLiteral("arhivi/kratek")), whole.left(8192));
        }
        TUBackPro e;
        prepare(e);
        e.FTPConnection.UserName = user;
        e.FTPConnection.Password = password;
        e.BackupDestination = destination;
        e.ArchiveBaseName = base;
        e.LogFileMode = LFM_CreateNew;
        e.LogFileName = work->filePath(QStringLiteral("f.log"));
        if (restore) {
            e.IncludeNames = {QStringLiteral("*.*")};
            e.RedirectRestore = true;
            e.RestoreTo = work->filePath(QStringLiteral("out"));
            QCOMPARE(e.Restore(), code);
        } else if (code < 0) {
            code = e.Backup();
            QVERIFY2(code == 2 || code == 15, qPrintable(QString::number(code)));
        } else {
            QCOMPARE(e.Backup(), code);
        }
        QVERIFY(readAll(e.LogFileName).contains(TUBackPro::ErrorText(code).toLatin1()));
        QCOMPARE(readAll(serverRoot.filePath(QStringLiteral("arhivi/ostane"))), QByteArray("ostane"));
        if (base == QLatin1String("poln"))
            QVERIFY(readAll(serverRoot.filePath(QStringLiteral("arhivi/poln"))).size() <= 5000);
    }

    // A host that cannot be reached is an FTP error.
    void noServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1");
        QTest::newRow("unknown host") << QStringLiteral("ni-streznika.invalid");
    }

    void noServer()
    {
        QFETCH(QString, host);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int freePort = closed.serverPort();
        closed.close();
        TUBackPro e;
        prepare(e);
        e.FTPConnection.HostName = host;
        e.FTPConnection.Port = freePort;
        QCOMPARE(e.Backup(), 15);
    }

private:
    void prepare(TUBackPro &e)
    {
        e.RunInBackground = false;
        e.VerifyDuringBackup = false;
        e.KeepArchiveFlags = true;
        e.BackupToFTP = true;
        e.FTPConnection = {QStringLiteral("127.0.0.1"), port, QStringLiteral("pluvo"), QStringLiteral("ge slo")};
        e.BackupDestination = QStringLiteral("/arhivi");
        e.ArchiveBaseName = QStringLiteral("A121326");
        e.RecurseSubDir = true;
        e.IncludeNames = {work->filePath(QStringLiteral("src/*.*"))};
    }

    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<QTemporaryDir> work;
    QTemporaryDir serverRoot;
    QProcess server;
    int port = 0;
};

KQZ_TEST_MAIN(TestFtp)
#include "tst_ftp.moc"
