/*
 * Builds Pluvo's start window and the program's entry routine. The constructor stacks a read-only
 * greeting above a centred row of three buttons; archive and restore hand off to the global
 * archive dialog FRM015XArhiv. runPluvo creates the start window first, then the archive dialog as
 * its child, then both pickers as children of the archive dialog. So every global pointer is set
 * before the start window is shown and any button can be clicked. Deleting the start window after
 * the event loop also deletes the other three, as its Qt descendants.
 */
#include "F015XMni.h"

#include "BeriReg.h"
#include "F015XArh.h"
#include "F015XArhiv.h"
#include "F015XRes.h"
#include "UOrodja.h"
#include "WindowRoles.h"
#include "fonts.h"
#include "guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kqz {

// Set by runPluvo before the window is shown and reset to null once it is deleted.
TFRM015XMni *FRM015XMni = nullptr;

TFRM015XMni::TFRM015XMni(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FRM015XMni"));
    setWindowTitle(QStringLiteral("FRM015XMni - Arhiviranje/Restavriranje ver.1.2"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));
    MPozdrav = new QPlainTextEdit(this);
    MPozdrav->setObjectName(QStringLiteral("MPozdrav"));
    MPozdrav->setReadOnly(true);
    MPozdrav->setAccessibleName(QStringLiteral("Pozdrav"));
    MPozdrav->setPlainText(QStringLiteral("Pozdravljeni!!\n\n\n"
                                          "Pred pričetkom arhiviranja ali restavriranja se prepričajte, da program, katerega podatke arhivirate, ni \n"
                                          "aktiven. V nasprotnem primeru ni zanesljivo, da se bo postopek uspešno zaključil."));
    PGumbi = new QWidget(this);
    PGumbi->setObjectName(QStringLiteral("PGumbi"));
    BArh = new QPushButton(QStringLiteral("Arhiviraj"), PGumbi);
    BArh->setObjectName(QStringLiteral("BArh"));
    BRes = new QPushButton(QStringLiteral("Restavriraj"), PGumbi);
    BRes->setObjectName(QStringLiteral("BRes"));
    BIzhod = new QPushButton(QStringLiteral("Izhod"), PGumbi);
    BIzhod->setObjectName(QStringLiteral("BIzhod"));
    auto *buttons = new QHBoxLayout(PGumbi);
    // Stretches on both sides keep the three buttons centred whatever the window's width.
    buttons->addStretch();
    buttons->addWidget(BArh);
    buttons->addWidget(BRes);
    buttons->addWidget(BIzhod);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    // Stretch factor 1 gives all extra height to the greeting, so the button row keeps its natural
    // height.
    layout->addWidget(MPozdrav, 1);
    layout->addWidget(PGumbi);
    resize(560, 260);

    connect(BArh, &QPushButton::clicked, this, [this] { guarded(this, [this] { BArhClick(); }); });
    connect(BRes, &QPushButton::clicked, this, [this] { guarded(this, [this] { BResClick(); }); });
    connect(BIzhod, &QPushButton::clicked, this, [this] { guarded(this, [this] { BIzhodClick(); }); });
}

// FRM015XArhiv is created in runPluvo before this window is shown, so it is set by the time a
// click arrives.
void TFRM015XMni::BArhClick() { FRM015XArhiv->ShowArchive(); }

void TFRM015XMni::BResClick() { FRM015XArhiv->ShowRestore(); }

// With Qt's default quit-on-last-window-closed setting, closing this parentless window lets
// app.exec() in runPluvo return.
void TFRM015XMni::BIzhodClick() { close(); }

int runPluvo(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    // Screen readers see the start window as a window.
    installWindowRoles();
    installFontSubstitutions();
    // The archive picker was designed in this one.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QCoreApplication::setApplicationName(QStringLiteral("Pluvo"));
    // An empty display name keeps Qt from adding the application's name to window titles, so each
    // window shows only its own title.
    QGuiApplication::setApplicationDisplayName(QString());
    // The installation's entries, when this is the first of the programs to start.
    OberiReg();

    // The order matters: each later window takes an earlier one as its parent.
    FRM015XMni = new TFRM015XMni();
    FRM015XArhiv = new TFRM015XArhiv(FRM015XMni);
    FRM015XArh = new TFRM015XArh(FRM015XArhiv);
    FRM015XRes = new TFRM015XRes(FRM015XArhiv);
    // Centres the window on the usable area: a 560×260 window has rect().center() (279,129); on a
    // 1920×1040 area centred at (959,519) it moves to (680,390). primaryScreen can be null when no
    // screen exists.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        FRM015XMni->move(screen->availableGeometry().center() - FRM015XMni->rect().center());
    FRM015XMni->show();
    const int rc = app.exec();
    // Deletes the archive dialog and both pickers with it; the start window's pointer is cleared.
    delete FRM015XMni;
    FRM015XMni = nullptr;
    return rc;
}

} // namespace kqz
