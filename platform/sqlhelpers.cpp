/*
 * Runs SQL on an SQLite connection through Qt and turns each failed prepare or exec into a thrown
 * DatabaseError, whose message is chosen from the SQLite result code and text. Lock failures, NOT
 * NULL failures and datatype mismatches get their own wording; for a mismatch the offending bound
 * value is found from the statement's SQL. Engine failures a user meets get a Slovene sentence.
 * Alongside sit quoting helpers, the engine's temporary directory, a free-space test that tells
 * whether a refused write was not caused by a full disk, a quick integrity check, and a
 * Transaction that begins immediately or becomes a savepoint when one is already open.
 */
#include "sqlhelpers.h"

#include "connection.h"
#include "databaseinternal.h"
#include "givingway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <sqlite3.h>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <utility>

namespace kqz {

namespace {

// True when the value's trimmed text parses as a double, which keeps number-like strings out of
// the candidates for a rejected value.
bool convertsToNumber(const QVariant &v)
{
    bool ok = false;
    v.toString().trimmed().toDouble(&ok);
    return ok;
}

// Drops the first and last character when the name starts with ", [ or `, so "Qty" or [Qty] gives
// Qty.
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
    // Only placeholders are counted, so a column given a literal has no bound value and yields -1.
    // For example, with INSERT INTO t (a, b, c) VALUES (?, 0, ?), column c: a counts one mark, b
    // has none, so c is bound value 1.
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
    // UPDATE form: the column must follow whitespace, a comma or a quote and be set to ?. Its
    // index is the number of ? before the match, so in "UPDATE t SET a = ?, b = ? WHERE id = ?"
    // column b is value 1.
    const QRegularExpression set(QStringLiteral("[\\s,\"]%1\"?\\s*=\\s*\\?").arg(QRegularExpression::escape(column)),
                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch u = set.match(sql);
    return u.hasMatch() ? sql.left(u.capturedStart()).count(QLatin1Char('?')) : -1;
}

} // namespace

// Embedded double quotes are doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString r = name;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// Embedded single quotes are doubled: O'Neil becomes 'O''Neil'.
QString quoteLiteral(const QString &text)
{
    QString r = text;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

DatabaseError toDatabaseError(const QSqlError &error, const QVariantList &values, const QString &sql)
{
    // The native code is SQLite's extended code, and its low byte is the primary code:
    // SQLITE_CONSTRAINT_NOTNULL, 1299, masks to 19, SQLITE_CONSTRAINT.
    const int code = error.nativeErrorCode().toInt();
    const int primary = code & 0xff;
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    // The column is what follows the last dot, so "NOT NULL constraint failed: items.qty" gives
    // qty.
    const auto column = [&text] { return text.mid(text.lastIndexOf(QLatin1Char('.')) + 1).trimmed(); };

    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        // The pending note is taken and cleared on every busy or locked error, so it explains only
        // one failure; only SQLITE_BUSY puts it in the message.
        const QString unexplained = std::exchange(t_unexplainedLock, QString());
        if (primary == SQLITE_BUSY && !unexplained.isEmpty())
            return DatabaseError(unexplainedLockText(unexplained), code, text);
        return DatabaseError(QStringLiteral("Record locked by another user"), code);
    }
    // Either the extended code or the message prefix is enough to recognise the case.
    if (code == SQLITE_CONSTRAINT_NOTNULL || text.startsWith(QLatin1String("NOT NULL constraint failed: ")))
        return DatabaseError(QStringLiteral("Field '%1' must have a value").arg(column()), code);
    if (code == SQLITE_CONSTRAINT_DATATYPE || text.startsWith(QLatin1String("cannot store "))) {
        QString bad;
        // First the value bound to the named column. Failing that, the only bound string that does
        // not read as a number. Otherwise the value is left empty.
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
        // The message says integer only when the engine's text names an INTEGER or INT column, and
        // floating point otherwise.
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
    // Masking makes extended codes such as an I/O write error share their primary code's text. An
    // empty result tells callers there is no Slovene wording.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Na disku ni več prostora za podatke.");
    case SQLITE_NOMEM:
        return QStringLiteral("Programu je zmanjkalo pomnilnika.");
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

// Turns the sentence into a clause for use inside another sentence: no final full stop, lower-case
// first letter, and the engine's text in brackets. SQLITE_FULL with "database or disk is full"
// gives "na disku ni več prostora za podatke (database or disk is full)".
QString engineReason(int code, const QString &engineText)
{
    QString reason = engineFailureText(code);
    if (reason.isEmpty())
        reason = QStringLiteral("Podatkovna baza je javila napako.");
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    reason[0] = reason.at(0).toLower();
    return engineText.isEmpty() ? reason : reason + QStringLiteral(" (") + engineText + QLatin1Char(')');
}

QString engineTemporaryDirectory()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    // the engine's own order: its setting, its variable, the system's, then the usual places
    QList<QByteArray> candidates;
    if (sqlite3_temp_directory)
        candidates << QByteArray(sqlite3_temp_directory);
    candidates << qgetenv("SQLITE_TMPDIR") << qgetenv("TMPDIR") << QByteArray("/var/tmp") << QByteArray("/usr/tmp") << QByteArray("/tmp");
    for (const QByteArray &c : std::as_const(candidates)) {
        struct stat st;
        // A candidate counts only if it is non-empty, exists, is a directory, and can be written
        // and entered; when none does, the current directory is used.
        if (!c.isEmpty() && ::stat(c.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(c.constData(), W_OK | X_OK) == 0)
            return QFile::decodeName(c);
    }
    return QDir::currentPath();
#endif
}

namespace {
// A function-local holder; once a probe is set, it replaces QStorageInfo for every free-space
// query.
std::function<qint64(const QString &)> &freeBytesProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

qint64 freeBytes(const QString &directory)
{
    if (freeBytesProbe())
        return freeBytesProbe()(directory);
    const QStorageInfo disk(directory);
    // -1 when the disk cannot be queried, which is always below the thresholds, so no room is
    // claimed.
    return disk.isValid() ? disk.bytesAvailable() : -1;
}
} // namespace

void setFreeBytesProbe(std::function<qint64(const QString &)> probe) { freeBytesProbe() = std::move(probe); }

QString refusedWithRoomText(const QString &dataDirectory, const QString &engineText)
{
    // After the failure the engine has given back what the statement wrote, so the room now is
    // the room it had: enough for the largest statement (a table copied anew, its journal) is
    // taken as proof that the disk was not full.
    constexpr qint64 margin = 16 * 1024 * 1024;
    // A missing database file has size 0. A 100 MiB file needs 216 MiB free in the data folder and
    // 116 MiB in the temporary folder; below either, an empty string means room was not proven.
    const qint64 file = QFileInfo(QDir(dataDirectory).filePath(databaseFileName())).size();
    const qint64 data = freeBytes(dataDirectory), temp = freeBytes(engineTemporaryDirectory());
    if (data < 2 * file + margin || temp < file + margin)
        return QString();
    return QStringLiteral("Podatkovna baza je zavrnila zapis v mapo s podatki\n%1\nz besedami »%2«, čeprav je na disku dovolj prostora.\n"
                          "Vzrok ni poln disk, zato sproščanje prostora ne pomaga.")
        .arg(QDir::toNativeSeparators(dataDirectory), engineText);
}

QStringList quickCheck(const QSqlDatabase &db)
{
    // The engine reports at most 20 findings. A lone "ok" means none, and the empty list is what
    // callers get then.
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

// Values are bound by position in list order on a forward-only query. The SQL goes into the error
// so a datatype failure can name the offending value.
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

// Named binding adds the leading colon when a key lacks it. The SQL is not passed on, so a
// datatype failure can only find its value among the unique non-numeric strings.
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

// The statement is prepared once; failure to prepare throws from the constructor.
PreparedStatement::PreparedStatement(const QSqlDatabase &db, const QString &sql) : m_query(db), m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw toDatabaseError(m_query.lastError(), {}, sql);
}

// Rebinds by position on each call and returns the same query object, so its rows must be read
// before the next exec.
QSqlQuery &PreparedStatement::exec(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw toDatabaseError(m_query.lastError(), values, m_sql);
    return m_query;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. finish()
// frees the statement before returning.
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
        // A counter shared by all transactions, never reset, so each savepoint name is unique.
        static int serial = 0;
        m_savepoint = QStringLiteral("kqz_sp%1").arg(++serial);
        execSql(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        // IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the
        // first write.
        execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    }
    m_open = true;
}

Transaction::~Transaction()
{
    // Reached without commit, or after a commit that threw; the work is then undone. Results of
    // these statements are not checked, so the destructor never throws.
    if (!m_open)
        return;
    QSqlQuery q(m_db);
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        // Rolling back to the savepoint undoes its work, and releasing it removes it so the outer
        // transaction continues without it.
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

void Transaction::commit()
{
    // Only when this succeeds is m_open cleared; a throwing commit leaves the rollback to the
    // destructor.
    execSql(m_db, m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    m_open = false;
}

} // namespace kqz
