#include "journalfit.h"

#include "connection.h"
#include "databasefiles.h"
#include "durablefile.h"
#include "errors.h"
#include "pagesalvage.h"
#include "rollbackjournal.h"
#include "schemastatement.h"
#include "sqlhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace kqz {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// The shapes of the tables a schema names, with the schema table's own.
QList<TableShape> shapesOf(const QList<SchemaEntry> &schema)
{
    QList<TableShape> shapes;
    for (const SchemaEntry &e : schema) {
        if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        try {
            shapes << TableShape::fromCreateStatement(e.name, e.sql);
        } catch (const DatabaseError &) {
        }
    }
    shapes << schemaTableShape();
    return shapes;
}

bool isTable(const SchemaEntry &e) { return e.type == QLatin1String("table") && !e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

void removeTrial(const QString &trial)
{
    // Only this judgement's own names; a link at one of them is taken away as itself.
    QFile::remove(trial);
    for (const QString &suffix : databaseLogSuffixes())
        QFile::remove(trial + suffix);
}

JournalJudgement verdict(JournalJudgement::Verdict v, const QString &why = QString()) { return {v, why}; }

} // namespace

bool passesStartCheck(const QString &file, const QString &connection)
{
    bool sound = false;
    try {
        sound = quickCheck(openDatabaseFileReadOnly(connection, file)).isEmpty();
    } catch (const DatabaseError &) {
        sound = false;
    }
    closeDatabase(connection);
    return sound;
}

bool rollbackFitsFile(const QString &target, const QString &undone, const RollbackJournal &journal, QString *why, const SalvageControl &control)
{
    PageFile file, after;
    if (!file.open(target, nullptr) || !after.open(undone, nullptr))
        return true;
    // The write's own first page counts the same changes as the file, or one less when the write
    // was being committed.
    static const QByteArray format("SQLite format 3", 16);
    const auto headed = [](const PageFile &f) { return f.page(1) && std::memcmp(f.page(1), format.constData(), 16) == 0; };
    if (journal.pages.contains(1) && headed(file) && headed(after) && file.headerSound()) {
        const quint32 now = file.headerValue(24), before = after.headerValue(24);
        if (now != before && now != before + 1) {
            *why = QStringLiteral("njegova prva stran šteje %1 sprememb baze, baza pa %2").arg(before).arg(now);
            return false;
        }
    }
    QList<SchemaEntry> fileSchema, undoneSchema;
    if (!file.readSchema(fileSchema) || !after.readSchema(undoneSchema))
        return true;
    int common = 0, tables = 0;
    for (const SchemaEntry &u : std::as_const(undoneSchema)) {
        if (!isTable(u))
            continue;
        ++tables;
        const auto same = std::find_if(fileSchema.cbegin(), fileSchema.cend(), [&](const SchemaEntry &f) { return isTable(f) && f.name.compare(u.name, Qt::CaseInsensitive) == 0; });
        if (same == fileSchema.cend())
            continue;
        ++common;
        if (same->root == u.root)
            continue;
        // A table the write built anew has its new root on a page the undone file does not use
        // for a tree; one of another database has it where this file has another tree.
        const auto other = std::find_if(undoneSchema.cbegin(), undoneSchema.cend(), [&](const SchemaEntry &e) { return e.root == same->root; });
        if (other != undoneSchema.cend()) {
            *why = QStringLiteral("tabelo %1 postavi na stran %2, kjer ima baza tabelo %1, on pa %3").arg(u.name).arg(same->root).arg(other->name);
            return false;
        }
    }
    if (tables > 0 && common == 0 && std::any_of(fileSchema.cbegin(), fileSchema.cend(), isTable)) {
        *why = QStringLiteral("nobena tabela v njem ni tabela te baze");
        return false;
    }
    const PageSalvage before(file, shapesOf(fileSchema), fileSchema, control);
    const PageSalvage rolledBack(after, shapesOf(undoneSchema), undoneSchema, control);
    for (const SchemaEntry &u : std::as_const(undoneSchema)) {
        if (!isTable(u))
            continue;
        if (rolledBack.treeCrossed(u.name) > before.treeCrossed(u.name)) {
            *why = QStringLiteral("z njim bi drevo tabele %1 doseglo strani, ki niso njene (na njih so vrstice druge tabele ali jih ima drugo drevo)").arg(u.name);
            return false;
        }
        const bool inFile = std::any_of(fileSchema.cbegin(), fileSchema.cend(), [&](const SchemaEntry &f) { return isTable(f) && f.name.compare(u.name, Qt::CaseInsensitive) == 0; });
        if (inFile && rolledBack.treeDamaged(u.name) && !before.treeDamaged(u.name)) {
            *why = QStringLiteral("z njim bi bilo drevo tabele %1, ki je v bazi celo, poškodovano").arg(u.name);
            return false;
        }
    }
    return true;
}

QString journalTrialFile(const QString &databaseFile) { return databaseFile + QStringLiteral(".preskus-dnevnika"); }

JournalJudgement judgeRollbackJournal(const QString &databaseFile)
{
    using V = JournalJudgement::Verdict;
    const QString trial = journalTrialFile(databaseFile);
    // What a start killed in the middle of a judgement left.
    removeTrial(trial);
    const QString journalPath = databaseFile + QStringLiteral("-journal");
    if (fileKindAt(journalPath) != FileKind::Regular)
        return {};
    // Opened only when it is a regular file, without waiting on what may have been put at its
    // name since it was looked at, and never through a link.
    QFile journalFile(journalPath);
    QString why;
    if (!openOwnFileForReading(journalFile, &why))
        throw DatabaseError(QStringLiteral("Dnevnika %1 ni mogoče prebrati: %2").arg(native(journalPath), why));
    const qint64 size = journalFile.size();
    // The engine takes an empty journal, or one whose first byte is 0, for none: it neither plays
    // nor deletes it.
    char first = 0;
    if (size == 0 || !journalFile.getChar(&first) || first == 0)
        return {};
    // The journal may be as large as the file: it is read where it lies.
    const uchar *mapped = journalFile.map(0, size);
    if (!mapped)
        throw DatabaseError(QStringLiteral("Dnevnika %1 ni mogoče prebrati: %2").arg(native(journalPath), fileErrorText(journalFile)));
    const auto unmap = qScopeGuard([&] { journalFile.unmap(const_cast<uchar *>(mapped)); });
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);

    const RollbackJournal head = RollbackJournal::read(bytes, 512);
    if (!head.hot)
        return verdict(V::Unreadable, QStringLiteral("na njegovem začetku ni glave dnevnika"));
    // Read as the engine would play it: with the header's own page size, sector size and seed.
    const RollbackJournal journal = RollbackJournal::read(bytes, head.pageSize);
    if (!journal.whole)
        return verdict(V::Unreadable, QStringLiteral("njegovih zapisov ni mogoče prebrati celih s tem, kar pravi njegova glava (strani po %1 bajtov)")
                                          .arg(head.pageSize));
    const qint64 fileSize = fileKindAt(databaseFile) == FileKind::Regular ? QFileInfo(databaseFile).size() : 0;
    // The engine deletes a journal beside a file of no pages without reading it.
    if (fileSize == 0)
        return verdict(V::Foreign, QStringLiteral("baza nima nobene strani, v katero bi ga bilo mogoče prenesti"));
    if (journal.pages.isEmpty()) {
        // With no record the engine would only cut the file (or lengthen it) to the size the
        // header gives; the file of a write whose records never reached the journal has that
        // size already.
        if (qint64(journal.pagesBefore) * journal.pageSize != fileSize)
            return verdict(V::Unreadable, QStringLiteral("v njem ni nobenega zapisa, po njegovi glavi pa bi morala biti baza dolga %1 strani po %2 bajtov, "
                                                         "dolga pa je %3 bajtov")
                                              .arg(journal.pagesBefore)
                                              .arg(journal.pageSize)
                                              .arg(fileSize));
        return verdict(V::Own);
    }
    {
        PageFile file;
        if (file.open(databaseFile, nullptr) && file.pageSize() != journal.pageSize)
            return verdict(V::Foreign, QStringLiteral("njegove strani so velike %1 bajtov, strani baze pa %2").arg(journal.pageSize).arg(file.pageSize()));
    }

    // The write undone in a copy, as the engine would undo it in the file.
    const auto cleanUp = qScopeGuard([&] { removeTrial(trial); });
    QFile database(databaseFile);
    if (!openOwnFileForReading(database, &why) || !copyIntoNewFile(database, trial, &why))
        throw DatabaseError(QStringLiteral("Kopije baze %1 za preskus dnevnika ni mogoče narediti: %2").arg(native(trial), why));
    database.close();
    const bool soundAsItStands = passesStartCheck(trial, QStringLiteral("preskus-dnevnika"));
    if (!copyIntoNewFile(journalFile, trial + QStringLiteral("-journal"), &why))
        throw DatabaseError(QStringLiteral("Kopije dnevnika %1 za preskus ni mogoče narediti: %2").arg(native(trial + QStringLiteral("-journal")), why));
    sqlite3 *h = nullptr;
    // The trial copy was made new just now: a link put at its name since is not opened.
    bool played = sqlite3_open_v2(QFile::encodeName(trial).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK;
    QString engineWords;
    if (played) {
        try {
            treatSchemaAsData(h);
        } catch (const DatabaseError &) {
            played = false;
        }
    }
    played = played && sqlite3_exec(h, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!played && h)
        engineWords = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_close(h);
    played = played && fileKindAt(trial + QStringLiteral("-journal")) == FileKind::Missing;
    if (!played)
        return verdict(V::Unreadable, engineWords.isEmpty() ? QStringLiteral("program ga ne more uporabiti")
                                                            : QStringLiteral("program ga ne more uporabiti (%1)").arg(engineWords));
    if (soundAsItStands && !passesStartCheck(trial, QStringLiteral("preskus-dnevnika")))
        return verdict(V::Foreign, QStringLiteral("brez njega je baza brez napak, z njim bi bila poškodovana"));
    if (!rollbackFitsFile(databaseFile, trial, journal, &why, SalvageControl()))
        return verdict(V::Foreign, why);
    return verdict(V::Own);
}

QString setJournalAside(const QString &databaseFile)
{
    return setLogsAside(databaseFile, {QStringLiteral("-journal")}, QStringLiteral(".tuj-")).value(0);
}

QString foreignJournalText(const QString &databaseFile, const QString &setAside, const QString &why, const QString &around)
{
    return QStringLiteral("Ob podatkovni bazi%1%2%1je bil dnevnik nedokončanega zapisa, ki ne pripada tej bazi (%3), zato ni bil prenesen vanjo. "
                          "Baza je prebrana taka, kot je; dnevnik je shranjen kot%1%4.")
        .arg(around, native(databaseFile), why, native(setAside));
}

} // namespace kqz
