#include "Morvik2013.h"

#include "BeriReg.h"
#include "D022Osnova.h"
#include "F022Dir.h"
#include "F022Napake.h"
#include "F022Uvod.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "F022XVzt.h"
#include "KQZSeznam.h"
#include "KQZStr.h"
#include "OAppl.h"
#include "U022Evidence.h"
#include "U022Vrste.h"
#include "fonts.h"
#include "guard.h"
#include "paths.h"
#include "qttexts.h"

#include <QScreen>

namespace kqz {

void InitialiseModules()
{
    // Qt's own dialogs (file, print) speak Slovene like the rest of the program.
    if (QCoreApplication *app = QCoreApplication::instance())
        installQtSloveneTexts(*app);
    SelectNotation(0);
    OberiReg();
    setHelpFile(BeriReg->Help + QStringLiteral("/morvik.chm"));
    InstallKQZSeznam();
    if (!Appl) {
        Appl = new TAppl(qApp);
        Appl->install();
    }
}

void DodajEvidence()
{
    for (const EvidencaOken &e : Evidence())
        KindTable::instance().addRegister({e.name, e.list, e.entry});
}

int runMorvik2013(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    installFontSubstitutions();
    InitialiseModules();
    QCoreApplication::setApplicationName(QStringLiteral("Morvik2013"));
    QGuiApplication::setApplicationDisplayName(QString());

    // The database before any window: a failure here ends the program with its message.
    try {
        StartDatabase(BeriReg->PATH);
        UstvariPodatkeEvidenc(qApp);
    } catch (const Error &e) {
        ShowException(e.message());
        return 1;
    }

    FRM022XMni = new TFRM022XMni();
    // Without a window manager (a bare X server) maximising is not honoured: take the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        FRM022XMni->setGeometry(screen->availableGeometry());
    // The other windows, each once, hidden until used.
    FRM022XLeto = new TFRM022XLeto(FRM022XMni);
    FRM022Xvzt = new TFRM022Xvzt(FRM022XMni);
    FRM022Uvod = new TFRM022Uvod(FRM022XMni);
    FRM022Napake = new TFRM022Napake(FRM022XMni);
    FRM022Dir = new TFRM022Dir(FRM022XMni);
    UstvariOknaEvidenc(FRM022XMni);
    DodajEvidence();
    FRM022XMni->showMaximized();
    return app.exec();
}

} // namespace kqz
