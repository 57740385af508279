/*
 * Runs the archive and restore dialog. The constructor builds the window and routes the backup
 * engine's events to handlers that update the status line, progress bar and disk number, and that
 * turn the stop flag into an abort. ShowArchive or ShowRestore sets the mode before exec, and
 * FormShow then fills in the location from the registry and shows the program list only in archive
 * mode. BBIzvediClick checks the location and the medium, locks the data directories and hands off
 * to IzvediArhiviraj or IzvediRestavriraj. Those two configure the engine, run it on this thread
 * and turn what it reports into messages built by the helpers in the unnamed namespace.
 */
#include "F015XArhiv.h"

#include "DirectoryBrowser.h"
#include "F015XArh.h"
#include "F015XRes.h"
#include "KQZmsg.h"
#include "UOrodja.h"
#include "database.h"
#include "dialogs.h"
#include "guard.h"
#include "registry.h"
#include "removable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kqz {

// Starts out null; nothing in this file assigns it.
TFRM015XArhiv *FRM015XArhiv = nullptr;

namespace {

// Shared by the restore checks that find no archive or no directory for it.
const QString kNiArhiva = QStringLiteral("Dani arhiv ne obstaja");
// How many left-out files the message names one by one.
constexpr int kNamedLeftOut = 15;

// Gives the text shown in parentheses after a left-out path; a value outside the listed cases
// gives an empty string.
QString leftOutReason(TLeftOutReason reason)
{
    switch (reason) {
    case LO_PathTooLong: return QStringLiteral("pot je daljša od 128 znakov");
    case LO_Characters: return QStringLiteral("pot vsebuje znake, ki jih arhiv ne more zapisati");
    case LO_NotText: return QStringLiteral("ime ni veljavno besedilo");
    case LO_TooLarge: return QStringLiteral("datoteka je večja od 2 GB");
    case LO_NotAFile: return QStringLiteral("na tem mestu ni datoteka, temveč cev (FIFO), mapa, naprava ali povezava, ki ne vodi nikamor");
    }
    return QString();
}

// The first of the lines, one a line, and how many more there are.
QString namedLines(const QStringList &lines)
{
    QString text;
    // Both bounds hold, so with 20 lines the first 15 are written and one more line counts the
    // other 5; with 15 or fewer there is no count line.
    for (qsizetype i = 0; i < lines.size() && i < kNamedLeftOut; ++i)
        text += lines[i] + QLatin1Char('\n');
    if (lines.size() > kNamedLeftOut)
        text += QStringLiteral("... in še ") + QString::number(lines.size() - kNamedLeftOut) + QStringLiteral(" drugih\n");
    return text;
}

// The files an archive left out, one a line with the reason.
QString leftOutList(const QList<TLeftOutFile> &files)
{
    QStringList lines;
    for (const TLeftOutFile &f : files)
        lines << QDir::toNativeSeparators(f.Path) + QStringLiteral(" (") + leftOutReason(f.Reason) + QLatin1Char(')');
    return namedLines(lines);
}

const QString kVstaviteDisketo = QStringLiteral("Vstavite disketo.");

// The directories that the archive's paths lie in, each only once and none below another of
// them: the data directories the files were archived from, as the archive names them.
QStringList archivedDirectories(const QStringList &paths)
{
    QStringList dirs;
    // The loop takes p by value, so replacing separators does not touch the caller's list.
    for (QString p : paths) {
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Keeps everything before the last slash, so "C:\Data\a.dat" gives "C:/Data". The max with
        // 1 keeps one character: "/x" (slash at 0) gives "/", and a name with no slash (-1) gives
        // its first character.
        dirs << p.left(std::max<qsizetype>(p.lastIndexOf(QLatin1Char('/')), 1));
    }
    dirs.removeDuplicates();
    // After sorting, a directory comes before every directory below it, because a prefix sorts
    // before the longer strings that start with it, so one pass is enough to drop the nested ones.
    std::sort(dirs.begin(), dirs.end());
    QStringList out;
    for (const QString &d : std::as_const(dirs))
        if (std::none_of(out.cbegin(), out.cend(), [&d](const QString &o) { return d.startsWith(o.endsWith(QLatin1Char('/')) ? o : o + QLatin1Char('/')); }))
            out << d;
    return out;
}

// Why a restore left files where they were: a link stood at their name or on the way to them,
// and a restored file is never written through a link someone else may have put there.
QString linksText(const QStringList &links)
{
    QStringList shown;
    for (const QString &l : links)
        shown << QDir::toNativeSeparators(l);
    return QStringLiteral("Na mestu teh datotek ali map je povezava na drugo mesto, zato datoteke, ki bi jih restavriranje "
                          "zapisalo skozi njih, niso bile restavrirane:\n\n")
           + namedLines(shown) + QStringLiteral("\nOdstranite povezave in restavriranje ponovite.");
}

// Why a restore left files of the archive out: the disk they go to is full.
QString noSpaceText(const QStringList &files)
{
    QStringList shown;
    for (const QString &f : files)
        shown << QDir::toNativeSeparators(f);
    return QStringLiteral("Na disku ni dovolj prostora za restavriranje, zato te datoteke niso bile restavrirane:\n\n") + namedLines(shown)
           + QStringLiteral("\nDatoteke, ki so bile tam, so ostale nespremenjene. Sprostite prostor na disku in restavriranje ponovite.");
}

// What a restore did with the logs that lay beside files it put back: they belonged to the files
// it replaced, and the next start would have played them into the files put back.
QString logsAsideText(const QList<std::pair<QString, QString>> &logs)
{
    QStringList shown;
    // Only the name the log was kept under is shown; the log's former path goes unused here.
    for (const auto &[log, kept] : logs)
        shown << QDir::toNativeSeparators(kept);
    return QStringLiteral("Ob restavriranih datotekah so bili dnevniki zapisov datotek, ki jih je restavriranje zamenjalo. Ti dnevniki niso v "
                          "arhivu in ne pripadajo restavriranim datotekam, zato so shranjeni pod drugim imenom, da jih noben program ne "
                          "prenese vanje:\n\n")
           + namedLines(shown);
}

// Why a restore left files of the archive where they were: they belong to a data directory
// that is none of the programs' here.
QString outsideText(const QStringList &paths)
{
    const QStringList dirs = archivedDirectories(paths);
    QStringList shown;
    for (const QString &d : dirs) {
        // a directory of a Windows installation as its user knows it
        const bool drive = d.size() >= 2 && d[0].isLetter() && d[1] == QLatin1Char(':');
        // Drive-letter paths get backslashes on every platform; other paths get the platform's own
        // separators.
        shown << (drive ? QString(d).replace(QLatin1Char('/'), QLatin1Char('\\')) : QDir::toNativeSeparators(d));
    }
    // The singular or plural text is chosen by how many distinct top directories remain, not by
    // how many files were left out.
    if (dirs.size() == 1)
        return QStringLiteral("Arhiv vsebuje datoteke podatkovnega direktorija, ki ni med podatkovnimi direktoriji programov na tem "
                              "računalniku:\n\n")
               + namedLines(shown)
               + QStringLiteral("\nDatoteke tega direktorija niso bile restavrirane. Arhiv je mogoče restavrirati le v ta direktorij.");
    return QStringLiteral("Arhiv vsebuje datoteke podatkovnih direktorijev, ki niso med podatkovnimi direktoriji programov na tem "
                          "računalniku:\n\n")
           + namedLines(shown)
           + QStringLiteral("\nDatoteke teh direktorijev niso bile restavrirane. Arhiv je mogoče restavrirati le v te direktorije.");
}

// The engine runs on this thread, so its callbacks call this to let the window repaint and to let
// a click on the cancel button be handled.
void processMessages() { QCoreApplication::processEvents(); }

bool isDir(const QString &path) { return QFileInfo(QDir::fromNativeSeparators(path)).isDir(); }
bool isFile(const QString &path) { return QFileInfo(QDir::fromNativeSeparators(path)).isFile(); }

// Keeps the trailing separator, so "C:\A\b.001" gives "C:\A\"; a path with no separator gives an
// empty string (-1 + 1 = 0).
QString directoryOf(const QString &path)
{
    const QString p = QDir::fromNativeSeparators(path);
    return QDir::toNativeSeparators(p.left(p.lastIndexOf(QLatin1Char('/')) + 1));
}

// A path with no separator is returned whole.
QString fileNameOf(const QString &path)
{
    const QString p = QDir::fromNativeSeparators(path);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension includes its dot, so "A0101.001" gives ".001". Only the file name is searched, so
// a dot in a directory name ("d.x/file") gives an empty result.
QString extensionOf(const QString &path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Cuts by length from the path as given, so native separators in the directory part are kept.
QString withoutExtension(const QString &path)
{
    const QString ext = extensionOf(path);
    return path.left(path.size() - ext.size());
}

// The medium a removable location lies on.
QString mediumRoot(const QString &location)
{
    // Picks the longest removable root that contains the location. With roots "/media" and
    // "/media/usb", "/media/usb/A.001" gives "/media/usb". With no match, it falls back to the
    // location's own directory.
    const QString p = QDir::cleanPath(QDir::fromNativeSeparators(location));
    QString best;
    for (const QString &r : removableMediaRoots()) {
        const QString c = QDir::cleanPath(QDir::fromNativeSeparators(r));
        if ((p == c || p.startsWith(c + QLatin1Char('/'))) && c.size() > best.size())
            best = c;
    }
    return best.isEmpty() ? QDir::fromNativeSeparators(directoryOf(location)) : best;
}

// Used to wait for the medium: the directory is only readable once a medium is inserted.
bool readableDir(const QString &dir)
{
    const QFileInfo i(QDir::fromNativeSeparators(dir));
    return i.isDir() && i.isReadable();
}

// With no location stored, a new archive goes to the removable medium, as to the diskette.
QString defaultLocation()
{
    // Only the first removable root is offered; the separator lets an archive name be appended
    // directly.
    const QStringList roots = removableMediaRoots();
    return roots.isEmpty() ? QString() : withTrailingSeparator(roots.first());
}

} // namespace

// The engine is created in the initializer list because the body below sets its fields and
// callbacks.
TFRM015XArhiv::TFRM015XArhiv(QWidget *parent) : QDialog(parent), UBackPro1(std::make_unique<TUBackPro>())
{
    setObjectName(QStringLiteral("FRM015XArhiv"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));

    Label1 = new QLabel(QStringLiteral("Lokacija arhiva"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ELokacija = new QLineEdit(this);
    ELokacija->setObjectName(QStringLiteral("ELokacija"));
    Label1->setBuddy(ELokacija);
    BBPrebrskaj = new QPushButton(QStringLiteral("Prebrskaj"), this);
    BBPrebrskaj->setObjectName(QStringLiteral("BBPrebrskaj"));
    LIzbira = new QLabel(this);
    LIzbira->setObjectName(QStringLiteral("LIzbira"));
    CLBIzbira = new QListWidget(this);
    CLBIzbira->setObjectName(QStringLiteral("CLBIzbira"));
    CLBIzbira->setMinimumHeight(90);
    LIzbira->setBuddy(CLBIzbira);
    // A list's label does not name it to a screen reader.
    CLBIzbira->setAccessibleName(QStringLiteral("Programi"));

    GBStatus = new QGroupBox(QStringLiteral("Status"), this);
    GBStatus->setObjectName(QStringLiteral("GBStatus"));
    PBNapredovanje = new QProgressBar(GBStatus);
    PBNapredovanje->setObjectName(QStringLiteral("PBNapredovanje"));
    PBNapredovanje->setRange(0, 100);
    PBNapredovanje->setTextVisible(false);
    Label3 = new QLabel(QStringLiteral("Disketa št.:"), GBStatus);
    Label3->setObjectName(QStringLiteral("Label3"));
    LDisketa = new QLabel(GBStatus);
    LDisketa->setObjectName(QStringLiteral("LDisketa"));
    LStatus = new QLabel(GBStatus);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    LStatus->setMinimumWidth(320);
    LPrekini = new QLabel(QStringLiteral("postopek prekinitve je v teku ..."), this);
    LPrekini->setObjectName(QStringLiteral("LPrekini"));
    LPrekini->hide();
    BBIzvedi = new QPushButton(this);
    BBIzvedi->setObjectName(QStringLiteral("BBIzvedi"));
    BBIzvedi->setDefault(true);
    BBPreklici = new QPushButton(QStringLiteral("Prekliči"), this);
    BBPreklici->setObjectName(QStringLiteral("BBPreklici"));

    auto *location = new QHBoxLayout;
    location->addWidget(ELokacija, 1);
    location->addWidget(BBPrebrskaj);
    auto *disk = new QHBoxLayout;
    disk->addWidget(Label3);
    disk->addWidget(LDisketa);
    disk->addStretch();
    auto *status = new QVBoxLayout(GBStatus);
    status->addWidget(PBNapredovanje);
    status->addLayout(disk);
    status->addWidget(LStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LPrekini);
    buttons->addStretch();
    buttons->addWidget(BBIzvedi);
    buttons->addWidget(BBPreklici);
    // The labels keep to their fields: the room the hidden list leaves in restore mode goes
    // below the status, not into the labels.
    Label1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    LIzbira->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(location);
    layout->addWidget(LIzbira);
    layout->addWidget(CLBIzbira, 1);
    layout->addWidget(GBStatus);
    layout->addStretch(0);
    layout->addLayout(buttons);
    resize(420, 380);

    connect(BBIzvedi, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBIzvediClick(); }); });
    // Clicking cancel always sets the stop flag. The dialog also ends with 2, but only while
    // m_cancelCloses is true, which is the idle state; during a run it is false, so the click only
    // asks the engine to stop.
    connect(BBPreklici, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { BBPrekliciClick(); });
        if (m_cancelCloses)
            done(2);
    });
    connect(BBPrebrskaj, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBPrebrskajClick(); }); });

    // The engine as the program is set up: no log, best compression, files retried, the window
    // kept alive during the work.
    TUBackPro &e = *UBackPro1;
    // IzvediArhiviraj and IzvediRestavriraj change several of these fields per run, so these are
    // only the starting values.
    e.LogFileMode = LFM_NoLog;
    e.CompressData = CDM_MaxCompression;
    e.RunInBackground = true;
    e.Messages = QStringList{QStringLiteral("Vstavite disketo št. %d v pogon %s in pritisnite  OK ali ABORT za prekinitev!")};
    e.BackupHiddenSysFiles = true;
    e.BackupMode = BM_Full;
    e.VerifyDuringBackup = true;
    e.HandleOpenError = AW_RETRY;
    e.HandleFileReadError = AW_RETRY;
    // Both are overridden per run: IzvediArhiviraj turns recursion on, and each run sets SpanDisks
    // and puts it back to false through a scope guard.
    e.RecurseSubDir = false;
    e.SpanDisks = false;
    e.RestoreMode = RM_All;
    e.RestoreAttributes = true;
    // Each engine event is passed to the handler of the same name; the handlers read m_prekini and
    // m_mode from this dialog.
    e.OnStartFileScan = [this](const QString &d, TReaction &r) { UBackPro1StartFileScan(d, r); };
    e.OnScanNextFile = [this](const QString &f, TReaction &r) { UBackPro1ScanNextFile(f, r); };
    e.OnEndFileScan = [this](const QString &d, TReaction &r) { UBackPro1EndFileScan(d, r); };
    e.OnWarning = [this](int t, const QString &f, TReaction &r) { UBackPro1Warning(t, f, r); };
    e.OnNextDisk = [this](int n, TReaction &r) { UBackPro1NextDisk(n, r); };
    e.OnStatistic = [this](const TBackupStatistic &s, bool &c) { UBackPro1Statistic(s, c); };

    FormCreate();
}

TFRM015XArhiv::~TFRM015XArhiv() = default;

// The suffix is appended to every registry value name this dialog reads or writes, so each suffix
// keeps its own location and archive name.
void TFRM015XArhiv::FormCreate() { Pripona = UtilitySuffix(QCoreApplication::arguments()); }

// The key under which the programs and their data directories are registered for this suffix.
QString TFRM015XArhiv::podatkiKey() const { return PluvoKey + QStringLiteral("\\Podatki") + Pripona; }

int TFRM015XArhiv::ShowArchive()
{
    // The mode must be set before exec, because FormShow, which runs on the show, reads it. The
    // return is 1 after a finished run and 2 after a cancel or close.
    m_mode = Mode::Archive;
    return DialogService::current().exec(this);
}

int TFRM015XArhiv::ShowRestore()
{
    m_mode = Mode::Restore;
    return DialogService::current().exec(this);
}

void TFRM015XArhiv::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as un-minimizing, skip FormShow, so the fields are
    // reset only when the dialog is opened.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TFRM015XArhiv::setCancelCloses(bool closes) { m_cancelCloses = closes; }

void TFRM015XArhiv::FormShow()
{
    LStatus->clear();
    LDisketa->clear();
    LDisketa->hide();
    Label3->hide();
    BBIzvedi->setEnabled(true);
    setCancelCloses(true);
    PBNapredovanje->setValue(0);
    LPrekini->hide();
    // The remembered location and archive name come from the last successful archive run (see the
    // writes in IzvediArhiviraj).
    m_lokacija = ReadRegistryText(PluvoKey, QStringLiteral("ImeLokacije") + Pripona);
    if (!m_lokacija.isEmpty())
        m_lokacija = withTrailingSeparator(m_lokacija);
    m_imeArhiva = ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva") + Pripona);
    if (m_mode == Mode::Archive) {
        LIzbira->setText(QStringLiteral("Izberi programe, ki jih želiš arhivirati:"));
        LIzbira->show();
        CLBIzbira->show();
        FillAreaList(CLBIzbira, podatkiKey());
        // Archive mode shows only the directory; restore mode shows the full archive path, but
        // only when both the location and the name are stored.
        ELokacija->setText(m_lokacija.isEmpty() ? defaultLocation() : m_lokacija);
        setWindowTitle(QStringLiteral("FRM015XArhiv - Arhiviranje"));
        BBIzvedi->setText(QStringLiteral("Arhiviraj"));
    } else {
        LIzbira->hide();
        CLBIzbira->hide();
        ELokacija->setText(!m_lokacija.isEmpty() && !m_imeArhiva.isEmpty() ? m_lokacija + m_imeArhiva : defaultLocation());
        setWindowTitle(QStringLiteral("FRM015XArhiv - Restavriranje"));
        BBIzvedi->setText(QStringLiteral("Restavriraj"));
    }
    // Restore mode has no list: the window takes the height of what it shows.
    layout()->activate();
    // activate recomputes the layout first, so sizeHint already leaves out the hidden list;
    // archive mode keeps at least 380 pixels.
    resize(width(), m_mode == Mode::Archive ? std::max(height(), 380) : sizeHint().height());
    BBIzvedi->setFocus();
}

void TFRM015XArhiv::BBPrebrskajClick()
{
    if (m_mode == Mode::Archive) {
        // The browse dialog starts from the current text, and its choice is taken only when it
        // returns 1.
        FRM015XArh->Lokacija = ELokacija->text();
        if (DialogService::current().exec(FRM015XArh) == 1)
            ELokacija->setText(FRM015XArh->Izbira);
    } else {
        FRM015XRes->Lokacija = ELokacija->text();
        if (DialogService::current().exec(FRM015XRes) == 1)
            ELokacija->setText(FRM015XRes->Izbira);
    }
}

void TFRM015XArhiv::BBPrekliciClick()
{
    // Only raises the flag; the engine sees it at its next event (scanEvent, UBackPro1Warning,
    // UBackPro1NextDisk or UBackPro1Statistic).
    LPrekini->show();
    m_prekini = true;
}

void TFRM015XArhiv::reject()
{
    // Closing the window while the engine runs only asks it to stop.
    if (m_running)
        BBPrekliciClick();
    else
        done(2);
}

void TFRM015XArhiv::BBIzvediClick()
{
    ELokacija->setReadOnly(true);
    BBPrebrskaj->setEnabled(false);
    CLBIzbira->setEnabled(false);
    m_prekini = false;
    // Numbering restarts at disk 1 for each run.
    m_disk = 1;
    // Whatever happens, the window is editable again afterwards and no directory stays locked.
    const auto editable = qScopeGuard([this] {
        m_running = false;
        m_locks.clear();
        ELokacija->setReadOnly(false);
        BBPrebrskaj->setEnabled(true);
        CLBIzbira->setEnabled(true);
        Label3->hide();
        LDisketa->hide();
    });

    QString location = ELokacija->text();
    // Nothing has started yet, so the scope guard only re-enables the controls.
    if (location.isEmpty()) {
        ShowFieldEmpty(QStringLiteral("LOKACIJA ARHIVA"));
        return;
    }
    // Decides whether the disk number is shown and whether the user is asked to insert a medium
    // instead of creating a directory.
    const bool removable = isOnRemovableMedia(location);
    if (removable) {
        Label3->show();
        LDisketa->show();
    }

    int result = 0;
    if (m_mode == Mode::Archive) {
        const QStringList directories = CheckedAreaDirectories(CLBIzbira, podatkiKey());
        if (directories.isEmpty()) {
            showMessage(MessageKind::Information, QStringLiteral("Izberite program(e), ki ga želite arhivirati"));
            return;
        }
        location = withTrailingSeparator(location);
        ELokacija->setText(location);
        // Only a missing directory on non-removable media is asked about. Any answer other than
        // Yes ends the run; Yes goes on without creating the directory in this method.
        if (!isDir(location) && !removable
            && askUser(MessageKind::Confirmation, QStringLiteral("Izbrani direktorij ali disk ne obstaja. Ali želite direktorij kreirati?"),
                       {Button::Yes, Button::No})
                   != Button::Yes)
            return;
        // On removable media the prompt repeats until the directory appears or the user cancels.
        while (!isDir(location) && removable)
            if (askUser(MessageKind::Information, kVstaviteDisketo, {Button::Ok, Button::Cancel}) != Button::Ok)
                return;
        QStringList include;
        // A program registered without a directory adds nothing (never the current directory).
        for (const QString &d : std::as_const(directories))
            if (!d.isEmpty())
                include << withTrailingSeparator(d) + QStringLiteral("*.*");
        // The locks stay in m_locks for the whole run; both the clear after the run and the scope
        // guard release them.
        if (!LockDataDirectories(directories, m_locks))
            return;
        BBIzvedi->setEnabled(false);
        // From here on the cancel button only asks the engine to stop and no longer closes the
        // window.
        setCancelCloses(false);
        LDisketa->setText(QStringLiteral("1"));
        m_running = true;
        // A valid Datum names the archive; otherwise today's date does.
        result = IzvediArhiviraj(include, ArchiveName(Datum.isValid() ? Datum : QDate::currentDate()));
    } else {
        if (removable) {
            const QString root = mediumRoot(location);
            // Waits until the medium holding the location can be read, or until the user cancels.
            while (!readableDir(root))
                if (askUser(MessageKind::Information, kVstaviteDisketo, {Button::Ok, Button::Cancel}) != Button::Ok)
                    return;
            if (!isDir(directoryOf(location))) {
                showMessage(MessageKind::Information, kNiArhiva);
                return;
            }
            // A location with no extension names a spanned archive by its base. The first volume
            // that exists, numbered 1 to 99, is taken: with only "base.002" present, that volume
            // is chosen.
            if (extensionOf(location).isEmpty()) {
                const QDir dir(QDir::fromNativeSeparators(directoryOf(location)));
                const QStringList volumes = dir.entryList({fileNameOf(location) + QStringLiteral(".0??")}, QDir::Files);
                if (volumes.isEmpty()) {
                    showMessage(MessageKind::Information, kNiArhiva);
                    return;
                }
                QString first;
                for (int n = 1; n <= 99 && first.isEmpty(); ++n)
                    if (isFile(ArchiveVolumeName(location, n)))
                        first = ArchiveVolumeName(location, n);
                if (first.isEmpty()) {
                    showMessage(MessageKind::Information, kNiArhiva);
                    return;
                }
                location = first;
            }
            // When the chosen file is not volume 1, the user is asked for disk 1 until that file
            // is gone, which means another medium is inserted. Volume 1 of the same base is then
            // used, and the check below confirms that it exists.
            if (extensionOf(location) != QLatin1String(".001") && isDir(directoryOf(location))) {
                for (;;) {
                    if (askUser(MessageKind::Confirmation, QStringLiteral("Vstavite disketo št. 1."), {Button::Ok, Button::Cancel}) != Button::Ok)
                        return;
                    if (!isFile(location)) {
                        location = ArchiveVolumeName(withoutExtension(location), 1);
                        break;
                    }
                }
            }
        }
        // Every path, removable or not, has to end at an existing file before the engine runs.
        if (!isFile(location)) {
            showMessage(MessageKind::Information, QStringLiteral("Dani arhiv ne obstaja."));
            return;
        }
        QStringList directories;
        // All registered directories are locked, not just checked ones, because a restore can
        // write into any of them.
        for (const auto &area : RegisteredAreas(podatkiKey()))
            directories << area.second;
        if (!LockDataDirectories(directories, m_locks))
            return;
        BBIzvedi->setEnabled(false);
        setCancelCloses(false);
        LDisketa->setText(QStringLiteral("1"));
        m_running = true;
        result = IzvediRestavriraj(location);
    }
    // The locks are released here, before the outcome is shown; the scope guard does the same
    // again on return.
    m_running = false;
    m_locks.clear();

    // An incomplete archive does not count as a failure: the status gives the number of left-out
    // files and the window stays open.
    if (!m_prekini && result == EUB_IncompleteBackup(QString()).code()) {
        // The archive was made without the files named in the warning; the window stays open
        // and says so.
        LStatus->setText(QStringLiteral("Arhiv ni popoln: izpuščenih datotek: ") + QString::number(UBackPro1->LeftOut().size()) + QStringLiteral("."));
        LDisketa->clear();
        BBIzvedi->setEnabled(true);
        setCancelCloses(true);
        PBNapredovanje->setValue(0);
        LPrekini->hide();
    } else if (m_prekini || result != 0) {
        LStatus->setText(QStringLiteral("Operacija prekinjena (") + QString::number(result) + QStringLiteral(")."));
        LDisketa->clear();
        BBIzvedi->setEnabled(true);
        setCancelCloses(true);
        PBNapredovanje->setValue(0);
        LPrekini->hide();
    } else {
        // Only a clean run closes the dialog, with 1.
        done(1);
    }
}

// Always seven characters: "A" followed by six digits, with the year's last two at the end, which
// FreeArchiveName replaces.
QString TFRM015XArhiv::ArchiveName(const QDate &date) { return QStringLiteral("A") + date.toString(QStringLiteral("MMddyy")); }

QString TFRM015XArhiv::FreeArchiveName(const QString &location, const QString &baseName, bool spanned)
{
    // On removable media the archive is its volumes: the first of them marks the name as taken.
    auto taken = [&](const QString &name) {
        const QString path = location + name;
        // With spanned media the name also counts as taken when volume 1 of it exists.
        return QFileInfo::exists(QDir::fromNativeSeparators(path)) || (spanned && QFileInfo::exists(QDir::fromNativeSeparators(ArchiveVolumeName(path, 1))));
    };
    QString name = baseName;
    // Every candidate is built from baseName, not from the previous candidate, and numbering
    // starts at 2, so the first rename ends in "02"; the base name itself is never given "01".
    for (int n = 2; taken(name); ++n)
        name = baseName.left(baseName.size() - 2) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return name;
}

int TFRM015XArhiv::IzvediArhiviraj(const QStringList &include, QString baseName)
{
    m_disk = 1;
    // BBIzvediClick has already written the location back with a trailing separator; adding it
    // again changes nothing.
    const QString location = withTrailingSeparator(ELokacija->text());
    const bool removable = isOnRemovableMedia(location);
    baseName = FreeArchiveName(location, baseName, removable);
    TUBackPro &e = *UBackPro1;
    e.BackupDestination = location;
    e.ArchiveBaseName = baseName;
    e.RecurseSubDir = true;
    e.IncludeNames = include;
    // The lock by which Morvik2013 claims its directory never goes into an archive.
    QStringList exclude;
    for (const QString &line : include)
        exclude << directoryOf(line) + DataDirectoryLock::lockFileName();
    e.ExcludeNames = exclude;
    e.SpanDisks = removable;
    // SpanDisks goes back to false however Backup returns.
    const auto spanOff = qScopeGuard([&e] { e.SpanDisks = false; });
    const int result = e.Backup();
    // A run that left files out counts here along with a clean one; both may have written an
    // archive.
    const bool incomplete = result == EUB_IncompleteBackup(QString()).code();
    if (result == 0 || incomplete) {
        const QString path = location + baseName;
        // Checks for a single file or for the volume of the last disk used, which
        // UBackPro1NextDisk keeps in m_disk: on disk 3 that is "base.003". If neither exists, no
        // archive was written.
        if (!isFile(path) && !isFile(path + QStringLiteral(".%1").arg(m_disk, 3, 10, QLatin1Char('0')))) {
            if (incomplete)
                showMessage(MessageKind::Warning, QStringLiteral("Arhiv ni bil narejen. Teh datotek ni mogoče arhivirati:\n\n") + leftOutList(e.LeftOut())
                                                      + QStringLiteral("\nPreimenujte ali premaknite jih in arhivirajte znova."));
            else
                showMessage(MessageKind::Information, QStringLiteral("Noben direktorij oziroma datoteka za arhiviranje ne obstaja."));
            // The engine's code is returned unchanged, so an incomplete run with no archive still
            // shows as incomplete in BBIzvediClick.
            return result;
        }
        if (incomplete)
            showMessage(MessageKind::Warning, QStringLiteral("Arhiviranje končano, vendar arhiv ni popoln. Ime arhiva je ") + baseName
                                                  + QStringLiteral(".\n\nTe datoteke niso v arhivu:\n\n") + leftOutList(e.LeftOut())
                                                  + QStringLiteral("\nPreimenujte ali premaknite jih in arhivirajte znova."));
        else
            showMessage(MessageKind::Information, QStringLiteral("Arhiviranje končano. Ime arhiva je ") + baseName + QStringLiteral("."));
        if (removable)
            showMessage(MessageKind::Information, QStringLiteral("Vzemite disketo iz disketne enote."));
        // These two values become FormShow's defaults next time, so in restore mode the field
        // opens on this archive.
        Registry &reg = Registry::instance();
        if (!reg.writeString(PluvoKey, QStringLiteral("ImeArhiva") + Pripona, baseName)
            || !reg.writeString(PluvoKey, QStringLiteral("ImeLokacije") + Pripona, location))
            showMessage(MessageKind::Error, QStringLiteral("Napaka pri zapisovanju v register."));
    } else if (result == 7) {
        showMessage(MessageKind::Information, QStringLiteral("Izbranega direktorija za lokacijo arhiva ni mogoče kreirati (trdi disk ne obstaja)."));
    } else if (result == EUB_DiskFullError(QString()).code()) {
        showMessage(MessageKind::Warning, QStringLiteral("Na disku ni dovolj prostora za arhiv. Arhiv ni bil narejen; sprostite prostor ali izberite drugo lokacijo."));
    }
    return result;
}

int TFRM015XArhiv::IzvediRestavriraj(const QString &path)
{
    TUBackPro &e = *UBackPro1;
    // Files go back to the paths stored in the archive, limited to the roots below.
    e.RedirectRestore = false;
    // The archive is given as a file and the directory it lies in.
    e.ArchiveBaseName = fileNameOf(path);
    e.BackupDestination = directoryOf(path);
    e.IncludeNames = QStringList{QStringLiteral("*.*")};
    e.ExcludeNames.clear();
    // Files go back only into the registered data directories; with none registered there is
    // nowhere to restore to.
    QStringList roots;
    for (const auto &area : RegisteredAreas(podatkiKey()))
        if (!area.second.isEmpty())
            roots << QDir::fromNativeSeparators(area.second);
    if (roots.isEmpty())
        return EUB_ParameterError(QString()).code();
    e.RestoreRoots = roots;
    if (isOnRemovableMedia(path)) {
        e.SpanDisks = true;
        // On removable media the volume extension is dropped, so "base.001" becomes "base" and the
        // engine finds the volumes itself.
        e.ArchiveBaseName = withoutExtension(e.ArchiveBaseName);
    }
    const auto spanOff = qScopeGuard([&e] { e.SpanDisks = false; });
    const int result = e.Restore();
    // Logs set aside are reported whatever the result; the other three reports are shown only when
    // the restore did not succeed.
    if (!e.LogsSetAside().isEmpty())
        showMessage(MessageKind::Warning, logsAsideText(e.LogsSetAside()));
    if (result != 0 && !e.OutsideRestoreRoots().isEmpty())
        showMessage(MessageKind::Warning, outsideText(e.OutsideRestoreRoots()));
    if (result != 0 && !e.NoSpaceLeft().isEmpty())
        showMessage(MessageKind::Warning, noSpaceText(e.NoSpaceLeft()));
    if (result != 0 && !e.LinksInTheWay().isEmpty())
        showMessage(MessageKind::Warning, linksText(e.LinksInTheWay()));
    return result;
}

void TFRM015XArhiv::scanEvent(const QString &status, TReaction &reaction)
{
    // The stop flag is read before the events are processed, so a click handled during this call
    // takes effect at the next event.
    LStatus->setText(status);
    if (m_prekini)
        reaction = AW_ABORT;
    processMessages();
}

void TFRM015XArhiv::UBackPro1StartFileScan(const QString &, TReaction &reaction) { scanEvent(QStringLiteral("pregledujem datoteke ..."), reaction); }

void TFRM015XArhiv::UBackPro1ScanNextFile(const QString &fileName, TReaction &reaction)
{
    scanEvent(QStringLiteral("Pregledujem: ") + QDir::toNativeSeparators(fileName), reaction);
}

void TFRM015XArhiv::UBackPro1EndFileScan(const QString &, TReaction &reaction) { scanEvent(QStringLiteral("konec pregledovanja ..."), reaction); }

void TFRM015XArhiv::UBackPro1Warning(int typeOfWarning, const QString &atFile, TReaction &reaction)
{
    // Any warning other than a left-out file aborts the run.
    if (typeOfWarning != WarnLeftOut) {
        reaction = AW_ABORT;
        return;
    }
    // A file the archive cannot hold: named here and in the message at the end, and the
    // backup goes on with the others.
    LStatus->setText(QStringLiteral("Izpuščena datoteka: ") + QDir::toNativeSeparators(atFile));
    if (m_prekini)
        reaction = AW_ABORT;
    processMessages();
}

void TFRM015XArhiv::UBackPro1NextDisk(int diskNo, TReaction &reaction)
{
    // A pending stop request aborts without asking for the disk.
    if (m_prekini) {
        reaction = AW_ABORT;
    } else if (askUser(MessageKind::Confirmation, QStringLiteral("Vstavite disketo št. ") + QString::number(diskNo) + QStringLiteral(". "),
                       {Button::Ok, Button::Cancel})
               == Button::Ok) {
        // m_disk is what IzvediArhiviraj uses to find the last volume written.
        LDisketa->setText(QString::number(diskNo));
        m_disk = diskNo;
    } else {
        reaction = AW_ABORT;
    }
    processMessages();
}

void TFRM015XArhiv::UBackPro1Statistic(const TBackupStatistic &stat, bool &cancel)
{
    // Events are processed first, so a pending cancel click is seen before the progress bar is
    // updated, and cancel is set instead of drawing the progress.
    processMessages();
    if (m_prekini) {
        cancel = true;
        return;
    }
    PBNapredovanje->setValue(stat.PercentDone);
    LStatus->setText((m_mode == Mode::Archive ? QStringLiteral("Arhiviram: ") : QStringLiteral("Restavriram: ")) + fileNameOf(stat.CurrentFile));
    processMessages();
}

} // namespace kqz
