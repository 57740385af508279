#include "database.h"

#include "durablefile.h"
#include "schemastatement.h"
#include "givingway.h"

#include <QDir>
#include <QVarLengthArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QCoreApplication>
#include <QSysInfo>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

TextCompare g_sl = nullptr;
TextCompare g_slCi = nullptr;
int g_orderVersion = 0;

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

// SQLite hands UTF-16 text as byte counts, straight from its pages, at any address: text that
// does not lie on an even address is copied before it is read as QChar. (Asking SQLite for
// aligned text instead makes it copy both texts into new memory for every comparison.)
class AlignedText {
public:
    AlignedText(const void *text, int bytes) : m_size(bytes / 2)
    {
        if ((reinterpret_cast<quintptr>(text) & 1) == 0) {
            m_text = static_cast<const QChar *>(text);
            return;
        }
        m_copy.resize(m_size);
        memcpy(m_copy.data(), text, size_t(m_size) * 2);
        m_text = m_copy.constData();
    }
    const QChar *data() const { return m_text; }
    qsizetype size() const { return m_size; }

private:
    const QChar *m_text = nullptr;
    qsizetype m_size = 0;
    QVarLengthArray<QChar, 128> m_copy;
};

int collate(TextCompare compare, int na, const void *a, int nb, const void *b)
{
    // Equal text is equal in every order: an index over a column that repeats one value (the
    // year) compares it for every row it takes.
    if (na == nb && memcmp(a, b, size_t(na)) == 0)
        return 0;
    const AlignedText ta(a, na), tb(b, nb);
    return sign(compare(ta.data(), ta.size(), tb.data(), tb.size()));
}

int collateSl(void *, int na, const void *a, int nb, const void *b) { return collate(g_sl, na, a, nb, b); }

int collateSlCi(void *, int na, const void *a, int nb, const void *b) { return collate(g_slCi, na, a, nb, b); }

// upper() and lower() of SQLite know only ASCII; these know Č, Š, Ž and the rest of Unicode.
template <bool Upper>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const void *text = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    QString s(bytes / 2, Qt::Uninitialized); // copied: the engine does not promise an even address
    memcpy(s.data(), text, size_t(bytes / 2) * 2);
    const QString r = Upper ? s.toUpper() : s.toLower();
    sqlite3_result_text16(ctx, r.utf16(), int(r.size() * 2), SQLITE_TRANSIENT);
}

// ---- waiting for a lock

// Readers of the program's own that give way to its writes.
std::mutex g_readersMutex;
std::vector<GivingWayReader::Entry *> g_readers;

// Waits set by setBusyTimeout; every other connection waits kDefaultBusyTimeoutMs.
std::mutex g_timeoutsMutex;
QHash<sqlite3 *, int> g_timeouts;

// What the last wait of this thread that ended without the lock found: the file, when the lock
// was one the program cannot explain; empty otherwise.
thread_local QString t_unexplainedLock;
thread_local bool t_readerAsked = false;

QString mainFile(sqlite3 *h)
{
    const char *name = sqlite3_db_filename(h, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Asks every reader of ours on the file, other than the waiting connection, to stop; answers
// whether there was one.
bool askReadersToGiveWay(sqlite3 *waiting, const QString &file);

// Whether a process other than this one holds one of the engine's locks on the file. Where the
// system does not tell, any holder counts as another process.
bool lockHeldByAnotherProcess(const QString &file)
{
#ifdef Q_OS_LINUX
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return true;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    // "1: POSIX  ADVISORY  WRITE 1234 08:01:56789 1073741824 1073741825"; a line with "->"
    // is a process waiting for a lock, not holding one.
    // Matched by the inode alone: some file systems show another device number there than
    // stat() gives, and a stranger's lock on a file of the same number elsewhere only makes
    // the message the one it was before.
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    const qint64 first = 0x40000000, last = first + 511;   // the engine's lock bytes
    const qint64 self = qint64(::getpid());
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f.at(1) == "->" || f.at(1) == "FLOCK" || !f.at(5).endsWith(inode))
            continue;
        bool okStart = false;
        const qint64 from = f.at(6).toLongLong(&okStart);
        const qint64 to = f.at(7) == "EOF" ? std::numeric_limits<qint64>::max() : f.at(7).toLongLong();
        if (!okStart || to < first || from > last)
            continue;
        if (f.at(4).toLongLong() != self)
            return true;
    }
    return false;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// The program's wait for a lock: as the engine's own wait with a timeout, but a reader of the
// program's own that holds the file is asked to give way at once.
int waitForLock(void *handle, int count)
{
    auto *h = static_cast<sqlite3 *>(handle);
    const QString file = mainFile(h);
    if (count == 0) {
        t_unexplainedLock.clear();
        t_readerAsked = false;
    }
    // a connection that only reads cannot be helped by stopping another reader
    if (sqlite3_db_readonly(h, "main") != 1 && askReadersToGiveWay(h, file))
        t_readerAsked = true;
    int timeout = kDefaultBusyTimeoutMs;
    {
        std::lock_guard<std::mutex> hold(g_timeoutsMutex);
        timeout = g_timeouts.value(h, kDefaultBusyTimeoutMs);
    }
    static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int steps = int(sizeof delays / sizeof delays[0]);
    int delay, prior;
    if (count < steps) {
        delay = delays[count];
        prior = 0;
        for (int i = 0; i < count; ++i)
            prior += delays[i];
    } else {
        delay = delays[steps - 1];
        prior = 228 + delay * (count - (steps - 1));   // 228: the sum of the delays but the last
    }
    if (prior + delay > timeout) {
        delay = timeout - prior;
        if (delay <= 0) {
            // Given up. The program's own reader gave way, and no other program of this computer
            // holds the file: who holds it cannot be said.
            if (t_readerAsked && !lockHeldByAnotherProcess(file))
                t_unexplainedLock = file;
            return 0;
        }
    }
    sqlite3_sleep(delay);
    return 1;
}

void check(sqlite3 *h, int rc, const char *what)
{
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(h))), rc);
}

void prepareConnection(QSqlDatabase &db, bool readOnly)
{
    sqlite3 *h = sqliteHandle(db);
    sqlite3_extended_result_codes(h, 1);
    {
        std::lock_guard<std::mutex> hold(g_timeoutsMutex);
        g_timeouts.remove(h);   // a handle of a connection closed before
    }
    sqlite3_busy_handler(h, waitForLock, h);
    check(h, sqlite3_create_collation_v2(h, "SL", SQLITE_UTF16, nullptr, &collateSl, nullptr), "SL");
    check(h, sqlite3_create_collation_v2(h, "SL_CI", SQLITE_UTF16, nullptr, &collateSlCi, nullptr), "SL_CI");
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    check(h, sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, &changeCase<true>, nullptr, nullptr, nullptr), "upper");
    check(h, sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, &changeCase<false>, nullptr, nullptr, nullptr), "lower");
    if (readOnly) {
        // Another installation's file: nothing may write to it, not even by a pragma.
        treatSchemaAsData(h);
        execSql(db, QStringLiteral("PRAGMA query_only = ON")).finish();
        return;
    }
    for (const QString &pragma : connectionPragmas())
        execSql(db, pragma).finish();
}

// Rebuilds the indexes over text when the file's were built with another order of the
// collations (see setTextCollations).
void reindexForOrder(QSqlDatabase &db)
{
    if (selectValue(db, QStringLiteral("PRAGMA user_version")).toInt() == g_orderVersion)
        return;
    if (sqlite3_db_readonly(sqliteHandle(db), "main") == 1)
        return;
    try {
        Transaction t(db);
        execSql(db, QStringLiteral("REINDEX SL")).finish();
        execSql(db, QStringLiteral("REINDEX SL_CI")).finish();
        execSql(db, QStringLiteral("PRAGMA user_version = %1").arg(g_orderVersion)).finish();
        t.commit();
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("The indexes of '%1' could not be rebuilt for the text order: %2")
                                .arg(QDir::toNativeSeparators(db.databaseName()), e.message()),
                            e.code());
    }
}

bool convertsToNumber(const QVariant &v)
{
    bool ok = false;
    v.toString().trimmed().toDouble(&ok);
    return ok;
}

QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == QLatin1Char('"') || name.front() == QLatin1Char('[') || name.front() == QLatin1Char('`')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// The bound value that a statement gives to a column: by the column list of an INSERT with
// placeholders, or by "column = ?" of an UPDATE. -1 when it cannot be told.
qsizetype valueIndexFor(const QString &sql, const QString &column)
{
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\b[^(]*\\(([^)]*)\\)\\s*VALUES\\s*\\(([^)]*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = insert.match(sql);
    if (m.hasMatch()) {
        const QStringList cols = m.captured(1).split(QLatin1Char(','));
        const QStringList vals = m.captured(2).split(QLatin1Char(','));
        qsizetype marks = 0;
        for (qsizetype i = 0; i < cols.size() && i < vals.size(); ++i) {
            const bool mark = vals.at(i).trimmed() == QLatin1String("?");
            if (unquoted(cols.at(i)).compare(column, Qt::CaseInsensitive) == 0)
                return mark ? marks : -1;
            marks += mark ? 1 : 0;
        }
        return -1;
    }
    const QRegularExpression set(QStringLiteral("[\\s,\"]%1\"?\\s*=\\s*\\?").arg(QRegularExpression::escape(column)),
                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch u = set.match(sql);
    return u.hasMatch() ? sql.left(u.capturedStart()).count(QLatin1Char('?')) : -1;
}

} // namespace

QString databaseFileName() { return QStringLiteral("morvik.db"); }

QStringList connectionPragmas()
{
    // Text is held as UTF-16, as Qt and the collations use it (takes effect on a new file only).
    // One consistent file for the archiver: a rollback journal that is deleted at commit.
    return {QStringLiteral("PRAGMA encoding = 'UTF-16le'"), QStringLiteral("PRAGMA journal_mode = DELETE"),
            QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA foreign_keys = OFF")};
}

void setTextCollations(TextCompare sl, TextCompare slCi, int orderVersion)
{
    g_sl = sl;
    g_slCi = slCi;
    g_orderVersion = orderVersion;
}

bool textCollationsSet() { return g_sl && g_slCi; }

QSqlDatabase openDatabase(const QString &connectionName, const QString &directory)
{
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        throw DatabaseError(QStringLiteral("Directory '%1' does not exist").arg(QDir::toNativeSeparators(directory)));
    return openDatabaseFile(connectionName, QDir(directory).filePath(databaseFileName()));
}

namespace {

QSqlDatabase connect(const QString &connectionName, const QString &filePath, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const DatabaseError e = toDatabaseError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw e;
    }
    try {
        prepareConnection(db, readOnly);
        if (!readOnly)
            reindexForOrder(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

} // namespace

QSqlDatabase openDatabaseFile(const QString &connectionName, const QString &filePath)
{
    if (!textCollationsSet())
        throw DatabaseError(QStringLiteral("The text collations are not installed"));
    closeDatabase(connectionName);
    if (!QFileInfo::exists(filePath)) {
        // Created here, so that it is the owner's alone from its first byte on; SQLite gives the
        // journal the same rights.
        QFile f(filePath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DatabaseError(QStringLiteral("Datoteke baze %1 ni mogoče ustvariti: %2")
                                    .arg(QDir::toNativeSeparators(filePath), fileErrorText(f)));
    }
    return connect(connectionName, filePath, false);
}

QSqlDatabase openDatabaseFileReadOnly(const QString &connectionName, const QString &filePath)
{
    if (!textCollationsSet())
        throw DatabaseError(QStringLiteral("The text collations are not installed"));
    closeDatabase(connectionName);
    if (!QFileInfo(filePath).isFile())
        throw DatabaseError(QStringLiteral("Database file '%1' does not exist").arg(QDir::toNativeSeparators(filePath)));
    return connect(connectionName, filePath, true);
}

void closeDatabase(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase openConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        throw DatabaseError(QStringLiteral("Database '%1' is not connected").arg(connectionName));
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Database '%1' is not connected").arg(connectionName));
    return db;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("Not an SQLite connection"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        throw DatabaseError(QStringLiteral("Database is not open"));
    return h;
}

void setBusyTimeout(const QSqlDatabase &db, int milliseconds)
{
    sqlite3 *h = sqliteHandle(db);
    {
        std::lock_guard<std::mutex> hold(g_timeoutsMutex);
        g_timeouts.insert(h, milliseconds);
    }
    sqlite3_busy_handler(h, waitForLock, h);
}

struct GivingWayReader::Entry {
    sqlite3 *handle;
    QString file;
    std::atomic<bool> gaveWay{false};
};

namespace {
bool askReadersToGiveWay(sqlite3 *waiting, const QString &file)
{
    bool asked = false;
    std::lock_guard<std::mutex> hold(g_readersMutex);
    for (GivingWayReader::Entry *r : g_readers) {
        if (r->handle == waiting || r->file != file)
            continue;
        r->gaveWay = true;
        sqlite3_interrupt(r->handle);
        asked = true;
    }
    return asked;
}
} // namespace

GivingWayReader::GivingWayReader(const QSqlDatabase &reader) : m_entry(std::make_unique<Entry>())
{
    m_entry->handle = sqliteHandle(reader);
    m_entry->file = mainFile(m_entry->handle);
    std::lock_guard<std::mutex> hold(g_readersMutex);
    g_readers.push_back(m_entry.get());
}

GivingWayReader::~GivingWayReader()
{
    std::lock_guard<std::mutex> hold(g_readersMutex);
    g_readers.erase(std::remove(g_readers.begin(), g_readers.end(), m_entry.get()), g_readers.end());
}

bool GivingWayReader::gaveWay() const { return m_entry->gaveWay; }

QString unexplainedLockText(const QString &databaseFile)
{
    return QStringLiteral("Datoteka s podatki\n%1\nje zaklenjena, zato program do nje trenutno ne more dostopati.\n"
                          "Zaklene jo lahko drug program, ki ima datoteko odprto, na primer program za varnostne kopije "
                          "ali pregledovalnik podatkovnih baz. Zaprite programe, ki uporabljajo to datoteko, in poskusite znova.")
        .arg(QDir::toNativeSeparators(databaseFile));
}

sqlite3_stmt *RowCursor::statementOf(const QSqlQuery &query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

bool RowCursor::next()
{
    // A statement stepped past its end would start again.
    if (m_end)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_end = true;
    if (rc == SQLITE_DONE)
        return false;
    // The words QtSql gives a failed fetch, so the message is the one every query shows.
    sqlite3 *db = sqlite3_db_handle(m_stmt);
    const QSqlError error(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                          QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::ConnectionError, QString::number(rc));
    sqlite3_reset(m_stmt);
    throw toDatabaseError(error);
}

int RowCursor::columnCount() const { return sqlite3_column_count(m_stmt); }

QString RowCursor::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

QString RowCursor::declaredType(int column) const { return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column)); }

RowCursor::Type RowCursor::type(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Text;
    }
}

qint64 RowCursor::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

double RowCursor::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QByteArrayView RowCursor::utf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt, column) : 0);
}

QStringView RowCursor::utf16(int column) const
{
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_stmt, column));
    return QStringView(text, text ? sqlite3_column_bytes16(m_stmt, column) / 2 : 0);
}

QVariant RowCursor::value(int column) const
{
    switch (type(column)) {
    case Type::Integer:
        return integer(column);
    case Type::Real:
        return real(column);
    case Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Type::Blob:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
    case Type::Text:
        break;
    }
    return utf16(column).toString();
}

QString quoteIdentifier(const QString &name)
{
    QString r = name;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QString quoteLiteral(const QString &text)
{
    QString r = text;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

DatabaseError toDatabaseError(const QSqlError &error, const QVariantList &values, const QString &sql)
{
    const int code = error.nativeErrorCode().toInt();
    const int primary = code & 0xff;
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    const auto column = [&text] { return text.mid(text.lastIndexOf(QLatin1Char('.')) + 1).trimmed(); };

    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        const QString unexplained = std::exchange(t_unexplainedLock, QString());
        if (primary == SQLITE_BUSY && !unexplained.isEmpty())
            return DatabaseError(unexplainedLockText(unexplained), code, text);
        return DatabaseError(QStringLiteral("Record locked by another user"), code);
    }
    if (code == SQLITE_CONSTRAINT_NOTNULL || text.startsWith(QLatin1String("NOT NULL constraint failed: ")))
        return DatabaseError(QStringLiteral("Field '%1' must have a value").arg(column()), code);
    if (code == SQLITE_CONSTRAINT_DATATYPE || text.startsWith(QLatin1String("cannot store "))) {
        QString bad;
        const qsizetype at = valueIndexFor(sql, column());
        if (at >= 0 && at < values.size()) {
            bad = values.at(at).toString();
        } else {
            QStringList candidates;
            for (const QVariant &v : values)
                if (v.typeId() == QMetaType::QString && !convertsToNumber(v))
                    candidates << v.toString();
            if (candidates.size() == 1)
                bad = candidates.first();
        }
        const bool integer = text.contains(QLatin1String(" INTEGER column ")) || text.contains(QLatin1String(" INT column "));
        return DatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                 .arg(bad, integer ? QStringLiteral("integer") : QStringLiteral("floating point"), column()),
                             code);
    }
    // The causes a user meets are said in Slovene; the engine's words go with them as details.
    const QString slovene = engineFailureText(primary);
    if (!slovene.isEmpty())
        return DatabaseError(slovene, code, text);
    return DatabaseError(text, code);
}

QString engineFailureText(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Na disku ni več prostora za podatke.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Podatkovna baza je poškodovana.");
    case SQLITE_NOTADB:
        return QStringLiteral("Datoteka ni podatkovna baza programa ali pa je poškodovana.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Datoteke podatkovne baze ni mogoče odpreti.");
    case SQLITE_READONLY:
        return QStringLiteral("V podatkovno bazo ni mogoče pisati: disk ali datoteka je samo za branje.");
    case SQLITE_IOERR:
        return QStringLiteral("Pri branju ali pisanju diska je prišlo do napake.");
    case SQLITE_PERM:
        return QStringLiteral("Program nima dovoljenja za dostop do podatkovne baze.");
    default:
        return QString();
    }
}

QStringList quickCheck(const QSqlDatabase &db)
{
    QSqlQuery q = execSql(db, QStringLiteral("PRAGMA quick_check(20)"));
    QStringList findings;
    while (q.next())
        findings << q.value(0).toString();
    if (q.lastError().isValid())
        throw toDatabaseError(q.lastError());
    if (findings == QStringList{QStringLiteral("ok")})
        return {};
    return findings;
}

QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw toDatabaseError(q.lastError(), values, sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw toDatabaseError(q.lastError(), values, sql);
    return q;
}

QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantMap &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw toDatabaseError(q.lastError(), values.values());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw toDatabaseError(q.lastError(), values.values());
    return q;
}

QVariant selectValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = execSql(db, sql, values);
    QVariant r;
    if (q.next())
        r = q.value(0);
    else if (q.lastError().isValid())
        throw toDatabaseError(q.lastError(), values);
    q.finish();
    return r;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    // Inside a transaction that is already open (a post inside a caller's transaction, or the
    // reverse) this one is a savepoint of it: undone alone, kept only if the outer one is.
    if (!sqlite3_get_autocommit(sqliteHandle(m_db))) {
        static int serial = 0;
        m_savepoint = QStringLiteral("kqz_sp%1").arg(++serial);
        execSql(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    }
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    QSqlQuery q(m_db);
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

void Transaction::commit()
{
    execSql(m_db, m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    m_open = false;
}

bool makePrivateDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString cur = target; !QFileInfo::exists(cur);) {
        missing.prepend(cur);
        const QString parent = QFileInfo(cur).path();
        if (parent == cur)
            break;
        cur = parent;
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &dir : std::as_const(missing))
        if (!QDir().mkdir(dir, ownerOnly) && !QFileInfo(dir).isDir())
            return false;
    return QFileInfo(target).isDir();
}

DirectoryFailure directoryFailureOf(int error)
{
    switch (error) {
    case 0:
        return DirectoryFailure::None;
    case EACCES:
    case EPERM:
        return DirectoryFailure::NoAccess;
    case EROFS:
        return DirectoryFailure::ReadOnlyDisk;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return DirectoryFailure::DiskFull;
    default:
        return DirectoryFailure::Other;
    }
}

DirectoryFailure probeWritableDirectory(const QString &directory, QString *why)
{
    // A file of our own is created and removed: only that tells a read-only disk or a directory
    // without the right to write apart from a writable one (the right alone does not: a
    // read-only mount grants it).
    const QByteArray probe = QFile::encodeName(QDir(directory).filePath(QStringLiteral(".morvik-proba-%1").arg(QCoreApplication::applicationPid())));
#ifdef Q_OS_WIN
    QFile f(QString::fromLocal8Bit(probe));
    if (!f.open(QIODevice::WriteOnly)) {
        if (why)
            *why = fileErrorText(f);
        return DirectoryFailure::Other;
    }
    f.close();
    f.remove();
    return DirectoryFailure::None;
#else
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(probe.constData());
        return probeWritableDirectory(directory, why);
    }
    if (fd < 0) {
        const int e = errno;
        if (why)
            *why = fileErrorText(e);
        return directoryFailureOf(e);
    }
    ::close(fd);
    ::unlink(probe.constData());
    return DirectoryFailure::None;
#endif
}

DataDirectoryLock::DataDirectoryLock(const QString &directory) : m_path(QDir(directory).filePath(lockFileName()))
{
#ifdef Q_OS_WIN
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age never makes the lock stale: the program may run for days. Only a holder that no
    // longer runs gives it up.
    m_lock->setStaleLockTime(0);
#endif
}

DataDirectoryLock::~DataDirectoryLock() { unlock(); }

#ifdef Q_OS_WIN

bool DataDirectoryLock::tryLock()
{
    if (m_lock->isLocked())
        return true;
    // QLockFile always removes its file: a holder that ends unclean on purpose leaves a mark
    // file beside it instead.
    const QString mark = m_path + QStringLiteral(".unclean");
    const bool existed = QFileInfo::exists(m_path) || QFileInfo::exists(mark);
    if (m_lock->tryLock(0)) {
        m_previousEndUnclean = existed;
        QFile::remove(mark);
        return true;
    }
    m_failure = m_lock->error() == QLockFile::LockFailedError ? DirectoryFailure::HeldElsewhere : DirectoryFailure::Other;
    return false;
}

void DataDirectoryLock::unlock()
{
    if (!m_lock->isLocked())
        return;
    if (!m_endsClean) {
        QFile mark(m_path + QStringLiteral(".unclean"));
        if (mark.open(QIODevice::WriteOnly))
            mark.close();
    }
    m_lock->unlock();
}

bool DataDirectoryLock::isLocked() const { return m_lock->isLocked(); }

bool DataDirectoryLock::isHeldElsewhere(const QString &directory)
{
    DataDirectoryLock probe(directory);
    if (probe.tryLock()) {
        probe.unlock();
        return false;
    }
    return probe.m_failure == DirectoryFailure::HeldElsewhere;
}

#else

// The lock is an advisory lock on the open lock file: the system drops it when the holder ends
// however it ends, so a lock file that no running program holds (empty, garbage, left by a
// killed program) is simply taken over.
bool DataDirectoryLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    m_failure = DirectoryFailure::None;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Whether the file was there before us tells how the holder before ended.
        bool existed = false;
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT)
                continue;   // removed by its holder meanwhile
        }
        if (fd < 0) {
            const int e = errno;
            m_error = fileErrorText(e);
            m_failure = directoryFailureOf(e);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            m_error = fileErrorText(e);
            m_failure = e == EWOULDBLOCK ? DirectoryFailure::HeldElsewhere : directoryFailureOf(e);
            return false;
        }
        // The holder before us may have removed the file between our open and our lock: the
        // lock counts only on the file that bears the name.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // Who holds it, for people who look; nothing depends on it, so a full disk may refuse it.
            const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                     QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(fd, 0) == 0) {
                const ssize_t written = ::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
                Q_UNUSED(written);
            }
            if (!existed) {
                // The file is the mark of this run until it ends in order: it must outlive a
                // loss of power.
                const int dir = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dir >= 0) {
                    ::fsync(dir);
                    ::close(dir);
                }
            }
            m_previousEndUnclean = existed;
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    m_failure = DirectoryFailure::Other;
    m_error = QStringLiteral("the lock file keeps changing");
    return false;
}

void DataDirectoryLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one takes a lock on a file that is going away. Left
    // behind, it tells the next holder that this one did not end in order.
    if (m_endsClean)
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool DataDirectoryLock::isLocked() const { return m_fd >= 0; }

bool DataDirectoryLock::isHeldElsewhere(const QString &directory)
{
    // Only looks: creates nothing and writes nothing.
    const QByteArray path = QFile::encodeName(QDir(directory).filePath(lockFileName()));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

#endif

QString DataDirectoryLock::filePath() const { return m_path; }

QString DataDirectoryLock::lockFileName() { return QStringLiteral("morvik.lock"); }

} // namespace kqz
