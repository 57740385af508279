#include "Morvik2013.h"

#include "guard.h"

#include <QMainWindow>

namespace kqz {

int runMorvik2013(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Morvik2013"));
    w.showMaximized();
    return app.exec();
}

} // namespace kqz
