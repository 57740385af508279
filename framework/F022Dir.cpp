/*
 * The directory picker dialog, built from a drive box, a directory list, a new-directory row, a
 * path edit and two buttons. The list's directoryChanged signal runs listChanged, which keeps
 * m_directory, the drive box's selection and EDir in step. Choosing a drive sets the list's
 * directory in turn. Each program-initiated showing widens the left edge and starts from the
 * directory part of the path the caller preset in EDir; done puts the edge back. BIzberi closes
 * with 1 only for a path IsOtherDataDir accepts, and SpeedButton1 creates a subdirectory and
 * reloads the list.
 */
#include "F022Dir.h"

#include "DirectoryListBox.h"
#include "UKSplosno.h"
#include "dialogs.h"
#include "errors.h"
#include "guard.h"
#include "help.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kqz {

TFRM022Dir *FRM022Dir = nullptr;

namespace {
// Left margin of the label, drive box and list column while the dialog shows; kLeftDesigned is the
// margin at construction and after each closing.
constexpr int kLeftShown = 76;
constexpr int kLeftDesigned = 4;

// Cleans the path first (duplicate separators, "." and ".." resolved), then converts it to native
// separators; used only for the drive box captions.
QString native(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

bool endsWithSeparator(const QString &path)
{
    // Both forms are checked because EDir may hold a path with '/' as well as one with native
    // separators.
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator());
}

// The drive a path lies on: the root among QDir::drives() that begins it ("C:/" for
// "c:\temp"), else the root of the file system.
QString driveOf(const QString &path)
{
    // Compared in '/' form, as QDir::drives() reports its roots; the first drive whose root begins
    // the path wins.
    const QString p = QDir::fromNativeSeparators(path);
    for (const QFileInfo &d : QDir::drives())
        if (p.startsWith(d.absoluteFilePath(), Qt::CaseInsensitive))
            return d.absoluteFilePath();
    return QDir::rootPath();
}
} // namespace

TFRM022Dir::TFRM022Dir(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRM022Dir"));
    setWindowTitle(QStringLiteral("FRM022Dir - Izbira direktorija"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));

    LDir = new QLabel(this);
    LDir->setObjectName(QStringLiteral("LDir"));
    DCBDir = new QComboBox(this);
    DCBDir->setObjectName(QStringLiteral("DCBDir"));
    // Caption in native form, item data in the '/' form that driveOf returns, so findData in
    // listChanged can match the data.
    for (const QFileInfo &d : QDir::drives())
        DCBDir->addItem(native(d.absoluteFilePath()), d.absoluteFilePath());
    DLBDir = new DirectoryListBox(this);
    DLBDir->setObjectName(QStringLiteral("DLBDir"));
    DLBDir->setMinimumHeight(180);
    LDir->setBuddy(DLBDir);

    EDir = new QLineEdit(this);
    EDir->setObjectName(QStringLiteral("EDir"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("NOV"));
    BIzberi = new QPushButton(QStringLiteral("Izberi"), this);
    BIzberi->setObjectName(QStringLiteral("BIzberi"));
    BIzberi->setDefault(true);
    BPreklici = new QPushButton(QStringLiteral("Prekliči"), this);
    BPreklici->setObjectName(QStringLiteral("BPreklici"));

    // Label, drive box and directory list move while the dialog shows (setLeftEdge).
    m_left = new QVBoxLayout;
    m_left->addWidget(LDir);
    m_left->addWidget(DCBDir);
    m_left->addWidget(DLBDir, 1);
    auto *newRow = new QHBoxLayout;
    newRow->setContentsMargins(kLeftDesigned, 0, 0, 0);
    newRow->addWidget(Edit1, 1);
    newRow->addWidget(SpeedButton1);
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(kLeftDesigned, 0, 0, 0);
    pathRow->addWidget(EDir);
    auto *column = new QVBoxLayout;
    column->addLayout(m_left, 1);
    column->addLayout(newRow);
    column->addLayout(pathRow);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BIzberi);
    buttons->addWidget(BPreklici);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 4, 4);
    layout->addLayout(column, 1);
    layout->addLayout(buttons);
    // Starts at the designed margin; FormShow widens it when the dialog is shown.
    setLeftEdge(kLeftDesigned);

    connect(BIzberi, &QPushButton::clicked, this, [this] { guarded(this, [this] { BIzberiClick(); }); });
    connect(BPreklici, &QPushButton::clicked, this, [this] { done(2); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton1Click(); }); });
    connect(DCBDir, &QComboBox::activated, this, &TFRM022Dir::driveChanged);
    connect(DLBDir, &DirectoryListBox::directoryChanged, this, &TFRM022Dir::listChanged);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { showHelpTopic(HelpTopic); });

    // Gives the list a directory from the start, before any caller presets EDir.
    SetDirectory(QDir::rootPath());
}

void TFRM022Dir::setLeftEdge(int left) { m_left->setContentsMargins(left, 0, 0, 0); }

int TFRM022Dir::LeftEdge() const { return m_left->contentsMargins().left(); }

void TFRM022Dir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show (the system restoring the window) keeps the user's current place; only
    // the program's showing starts over.
    if (!event->spontaneous())
        FormShow();
}

void TFRM022Dir::FormShow()
{
    LDir->setText(QStringLiteral("Izberite direktorij:"));
    setWindowTitle(QStringLiteral("Izbira direktorija"));
    setLeftEdge(kLeftShown);
    // QFileInfo::path drops the last component: "C:/out/a.txt" gives "C:/out", and "C:/out" gives
    // "C:/", so a preset without a trailing separator opens its parent.
    const QString preset = QDir::fromNativeSeparators(EDir->text());
    const QString dir = QFileInfo(preset).path();
    // A relative preset, or one whose directory does not exist, falls back to the root.
    if (QDir::isAbsolutePath(preset) && QFileInfo(dir).isDir())
        SetDirectory(dir);
    else
        SetDirectory(QDir::rootPath());
}

void TFRM022Dir::SetDirectory(const QString &directory) { DLBDir->setDirectory(directory); }

void TFRM022Dir::listChanged(const QString &directory)
{
    m_directory = directory;
    // MatchFixedString compares case-insensitively, so "c:/" found by driveOf still matches the
    // item "C:/"; with no match the box keeps its selection.
    const int drive = DCBDir->findData(driveOf(m_directory), Qt::UserRole, Qt::MatchFixedString);
    if (drive >= 0)
        DCBDir->setCurrentIndex(drive);
    EDir->setText(m_directory);
}

void TFRM022Dir::driveChanged(int index)
{
    // Guards against index -1, which carries no drive.
    if (index >= 0)
        SetDirectory(DCBDir->itemData(index).toString());
}

void TFRM022Dir::BIzberiClick()
{
    QString dir = EDir->text();
    // Refused paths leave the dialog open after the message, so the user can pick again.
    if (IsOtherDataDir(dir)) {
        if (!endsWithSeparator(dir))
            dir += QDir::separator();
        EDir->setText(dir);
        // Result 1 only after the separator is appended, so the caller always receives the path
        // ending in one.
        done(1);
    } else {
        showMessage(MessageKind::Information,
                    QStringLiteral("Izbran direktorij vsebuje osnovne podatke programa. Izberite novo lokacijo."));
    }
}

void TFRM022Dir::SpeedButton1Click()
{
    const QString name = Edit1->text();
    // An empty name, or no directory yet reported by the list, does nothing.
    if (name.isEmpty() || m_directory.isEmpty())
        return;
    const QString base = QDir::fromNativeSeparators(m_directory);
    const QString path = base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
    // Only a new directory right here: a name must not lead anywhere else.
    const bool refused = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..");
    const QFileInfo existing(path);
    if (!refused && existing.exists() && !existing.isDir())
        throw Error(QStringLiteral("Datoteka ") + QDir::toNativeSeparators(path)
                    + QStringLiteral(" že obstaja. Direktorija s tem imenom ni mogoče skreirati!"));
    // A directory that already exists is not an error: nothing is created, the name is cleared and
    // the list reloaded.
    if (refused || !existing.isDir()) {
        if (refused || !QDir().mkdir(path))
            throw Error(QStringLiteral("Direktorija ") + QDir::toNativeSeparators(path) + QStringLiteral("ni mogoče skreirati!"));
    }
    Edit1->clear();
    // Reloads the same directory so the new subdirectory appears in the list.
    SetDirectory(m_directory);
}

void TFRM022Dir::done(int result)
{
    // Restores the designed margin so every showing starts from it, whichever button or key ended
    // the dialog.
    setLeftEdge(kLeftDesigned);
    QDialog::done(result);
}

// Escape and the close button answer 2, as "Prekliči" does.
void TFRM022Dir::reject() { done(2); }

} // namespace kqz
