// Shows Tavra's repair dialog on a database with one lost leaf page of a table, runs the repair
// and saves a picture of the screen while the end message is open: the message a user reads
// after a repair that could not keep every row. With "zgradba" after the picture's name, the
// database is the program's own, whose schema row of posebe carries a further statement: the
// message after a repair that refused it; with "dnevnik", a sound database beside which lies the
// journal of another file: the message after that journal was set aside; with "cev", a pipe at
// the journal's name: the message after it was refused. Not a test: run it under a display, e.g.
//   xvfb-run -a -s '-screen 0 1280x1024x24' tavra_screenshot out.png [zgradba|dnevnik|cev]
#include "F015OMni.h"
#include "F015TVRA.h"
#include "TextCollations.h"
#include "dbdamage.h"
#include "guard.h"
#include "U022Katalog.h"
#include "database.h"
#include "registry.h"
#include "tables.h"

#include "cataloguetables.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace kqz;

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("KQZ_REGISTRY", (home.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
    GuardedApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tavra-konec.png");
    installTextCollations();
    const QString area = home.path() + QStringLiteral("/Morvik2013");
    QDir().mkpath(area);
    if (argc > 2 && QByteArray(argv[2]) == "zgradba") {
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("program"), QDir(area).filePath(databaseFileName()));
            kqz::test::createCatalogueTables(db);
            execSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
            execSql(db, QStringLiteral("UPDATE sqlite_schema SET sql = sql || '; ATTACH ''%1/OTHER.db'' AS x; CREATE TABLE x.t(a)' "
                                       "WHERE name = 'posebe'").arg(home.path()));
        }
        closeDatabase(QStringLiteral("program"));
        // The free-page list points at a live page: the file is rebuilt.
        const int live = test::leafPages(area, QStringLiteral("vrstadoh")).first();
        test::writeHeader(area, 32, QByteArray::fromHex(QByteArray::number(live, 16).rightJustified(8, '0') + "00000003"));
    } else if (argc > 2 && QByteArray(argv[2]) == "dnevnik") {
        test::makeSampleDatabase(area, 3000);
        const QString other = home.path() + QStringLiteral("/drugje");
        QDir().mkpath(other);
        test::makeSampleDatabase(other, 1500);
        // The other file is killed in the middle of a write that spilled to it.
        sqlite3 *h = nullptr;
        sqlite3_open_v2(QFile::encodeName(QDir(other).filePath(databaseFileName())).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; UPDATE Dohodki SET Znesek = -1, ID = ID + 100000;", nullptr, nullptr, nullptr);
        QFile::copy(QDir(other).filePath(databaseFileName() + QStringLiteral("-journal")), QDir(area).filePath(databaseFileName() + QStringLiteral("-journal")));
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    } else if (argc > 2 && QByteArray(argv[2]) == "cev") {
        // A pipe where the journal would be: refused by name, never opened.
        test::makeSampleDatabase(area, 3000);
        ::mkfifo(QFile::encodeName(QDir(area).filePath(databaseFileName() + QStringLiteral("-journal"))).constData(), 0600);
    } else {
        test::makeSampleDatabase(area, 3000);
        const QList<int> leaves = test::leafPages(area, QStringLiteral("Osebe"));
        test::damagePage(area, leaves.at(leaves.size() / 2));
    }
    Registry::instance().writeString(QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki"), QStringLiteral("Morvik2013"), area);

    FRM015OMni = new TFRM015OMni();
    FRM015TVRA = new TFRM015TVRA(FRM015OMni);
    FRM015TVRA->ReportDirectory = home.path();
    FRM015TVRA->Pripona.clear(); // the first argument names the picture, not a registry key
    FRM015OMni->show();
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        QTimer::singleShot(500, box, [&, box] {
            saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out);
            std::printf("%s\n%s\n", qPrintable(out), qPrintable(box->text()));
            box->accept();
        });
    });
    QTimer::singleShot(300, [&] {
        FRM015TVRA->show();
        poll.start(100);
        QTimer::singleShot(300, FRM015TVRA, [] { FRM015TVRA->BBIzvedi->click(); });
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (saved && !QApplication::activeModalWidget())
            app.quit();
    });
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (saved)
            app.quit();
    });
    done.start(1000);
    app.exec();
    return saved ? 0 : 1;
}
