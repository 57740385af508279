// Not a test: shows Pluvo's real windows on the display it is given (run it under xvfb-run) and
// saves what a user sees as PNG files for a person to look at: the warning for files left out of
// an archive, the restore dialog, and a restore refused since the archive's data directory is
// not the program's any more. The files go to the current directory (a command-line
// parameter would select other registry entries, as it does for Pluvo).
//   cd <output directory> && xvfb-run -a pluvo_screens

#include "BeriReg.h"
#include "F015XArh.h"
#include "F015XArhiv.h"
#include "F015XMni.h"
#include "F015XRes.h"
#include "UOrodja.h"
#include "WindowRoles.h"
#include "fonts.h"
#include "guard.h"
#include "registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>

using namespace kqz;

namespace {

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

void shot(const QString &file)
{
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

// Runs `then` once a message box is open, after saving the screen.
void whenBoxOpens(const QString &file, std::function<void()> then)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, file, then] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        QTimer::singleShot(300, [box, file, then] {
            shot(file);
            box->accept();
            then();
        });
    });
    timer->start(100);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("KQZ_REGISTRY", QFile::encodeName(home.filePath(QStringLiteral("registry.ini"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
    GuardedApplication app(argc, argv);
    installWindowRoles();
    installFontSubstitutions();
    const QString out = QDir::currentPath();

    const QString data = home.filePath(QStringLiteral("Morvik2013/Podatki"));
    write(data + QStringLiteral("/morvik.db"), QByteArray(50000, 'x'));
    write(data + QStringLiteral("/Poročila/Obračun 2013.txt"), "obračun");
    write(data + QStringLiteral("/Poročila/Zapiski 中文.txt"), "ne gre v arhiv");
    write(data + QStringLiteral("/Poročila/Søren.txt"), "ne gre v arhiv");
    {
        std::ofstream raw(std::filesystem::path(QFile::encodeName(data).toStdString()) / "ime\xff\xfe.dat", std::ios::binary);
        raw << "ne gre v arhiv";
    }
    const QString archives = home.filePath(QStringLiteral("Arhivi"));
    QDir().mkpath(archives);
    Registry::instance().writeString(PluvoKey + QStringLiteral("\\Podatki"), QStringLiteral("Morvik2013"), data);

    FRM015XMni = new TFRM015XMni();
    FRM015XArhiv = new TFRM015XArhiv(FRM015XMni);
    FRM015XArh = new TFRM015XArh(FRM015XArhiv);
    FRM015XRes = new TFRM015XRes(FRM015XArhiv);
    FRM015XMni->move(40, 40);
    FRM015XMni->show();

    QTimer::singleShot(500, [&] {
        // The archive dialog: the location typed, the command given; the warning is saved.
        QTimer::singleShot(500, [&] {
            FRM015XArhiv->ELokacija->setText(archives);
            whenBoxOpens(out + QStringLiteral("/pluvo-left-out.png"), [&] {
                QTimer::singleShot(300, [&] {
                    shot(out + QStringLiteral("/pluvo-left-out-status.png"));
                    FRM015XArhiv->BBPreklici->click();
                    // The restore dialog with its location, once the archive dialog is closed;
                    // then the program's data directory is another and the restore is refused.
                    QTimer::singleShot(300, [&] {
                        QTimer::singleShot(500, [&] {
                            shot(out + QStringLiteral("/pluvo-restore.png"));
                            const QString elsewhere = home.filePath(QStringLiteral("Drugje/Podatki"));
                            QDir().mkpath(elsewhere);
                            Registry::instance().writeString(PluvoKey + QStringLiteral("\\Podatki"), QStringLiteral("Morvik2013"), elsewhere);
                            whenBoxOpens(out + QStringLiteral("/pluvo-restore-elsewhere.png"), [&] {
                                QTimer::singleShot(300, [&] {
                                    shot(out + QStringLiteral("/pluvo-restore-elsewhere-status.png"));
                                    FRM015XArhiv->BBPreklici->click();
                                    QTimer::singleShot(200, [&] { app.quit(); });
                                });
                            });
                            FRM015XArhiv->BBIzvedi->click();
                        });
                        FRM015XMni->BRes->click();
                    });
                });
            });
            FRM015XArhiv->BBIzvedi->click();
        });
        FRM015XMni->BArh->click();
    });
    const int rc = app.exec();
    std::filesystem::remove_all(QFile::encodeName(data).toStdString());
    return rc;
}
