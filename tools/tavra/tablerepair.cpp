#include "tablerepair.h"

#include "database.h"
#include "databasefiles.h"
#include "durablefile.h"
#include "journalfit.h"
#include "schemastatement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3 *h, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    int prepareCode() const { return m_rc; }
    sqlite3_stmt *get() const { return m_stmt; }
    int step() { return sqlite3_step(m_stmt); }
    void reset() { sqlite3_reset(m_stmt); }
    QString text(int column) const
    {
        const void *t = sqlite3_column_text16(m_stmt, column);
        return t ? QString(static_cast<const QChar *>(t), sqlite3_column_bytes16(m_stmt, column) / 2) : QString();
    }
    void bind(int index, const QString &value) { sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT); }
    void bind(int index, sqlite3_int64 value) { sqlite3_bind_int64(m_stmt, index, value); }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

QString errorText(sqlite3 *h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

// The engine's failure on `h`, in Slovene with its own words in parentheses.
QString reasonText(sqlite3 *h) { return engineReason(sqlite3_extended_errcode(h), errorText(h)); }

[[noreturn]] void fail(sqlite3 *h, const QString &what)
{
    throw DatabaseError(what + QStringLiteral(": ") + reasonText(h) + QLatin1Char('.'), sqlite3_extended_errcode(h));
}

void exec(sqlite3 *h, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(h));
        sqlite3_free(message);
        const int code = sqlite3_extended_errcode(h);
        QString reason = engineReason(code, text);
        reason[0] = reason.at(0).toUpper();
        throw DatabaseError(reason + QLatin1Char('.'), code);
    }
}

int percentOf(sqlite3_int64 part, sqlite3_int64 whole)
{
    if (whole <= 0 || part <= 0)
        return 0;
    return int(std::min<double>(100.0, double(part) * 100.0 / double(whole)));
}

// Pushes a written file to the disk before it is put in place of another.
bool syncFile(const QString &path) { return syncFileAt(path); }

// The logs the engine keeps beside a database: a rollback journal, a write-ahead log and its index.
const QStringList &logSuffixes() { return databaseLogSuffixes(); }

bool copyPrivately(const QString &from, const QString &to);
// The file under a second name as well (a copy where the file system has no such names).
void keepUnderSecondName(const QString &target, const QString &kept);

// Keeps the file under a second name, the user's alone, with the logs it left: beside the file
// that takes its place they would be played into it. With `fileStays` no other file takes its
// place, and the program goes on writing it: what is kept is then a copy of its own, never a
// second name of the same file.
void keepAside(const QString &target, const QString &kept, bool fileStays = false)
{
    if (fileStays) {
        if (!copyPrivately(target, kept)) {
            // Only a part of it, made just now under a name that was free.
            if (!isLink(kept) && isRegularFile(kept))
                QFile::remove(kept);
            throw DatabaseError(QStringLiteral("Okvarjene baze ni mogoče shraniti kot %1").arg(QDir::toNativeSeparators(kept)));
        }
    } else {
        keepUnderSecondName(target, kept);
    }
    for (const QString &suffix : logSuffixes()) {
        if (!QFileInfo::exists(target + suffix))
            continue;
        if (std::rename(QFile::encodeName(target + suffix).constData(), QFile::encodeName(kept + suffix).constData()) != 0)
            throw DatabaseError(QStringLiteral("Dnevnika okvarjene baze ni mogoče shraniti kot %1%2").arg(QDir::toNativeSeparators(kept), suffix));
    }
}

void keepUnderSecondName(const QString &target, const QString &kept)
{
#ifdef Q_OS_UNIX
    // Never written through anything at its name: what is there (a link put there since the name
    // was chosen) refuses the second name. Where the file system has none, a copy, read only from
    // a regular file and made new, never over anything at its name.
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(kept).constData()) != 0) {
        const bool taken = errno == EEXIST;
        if (taken || !copyPrivately(target, kept)) {
            // Only a part of it, made just now under a name that was free.
            if (!taken && !isLink(kept) && isRegularFile(kept))
                QFile::remove(kept);
            throw DatabaseError(QStringLiteral("Okvarjene baze ni mogoče shraniti kot %1").arg(QDir::toNativeSeparators(kept)));
        }
    }
    // The copy holds the same third parties' data as the database: the owner's alone, whatever
    // rights the damaged file came with. Only the file itself: what was put at the name since
    // (a link, a FIFO) is neither followed nor waited on.
    const int copy = ::open(QFile::encodeName(kept).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (copy >= 0) {
        struct stat st;
        if (::fstat(copy, &st) == 0 && S_ISREG(st.st_mode))
            ::fchmod(copy, 0600);
        ::close(copy);
    }
#else
    if (!QFile::copy(target, kept))
        throw DatabaseError(QStringLiteral("Okvarjene baze ni mogoče shraniti kot %1").arg(QDir::toNativeSeparators(kept)));
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

// Keeps the damaged file under a second name and puts the rebuilt one in its place; at no moment
// is there no database file under the program's name. With `kept` empty the file in place is one
// a rebuild of this run wrote, and it is not kept.
void replaceKeeping(const QString &target, const QString &replacement, const QString &kept)
{
    if (!kept.isEmpty())
        keepAside(target, kept);
#ifdef Q_OS_UNIX
    if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()) != 0)
        throw DatabaseError(QStringLiteral("Obnovljene baze ni mogoče postaviti na mesto %1").arg(QDir::toNativeSeparators(target)));
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#else
    if (!QFile::remove(target) || !QFile::rename(replacement, target))
        throw DatabaseError(QStringLiteral("Obnovljene baze ni mogoče postaviti na mesto %1").arg(QDir::toNativeSeparators(target)));
#endif
}

QString encodingName(int encoding)
{
    return encoding == 1 ? QStringLiteral("UTF-8") : encoding == 3 ? QStringLiteral("UTF-16be") : QStringLiteral("UTF-16le");
}

int connectionCounter = 0;

} // namespace

bool isReadFailure(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        return false;
    default:
        return true;
    }
}

TableRepair::TableRepair(const QString &directory)
    : m_directory(directory), m_target(QDir(directory).filePath(databaseFileName())), m_file(m_target),
      m_connection(QStringLiteral("TableRepair-%1").arg(++connectionCounter))
{
}

// A rebuild that is never put in place loses nothing: what it counted goes with it (a later
// attempt of the same run counts the same rows again).
class TableRepair::LossesUndone {
public:
    explicit LossesUndone(TableRepair &r) : m_r(r), m_losses(r.m_losses), m_dropped(r.m_dropped) {}
    ~LossesUndone()
    {
        if (m_armed) {
            m_r.m_losses = m_losses;
            m_r.m_dropped = m_dropped;
        }
    }
    void keep() { m_armed = false; }

private:
    TableRepair &m_r;
    QHash<QString, Loss> m_losses;
    QStringList m_dropped;
    bool m_armed = true;
};

TableRepair::~TableRepair()
{
    close();
    removeUndoneCopy();
}

QString TableRepair::undoneCopyFile() const { return m_target + QStringLiteral(".obnova-branje"); }

void TableRepair::removeUndoneCopy()
{
    QFile::remove(undoneCopyFile());
    for (const QString &suffix : logSuffixes())
        QFile::remove(undoneCopyFile() + suffix);
    m_file = m_target;
}

namespace {

// Copies a file into a new one only the owner may read, as the database itself.
bool copyPrivately(const QString &from, const QString &to)
{
    QFile in;
    return openRegularFileForReading(in, from) && copyIntoNewFile(in, to);
}

} // namespace

// Whether the file passes the check the program runs at its start, read as it stands.
bool TableRepair::passesStartCheck(const QString &file) { return kqz::passesStartCheck(file, m_connection + QStringLiteral("-proba")); }

// Copies the file with its log (`suffix`: a rollback journal or a write-ahead log) and lets the
// engine undo the unfinished write, or fold in the committed ones, in the copy, which is then
// read in the file's place; on failure the file is read as it stands (a rollback journal, which
// would refuse that, set aside with a kept copy of the file, as one that cannot be used). A
// journal that does not fit the file (another page size, a rollback that would break the file's
// trees, or a file that is sound without it and broken with it) is another file's: it is set
// aside with a kept copy of the file. One whose records cannot be read at all is set aside the
// same way, and told.
void TableRepair::readUndoneCopy(const QString &suffix)
{
    removeUndoneCopy();
    const QString copy = undoneCopyFile();
    const bool rollback = suffix == QLatin1String("-journal");
    bool ok = copyPrivately(m_target, copy);
    const bool soundAsItStands = ok && rollback && passesStartCheck(copy);
    ok = ok && copyPrivately(m_target + suffix, copy + suffix);
    if (ok && rollback && OnJournalCopied)
        OnJournalCopied(copy + suffix);
    RollbackJournal journal;
    QString why;
    if (ok && rollback) {
        switch (readableJournal(copy + suffix, journal, &why)) {
        case JournalFit::Own: break;
        case JournalFit::Foreign:
            removeUndoneCopy();
            setJournalAside(suffix, why);
            return;
        case JournalFit::Unusable:
            setJournalUnusable(suffix, why);
            return;
        }
    }
    if (ok) {
        sqlite3 *h = nullptr;
        // The copy is Tavra's own: a link put at its name since is not opened.
        ok = sqlite3_open_v2(QFile::encodeName(copy).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK;
        if (ok)
            treatSchemaAsData(h);
        ok = ok && sqlite3_exec(h, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
        // The copy is made a file of its own, without a log, so that it reads as one.
        ok = ok && (rollback || sqlite3_exec(h, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK);
        sqlite3_close(h);
        ok = ok && !QFileInfo::exists(copy + suffix);
    }
    if (!ok && rollback) {
        // The file is read as it stands, which the journal beside it would refuse (its first read
        // would play the journal in): the journal goes aside with a copy of the file.
        setJournalUnusable(suffix, QStringLiteral("kopije baze z njim ni bilo mogoče odpreti ali prebrati"));
        return;
    }
    if (!ok) {
        removeUndoneCopy();
        // A write left unfinished stays so in what is read.
        m_journalUnusable = m_journalUnusable || rollback;
        log(rollback ? QStringLiteral("Dnevnika nedokončanega zapisa ob bazi %1 ni mogoče uporabiti; nedokončanega zapisa ni mogoče razveljaviti, baza se bere "
                                      "taka, kot je, zato morda manjkajo vrstice.")
                           .arg(QDir::toNativeSeparators(m_target))
                     : QStringLiteral("Dnevnika ob bazi %1 ni mogoče uporabiti; baza se bere taka, kot je.").arg(QDir::toNativeSeparators(m_target)));
        return;
    }
    if (soundAsItStands && !passesStartCheck(copy)) {
        removeUndoneCopy();
        setJournalAside(suffix, QStringLiteral("brez njega je baza brez napak, z njim bi bila poškodovana"));
        return;
    }
    if (rollback && !rollbackFits(copy, journal, &why)) {
        removeUndoneCopy();
        setJournalAside(suffix, why);
        return;
    }
    m_file = copy;
    if (rollback)
        log(QStringLiteral("Ob bazi %1 je dnevnik nedokončanega zapisa: baza se bere iz kopije, v kateri je ta zapis razveljavljen; baza sama ostane nespremenjena.")
                .arg(QDir::toNativeSeparators(m_target)));
    else
        log(QStringLiteral("Ob bazi %1 je dnevnik zapisov, ki še niso preneseni v bazo: baza se bere iz kopije, v katero so preneseni; baza in njen "
                           "dnevnik ostaneta nespremenjena.")
                .arg(QDir::toNativeSeparators(m_target)));
}

// A journal whose unfinished write cannot be undone: kept aside with a copy of the file, so that
// no open plays it in, and told; the file is read as it stands.
void TableRepair::setJournalUnusable(const QString &suffix, const QString &why)
{
    removeUndoneCopy();
    m_kept = newKeptName();
    keepAside(m_target, m_kept, true);
    m_journalUnusable = true;
    log(QStringLiteral("Dnevnika nedokončanega zapisa ob bazi %1 ni mogoče uporabiti: %2. Nedokončanega zapisa ni mogoče razveljaviti; baza se "
                       "bere taka, kot je, zato morda manjkajo vrstice. Dnevnik je shranjen kot %3 (ob kopiji baze %4).")
            .arg(QDir::toNativeSeparators(m_target), why, QDir::toNativeSeparators(m_kept + suffix), QDir::toNativeSeparators(m_kept)));
}

// A log of another file: kept aside with a copy of the file, so that no open plays it in; the
// file is read as it stands.
void TableRepair::setJournalAside(const QString &suffix, const QString &why)
{
    m_kept = newKeptName();
    keepAside(m_target, m_kept, true);
    m_foreignJournal = m_kept + suffix;
    log(QStringLiteral("Dnevnik nedokončanega zapisa ob bazi %1 ne pripada tej bazi: %2. "
                       "Baza se bere taka, kot je; dnevnik je shranjen kot %3 (ob kopiji baze %4), da ga program ne bo uporabil.")
            .arg(QDir::toNativeSeparators(m_target), why, QDir::toNativeSeparators(m_foreignJournal), QDir::toNativeSeparators(m_kept)));
}

QString TableRepair::unusableJournal() const
{
    if (!m_journalUnusable)
        return QString();
    // Where it is now: beside the file, or beside the kept copy when the file was kept aside.
    return (m_kept.isEmpty() ? m_target : m_kept) + QStringLiteral("-journal");
}

// Whether the records of the journal (its copy beside the copy of the file) can be read at the
// file's page size: a header whose page size is not the file's is mended in the copy when they
// can; a journal whose records read whole only at its own, other page size is another file's.
TableRepair::JournalFit TableRepair::readableJournal(const QString &journal, RollbackJournal &records, QString *why)
{
    PageFile file;
    if (!file.open(m_target, nullptr))
        return JournalFit::Own; // the engine alone can tell
    const int pageSize = file.pageSize();
    // The copy is Tavra's own, made just now: what stands at its name now and is no regular file
    // (a link, a FIFO) is not read, and the engine is not let play it in.
    QFile f(journal);
    QString unread;
    if (!openOwnFileForReading(f, &unread)) {
        if (unread.endsWith(QLatin1Char('.')))
            unread.chop(1);
        *why = QStringLiteral("njegove kopije %1 ni mogoče prebrati (%2)").arg(QDir::toNativeSeparators(journal), unread);
        return JournalFit::Unusable;
    }
    if (f.size() == 0)
        return JournalFit::Own;
    const uchar *mapped = f.map(0, f.size());
    if (!mapped)
        return JournalFit::Own;
    const auto unmap = qScopeGuard([&] { f.unmap(const_cast<uchar *>(mapped)); });
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size());
    records = RollbackJournal::read(bytes, pageSize);
    // The engine takes it for the journal of an unfinished write (it is asked only then): one
    // without a journal's header holds nothing the engine would undo.
    if (!records.hot) {
        *why = QStringLiteral("na njegovem začetku ni glave dnevnika");
        return JournalFit::Unusable;
    }
    // The engine cuts the file to the size the header gives before it puts back a single page:
    // with no page to put back, that size must be the file's.
    if (records.whole && records.pages.isEmpty() && qint64(records.pagesBefore) != file.pageCount()) {
        *why = QStringLiteral("v njem ni nobene strani, po njegovi glavi pa je imela baza pred zapisom %1 strani, zdaj jih ima %2")
                   .arg(records.pagesBefore)
                   .arg(file.pageCount());
        return JournalFit::Unusable;
    }
    if (records.pageSize == pageSize) {
        if (records.whole)
            return JournalFit::Own;
        // The engine would put back the pages up to the first that does not read whole and
        // leave the rest of the write in the file.
        *why = records.pages.isEmpty()
                   ? QStringLiteral("nobene njegove strani ni mogoče prebrati cele (poškodovana glava ali zapisi)")
                   : QStringLiteral("celih je le %1 njegovih strani, ostalih ni mogoče prebrati (poškodovana glava ali zapisi)").arg(records.pages.size());
        return JournalFit::Unusable;
    }
    if (records.whole) {
        if (!RollbackJournal::setPageSize(journal, pageSize)) {
            *why = QStringLiteral("njegove kopije ni mogoče popraviti");
            return JournalFit::Unusable;
        }
        // With no record there is nothing the program would fail to undo.
        m_journalMended = !records.pages.isEmpty();
        log(QStringLiteral("Dnevnik nedokončanega zapisa ob bazi %1 ima v glavi napačno velikost strani (%2); njegovi zapisi se berejo z velikostjo strani "
                           "baze (%3).")
                .arg(QDir::toNativeSeparators(m_target))
                .arg(records.pageSize)
                .arg(pageSize));
        return JournalFit::Own;
    }
    if (records.pageSize > 0 && RollbackJournal::read(bytes, records.pageSize).whole) {
        *why = QStringLiteral("njegove strani so velike %1 bajtov, strani baze pa %2").arg(records.pageSize).arg(pageSize);
        return JournalFit::Foreign;
    }
    *why = QStringLiteral("njegovih zapisov ni mogoče prebrati ne z velikostjo strani v njegovi glavi (%1) ne z velikostjo strani baze (%2)")
               .arg(records.pageSize)
               .arg(pageSize);
    return JournalFit::Unusable;
}

bool TableRepair::rollbackFits(const QString &undone, const RollbackJournal &journal, QString *why)
{
    return rollbackFitsFile(m_target, undone, journal, why, salvageControl(false));
}

// A name for the file Tavra was given, beside it, that no other file has.
QString TableRepair::newKeptName() const
{
    QString kept = m_target + QStringLiteral(".pred-obnovo-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name a link holds is taken, whether it leads anywhere or not.
    for (int n = 2; QFileInfo::exists(kept) || isLink(kept); ++n)
        kept = kept.section(QLatin1Char('~'), 0, 0) + QLatin1Char('~') + QString::number(n);
    return kept;
}

bool TableRepair::databaseExists() const { return QFileInfo(m_target).isFile(); }

bool TableRepair::noDatabase() const { return fileKindAt(m_target) == FileKind::Missing && inspectDatabaseFiles(m_target).usable(); }

QString TableRepair::unusableFiles() const
{
    const DatabaseFiles files = inspectDatabaseFiles(m_target);
    if (!files.usable())
        return files.refusal(QStringLiteral(" "));
    if (!databaseExists())
        return QStringLiteral("V mapi %1 ni datoteke podatkovne baze %2, zato ni ničesar, kar bi bilo mogoče obnoviti.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(m_directory)), databaseFileName());
    return QString();
}

void TableRepair::setForeignLogAside()
{
    const QStringList moved = setForeignLogsAside(m_target);
    if (moved.isEmpty())
        return;
    m_foreignLogs << moved.first();
    log(foreignLogsText(m_target, moved, QStringLiteral(" ")));
}

void TableRepair::close() { closeDatabase(m_connection); }

sqlite3 *TableRepair::handle()
{
    // Nothing but files is opened at the database's names, also when something was put at one
    // of them while the repair ran (the engine looks at its journal again at every read).
    if (const QString why = unusableFiles(); !why.isEmpty())
        throw DatabaseError(why, SQLITE_CANTOPEN);
    if (!QSqlDatabase::contains(m_connection)) {
        // Another database's write-ahead log goes aside before the engine could play it in.
        if (m_file == m_target)
            setForeignLogAside();
        // What a run killed while reading an unfinished write left goes first.
        if (m_file == m_target)
            removeUndoneCopy();
        // A file of no bytes is no empty database: it holds no page of the user's data.
        if (m_file == m_target && QFileInfo(m_target).size() == 0)
            throw DatabaseError(QStringLiteral("Datoteka baze %1 je prazna: v njej ni nobene strani s podatki.").arg(QDir::toNativeSeparators(m_target)),
                                SQLITE_NOTADB);
        // Writes committed to a write-ahead log beside the file are read from a copy into which
        // they are folded: the file and its log stay as they are, to be kept together.
        if (m_file == m_target && QFileInfo(m_target + QStringLiteral("-wal")).size() > 0)
            readUndoneCopy(QStringLiteral("-wal"));
        // Read only, and without the program's start-up steps: the damaged file stays as the user
        // had it. The file may come from anywhere: its schema is data, never code (the read-only
        // connection treats it so).
        openDatabaseFileReadOnly(m_connection, m_file);
        // A write the program did not finish (a journal beside the file) is undone before the file
        // is read, as the program would undo it: in a copy, the file itself stays as it is.
        sqlite3 *h = sqliteHandle(openConnection(m_connection));
        if (m_file == m_target && sqlite3_exec(h, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK
            && sqlite3_extended_errcode(h) == SQLITE_READONLY_ROLLBACK) {
            close();
            readUndoneCopy(QStringLiteral("-journal"));
            openDatabaseFileReadOnly(m_connection, m_file);
        }
    }
    return sqliteHandle(openConnection(m_connection));
}

bool TableRepair::readFailure(int code)
{
    // The engine fails to open what is no file at the database's names (put there while the
    // repair ran): that is no damage to read around, the database is refused.
    if (const QString why = unusableFiles(); !why.isEmpty())
        throw DatabaseError(why, SQLITE_CANTOPEN);
    return isReadFailure(code);
}

void TableRepair::log(const QString &text)
{
    if (OnRepairLog)
        OnRepairLog(text);
}

void TableRepair::logEngine(int code, const QString &what, const QString &engineText)
{
    log(what + QStringLiteral(": ") + engineReason(code, engineText) + QLatin1Char('.'));
}

TableRepair::Loss TableRepair::lossOf(const QString &table) const { return m_losses.value(table.toLower()); }

QStringList TableRepair::tablesWithLoss() const
{
    QStringList out;
    for (auto l = m_losses.cbegin(); l != m_losses.cend(); ++l) {
        if (!l.value().any())
            continue;
        QString name = l.key();
        const auto schemaName = std::find_if(m_schema.cbegin(), m_schema.cend(), [&](const SchemaEntry &e) {
            return e.type == QLatin1String("table") && e.name.toLower() == l.key();
        });
        if (schemaName != m_schema.cend())
            name = schemaName->name;
        else if (const KnownTable *known = knownTable(l.key()))
            name = known->name;
        out << name;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList TableRepair::wholeFileProblems()
{
    try {
        handle();
        return quickCheck(openConnection(m_connection));
    } catch (const DatabaseError &e) {
        if (!readFailure(e.code()))
            throw;
        return {e.details().isEmpty() ? e.message() : e.details()};
    }
}

bool TableRepair::repairWholeFile()
{
    log(QStringLiteral("Preverjanje celotne datoteke %1.").arg(QDir::toNativeSeparators(m_target)));
    const QStringList problems = wholeFileProblems();
    if (problems.isEmpty() && m_journalMended && m_kept.isEmpty()) {
        // The engine cannot play that journal into the file: the program would open the file
        // with the write half done. The file undone in the copy takes its place instead.
        log(QStringLiteral("Dnevnika nedokončanega zapisa s poškodovano glavo program ne bi mogel uporabiti: baza se zapiše na novo iz kopije, v kateri "
                           "je ta zapis razveljavljen."));
        rebuildDatabase();
        log(QStringLiteral("Datoteka %1 je obnovljena.").arg(QDir::toNativeSeparators(m_target)));
        return true;
    }
    if (problems.isEmpty()) {
        log(QStringLiteral("Datoteka %1 je brez napak.").arg(QDir::toNativeSeparators(m_target)));
        return false;
    }
    log(QStringLiteral("Datoteka je poškodovana izven tabel (na primer seznam prostih strani), zato je program ne bi odprl."));
    for (const QString &p : problems)
        logEngine(SQLITE_CORRUPT, QStringLiteral("Napaka v datoteki"), p);
    rebuildDatabase();
    const QStringList after = wholeFileProblems();
    if (!after.isEmpty())
        throw DatabaseError(QStringLiteral("Datoteke %1 ni bilo mogoče obnoviti: %2.").arg(QDir::toNativeSeparators(m_target), engineReason(SQLITE_CORRUPT, after.first())),
                            SQLITE_CORRUPT);
    log(QStringLiteral("Datoteka %1 je obnovljena.").arg(QDir::toNativeSeparators(m_target)));
    return true;
}

void TableRepair::logFindings(const QStringList &findings)
{
    constexpr int kShown = 40;
    for (int i = 0; i < std::min<int>(kShown, findings.size()); ++i)
        log(findings.at(i));
    if (findings.size() > kShown)
        log(QStringLiteral("... in še %1 podobnih ugotovitev.").arg(findings.size() - kShown));
}

void TableRepair::salvageFromPages()
{
    // The pages are read straight from the file: never from what is no file.
    if (const QString why = unusableFiles(); !why.isEmpty())
        throw DatabaseError(why, SQLITE_CANTOPEN);
    log(QStringLiteral("Baze ni mogoče odpreti; vrstice se berejo neposredno s strani datoteke %1.").arg(QDir::toNativeSeparators(m_target)));
    close();
    rebuildFromPages();
}

void TableRepair::rebuildFromPages()
{
    LossesUndone undone(*this);
    salvageStarts();
    auto file = std::make_unique<PageFile>();
    QString why;
    if (!file->open(m_file, &why))
        throw DatabaseError(QStringLiteral("Strani datoteke ni mogoče brati: %1").arg(why), SQLITE_CORRUPT);
    if (!file->headerSound())
        log(QStringLiteral("Glava datoteke je poškodovana; velikost strani (%1) in kodiranje besedil sta ugotovljena iz strani samih.").arg(file->pageSize()));

    struct Table {
        QString name, create;  // the statement its rows are read from the pages by
        bool keep = true;
        QString fileCreate;    // the file's statement of it, when the file's schema was read
    };
    QList<Table> tables;
    QList<SchemaEntry> fileObjects;  // the indexes, triggers and views of the file's schema
    QList<SchemaEntry> schema;
    const bool fromFile = file->readSchema(schema);
    if (fromFile) {
        log(QStringLiteral("Zgradba baze je prebrana s strani datoteke."));
        for (const SchemaEntry &e : std::as_const(schema)) {
            if (e.sql.isEmpty())
                continue;
            if (e.type == QLatin1String("table")) {
                if (!e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
                    const KnownTable *known = knownTable(e.name);
                    tables.append({e.name, e.sql, !known || known->keepRows, e.sql});
                }
            } else {
                fileObjects << e;
            }
        }
    } else {
        if (KnownTables.isEmpty())
            throw DatabaseError(QStringLiteral("Zgradbe baze ni mogoče prebrati, zato vrstic ni mogoče razvrstiti v tabele."), SQLITE_CORRUPT);
        log(QStringLiteral("Zgradbe baze ni mogoče prebrati; tabele so zgrajene tako, kot jih pozna program, vrstice pa razvrščene po obliki."));
        for (const KnownTable &k : std::as_const(KnownTables)) {
            if (k.statements.isEmpty())
                continue;
            tables.append({k.name, k.statements.first(), k.keepRows, QString()});
        }
    }
    QList<TableShape> shapes;
    QStringList dropped;
    for (auto t = tables.begin(); t != tables.end();) {
        try {
            TableShape shape = TableShape::fromCreateStatement(t->name, t->create);
            // The markers the file holds are read (not copied): a table keeps its marker when the
            // file had the program's own for it.
            shape.keepRows = t->keep || t->name.compare(markerTableName(), Qt::CaseInsensitive) == 0;
            shapes << shape;
            ++t;
            continue;
        } catch (const DatabaseError &e) {
            log(e.message());
            if (!fromFile) {
                ++t;
                continue;
            }
        }
        // The file's statement is not run: the program's own stands in, as for a lost schema.
        m_losses[t->name.toLower()].schemaRefused = true;
        const KnownTable *known = knownTable(t->name);
        if (!known) {
            log(QStringLiteral("Zapis tabele %1 v zgradbi baze ni izveden; tabele program ne pozna, zato njene vrstice niso prenesene.").arg(t->name));
            dropped << t->name;
            t = tables.erase(t);
            continue;
        }
        log(QStringLiteral("Zapis tabele %1 v zgradbi baze ni izveden; tabela je zgrajena tako, kot jo pozna program.").arg(t->name));
        t->create = known->statements.first();
        t->keep = known->keepRows;
        try {
            TableShape shape = TableShape::fromCreateStatement(t->name, t->create);
            shape.keepRows = t->keep;
            shapes << shape;
        } catch (const DatabaseError &e) {
            log(e.message());
        }
        ++t;
    }
    shapes << schemaTableShape();
    m_schema = fromFile ? schema : QList<SchemaEntry>();
    m_sourceSql.clear();
    for (const Table &t : std::as_const(tables))
        m_sourceSql.insert(t.name.toLower(), t.create);
    m_pageSalvage.reset();
    m_pageFile = std::move(file);
    m_pageSalvage = std::make_unique<PageSalvage>(*m_pageFile, shapes, m_schema, salvageControl(true));
    m_salvageFile = m_file;
    m_findingsLogged = true;
    logFindings(m_pageSalvage->findings());
    m_fileMarkers.clear();
    {
        const int encoding = m_pageFile->encoding();
        for (const SalvageRow &row : m_pageSalvage->rowsOf(markerTableName())) {
            if (row.values.size() < 2 || row.values.at(0).type != SalvageValue::Text || row.values.at(1).type != SalvageValue::Integer)
                continue;
            const QByteArray &b = row.values.at(0).bytes;
            QString name;
            if (encoding == 1) {
                name = QString::fromUtf8(b);
            } else {
                for (qsizetype k = 0; k + 1 < b.size(); k += 2)
                    name += QChar(encoding == 3 ? char16_t(quint8(b[k]) << 8 | quint8(b[k + 1])) : char16_t(quint8(b[k + 1]) << 8 | quint8(b[k])));
            }
            m_fileMarkers.insert(name.toLower(), row.values.at(1).integer);
        }
    }
    if (m_pageSalvage->pagesLeftOut() > 0)
        log(QStringLiteral("Izpuščenih strani: %1, na njih vrstic: %2.").arg(m_pageSalvage->pagesLeftOut()).arg(m_pageSalvage->rowsLeftOut()));
    for (const QString &name : std::as_const(dropped)) {
        Loss &loss = m_losses[name.toLower()];
        const qint64 rows = m_pageSalvage->rowCount(name);
        loss.lost += rows;
        loss.unknown = loss.unknown || m_pageSalvage->treeDamaged(name);
        m_dropped << name;
        log(QStringLiteral("Tabela %1: izgubljenih vrstic: %2.").arg(name).arg(rows));
    }

    qint64 readable = 0;
    for (const Table &t : std::as_const(tables))
        if (t.keep)
            readable += m_pageSalvage->rowCount(t.name);
    if (readable == 0) {
        m_pageSalvage.reset();
        m_pageFile.reset();
        throw DatabaseError(QStringLiteral("V datoteki ni nobene vrstice, ki bi jo bilo mogoče rešiti."), SQLITE_CORRUPT);
    }

    const quint32 userVersion = m_pageFile->headerSound() ? m_pageFile->headerValue(60) : 0;
    const quint32 applicationId = m_pageFile->headerSound() ? m_pageFile->headerValue(68) : 0;
    try {
        buildReplacement(encodingName(m_pageFile->encoding()), m_pageFile->pageSize(), [&](sqlite3 *h, SchemaGuard &guard) {
            exec(h, QStringLiteral("BEGIN"));
            for (const Table &t : std::as_const(tables)) {
                // A table the program knows is built by the program's statement, never the file's.
                const KnownTable *known = knownTable(t.name);
                if (known) {
                    createKnownTable(guard, h, *known, t.fileCreate);
                } else if (t.keep) {
                    const QString refused = guard.run(QStringLiteral("table"), t.name, QString(), t.create);
                    if (!refused.isEmpty())
                        throw DatabaseError(QStringLiteral("Tabele %1 ni mogoče zgraditi: %2").arg(t.name, refused), SQLITE_CORRUPT);
                }
                if (!t.keep)
                    continue;
                m_salvageSkipped = false;
                const qint64 kept = insertSalvaged(h, QStringLiteral("main"), t.name, t.name);
                log(QStringLiteral("Tabela %1: s strani prebranih vrstic: %2.").arg(t.name).arg(kept));
                Loss loss;
                loss.kept = kept;
                loss.cut = m_cutRows;
                const qint64 expected = m_pageSalvage->indexedCount(t.name);
                if (expected >= 0) {
                    loss.lost = std::max<qint64>(0, expected - kept);
                    if (loss.lost > 0)
                        log(QStringLiteral("Tabela %1: izgubljenih vrstic: %2 (po indeksih jih je bilo %3).").arg(t.name).arg(loss.lost).arg(expected));
                } else if (!fromFile) {
                    loss.unverified = true;
                } else if (m_salvageSkipped) {
                    loss.unknown = true;
                    log(QStringLiteral("Tabela %1: del vrstic je izgubljen; koliko, ni mogoče ugotoviti, ker so poškodovani tudi indeksi.").arg(t.name));
                }
                loss.schemaRefused = m_losses.value(t.name.toLower()).schemaRefused;
                m_losses.insert(t.name.toLower(), loss);
            }
            QList<SchemaEntry> objects;
            for (const SchemaEntry &e : std::as_const(fileObjects))
                if (e.type == QLatin1String("view")
                    || std::any_of(tables.cbegin(), tables.cend(), [&](const Table &t) { return t.keep && t.name.compare(e.table, Qt::CaseInsensitive) == 0; }))
                    objects << e;
            createSchemaObjects(guard, h, objects);
            finishKnownTables(h);
            if (userVersion != 0)
                exec(h, QStringLiteral("PRAGMA user_version = %1").arg(qint32(userVersion)));
            if (applicationId != 0)
                exec(h, QStringLiteral("PRAGMA application_id = %1").arg(qint32(applicationId)));
            exec(h, QStringLiteral("COMMIT"));
        });
    } catch (...) {
        m_pageSalvage.reset();
        m_pageFile.reset();
        throw;
    }
    undone.keep();
    m_pageSalvage.reset();
    m_pageFile.reset();
    if (!fromFile)
        log(QStringLiteral("Zgradba baze je bila izgubljena: ni mogoče preveriti, ali so ohranjene vse vrstice."));
}

void TableRepair::progress(qint64 record, int percent)
{
    m_record = record;
    m_percent = percent;
    if (OnRepairProgress)
        OnRepairProgress(record, percent);
}

QStringList TableRepair::tables()
{
    sqlite3 *h = handle();
    Statement q(h, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    if (!q.ok())
        fail(h, QStringLiteral("Seznama tabel ni mogoče prebrati"));
    QStringList out;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW)
        out << q.text(0);
    if (rc != SQLITE_DONE)
        fail(h, QStringLiteral("Seznama tabel ni mogoče prebrati"));
    return out;
}

void TableRepair::openAndClose(const QString &table)
{
    sqlite3 *h = handle();
    Statement q(h, QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) + QStringLiteral(" LIMIT 1"));
    if (!q.ok())
        fail(h, QStringLiteral("Tabele %1 ni mogoče odpreti").arg(table));
    const int rc = q.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(h, QStringLiteral("Tabele %1 ni mogoče odpreti").arg(table));
}

// Reads every row with every column; the progress is the row id reached against the largest.
TableRepair::Scan TableRepair::scanTable(const QString &table)
{
    sqlite3 *h = handle();
    const QString name = quoteIdentifier(table);
    sqlite3_int64 last = 0;
    {
        Statement max(h, QStringLiteral("SELECT max(rowid) FROM ") + name);
        if (max.ok() && max.step() == SQLITE_ROW)
            last = sqlite3_column_int64(max.get(), 0);
    }
    Statement all(h, QStringLiteral("SELECT rowid, * FROM ") + name);
    Statement plain(h, QStringLiteral("SELECT * FROM ") + name);
    Statement &q = all.ok() ? all : plain;
    if (!q.ok()) {
        if (readFailure(sqlite3_extended_errcode(h))) {
            logEngine(sqlite3_extended_errcode(h), QStringLiteral("Tabele %1 ni mogoče brati").arg(table), errorText(h));
            return Scan::Damaged;
        }
        fail(h, QStringLiteral("Tabele %1 ni mogoče brati").arg(table));
    }
    const bool rowid = all.ok();
    progress(0, 0);
    qint64 rows = 0;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        ++rows;
        if (rows % 1024 == 0)
            progress(rows, rowid ? percentOf(sqlite3_column_int64(q.get(), 0), last) : 0);
    }
    if (rc != SQLITE_DONE) {
        if (!readFailure(sqlite3_extended_errcode(h)))
            fail(h, QStringLiteral("Tabele %1 ni mogoče brati").arg(table));
        logEngine(sqlite3_extended_errcode(h), QStringLiteral("Tabele %1 ni mogoče prebrati do konca (za vrstico %2)").arg(table).arg(rows), errorText(h));
        return Scan::Damaged;
    }
    progress(rows, 100);
    return Scan::Readable;
}

// The findings of the engine's check of a table with its indexes; empty when all is well.
QStringList TableRepair::checkTable(const QString &table)
{
    sqlite3 *h = handle();
    // The check gives no progress of its own: the window is kept alive meanwhile.
    sqlite3_progress_handler(h, 200000, [](void *self) -> int {
        auto *r = static_cast<TableRepair *>(self);
        r->progress(r->m_record, r->m_percent);
        return 0;
    }, this);
    QStringList out;
    {
        Statement q(h, QStringLiteral("PRAGMA integrity_check(") + quoteLiteral(table) + QLatin1Char(')'));
        int rc = q.ok() ? SQLITE_OK : q.prepareCode();
        if (q.ok()) {
            while ((rc = q.step()) == SQLITE_ROW) {
                const QString line = q.text(0);
                if (line != QLatin1String("ok"))
                    out << line;
            }
        }
        if (rc != SQLITE_DONE) {
            sqlite3_progress_handler(h, 0, nullptr, nullptr);
            if (!readFailure(sqlite3_extended_errcode(h)))
                fail(h, QStringLiteral("Tabele %1 ni mogoče preveriti").arg(table));
            out << errorText(h);
        }
    }
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    return out;
}

void TableRepair::repair(const QString &table)
{
    log(QStringLiteral("Preverjanje tabele %1.").arg(table));
    const Scan scan = chainsShared(table, true) || treeCrossed(table) || chainsCut(table) ? Scan::Damaged : scanTable(table);
    if (scan == Scan::Readable) {
        const QStringList problems = checkTable(table);
        if (problems.isEmpty()) {
            log(QStringLiteral("Tabela %1 je brez napak.").arg(table));
            return;
        }
        for (const QString &p : problems)
            logEngine(SQLITE_CORRUPT, QStringLiteral("Napaka v tabeli %1").arg(table), p);
        // A row that an index whose own pages read whole does not know was read by the engine
        // otherwise than it was written (a chain of overflow pages that leads back into itself
        // is read twice): such a table is taken from its pages, where every page of a row is
        // read once. A damaged index page alone loses the index's entries, not the rows.
        static const QRegularExpression missing(QStringLiteral("^row \\d+ missing from index (.+)$"));
        QSet<QString> missingFrom;
        for (const QString &p : problems)
            if (const QRegularExpressionMatch m = missing.match(p); m.hasMatch())
                missingFrom.insert(m.captured(1).toLower());
        if (std::any_of(missingFrom.cbegin(), missingFrom.cend(), [this](const QString &index) { return indexReadsWhole(index); })) {
            m_fromPages.insert(table.toLower());
            log(QStringLiteral("Tabela %1: vrstic, ki jih indeksi ne poznajo, bralnik baze ne prebere zanesljivo; vrstice se berejo s strani datoteke.").arg(table));
        }
        // The damaged file is never written: its indexes are built anew in the rebuilt file only.
        // (Building them in place would take pages from its free-page list, which may name pages
        // other tables still use, and would hide from the count the rows the indexes still know.)
        log(QStringLiteral("Indeksi tabele %1 bodo zgrajeni v novi bazi.").arg(table));
    }
    log(QStringLiteral("Tabela %1 se obnavlja iz vrstic, ki jih je mogoče prebrati.").arg(table));
    rebuildDatabase();
    const QStringList after = checkTable(table);
    if (!after.isEmpty())
        throw DatabaseError(QStringLiteral("Tabele %1 ni bilo mogoče obnoviti: %2.").arg(table, engineReason(SQLITE_CORRUPT, after.first())), SQLITE_CORRUPT);
    log(QStringLiteral("Tabela %1 je obnovljena.").arg(table));
}

// ---------------------------------------------------------------------------------------------
// Rebuilding the file

namespace {

struct SchemaRow {
    QString type, name, table, sql;
};

QString columnList(const QStringList &columns)
{
    QStringList q;
    for (const QString &c : columns)
        q << quoteIdentifier(c);
    return q.join(QStringLiteral(", "));
}

} // namespace

void TableRepair::rebuildDatabase()
{
    LossesUndone undone(*this);
    QList<SchemaRow> schema;
    QString encoding, pageSize, userVersion, applicationId;
    try {
        sqlite3 *old = handle();
        Statement q(old, QStringLiteral("SELECT type, name, tbl_name, sql, rootpage FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid"));
        if (!q.ok())
            fail(old, QStringLiteral("Zgradbe baze ni mogoče prebrati"));
        int rc;
        m_schema.clear();
        while ((rc = q.step()) == SQLITE_ROW) {
            schema.append({q.text(0), q.text(1), q.text(2), q.text(3)});
            m_schema.append({q.text(0), q.text(1), q.text(2), q.text(3), sqlite3_column_int64(q.get(), 4)});
        }
        if (rc != SQLITE_DONE)
            fail(old, QStringLiteral("Zgradbe baze ni mogoče prebrati"));
        auto pragmaText = [&](const char *pragma) {
            Statement p(old, QStringLiteral("PRAGMA ") + QLatin1String(pragma));
            return p.ok() && p.step() == SQLITE_ROW ? p.text(0) : QString();
        };
        encoding = pragmaText("encoding");
        pageSize = pragmaText("page_size");
        userVersion = pragmaText("user_version");
        applicationId = pragmaText("application_id");
    } catch (const DatabaseError &e) {
        if (!readFailure(e.code()))
            throw;
        log(e.details().isEmpty() ? e.message() : e.message() + QStringLiteral(" (") + e.details() + QLatin1Char(')'));
        close();
        rebuildFromPages();
        undone.keep();
        return;
    }
    close();
    // The pages read for the check of the chains are those of this file: read once, they serve
    // the rebuild as well.
    if (m_salvageFile != m_file) {
        m_pageSalvage.reset();
        m_pageFile.reset();
    }

    buildReplacement(encoding, pageSize.toInt(), [&](sqlite3 *h, SchemaGuard &guard) {
        exec(h, QStringLiteral("BEGIN"));
        QList<SchemaRow> made, dropped;
        for (const SchemaRow &r : std::as_const(schema)) {
            if (r.type != QLatin1String("table") || r.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            // A table the program knows is built by the program's statement, never the file's.
            if (const KnownTable *known = knownTable(r.name)) {
                createKnownTable(guard, h, *known, r.sql);
                if (known->keepRows)
                    made << r;
                continue;
            }
            (createTable(guard, r.name, r.sql) ? made : dropped) << r;
        }
        exec(h, QStringLiteral("COMMIT"));
        guard.attach(m_file, QStringLiteral("okvarjena"));
        m_fileMarkers.clear();
        {
            Statement markers(h, QStringLiteral("SELECT table_name, version FROM okvarjena.%1").arg(quoteIdentifier(markerTableName())));
            while (markers.ok() && markers.step() == SQLITE_ROW)
                m_fileMarkers.insert(markers.text(0).toLower(), sqlite3_column_int64(markers.get(), 1));
        }
        for (const SchemaRow &r : std::as_const(made)) {
            Statement probe(h, QStringLiteral("SELECT rowid FROM okvarjena.") + quoteIdentifier(r.name) + QStringLiteral(" LIMIT 0"));
            const qint64 expected = indexedRowCount(h, QStringLiteral("okvarjena"), r.name);
            m_salvageSkipped = false;
            m_cutRows = 0;
            const qint64 rows = copyTable(h, r.name, probe.ok());
            log(QStringLiteral("Tabela %1: prepisanih vrstic: %2.").arg(r.name).arg(rows));
            Loss loss = m_losses.value(r.name.toLower());
            loss.kept = rows;
            loss.cut += m_cutRows;
            if (expected >= 0) {
                // What was lost before (an earlier rebuild) is not in the indexes any more.
                loss.lost += std::max<qint64>(0, expected - rows);
                if (expected > rows)
                    log(QStringLiteral("Tabela %1: izgubljenih vrstic: %2 (po indeksih jih je bilo %3).").arg(r.name).arg(expected - rows).arg(expected));
            } else if (m_salvageSkipped) {
                loss.unknown = true;
                log(QStringLiteral("Tabela %1: del vrstic je izgubljen; koliko, ni mogoče ugotoviti, ker so poškodovani tudi indeksi.").arg(r.name));
            }
            m_losses.insert(r.name.toLower(), loss);
        }
        for (const SchemaRow &r : std::as_const(dropped)) {
            Loss loss = m_losses.value(r.name.toLower());
            Statement count(h, QStringLiteral("SELECT count(*) FROM okvarjena.") + quoteIdentifier(r.name));
            if (count.ok() && count.step() == SQLITE_ROW) {
                loss.lost += sqlite3_column_int64(count.get(), 0);
                log(QStringLiteral("Tabela %1: izgubljenih vrstic: %2.").arg(r.name).arg(sqlite3_column_int64(count.get(), 0)));
            } else {
                loss.unknown = true;
            }
            m_losses.insert(r.name.toLower(), loss);
        }
        if (std::any_of(schema.cbegin(), schema.cend(), [](const SchemaRow &r) { return r.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0; })) {
            try {
                exec(h, QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM okvarjena.sqlite_sequence"));
            } catch (const DatabaseError &e) {
                log(QStringLiteral("Števcev ključev ni mogoče prepisati: %1").arg(e.message()));
            }
        }
        exec(h, QStringLiteral("BEGIN"));
        QList<SchemaEntry> objects;
        for (const SchemaRow &r : std::as_const(schema))
            if (r.type != QLatin1String("table")
                && std::none_of(dropped.cbegin(), dropped.cend(), [&](const SchemaRow &d) { return d.name.compare(r.table, Qt::CaseInsensitive) == 0; }))
                objects.append({r.type, r.name, r.table, r.sql});
        createSchemaObjects(guard, h, objects);
        finishKnownTables(h);
        if (userVersion.toLongLong() != 0)
            exec(h, QStringLiteral("PRAGMA user_version = %1").arg(userVersion.toLongLong()));
        if (applicationId.toLongLong() != 0)
            exec(h, QStringLiteral("PRAGMA application_id = %1").arg(applicationId.toLongLong()));
        exec(h, QStringLiteral("COMMIT"));
        guard.detach(QStringLiteral("okvarjena"));
    });
    undone.keep();
    m_pageSalvage.reset();
    m_pageFile.reset();
}

// Writes a new file beside the damaged one and puts it in the damaged one's place, which is
// kept under a name of its own.
void TableRepair::buildReplacement(const QString &encoding, int pageSize, const std::function<void(sqlite3 *, SchemaGuard &)> &fill)
{
    close();
    const QString fresh = unfinishedRebuildFile(m_directory);
    removeUnfinishedRebuild(m_directory);
    const QString freshConnection = m_connection + QStringLiteral("-nova");
    m_freshConnection = freshConnection;
    m_builtKnown.clear();
    m_markerDue.clear();
    bool done = false;
    bool keep = false;
    auto cleanup = [&] {
        closeDatabase(freshConnection);
        close();
        if (!done) {
            QFile::remove(fresh);
            removeUnfinishedRebuild(m_directory);
        }
    };
    try {
        sqlite3 *h = sqliteHandle(openDatabaseFile(freshConnection, fresh));
        if (!encoding.isEmpty())
            exec(h, QStringLiteral("PRAGMA encoding = ") + quoteLiteral(encoding));
        if (pageSize > 0)
            exec(h, QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        // Written in one go and pushed to the disk before it takes the old file's place.
        exec(h, QStringLiteral("PRAGMA journal_mode = MEMORY"));
        exec(h, QStringLiteral("PRAGMA synchronous = OFF"));
        {
            // It runs statements read from the damaged file.
            SchemaGuard guard(h);
            fill(h, guard);
        }
        closeDatabase(freshConnection);
        close();
        if (!syncFile(fresh))
            throw DatabaseError(QStringLiteral("Obnovljene baze ni mogoče zapisati na disk"));
        // The file Tavra was given is kept once; a file an earlier rebuild of this run wrote is
        // Tavra's own and is simply replaced.
        keep = m_kept.isEmpty();
        if (keep)
            m_kept = newKeptName();
        // The outcome is told before the rebuilt file takes the damaged one's place: a kill
        // during the swap does not lose it.
        if (OnBeforeReplace)
            OnBeforeReplace();
        replaceKeeping(m_target, fresh, keep ? m_kept : QString());
        done = true;
        // The rebuilt file's rows are the engine's own writing: it reads them as they are.
        m_fromPages.clear();
        // From now on the rebuilt file is the one read.
        removeUndoneCopy();
        if (keep)
            log(QStringLiteral("Baza je zgrajena na novo; okvarjena baza je shranjena kot %1.").arg(QDir::toNativeSeparators(m_kept)));
        else
            log(QStringLiteral("Baza je zgrajena na novo; okvarjena baza je že shranjena kot %1.").arg(QDir::toNativeSeparators(m_kept)));
    } catch (...) {
        if (keep && !done)
            m_kept.clear();
        cleanup();
        throw;
    }
    cleanup();
}

const TableRepair::KnownTable *TableRepair::knownTable(const QString &name) const
{
    for (const KnownTable &k : KnownTables)
        if (k.name.compare(name, Qt::CaseInsensitive) == 0 && !k.statements.isEmpty())
            return &k;
    return nullptr;
}

namespace {

// What one of the program's own statements creates (their form is known: CREATE [UNIQUE] kind
// "name" ...): the kind in `type`, answering the name.
QString createdName(const QString &sql, QString *type = nullptr)
{
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(TABLE|INDEX|TRIGGER|VIEW)\\s+(\"(?:[^\"]|\"\")*\"|\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch())
        return QString();
    if (type)
        *type = m.captured(1);
    QString found = m.captured(2);
    if (found.startsWith(QLatin1Char('"')))
        found = found.mid(1, found.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return found;
}

} // namespace

QString TableRepair::knownStatement(const QString &type, const QString &name) const
{
    for (const KnownTable &k : KnownTables) {
        for (const QString &sql : k.statements) {
            QString kind;
            const QString found = createdName(sql, &kind);
            if (!found.isEmpty() && kind.compare(type, Qt::CaseInsensitive) == 0 && found.compare(name, Qt::CaseInsensitive) == 0)
                return sql;
        }
    }
    return QString();
}

bool TableRepair::isFormerStatement(const QString &name, const QString &sql) const
{
    for (const KnownTable &k : KnownTables)
        for (const QString &former : k.formerStatements)
            if (createdName(former).compare(name, Qt::CaseInsensitive) == 0 && sameStatement(former, sql))
                return true;
    return false;
}

// A table the program knows, built by the program's statement whatever the file says of it. The
// file's statement is only looked at: to tell the user when it would not have been run, and to
// know whether the table was in the program's own form, which its marker then says again.
void TableRepair::createKnownTable(SchemaGuard &guard, sqlite3 *h, const KnownTable &known, const QString &fileSql)
{
    if (!fileSql.isEmpty()) {
        const QString refused = schemaStatementRefusal(h, QStringLiteral("table"), known.name, QString(), fileSql);
        if (!refused.isEmpty()) {
            m_losses[known.name.toLower()].schemaRefused = true;
            log(QStringLiteral("Zapis tabele %1 v zgradbi baze ni izveden: %2.").arg(known.name, refused));
        } else if (!sameStatement(fileSql, known.statements.first())) {
            log(QStringLiteral("Tabela %1 je zgrajena tako, kot jo pozna program; stolpci so preneseni po imenih.").arg(known.name));
        }
    }
    const QString made = guard.run(QStringLiteral("table"), known.name, QString(), known.statements.first());
    if (!made.isEmpty())
        throw DatabaseError(QStringLiteral("Tabele %1 ni mogoče zgraditi: %2").arg(known.name, made), SQLITE_CORRUPT);
    m_builtKnown << &known;
    // Without the file's statement (its schema is lost) the file's marker alone tells that the
    // program had the table in its own form.
    if (known.marker && (fileSql.isEmpty() || sameStatement(fileSql, known.statements.first())))
        m_markerDue << known.name;
}

// The indexes and triggers of the tables the program's statements built, once their rows are
// in, and the markers of those the file held in the program's own form and version.
void TableRepair::finishKnownTables(sqlite3 *h)
{
    for (const KnownTable *known : std::as_const(m_builtKnown)) {
        for (const QString &sql : known->statements.mid(1)) {
            try {
                exec(h, sql);
            } catch (const DatabaseError &e) {
                throw DatabaseError(QStringLiteral("Zgradbe baze ni mogoče obnoviti (%1): %2").arg(sql.section(QLatin1Char('('), 0, 0), e.message()), e.code());
            }
        }
    }
    if (m_markerDue.isEmpty())
        return;
    // Only where the file's marker was the program's own as well: a code list of an older version
    // with the same statement still gets its new rows at the program's start.
    const QSqlDatabase db = openConnection(m_freshConnection);
    for (const QString &name : std::as_const(m_markerDue)) {
        const TableMarker &marker = *knownTable(name)->marker;
        if (m_fileMarkers.value(name.toLower(), std::numeric_limits<qint64>::min()) == marker.version)
            writeMarker(db, name, marker);
    }
}

// The columns of a table's rows as the file's pages hold them, by the statement they are read by.
QStringList TableRepair::sourceColumns(const QString &table) const
{
    QString sql = m_sourceSql.value(table.toLower());
    if (sql.isEmpty()) {
        for (const SchemaEntry &e : m_schema)
            if (e.type == QLatin1String("table") && e.name.compare(table, Qt::CaseInsensitive) == 0)
                sql = e.sql;
    }
    if (sql.isEmpty())
        if (const KnownTable *known = knownTable(table))
            sql = known->statements.first();
    QStringList out;
    if (sql.isEmpty())
        return out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    // The collations it names are not needed to learn its columns.
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\s+(SL_CI|SL)\\b"), QRegularExpression::CaseInsensitiveOption);
    QString plain = sql;
    plain.replace(collate, QString());
    // The text may come from the file: only the one CREATE TABLE runs, on a connection that can
    // reach no other file.
    SchemaGuard guard(db);
    if (!guard.run(QStringLiteral("table"), table, QString(), plain).isEmpty())
        return out;
    Statement q(db, QStringLiteral("SELECT name FROM pragma_table_info((SELECT name FROM sqlite_schema WHERE type = 'table' LIMIT 1)) ORDER BY cid"));
    while (q.ok() && q.step() == SQLITE_ROW)
        out << q.text(0);
    return out;
}

bool TableRepair::createTable(SchemaGuard &guard, const QString &name, const QString &sql)
{
    const QString refused = guard.run(QStringLiteral("table"), name, QString(), sql);
    if (refused.isEmpty())
        return true;
    m_losses[name.toLower()].schemaRefused = true;
    log(QStringLiteral("Zapis tabele %1 v zgradbi baze ni izveden: %2.").arg(name, refused));
    const KnownTable *known = knownTable(name);
    if (!known) {
        log(QStringLiteral("Tabele %1 program ne pozna, zato njene vrstice niso prenesene.").arg(name));
        m_dropped << name;
        return false;
    }
    const QString again = guard.run(QStringLiteral("table"), name, QString(), known->statements.first());
    if (!again.isEmpty())
        throw DatabaseError(QStringLiteral("Tabele %1 ni mogoče zgraditi: %2").arg(name, again), SQLITE_CORRUPT);
    log(QStringLiteral("Tabela %1 je zgrajena tako, kot jo pozna program.").arg(name));
    return true;
}

void TableRepair::createSchemaObjects(SchemaGuard &guard, sqlite3 *h, const QList<SchemaEntry> &objects)
{
    for (const SchemaEntry &e : objects) {
        if (e.sql.isEmpty())
            continue;
        const QString own = knownStatement(e.type, e.name);
        auto refuse = [&](const QString &why) {
            m_losses[e.table.toLower()].schemaRefused = true;
            log(QStringLiteral("Zapis %1 %2 v zgradbi baze ni izveden: %3.").arg(e.type == QLatin1String("index") ? QStringLiteral("indeksa")
                                                                               : e.type == QLatin1String("trigger") ? QStringLiteral("sprožilca")
                                                                                                                    : QStringLiteral("pogleda"),
                                                                           e.name, why));
        };
        // A fitting trigger of an earlier version, under a name the program no longer makes, is
        // not taken over: the program's own triggers take its place.
        if (own.isEmpty() && isFormerStatement(e.name, e.sql))
            continue;
        // A table the program built gets the program's indexes and triggers (finishKnownTables):
        // the file's are only looked at, to say which of them were left out.
        if (std::any_of(m_builtKnown.cbegin(), m_builtKnown.cend(), [&](const KnownTable *k) { return k->name.compare(e.table, Qt::CaseInsensitive) == 0; })) {
            if (own.isEmpty())
                refuse(QStringLiteral("program ga ne pozna"));
            else if (!sameStatement(own, e.sql) && !isFormerStatement(e.name, e.sql))
                refuse(QStringLiteral("se razlikuje od zapisa programa, ki je uporabljen namesto njega"));
            continue;
        }
        try {
            if (e.type == QLatin1String("trigger")) {
                // A trigger runs with every later write: only the program's own text of it is
                // taken, and one the program does not know only when it writes to nothing but
                // its own table.
                if (!own.isEmpty()) {
                    if (own != e.sql && !isFormerStatement(e.name, e.sql))
                        refuse(QStringLiteral("se razlikuje od sprožilca programa, ki je uporabljen namesto njega"));
                    const QString again = guard.run(e.type, e.name, e.table, own);
                    if (!again.isEmpty())
                        throw DatabaseError(again, SQLITE_CORRUPT);
                    continue;
                }
                exec(h, QStringLiteral("SAVEPOINT sprozilec"));
                QString why = guard.run(e.type, e.name, e.table, e.sql);
                QStringList written;
                if (why.isEmpty() && !guard.tablesWrittenBy(e.name, e.table, written))
                    why = QStringLiteral("ni mogoče ugotoviti, v katere tabele piše");
                else if (why.isEmpty() && !written.isEmpty())
                    why = QStringLiteral("piše tudi v %1").arg(written.join(QStringLiteral(", ")));
                if (!why.isEmpty()) {
                    exec(h, QStringLiteral("ROLLBACK TO sprozilec"));
                    refuse(why);
                }
                exec(h, QStringLiteral("RELEASE sprozilec"));
                continue;
            }
            const QString why = guard.run(e.type, e.name, e.table, e.sql);
            if (why.isEmpty())
                continue;
            refuse(own.isEmpty() ? why : why + QStringLiteral("; uporabljen je zapis programa"));
            if (!own.isEmpty()) {
                const QString again = guard.run(e.type, e.name, e.table, own);
                if (!again.isEmpty())
                    throw DatabaseError(again, SQLITE_CORRUPT);
            }
        } catch (const DatabaseError &err) {
            // A unique index that the salvaged rows break: the old file stays as it was.
            throw DatabaseError(QStringLiteral("Zgradbe baze ni mogoče obnoviti (%1 %2): %3").arg(e.type, e.name, err.message()), err.code());
        }
    }
}

// The rows read from the pages of the damaged file, made when a table is first found unreadable.
PageSalvage *TableRepair::pageSalvage(bool forRebuild)
{
    if (m_pageSalvage) {
        if (forRebuild && !m_findingsLogged) {
            m_findingsLogged = true;
            logFindings(m_pageSalvage->findings());
        }
        return m_pageSalvage.get();
    }
    if (forRebuild)
        salvageStarts();
    auto file = std::make_unique<PageFile>();
    QString why;
    if (!file->open(m_file, &why)) {
        log(QStringLiteral("Strani datoteke ni mogoče brati: %1").arg(why));
        return nullptr;
    }
    QList<TableShape> shapes;
    for (const SchemaEntry &e : std::as_const(m_schema)) {
        if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        try {
            shapes << TableShape::fromCreateStatement(e.name, e.sql);
        } catch (const DatabaseError &err) {
            log(err.message());
        }
    }
    shapes << schemaTableShape();
    m_pageFile = std::move(file);
    try {
        // The check of a file the engine reads (whether chains are shared) is no salvage: the
        // cancel button does not stop it.
        m_pageSalvage = std::make_unique<PageSalvage>(*m_pageFile, shapes, m_schema, salvageControl(forRebuild));
    } catch (...) {
        m_pageFile.reset();
        throw;
    }
    m_salvageFile = m_file;
    m_findingsLogged = forRebuild;
    if (forRebuild)
        logFindings(m_pageSalvage->findings());
    return m_pageSalvage.get();
}

// Progress and the cancel button, for the reading of the pages.
SalvageControl TableRepair::salvageControl(bool cancellable)
{
    SalvageControl control;
    control.progress = [this](qint64 rows, int percent) { progress(rows, percent); };
    if (cancellable)
        control.cancelled = [this] { return stopSalvage(); };
    return control;
}

// A reading of the pages for a rebuild begins: a cancel given before it is left to the end of
// the run.
void TableRepair::salvageStarts() { m_cancelledBefore = Cancelled && Cancelled(); }

bool TableRepair::stopSalvage()
{
    if (!Cancelled || m_cancelledBefore || !Cancelled())
        return false;
    m_stopped = true;
    return true;
}

// Whether rows of the table run through overflow pages that another row's chain holds too: the
// engine would read such a chain again for every row that claims it, and copy it as often, so
// the table is taken from its pages, where each page is read once. `fromEngine`: the file's
// schema is read anew (the file may have been rebuilt since it was last read).
bool TableRepair::chainsShared(const QString &table, bool fromEngine)
{
    if (!m_pageSalvage) {
        // A file a rebuild of this run put in place was written by the engine row by row: its
        // chains are its own, and the file is not read again for them.
        if (fromEngine && !m_kept.isEmpty())
            return false;
        if (fromEngine) {
            QList<SchemaEntry> schema;
            try {
                sqlite3 *h = handle();
                Statement q(h, QStringLiteral("SELECT type, name, tbl_name, sql, rootpage FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid"));
                if (!q.ok())
                    return false;
                while (q.step() == SQLITE_ROW)
                    schema.append({q.text(0), q.text(1), q.text(2), q.text(3), sqlite3_column_int64(q.get(), 4)});
            } catch (const DatabaseError &e) {
                if (!readFailure(e.code()))
                    throw;
                return false;
            }
            m_schema = schema;
        }
        if (m_schema.isEmpty() || !pageSalvage(!fromEngine))
            return false;
    }
    const qint64 shared = m_pageSalvage->chainsShared(table);
    if (shared > 0)
        log(QStringLiteral("Tabela %1: %2 vrstic si deli prelivne strani z drugimi vrsticami; vrstice se berejo s strani datoteke.").arg(table).arg(shared));
    return shared > 0;
}

// Whether the table's tree reaches pages that are not the table's (another table's tree holds
// them too, or their rows have another table's shape): the engine would copy their rows into
// this table, so the table is taken from its pages, where such a page is not its own.
bool TableRepair::treeCrossed(const QString &table)
{
    const qint64 crossed = m_pageSalvage ? m_pageSalvage->treeCrossed(table) : 0;
    if (crossed > 0)
        log(QStringLiteral("Tabela %1: %2 strani njenega drevesa ni njenih (dosega jih tudi druga tabela ali so na njih vrstice druge tabele); "
                           "vrstice se berejo s strani datoteke.")
                .arg(table)
                .arg(crossed));
    return crossed > 0;
}

// Whether the pages of the index read whole, as far as the file's pages tell (when they cannot be
// read, nothing says otherwise).
bool TableRepair::indexReadsWhole(const QString &index)
{
    if (!m_pageFile)
        return true;
    for (const SchemaEntry &e : std::as_const(m_schema))
        if (e.type == QLatin1String("index") && e.name.compare(index, Qt::CaseInsensitive) == 0)
            return e.root <= 0 || m_pageFile->indexEntries(e.root) >= 0;
    return true;
}

// Whether rows of the table run through a chain of overflow pages that breaks (it leaves the
// file, runs into a tree page or leads back to a page of itself): the engine fails on such a row
// or reads pages of its chain again as its later columns, so the table is taken from its pages,
// where the row keeps the columns that were whole.
bool TableRepair::chainsCut(const QString &table)
{
    const qint64 cut = m_pageSalvage ? m_pageSalvage->rowsCut(table) : 0;
    if (cut > 0)
        log(QStringLiteral("Tabela %1: veriga prelivnih strani %2 vrstic je pretrgana ali se vrača vase; vrstice se berejo s strani datoteke.").arg(table).arg(cut));
    return cut > 0;
}

// Puts the rows read from the pages into a table of the new file; answers how many it took.
qint64 TableRepair::insertSalvaged(sqlite3 *h, const QString &schema, const QString &table, const QString &source)
{
    PageSalvage *salvage = pageSalvage();
    if (!salvage)
        return -1;
    salvageStarts();
    QStringList target;
    {
        Statement q(h, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
        q.bind(1, table);
        q.bind(2, schema);
        while (q.ok() && q.step() == SQLITE_ROW)
            target << q.text(0);
    }
    // The values of a row come in the order of the file's columns; each goes to the column of its
    // name (a value is bound as parameter 2 + its place, those of columns the table lacks unused).
    QStringList columns = sourceColumns(source);
    if (columns.isEmpty())
        columns = target;
    QStringList names, marks{QStringLiteral("?1")};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!target.contains(columns.at(i), Qt::CaseInsensitive))
            continue;
        names << columns.at(i);
        marks << QStringLiteral("?%1").arg(i + 2);
    }
    if (names.isEmpty())
        fail(h, QStringLiteral("Stolpcev tabele %1 ni mogoče prebrati").arg(table));
    Statement insert(h, QStringLiteral("INSERT INTO %1.%2(rowid, %3) VALUES (%4)")
                            .arg(schema, quoteIdentifier(table), columnList(names), marks.join(QLatin1Char(','))));
    if (!insert.ok())
        fail(h, QStringLiteral("Tabele %1 ni mogoče prepisati").arg(table));
    const int encoding = m_pageFile->encoding();
    const qint64 total = salvage->rowCount(source);
    qint64 kept = 0, refused = 0;
    m_cutRows = 0;
    // One page's rows at a time, straight into the new file.
    // A large blob goes in as zeros and is then written in place: the engine builds no copy
    // of the whole row for it.
    constexpr qsizetype kLarge = 1 << 20;
    const bool whole = salvage->readRows(source, [&](const QList<SalvageRow> &rows) {
        QByteArray swapped;
        QList<qsizetype> large;
        for (const SalvageRow &row : rows) {
            large.clear();
            if (row.values.size() > columns.size()) {
                ++refused;
                continue;
            }
            sqlite3_stmt *st = insert.get();
            sqlite3_clear_bindings(st);
            sqlite3_bind_int64(st, 1, row.rowid);
            for (qsizetype i = 0; i < row.values.size(); ++i) {
                const SalvageValue &v = row.values.at(i);
                const int at = int(i) + 2;
                // The row outlives the statement's step: its bytes are bound where they are.
                switch (v.type) {
                case SalvageValue::Integer: sqlite3_bind_int64(st, at, v.integer); break;
                case SalvageValue::Real: sqlite3_bind_double(st, at, v.real); break;
                case SalvageValue::Blob:
                    if (v.bytes.size() >= kLarge && target.contains(columns.at(i), Qt::CaseInsensitive)) {
                        sqlite3_bind_zeroblob(st, at, int(v.bytes.size()));
                        large << i;
                    } else {
                        sqlite3_bind_blob(st, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
                    }
                    break;
                case SalvageValue::Text:
                    if (encoding == 1) {
                        sqlite3_bind_text(st, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
                    } else if (encoding == 2) {
                        sqlite3_bind_text16(st, at, v.bytes.constData(), int(v.bytes.size() & ~qsizetype(1)), SQLITE_STATIC);
                    } else {
                        swapped = v.bytes;
                        for (qsizetype k = 0; k + 1 < swapped.size(); k += 2)
                            std::swap(swapped[k], swapped[k + 1]);
                        sqlite3_bind_text16(st, at, swapped.constData(), int(swapped.size() & ~qsizetype(1)), SQLITE_TRANSIENT);
                    }
                    break;
                case SalvageValue::Null: break;
                }
            }
            bool written = insert.step() == SQLITE_DONE;
            insert.reset();
            sqlite3_clear_bindings(st);
            if (!written)
                large.clear();
            for (qsizetype i : std::as_const(large)) {
                sqlite3_blob *blob = nullptr;
                const QByteArray column = columns.at(i).toUtf8();
                const QByteArray name = table.toUtf8();
                const QByteArray &bytes = row.values.at(i).bytes;
                written = sqlite3_blob_open(h, schema.toUtf8().constData(), name.constData(), column.constData(), row.rowid, 1, &blob) == SQLITE_OK
                          && sqlite3_blob_write(blob, bytes.constData(), int(bytes.size()), 0) == SQLITE_OK;
                sqlite3_blob_close(blob);
                if (!written) {
                    // Never a row of zeros in place of what was read.
                    Statement remove(h, QStringLiteral("DELETE FROM %1.%2 WHERE rowid = ?").arg(schema, quoteIdentifier(table)));
                    remove.bind(1, sqlite3_int64(row.rowid));
                    remove.step();
                    break;
                }
            }
            if (written) {
                ++kept;
                if (row.cut)
                    ++m_cutRows;
            } else {
                ++refused;
            }
            if ((kept + refused) % 1024 == 0) {
                progress(kept, percentOf(kept + refused, total));
                if (stopSalvage())
                    return false;
            }
        }
        return true;
    });
    if (!whole)
        throw salvageCancelled();
    if (refused > 0)
        log(QStringLiteral("Tabela %1: %2 vrstic s strani datoteke tabela ni sprejela (podvojen ključ ali neustrezna vsebina).").arg(table).arg(refused));
    if (salvage->treeDamaged(source))
        m_salvageSkipped = true;
    if (m_cutRows > 0)
        log(QStringLiteral("Tabela %1: %2 vrstic je ohranjenih brez dela vsebine, ker je veriga njihovih prelivnih strani pretrgana ali se vrača vase.")
                .arg(table)
                .arg(m_cutRows));
    return kept;
}

// The rows a table held by the largest count of an index of it that reads whole; -1 when no
// index can be read.
qint64 TableRepair::indexedRowCount(sqlite3 *h, const QString &schema, const QString &table)
{
    QStringList indexes;
    {
        Statement q(h, QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE").arg(schema));
        q.bind(1, table);
        if (!q.ok())
            return -1;
        while (q.step() == SQLITE_ROW)
            indexes << q.text(0);
    }
    qint64 best = -1;
    for (const QString &index : std::as_const(indexes)) {
        // Counting through the index reads only its pages.
        Statement q(h, QStringLiteral("SELECT count(*) FROM %1.%2 INDEXED BY %3").arg(schema, quoteIdentifier(table), quoteIdentifier(index)));
        if (q.ok() && q.step() == SQLITE_ROW)
            best = std::max<qint64>(best, sqlite3_column_int64(q.get(), 0));
    }
    return best;
}

// Copies one table into the new file: in one statement when it reads whole, else row by row
// around the pages that cannot be read. Answers the number of rows copied.
qint64 TableRepair::copyTable(sqlite3 *h, const QString &table, bool hasRowid)
{
    QStringList columns;
    {
        Statement q(h, QStringLiteral("SELECT name FROM pragma_table_info(?, 'okvarjena')"));
        q.bind(1, table);
        if (!q.ok())
            fail(h, QStringLiteral("Stolpcev tabele %1 ni mogoče prebrati").arg(table));
        int rc;
        while ((rc = q.step()) == SQLITE_ROW)
            columns << q.text(0);
        if (rc != SQLITE_DONE || columns.isEmpty())
            fail(h, QStringLiteral("Stolpcev tabele %1 ni mogoče prebrati").arg(table));
    }
    {
        // A table the program's own statement made in place of the file's may differ from it:
        // the columns both have are copied.
        QStringList common;
        Statement q(h, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"));
        q.bind(1, table);
        while (q.ok() && q.step() == SQLITE_ROW)
            if (columns.contains(q.text(0), Qt::CaseInsensitive))
                common << q.text(0);
        if (common.isEmpty())
            fail(h, QStringLiteral("Stolpcev tabele %1 ni mogoče prebrati").arg(table));
        columns = common;
    }
    const QString cols = columnList(columns);
    const QString target = quoteIdentifier(table);
    const QString key = hasRowid ? QStringLiteral("rowid, ") : QString();
    exec(h, QStringLiteral("BEGIN"));
    Statement whole(h, QStringLiteral("INSERT INTO main.%1(%2%3) SELECT %2%3 FROM okvarjena.%1").arg(target, key, cols));
    const bool fromPages = hasRowid && (m_fromPages.contains(table.toLower()) || chainsShared(table, false) || treeCrossed(table) || chainsCut(table));
    if (!fromPages && whole.ok() && whole.step() == SQLITE_DONE) {
        const qint64 n = sqlite3_changes64(h);
        exec(h, QStringLiteral("COMMIT"));
        return n;
    }
    // A row the rebuilt table refuses (a key of NULL, a value against its constraints) came from
    // a damaged page as surely as an unreadable one: the rows are then copied one by one.
    const int rc = sqlite3_extended_errcode(h);
    if (!fromPages && !readFailure(rc))
        fail(h, QStringLiteral("Tabele %1 ni mogoče prepisati").arg(table));
    if (!sqlite3_get_autocommit(h))
        exec(h, QStringLiteral("ROLLBACK"));
    exec(h, QStringLiteral("BEGIN"));
    // The table's rows as its pages hold them, past any page of its tree that is lost; the
    // engine's own reading around the damage where the pages cannot be read.
    qint64 n = hasRowid ? insertSalvaged(h, QStringLiteral("main"), table, table) : -1;
    if (n < 0)
        n = salvageTable(h, table, columns, hasRowid);
    else
        log(QStringLiteral("Tabela %1: vrstice so prebrane s strani datoteke.").arg(table));
    exec(h, QStringLiteral("COMMIT"));
    return n;
}

qint64 TableRepair::salvageTable(sqlite3 *h, const QString &table, const QStringList &columns, bool hasRowid)
{
    // The damaged file is read through a connection of its own: its errors never reach the
    // transaction that writes the new file.
    sqlite3 *src = handle();
    salvageStarts();
    const QString source = quoteIdentifier(table);
    const QString cols = columnList(columns);
    const int width = int(columns.size()) + (hasRowid ? 1 : 0);
    QStringList marks;
    for (int i = 0; i < width; ++i)
        marks << QStringLiteral("?");
    Statement insert(h, QStringLiteral("INSERT INTO main.%1(%2%3) VALUES (%4)")
                            .arg(quoteIdentifier(table), hasRowid ? QStringLiteral("rowid, ") : QString(), cols, marks.join(QLatin1Char(','))));
    if (!insert.ok())
        fail(h, QStringLiteral("Tabele %1 ni mogoče prepisati").arg(table));
    qint64 copied = 0, refused = 0;
    auto put = [&](sqlite3_stmt *row) {
        for (int i = 0; i < width; ++i)
            sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(row, i));
        if (insert.step() != SQLITE_DONE) {
            if ((sqlite3_extended_errcode(h) & 0xff) != SQLITE_CONSTRAINT)
                fail(h, QStringLiteral("Vrstice tabele %1 ni mogoče zapisati").arg(table));
            ++refused;
        }
        insert.reset();
    };
    const auto logRefused = [&] {
        if (refused > 0)
            log(QStringLiteral("Tabela %1: %2 prebranih vrstic tabela ni sprejela (podvojen ključ ali neustrezna vsebina).").arg(table).arg(refused));
        return copied - refused;
    };

    if (!hasRowid) {
        // Without row ids there is no way past a damaged page: what comes before it is kept.
        Statement q(src, QStringLiteral("SELECT %1 FROM %2").arg(cols, source));
        int rc = q.ok() ? SQLITE_OK : SQLITE_CORRUPT;
        while (q.ok() && (rc = q.step()) == SQLITE_ROW) {
            put(q.get());
            if (++copied % 1024 == 0) {
                progress(copied, 0);
                if (stopSalvage())
                    throw salvageCancelled();
            }
        }
        if (rc != SQLITE_DONE) {
            m_salvageSkipped = true;
            log(QStringLiteral("Tabela %1: vrstic za %2. ni mogoče prebrati.").arg(table).arg(copied));
        }
        return logRefused();
    }

    sqlite3_int64 last = 0;
    {
        Statement max(src, QStringLiteral("SELECT max(rowid) FROM ") + source);
        if (max.ok() && max.step() == SQLITE_ROW)
            last = sqlite3_column_int64(max.get(), 0);
    }
    Statement scan(src, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid").arg(cols, source));
    Statement seek(src, QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(source));
    if (!scan.ok() || !seek.ok())
        fail(src, QStringLiteral("Tabele %1 ni mogoče brati").arg(table));
    // The first row id at or after `from` that a search can reach; false when the search itself
    // runs into damage.
    enum class Seek { Row, End, Damaged };
    auto seekFrom = [&](sqlite3_int64 from, sqlite3_int64 &found) {
        seek.reset();
        seek.bind(1, from);
        const int rc = seek.step();
        if (rc == SQLITE_ROW) {
            found = sqlite3_column_int64(seek.get(), 0);
            return Seek::Row;
        }
        return rc == SQLITE_DONE ? Seek::End : Seek::Damaged;
    };

    constexpr sqlite3_int64 kMax = std::numeric_limits<sqlite3_int64>::max();
    sqlite3_int64 from = std::numeric_limits<sqlite3_int64>::min();
    for (;;) {
        scan.reset();
        scan.bind(1, from);
        bool any = false;
        sqlite3_int64 good = from;
        int rc;
        while ((rc = scan.step()) == SQLITE_ROW) {
            put(scan.get());
            good = sqlite3_column_int64(scan.get(), 0);
            any = true;
            if (++copied % 1024 == 0) {
                progress(copied, percentOf(good, last));
                if (stopSalvage())
                    throw salvageCancelled();
            }
        }
        if (rc == SQLITE_DONE)
            break;
        if (!readFailure(sqlite3_extended_errcode(src)))
            fail(src, QStringLiteral("Tabele %1 ni mogoče brati").arg(table));
        // Past the damage: the row after the last one read (or the unreadable row the scan began
        // with) is searched for ever further ahead, then the nearest reachable row is narrowed down.
        const sqlite3_int64 bad = any ? good : from;
        if (bad == kMax)
            break;
        sqlite3_int64 lo = bad, hi = kMax, step = 1, found = 0;
        bool haveRow = false;
        for (;;) {
            const sqlite3_int64 probe = quint64(kMax) - quint64(lo) < quint64(step) ? kMax : lo + step;
            sqlite3_int64 f = 0;
            const Seek s = seekFrom(probe, f);
            if (s == Seek::Damaged && probe != kMax) {
                lo = probe;
                step = step > kMax / 2 ? kMax : step * 2;
                continue;
            }
            hi = probe;
            if (s == Seek::Row) {
                found = f;
                haveRow = true;
            }
            break;
        }
        // The smallest search start that gets past the damage; a start beyond every row narrows
        // down as well.
        while (quint64(hi) - quint64(lo) > 1) {
            const sqlite3_int64 mid = sqlite3_int64(quint64(lo) + (quint64(hi) - quint64(lo)) / 2);
            sqlite3_int64 f = 0;
            switch (seekFrom(mid, f)) {
            case Seek::Damaged: lo = mid; break;
            case Seek::Row: hi = mid; found = f; haveRow = true; break;
            case Seek::End: hi = mid; haveRow = false; break;
            }
        }
        m_salvageSkipped = true;
        if (!haveRow) {
            log(QStringLiteral("Tabela %1: vrstic za vrstico %2 ni mogoče prebrati.").arg(table).arg(bad));
            break;
        }
        log(QStringLiteral("Tabela %1: vrstic med vrsticama %2 in %3 ni mogoče prebrati.").arg(table).arg(bad).arg(found));
        from = found;
    }
    return logRefused();
}

} // namespace kqz
