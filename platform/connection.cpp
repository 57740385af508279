#include "connection.h"

#include "collations.h"
#include "databasefiles.h"
#include "databaseinternal.h"
#include "durablefile.h"
#include "schemastatement.h"
#include "sqlhelpers.h"
#include "statementjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <mutex>

namespace kqz {

namespace {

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
    // Pure functions of their argument: a file's index or view may use them also on a connection
    // that treats the file's schema as data.
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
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

} // namespace

QString databaseFileName() { return QStringLiteral("morvik.db"); }

QStringList connectionPragmas()
{
    // Text is held as UTF-16, as Qt and the collations use it (takes effect on a new file only).
    // One consistent file for the archiver: a rollback journal that is deleted at commit.
    return {QStringLiteral("PRAGMA encoding = 'UTF-16le'"), QStringLiteral("PRAGMA journal_mode = DELETE"),
            QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA foreign_keys = OFF")};
}

QSqlDatabase openDatabase(const QString &connectionName, const QString &directory)
{
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        throw DatabaseError(QStringLiteral("Directory '%1' does not exist").arg(QDir::toNativeSeparators(directory)));
    return openDatabaseFile(connectionName, QDir(directory).filePath(databaseFileName()));
}

namespace {

// The engine opens the file and each of its logs it finds for reading: something other than a
// file at one of those names (a pipe would never answer) is refused before it is touched.
void refuseWhatIsNoFile(const QString &filePath)
{
    const DatabaseFiles files = inspectDatabaseFiles(filePath);
    if (!files.usable())
        throw DatabaseError(files.refusal(QStringLiteral(" ")), SQLITE_CANTOPEN);
}

QSqlDatabase connect(const QString &connectionName, const QString &filePath, bool readOnly)
{
    installStatementJournal();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const DatabaseError e = toDatabaseError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        // The engine takes only files at its names: what was put at one since it was looked at
        // is named.
        refuseWhatIsNoFile(filePath);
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
        refuseWhatIsNoFile(filePath);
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
    refuseWhatIsNoFile(filePath);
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
    refuseWhatIsNoFile(filePath);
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

} // namespace kqz
