// A second program for the start-up tests: runs the database step of start-up on a directory.
//   dbstart_helper hold DIR          start, print "ready", keep the directory until stdin closes
//   dbstart_helper stop-in TABLE DIR start, and print "building" and hang inside TABLE's build
//   dbstart_helper write FILE        open the database file as another program would, begin a
//                                    write, print "ready" and keep it until stdin closes
//   dbstart_helper run DIR           start, print "ready" and run the message loop until the system
//                                    asks the program to end; print "ended"
// Any failure is printed as "error: " + message and ends with exit code 1.

#include "D022Osnova.h"
#include "U022Baze.h"
#include "termination.h"

#include <QApplication>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args.at(1) == QLatin1String("hold")) {
            kqz::StartDatabase(args.at(2));
            std::printf("ready\n");
            std::fflush(stdout);
            char line[64];
            while (std::fgets(line, sizeof line, stdin)) {
            }
            delete kqz::DM022Osnova;
            return 0;
        }
        if (args.size() == 3 && args.at(1) == QLatin1String("write")) {
            sqlite3 *h = nullptr;
            if (sqlite3_open_v2(args.at(2).toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                std::printf("error: %s\n", sqlite3_errmsg(h));
                return 1;
            }
            std::printf("ready\n");
            std::fflush(stdout);
            char line[64];
            while (std::fgets(line, sizeof line, stdin)) {
            }
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            return 0;
        }
        if (args.size() == 3 && args.at(1) == QLatin1String("run")) {
            kqz::installTerminationRequestHandler(kqz::EndAsExitCommand);
            kqz::StartDatabase(args.at(2));
            std::printf("ready\n");
            std::fflush(stdout);
            const int code = app.exec();
            delete kqz::DM022Osnova;
            std::printf("ended\n");
            std::fflush(stdout);
            return code;
        }
        if (args.size() == 4 && args.at(1) == QLatin1String("stop-in")) {
            const QString table = args.at(2);
            kqz::SetTableBuildHook([table](const QString &t) {
                if (t.compare(table, Qt::CaseInsensitive) != 0)
                    return;
                std::printf("building\n");
                std::fflush(stdout);
                for (;;)
                    QThread::sleep(1);
            });
            kqz::StartDatabase(args.at(3));
            return 0;
        }
    } catch (const kqz::Error &e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    std::printf("error: bad arguments\n");
    return 2;
}
