/*
 * A modal picker for the archive to restore, made of a drive combo, a directory list and a file
 * list. Choosing a drive sets the directory list, and each directory change refills the file list.
 * Izberi (or activating a file) finishes with result 1 only when BBIzbResClick accepts a file,
 * storing its path without extension in Izbira. Prekliči finishes with 2. Each show started by the
 * program runs FormShow: it clears Izbira and starts the lists at the directory of Lokacija.
 */
#include "F015XRes.h"

#include "DirectoryBrowser.h"
#include "dialogs.h"
#include "guard.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kqz {

// Created in runPluvo as a child of the archive dialog.
TFRM015XRes *FRM015XRes = nullptr;

TFRM015XRes::TFRM015XRes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM015XRes"));
    // runPluvo maps this family to installed ones when it is missing.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    DCBRes = new DriveComboBox(this);
    DCBRes->setObjectName(QStringLiteral("DCBRes"));
    // Names a screen reader says: the lists have no label of their own.
    DCBRes->setAccessibleName(QStringLiteral("Pogon"));
    DLBRes = new DirectoryListBox(this);
    DLBRes->setObjectName(QStringLiteral("DLBRes"));
    DLBRes->setAccessibleName(QStringLiteral("Direktorij"));
    DLBRes->setMinimumSize(220, 200);
    FLBRes = new FileListBox(this);
    FLBRes->setObjectName(QStringLiteral("FLBRes"));
    FLBRes->setAccessibleName(QStringLiteral("Arhiv"));
    FLBRes->setMinimumSize(180, 200);
    // Never shown; it holds the file mask "*.*", which FormShow copies into the file list on each
    // show.
    EMaska = new QLineEdit(QStringLiteral("*.*"), this);
    EMaska->setObjectName(QStringLiteral("EMaska"));
    EMaska->hide();
    BBIzbRes = new QPushButton(QStringLiteral("Izberi"), this);
    BBIzbRes->setObjectName(QStringLiteral("BBIzbRes"));
    // As the default button, Izberi is clicked by Enter anywhere in the dialog.
    BBIzbRes->setDefault(true);
    BBPreRes = new QPushButton(QStringLiteral("Prekliči"), this);
    BBPreRes->setObjectName(QStringLiteral("BBPreRes"));

    auto *lists = new QHBoxLayout;
    // Files on the left and directories on the right, sharing the width equally.
    lists->addWidget(FLBRes, 1);
    lists->addWidget(DLBRes, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(lists, 1);
    left->addWidget(DCBRes);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BBIzbRes);
    buttons->addWidget(BBPreRes);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // Keeps the file list showing the directory selected in the directory list.
    connect(DLBRes, &DirectoryListBox::directoryChanged, FLBRes, &FileListBox::setDirectory);
    // Activating a file (double-click or Enter) takes the same path as clicking Izberi.
    connect(FLBRes, &QListWidget::itemActivated, BBIzbRes, &QPushButton::click);
    connect(BBIzbRes, &QPushButton::clicked, this, [this] {
        bool chosen = false;
        // chosen starts false, so the dialog closes only when BBIzbResClick returned true.
        guarded(this, [&] { chosen = BBIzbResClick(); });
        if (chosen)
            done(1);
    });
    // Cancel leaves Izbira as FormShow cleared it, empty.
    connect(BBPreRes, &QPushButton::clicked, this, [this] { done(2); });
    connect(DCBRes, &QComboBox::activated, this, [this] { guarded(this, [this] { DCBResClick(); }); });
}

void TFRM015XRes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. FormShow runs only for shows the program starts, so the picker's position is not
    // reset behind the user's back.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TFRM015XRes::FormShow()
{
    setWindowTitle(QStringLiteral("Izbira arhiva"));
    // Cleared so that a cancelled pick leaves no archive from an earlier one.
    Izbira.clear();
    FLBRes->Mask = EMaska->text();
    // Lokacija may hold native separators; for "C:\Arhiv\dan1.arh" the path becomes
    // "C:/Arhiv/dan1.arh" and its directory "C:/Arhiv".
    const QString dir = PickerStartDirectory(QFileInfo(QDir::fromNativeSeparators(Lokacija)).path());
    // The drive combo is set first, then the lists open at the same directory.
    DCBRes->refresh(dir);
    DLBRes->setDirectory(dir);
}

bool TFRM015XRes::BBIzbResClick()
{
    const QString file = FLBRes->fileName();
    if (file.isEmpty()) {
        showMessage(MessageKind::Information, QStringLiteral("Izberite arhiv."));
        return false;
    }
    const QFileInfo info(file);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot is looked for only in the file name, so dots in directory names don't count.
    // "/data/arh/dan1.arh" has name "dan1.arh" (size 8, dot at 4), so 4 characters go and Izbira
    // is "/data/arh/dan1". For "a.b.c" only ".c" goes; a name without a dot is kept whole.
    Izbira = dot < 0 ? file : file.left(file.size() - (name.size() - dot));
    return true;
}

void TFRM015XRes::DCBResClick()
{
    // The combo is set from the directory actually returned, so the combo and the directory list
    // name the same drive.
    const QString dir = PickerDriveDirectory(DCBRes->drive());
    DCBRes->setDrive(DriveComboBox::driveOf(dir));
    DLBRes->setDirectory(dir);
    // Focus moves to the directory list, ready for keyboard choice of a folder.
    DLBRes->setFocus();
}

} // namespace kqz
