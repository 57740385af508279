/*
 * Builds Tavra's start window and runs the program. runTavra sets up the application, creates the
 * start window and, as its child, the repair dialog, centres and shows the start window and
 * deletes it when the event loop ends. Each button click runs its handler inside guarded. The
 * handlers reach the repair dialog through the global FRM015TVRA, and it holds the path of the
 * archive program that the archive button starts.
 */
#include "F015OMni.h"

#include "BeriReg.h"
#include "F015TVRA.h"
#include "TextCollations.h"
#include "UProcess.h"
#include "dialogs.h"
#include "errors.h"
#include "fonts.h"
#include "guard.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kqz {

// Set by runTavra for the time of its event loop; null before and after.
TFRM015OMni *FRM015OMni = nullptr;

TFRM015OMni::TFRM015OMni(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FRM015OMni"));
    setWindowTitle(QStringLiteral("FRM015TVRA - Obnova podatkovnih tabel ver.1.2"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));
    MPozdrav = new QPlainTextEdit(this);
    MPozdrav->setObjectName(QStringLiteral("MPozdrav"));
    MPozdrav->setReadOnly(true);
    MPozdrav->setPlainText(QStringLiteral("Pozdravljeni!\n\n"
                                          "Program je namenjen obnavljanju okvarjenih podatkov. Izberite področja, ki jih želite obnoviti.\n\n"
                                          "Pred pričetkom obdelave se prepričajte, da program, katerega podatke obnavljate, ni aktiven. V \n"
                                          "nasprotnem primeru ni zanesljivo, da se bo postopek uspešno zaključil.\n\n"
                                          "Nasvet: Pred obnovo zelo priporočamo arhiviranje podatkov!"));
    PGumbi = new QWidget(this);
    PGumbi->setObjectName(QStringLiteral("PGumbi"));
    BObn = new QPushButton(QStringLiteral("Obnovi"), PGumbi);
    BObn->setObjectName(QStringLiteral("BObn"));
    BArh = new QPushButton(QStringLiteral("Arhiviraj"), PGumbi);
    BArh->setObjectName(QStringLiteral("BArh"));
    BIzhod = new QPushButton(QStringLiteral("Izhod"), PGumbi);
    BIzhod->setObjectName(QStringLiteral("BIzhod"));
    auto *buttons = new QHBoxLayout(PGumbi);
    buttons->addStretch();
    buttons->addWidget(BObn);
    buttons->addWidget(BArh);
    buttons->addWidget(BIzhod);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MPozdrav, 1);
    layout->addWidget(PGumbi);
    resize(600, 280);

    connect(BObn, &QPushButton::clicked, this, [this] { guarded(this, [this] { BObnClick(); }); });
    connect(BArh, &QPushButton::clicked, this, [this] { guarded(this, [this] { BArhClick(); }); });
    connect(BIzhod, &QPushButton::clicked, this, [this] { guarded(this, [this] { BIzhodClick(); }); });
}

// Runs the repair dialog modally; its own show event fills the list of areas.
void TFRM015OMni::BObnClick() { FRM015TVRA->ShowRepair(); }

void TFRM015OMni::BArhClick()
{
    // PluvoPath is the archive program beside this program's own executable, set when the repair
    // dialog is created.
    const QString program = FRM015TVRA->PluvoPath;
    bool started = false;
    // A missing file and an Error from WinExecAndWait32 both end in the same information message;
    // other exceptions go on to guarded.
    if (QFileInfo(program).isFile()) {
        try {
            WinExecAndWait32(program);
            started = true;
        } catch (const Error &) {
            started = false;
        }
    }
    if (!started)
        showMessage(MessageKind::Information, QStringLiteral("Ni programa \"Pluvo.exe\" za arhiviranje.\rPodatke arhivirajte na drug način."));
}

void TFRM015OMni::BIzhodClick() { close(); }

int runTavra(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    installFontSubstitutions();
    QCoreApplication::setApplicationName(QStringLiteral("Tavra"));
    QGuiApplication::setApplicationDisplayName(QString());
    installTextCollations();
    // The installation's entries, when this is the first of the programs to start.
    OberiReg();

    FRM015OMni = new TFRM015OMni();
    // The repair dialog is a child of the start window, so deleting the start window after the
    // event loop deletes the dialog with it.
    FRM015TVRA = new TFRM015TVRA(FRM015OMni);
    // Centred on the primary screen's free area; without a screen the window system places it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        FRM015OMni->move(screen->availableGeometry().center() - FRM015OMni->rect().center());
    FRM015OMni->show();
    const int rc = app.exec();
    delete FRM015OMni;
    FRM015OMni = nullptr;
    return rc;
}

} // namespace kqz
