#include "D022Osnova.h"
#include "UUvoz.h"

#include "F022XMni.h"
#include "OAppl.h"
#include "TextCollations.h"
#include "U022Baze.h"
#include "dialogs.h"
#include "givingway.h"
#include "guard.h"
#include "databasefiles.h"
#include "journalfit.h"
#include "rebuildleftover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace kqz {

TDM022Osnova *DM022Osnova = nullptr;

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Why the data directory cannot be used, in the words the user needs.
QString directoryFailureText(DirectoryFailure failure, const QString &dir, const QString &why)
{
    switch (failure) {
    case DirectoryFailure::HeldElsewhere:
        return QStringLiteral("Podatke v mapi\n%1\nže uporablja drug zagnan program Morvik2013.\n"
                              "Dokler ta teče, drugega zagona na istih podatkih ni mogoče izvesti.")
            .arg(native(dir));
    case DirectoryFailure::NoAccess:
        return QStringLiteral("V mapo s podatki\n%1\nprogram nima dovoljenja za pisanje.\n"
                              "Preverite pravice do mape ali v nastavitvah izberite drugo mapo.")
            .arg(native(dir));
    case DirectoryFailure::ReadOnlyDisk:
        return QStringLiteral("Mapa s podatki\n%1\nje na disku, ki je samo za branje.\n"
                              "Program mora podatke zapisovati, zato potrebuje disk, na katerega lahko piše.")
            .arg(native(dir));
    case DirectoryFailure::DiskFull:
        return QStringLiteral("Na disku z mapo s podatki\n%1\nni več prostora.\nSprostite prostor na disku in program znova zaženite.")
            .arg(native(dir));
    case DirectoryFailure::None:
    case DirectoryFailure::Other:
        break;
    }
    return QStringLiteral("Mape s podatki\n%1\nni mogoče uporabiti (%2).").arg(native(dir), why);
}

QString damagedText(const QString &dir)
{
    return QStringLiteral("Podatkovna baza v mapi\n%1\nje poškodovana, zato je program ne odpre in vanjo ne piše.\n"
                          "Popravite jo s programom Tavra (popravilo tabel) in Morvik2013 nato znova zaženite.")
        .arg(native(dir));
}

// A failure of the engine at start, said by its cause; the engine's words go with it as details.
Error startFailure(const DatabaseError &e, const QString &dir, const QString &otherwise)
{
    const QString details = e.details().isEmpty() ? e.message() : e.message() + QLatin1Char('\n') + e.details();
    switch (e.code() & 0xff) {
    case SQLITE_FULL:
        // the engine's refusal said as such when the disk has room, also in the details
        if (const QString words = e.details().isEmpty() ? e.message() : e.details(), refused = refusedWithRoomText(dir, words); !refused.isEmpty())
            return Error(refused, QStringLiteral("EDatabaseError"), QString(e.message()).replace(engineFailureText(SQLITE_FULL), words));
        return Error(directoryFailureText(DirectoryFailure::DiskFull, dir, QString()), QStringLiteral("EDatabaseError"), details);
    case SQLITE_NOMEM:
        return Error(otherwise + QStringLiteral("\nProgramu je zmanjkalo pomnilnika. Podatki so ohranjeni.\n"
                                                "Zaprite druge programe in Morvik2013 znova zaženite."),
                     QStringLiteral("EDatabaseError"), details);
    case SQLITE_READONLY:
        return Error(directoryFailureText(DirectoryFailure::ReadOnlyDisk, dir, QString()), QStringLiteral("EDatabaseError"), details);
    case SQLITE_PERM:
        return Error(directoryFailureText(DirectoryFailure::NoAccess, dir, QString()), QStringLiteral("EDatabaseError"), details);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Error(damagedText(dir), QStringLiteral("EDatabaseError"), details);
    default:
        return Error(otherwise + QLatin1Char('\n') + e.message(), QStringLiteral("EDatabaseError"), e.details());
    }
}

// The deepest directory of the path that exists.
QString existingAncestor(QString path)
{
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

} // namespace

TDM022Osnova::TDM022Osnova(const QString &path, QObject *parent)
    : QObject(parent), m_directory(path), m_lock(path)
{
    setObjectName(QStringLiteral("DM022Osnova"));
    if (!m_lock.tryLock())
        throw Error(directoryFailureText(m_lock.failure(), path, m_lock.errorString()));
    // After an end that was not in order (killed, power lost, damage found), this run's end
    // counts as unclean too until the whole file has been checked.
    m_lock.setEndsClean(!m_lock.previousEndUnclean());
    // What a repair cut off by a kill left half-written beside the database is nobody's data.
    removeUnfinishedRebuild(path);
    // A full disk is no reason to refuse: what is there can still be read, and a save that finds
    // no room says so.
    QString why;
    const DirectoryFailure failure = probeWritableDirectory(path, &why);
    if (failure != DirectoryFailure::None && failure != DirectoryFailure::DiskFull)
        throw Error(directoryFailureText(failure, path, why));
    const QString file = QDir(path).filePath(databaseFileName());
    // Before the engine opens anything at the database's names: a pipe there would hold it for
    // good, another database's write-ahead log would bring that database's rows in.
    const DatabaseFiles beside = inspectDatabaseFiles(file);
    if (!beside.usable())
        throw Error(beside.refusal(QStringLiteral("\n")));
    try {
        const QStringList setAside = setForeignLogsAside(file);
        if (!setAside.isEmpty())
            showMessage(MessageKind::Warning, foreignLogsText(file, setAside, QStringLiteral("\n")));
    } catch (const DatabaseError &e) {
        throw Error(QStringLiteral("Ob podatkovni bazi\n%1\nje dnevnik zapisov druge baze, ki ga ni mogoče premakniti, zato podatkovne baze ni mogoče odpreti.")
                        .arg(native(file)),
                    QStringLiteral("EDatabaseError"), e.message());
    }
    // The engine plays a rollback journal at its first read, whatever it holds, and deletes it:
    // only the file's own, read whole, may get that far.
    JournalJudgement journal;
    try {
        journal = judgeRollbackJournal(file);
    } catch (const DatabaseError &e) {
        throw Error(QStringLiteral("Dnevnika nedokončanega zapisa ob podatkovni bazi\n%1\nni mogoče preveriti: %2\nProgram baze ni odprl; baza in "
                                   "dnevnik sta ostala, kakršna sta.")
                        .arg(native(file), e.message()),
                    QStringLiteral("EDatabaseError"));
    }
    if (journal.verdict == JournalJudgement::Verdict::Unreadable)
        throw Error(QStringLiteral("Ob podatkovni bazi\n%1\nje dnevnik nedokončanega zapisa, ki ga ni mogoče uporabiti (%2), zato zadnjega zapisa "
                                   "ni mogoče razveljaviti. Program baze ni odprl in vanjo ne piše; dnevnik je ostal, kjer je:\n%3\n"
                                   "Popravite bazo s programom Tavra (popravilo tabel) in Morvik2013 nato znova zaženite.")
                        .arg(native(file), journal.why, native(file + QStringLiteral("-journal"))),
                    QStringLiteral("EDatabaseError"));
    if (journal.verdict == JournalJudgement::Verdict::Foreign) {
        QString aside;
        try {
            aside = setJournalAside(file);
        } catch (const DatabaseError &e) {
            throw Error(QStringLiteral("Ob podatkovni bazi\n%1\nje dnevnik nedokončanega zapisa druge baze, ki ga ni mogoče premakniti, zato "
                                       "podatkovne baze ni mogoče odpreti.")
                            .arg(native(file)),
                        QStringLiteral("EDatabaseError"), e.message());
        }
        showMessage(MessageKind::Warning, foreignJournalText(file, aside, journal.why, QStringLiteral("\n")));
    }
    const QString cannotOpen = QStringLiteral("Podatkovne baze v mapi\n%1\nni mogoče odpreti.").arg(native(path));
    try {
        DBOsnova = openDatabase(ImeBaze, path);
        if (m_lock.previousEndUnclean()) {
            // The last run did not end in order (killed, power lost) or found damage: the whole
            // file is checked before anything is written, so that a repair has all there was.
            const QStringList findings = quickCheck(DBOsnova);
            if (!findings.isEmpty())
                throw Error(damagedText(path), QStringLiteral("EDatabaseError"), findings.join(QLatin1Char('\n')));
            m_lock.setEndsClean(true);
        } else {
            // After an orderly end the check waits until the main window shows.
            m_checkPending = true;
        }
    } catch (const DatabaseError &e) {
        DBOsnova = QSqlDatabase();
        closeDatabase(ImeBaze);
        throw startFailure(e, path, cannotOpen);
    } catch (const Error &) {
        DBOsnova = QSqlDatabase();
        closeDatabase(ImeBaze);
        throw;
    }
}

namespace {
// Damage is a finding of the check; any other failure of the engine is not.
bool isDamage(const DatabaseError &e) { return (e.code() & 0xff) == SQLITE_CORRUPT || (e.code() & 0xff) == SQLITE_NOTADB; }
} // namespace

std::optional<Error> TDM022Osnova::judge(const QStringList &findings)
{
    if (findings.isEmpty())
        return std::nullopt;
    // The next start checks again before it writes anything.
    m_lock.setEndsClean(false);
    return Error(damagedText(m_directory), QStringLiteral("EDatabaseError"), findings.join(QLatin1Char('\n')));
}

std::optional<Error> TDM022Osnova::CheckPending()
{
    if (!m_checkPending)
        return std::nullopt;
    m_checkPending = false;
    QStringList findings;
    try {
        findings = quickCheck(DBOsnova);
    } catch (const DatabaseError &e) {
        if (!isDamage(e))
            throw;
        findings << e.message() + QLatin1Char('\n') + e.details();
    }
    return judge(findings);
}

void TDM022Osnova::CheckPendingInBackground(std::function<void(const std::optional<Error> &damage)> done)
{
    if (!m_checkPending || m_checkThread.joinable())
        return;
    m_checkPending = false;
    m_checkDone = std::move(done);
    startBackgroundCheck();
}

namespace {
// The check could not read because a write of the program held the file, or it was stopped for one.
bool isGivingWay(const DatabaseError &e)
{
    const int primary = e.code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT;
}
} // namespace

void TDM022Osnova::startBackgroundCheck()
{
    const QString file = DBOsnova.databaseName();
    m_checkThread = std::thread([this, file] {
        static const QString connection = QStringLiteral("MORVIK_PREGLED");
        QStringList findings;
        std::optional<DatabaseError> failure;
        bool stopped = false;
        bool gaveWay = false;
        try {
            QSqlDatabase db = openDatabaseFileReadOnly(connection, file);
            std::optional<GivingWayReader> reader;
            {
                std::lock_guard<std::mutex> hold(m_checkMutex);
                if (m_stopCheck) {
                    stopped = true;
                } else {
                    m_checkHandle = sqliteHandle(db);
                    reader.emplace(db);
                }
            }
            if (!stopped) {
                try {
                    findings = quickCheck(db);
                } catch (const DatabaseError &) {
                    if (!reader->gaveWay())
                        throw;
                }
                // what a check that was interrupted found says nothing about the file
                gaveWay = reader->gaveWay();
            }
            std::lock_guard<std::mutex> hold(m_checkMutex);
            reader.reset();
        } catch (const DatabaseError &e) {
            if (isDamage(e))
                findings << e.message() + QLatin1Char('\n') + e.details();
            else if (isGivingWay(e))
                gaveWay = true;
            else
                failure = e;
        }
        {
            std::lock_guard<std::mutex> hold(m_checkMutex);
            m_checkHandle = nullptr;
            stopped = stopped || m_stopCheck;
            m_lastRunGaveWay = gaveWay && !stopped;
        }
        closeDatabase(connection);
        if (stopped)
            return;
        // back on the module's thread; a module freed meanwhile takes the call with it
        QMetaObject::invokeMethod(
            this, [this, findings, failure, gaveWay] { backgroundCheckEnded(findings, failure, gaveWay); }, Qt::QueuedConnection);
    });
}

void TDM022Osnova::backgroundCheckEnded(const QStringList &findings, const std::optional<DatabaseError> &failure, bool gaveWay)
{
    if (m_checkThread.joinable())
        m_checkThread.join();
    if (gaveWay) {
        // Not judged: until a check runs to its end, the next start checks before it writes.
        ++m_gaveWay;
        m_lock.setEndsClean(false);
        if (m_gaveWay < kCheckGiveWays) {
            m_checkPending = true;
            rerunWhenQuiet();
        }
        return;
    }
    if (failure) {
        guarded(this, [&] { throw *failure; });
        return;
    }
    if (findings.isEmpty())
        m_lock.setEndsClean(true);
    const std::optional<Error> damage = judge(findings);
    const auto done = m_checkDone;
    guarded(this, [&] {
        if (done)
            done(damage);
    });
}

void TDM022Osnova::rerunWhenQuiet()
{
    if (!m_rerun) {
        m_rerun = new QTimer(this);
        m_rerun->setSingleShot(true);
        m_rerun->setInterval(kCheckQuietMs);
        connect(m_rerun, &QTimer::timeout, this, [this] {
            if (!m_checkPending || m_checkThread.joinable() || !DBOsnova.isOpen())
                return;
            sqlite3 *h = sqliteHandle(DBOsnova);
            // the program wrote meanwhile, or is in the middle of a write: not quiet yet
            if (!sqlite3_get_autocommit(h) || sqlite3_total_changes64(h) != m_changesAtRerun) {
                rerunWhenQuiet();
                return;
            }
            m_checkPending = false;
            startBackgroundCheck();
        });
    }
    m_changesAtRerun = DBOsnova.isOpen() ? sqlite3_total_changes64(sqliteHandle(DBOsnova)) : 0;
    m_rerun->start();
}

void TDM022Osnova::stopBackgroundCheck()
{
    if (!m_checkThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_checkMutex);
        m_stopCheck = true;
        if (m_checkHandle)
            sqlite3_interrupt(m_checkHandle);
    }
    m_checkThread.join();
}

TDM022Osnova::~TDM022Osnova()
{
    if (m_rerun)
        m_rerun->stop();
    stopBackgroundCheck();
    // a check that gave way just before the end and was not judged
    if (m_lastRunGaveWay)
        m_lock.setEndsClean(false);
    DBOsnova = QSqlDatabase();
    closeDatabase(ImeBaze);
    m_lock.unlock();
    if (DM022Osnova == this)
        DM022Osnova = nullptr;
}

void StartDatabase(const QString &dataDirectory)
{
    if (dataDirectory.isEmpty() || !makePrivateDirectory(dataDirectory)) {
        QString why;
        const DirectoryFailure failure = dataDirectory.isEmpty() ? DirectoryFailure::Other
                                                                 : probeWritableDirectory(existingAncestor(dataDirectory), &why);
        QString text = QStringLiteral("Podatkovne mape\n%1\nni mogoče ustvariti.").arg(native(dataDirectory));
        if (QFileInfo(dataDirectory).exists() && !QFileInfo(dataDirectory).isDir())
            text += QStringLiteral("\nNa njenem mestu je datoteka.");
        else if (failure == DirectoryFailure::NoAccess)
            text += QStringLiteral("\nProgram nima dovoljenja za pisanje v mapo\n%1").arg(native(existingAncestor(dataDirectory)));
        else if (failure == DirectoryFailure::ReadOnlyDisk)
            text += QStringLiteral("\nDisk je samo za branje.");
        else if (failure == DirectoryFailure::DiskFull)
            text += QStringLiteral("\nNa disku ni več prostora.");
        throw Error(text);
    }
    installTextCollations();
    if (!DM022Osnova)
        DM022Osnova = new TDM022Osnova(dataDirectory, QCoreApplication::instance());
    try {
        PripraviBaze(dataDirectory);
    } catch (const DatabaseError &e) {
        throw startFailure(e, dataDirectory, QStringLiteral("Podatkovne baze ni bilo mogoče pripraviti."));
    } catch (const Error &e) {
        throw Error(QStringLiteral("Podatkovne baze ni bilo mogoče pripraviti.\n%1").arg(e.message()), e.className(), e.details());
    }
    // An import that the program did not live to end may have left report entries of lines that
    // the database lost: they are cut off now. What cannot be cut now (its folder is away) is
    // cut at the next import or start, and the user is told which files wait.
    try {
        if (const QString waiting = TUvoz::PopraviPorocila(openConnection(QStringLiteral("MORVIK"))); !waiting.isEmpty())
            showMessage(MessageKind::Warning, waiting);
    } catch (const Error &) {
    }
}

namespace {
bool g_endRequested = false;
}

void EndAsExitCommand()
{
    g_endRequested = true;
    if (FRM022XMni)
        FRM022XMni->Izhod1Click();
    // Every running loop ends, a modal window's too (quit() would ask the windows first, and does
    // nothing before the program's own loop runs).
    QCoreApplication::exit(0);
}

bool EndRequested() { return g_endRequested; }

void CheckDatabaseWhenIdle()
{
    if (!DM022Osnova)
        return;
    DM022Osnova->CheckPendingInBackground([](const std::optional<Error> &damage) {
        if (!damage)
            return;
        ShowException(damage->message(), damage->details());
        EndAsExitCommand();
    });
}

} // namespace kqz
