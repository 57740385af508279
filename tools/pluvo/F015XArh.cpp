/*
 * Builds the directory picker and drives it. On each programmatic show it clears Izbira, chooses a
 * start directory from Lokacija, and fills the drive box and directory list from it. Choosing a
 * drive moves the list to that drive. Izberi copies the list's directory into Izbira and closes
 * with result 1, while Prekliči closes with 2.
 */
#include "F015XArh.h"

#include "DirectoryBrowser.h"
#include "guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kqz {

TFRM015XArh *FRM015XArh = nullptr;

TFRM015XArh::TFRM015XArh(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM015XArh"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));
    DCBdrv = new DriveComboBox(this);
    DCBdrv->setObjectName(QStringLiteral("DCBdrv"));
    // Names a screen reader says: the lists have no label of their own.
    DCBdrv->setAccessibleName(QStringLiteral("Pogon"));
    DLBdir = new DirectoryListBox(this);
    DLBdir->setObjectName(QStringLiteral("DLBdir"));
    DLBdir->setAccessibleName(QStringLiteral("Direktorij"));
    DLBdir->setMinimumSize(260, 200);
    BBShrani = new QPushButton(QStringLiteral("Izberi"), this);
    BBShrani->setObjectName(QStringLiteral("BBShrani"));
    BBShrani->setDefault(true);
    BBZapri = new QPushButton(QStringLiteral("Prekliči"), this);
    BBZapri->setObjectName(QStringLiteral("BBZapri"));

    auto *left = new QVBoxLayout;
    left->addWidget(DLBdir, 1);
    left->addWidget(DCBdrv);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BBShrani);
    buttons->addWidget(BBZapri);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // Izbira is set before done(1), so the caller can read it once the dialog returns 1.
    connect(BBShrani, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { BBShraniClick(); });
        done(1);
    });
    connect(BBZapri, &QPushButton::clicked, this, [this] { done(2); });
    connect(DCBdrv, &QComboBox::activated, this, [this] { guarded(this, [this] { DCBdrvClick(); }); });
}

void TFRM015XArh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; skipping them keeps the list from being reset then.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TFRM015XArh::FormShow()
{
    setWindowTitle(QStringLiteral("Izbira direktorija"));
    // Cleared first, so a cancelled pick leaves no earlier choice behind.
    Izbira.clear();
    const QString dir = PickerStartDirectory(Lokacija);
    DCBdrv->refresh(dir);
    DLBdir->setDirectory(dir);
}

void TFRM015XArh::BBShraniClick() { Izbira = DLBdir->directory(); }

void TFRM015XArh::DCBdrvClick()
{
    const QString dir = PickerDriveDirectory(DCBdrv->drive());
    // The drive is set again from the directory actually shown, since PickerDriveDirectory may
    // have fallen back to the system root.
    DCBdrv->setDrive(DriveComboBox::driveOf(dir));
    DLBdir->setDirectory(dir);
    DLBdir->setFocus();
}

} // namespace kqz
