#include "U022Baze.h"

#include "U022Katalog.h"
#include "database.h"
#include "dialogs.h"
#include "durablefile.h"
#include "numbers.h"
#include "tables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringConverter>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace kqz {

const QString ImeBaze = QStringLiteral("MORVIK");

namespace {

std::function<void(const QString &)> &hook()
{
    static std::function<void(const QString &)> h;
    return h;
}

// While tables of the user's data are rebuilt at start, a small window says which table and how
// far, so that a long start is not taken for a program that hangs. Nothing else shows then: it
// is drawn between the steps of the copy, with no user input taken.
class RebuildWindow {
public:
    explicit RebuildWindow(int tables) : m_tables(tables) {}

    void table(const QString &fileName)
    {
        ++m_table;
        m_file = fileName;
        m_shownAt = -1;
    }

    void show(qint64 done, qint64 total)
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // at most a few times a second, always at a table's start and once its rows are in
        const bool edge = done == 0 || done == total;
        if (m_window && !edge && m_clock.isValid() && m_clock.elapsed() - m_shownAt < 200)
            return;
        if (!m_window)
            create();
        const QLocale &sl = sloveneLocale();
        m_label->setText(QStringLiteral("Tabela %1 se prenaša v novo obliko (%2. od %3).\n%4")
                             .arg(m_file)
                             .arg(m_table)
                             .arg(m_tables)
                             .arg(total == 0     ? QStringLiteral("Tabela nima zapisov.")
                                  : done >= total ? QStringLiteral("Vsi zapisi (%1) so preneseni, tabela se ureja.").arg(sl.toString(total))
                                                  : QStringLiteral("Prenesenih je %1 od %2 zapisov.").arg(sl.toString(done), sl.toString(total))));
        m_bar->setRange(0, int(std::min<qint64>(total, 1 << 30)));
        m_bar->setValue(int(std::min<qint64>(done, 1 << 30)));
        m_window->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_shownAt = m_clock.elapsed();
    }

private:
    void create()
    {
        m_clock.start();
        m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        m_window->setObjectName(QStringLiteral("FRM022Obnova"));
        m_window->setWindowTitle(QStringLiteral("Morvik2013 - priprava podatkov"));
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        auto *layout = new QVBoxLayout(m_window.get());
        auto *intro = new QLabel(QStringLiteral("Program prenaša podatke v novo obliko tabel. To lahko traja nekaj minut.\n"
                                                "Počakajte, da se prenos konča, in programa medtem ne zapirajte."),
                                 m_window.get());
        intro->setObjectName(QStringLiteral("lblUvod"));
        m_label = new QLabel(m_window.get());
        m_label->setObjectName(QStringLiteral("lblTabela"));
        m_bar = new QProgressBar(m_window.get());
        m_bar->setObjectName(QStringLiteral("pbPrenos"));
        m_bar->setMinimumWidth(420);
        m_bar->setTextVisible(false);
        layout->addWidget(intro);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
    }

    int m_tables = 0;
    int m_table = 0;
    QString m_file;
    std::unique_ptr<QWidget> m_window;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_clock;
    qint64 m_shownAt = -1;
};

// Creates the table, appends its built-in rows and writes its marker last.
void build(const QSqlDatabase &db, const CatalogueTable &t)
{
    createTable(db, t.definition);
    if (!t.builtInRows.isEmpty())
        insertRows(db, t.definition, t.builtInRows);
    if (hook())
        hook()(t.definition.name);
    writeMarker(db, t.definition.name, t.definition.marker);
}

// Rows that a rebuilt table did not take are written beside the database before the rebuild
// is committed, so that none is lost when the report cannot be written.
QString writeRefused(const QString &dataDir, const CatalogueTable &t, const QList<RefusedRow> &refused)
{
    const QString path = QDir(dataDir).filePath(t.definition.name + QStringLiteral("_zavrnjeni.txt"));
#ifdef Q_OS_WIN
    const QString eol = QStringLiteral("\r\n");
#else
    const QString eol = QStringLiteral("\n");
#endif
    QString text = refused.first().fields.join(QLatin1Char('\t')) + QStringLiteral("\tRazlog") + eol;
    for (const RefusedRow &r : refused)
        text += r.values.join(QLatin1Char('\t')) + QLatin1Char('\t') + r.reason + eol;
    // The program's own file: appended to, never through a link someone put at its name.
    QString why;
    if (!appendAndSync(path, text.toUtf8(), &why))
        throw Error(QStringLiteral("Zavrnjenih zapisov tabele %1 ni mogoče zapisati v %2: %3").arg(t.fileName, QDir::toNativeSeparators(path), why));
    return path;
}

// Whether the table holds exactly its built-in rows (the text of each value, an empty text and
// NULL alike), in key order.
bool holdsBuiltInRows(const QSqlDatabase &db, const CatalogueTable &t)
{
    QStringList columns;
    for (const FieldDef &f : t.definition.fields)
        columns << quoteIdentifier(f.name);
    QSqlQuery q = execSql(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(t.definition.name), columns.first()));
    const auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    qsizetype row = 0;
    for (; q.next(); ++row) {
        if (row >= t.builtInRows.size())
            return false;
        const QVariantList &expected = t.builtInRows.at(row);
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (text(q.value(int(c))) != text(expected.value(c)))
                return false;
    }
    return row == t.builtInRows.size();
}

// The tables, their indexes and triggers and their markers as the build finds them, read once: a
// table's check writes only that table, its objects and its marker.
struct Found {
    QSet<QString> tables;                 // lower case
    QHash<QString, TableMarker> markers;  // by lower-case table name
    QHash<QString, QList<SchemaObject>> objects; // indexes and triggers, by lower-case table name
    bool has(const QString &name) const { return tables.contains(name.toLower()); }
    std::optional<TableMarker> marker(const QString &name) const
    {
        const auto it = markers.constFind(name.toLower());
        return it == markers.constEnd() ? std::nullopt : std::optional<TableMarker>(*it);
    }
    QList<SchemaObject> objectsOf(const QString &name) const { return objects.value(name.toLower()); }
};

Found readFound(const QSqlDatabase &db)
{
    Found f;
    QSqlQuery schema = execSql(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')"));
    while (schema.next()) {
        const QString type = schema.value(0).toString();
        if (type == QLatin1String("table"))
            f.tables.insert(schema.value(1).toString().toLower());
        else if (!schema.value(3).isNull())
            f.objects[schema.value(2).toString().toLower()].append({type, schema.value(1).toString(), schema.value(3).toString()});
    }
    if (!f.has(markerTableName()))
        return f;
    QSqlQuery markers = execSql(db, QStringLiteral("SELECT table_name, version, description, locale FROM %1").arg(markerTableName()));
    while (markers.next()) {
        TableMarker m;
        m.version = markers.value(1).toInt();
        m.description = markers.value(2).isNull() ? QString() : markers.value(2).toString();
        m.locale = markers.value(3).toInt();
        // the first row of a name, as a lookup by name finds it
        const QString key = markers.value(0).toString().toLower();
        if (!f.markers.contains(key))
            f.markers.insert(key, m);
    }
    return f;
}

// Whether the start brings this table of the user's data to the current definition with its rows.
bool rebuildsKeepingRows(const CatalogueTable &t, const Found &found)
{
    if (t.rebuiltAtEveryStart || !t.holdsUserData() || !found.has(t.definition.name))
        return false;
    const std::optional<TableMarker> marker = found.marker(t.definition.name);
    return !marker || marker->version != t.definition.marker.version;
}

// A table's work runs in a transaction of its own, inside the one of the whole build: a table
// that fails is undone whole, the ones before it stay. `messages` receives what the user is told
// once the build is committed.
void check(const QSqlDatabase &db, const QString &dataDir, const CatalogueTable &t, const Found &found, QStringList &messages,
           std::optional<Transaction> &all, RebuildWindow &window)
{
    // The build's transaction begins with its first write: a start that changes nothing takes
    // no write lock.
    const auto begin = [&] {
        if (!all)
            all.emplace(db);
    };
    const QString &name = t.definition.name;
    if (t.rebuiltAtEveryStart) {
        // Built anew only when it differs from what the program brings: a start that changes
        // nothing writes nothing, so a nearly full disk does not stop it.
        if (found.has(name)) {
            const std::optional<TableMarker> marker = found.marker(name);
            const TableMarker &want = t.definition.marker;
            if (marker && marker->version == want.version && marker->description == want.description && marker->locale == want.locale &&
                outdatedObjects(t.definition, found.objectsOf(name)).isEmpty() && holdsBuiltInRows(db, t))
                return;
        }
        begin();
        Transaction tr(db);
        dropTable(db, name);
        build(db, t);
        tr.commit();
        return;
    }
    if (!found.has(name)) {
        begin();
        Transaction tr(db);
        build(db, t);
        tr.commit();
        return;
    }
    const std::optional<TableMarker> marker = found.marker(name);
    if (marker && marker->version == t.definition.marker.version) {
        // The same structure: only indexes or triggers that a build of another text made (or that
        // went missing) are made anew; the table and its rows stay as they are.
        const QList<SchemaObject> stored = found.objectsOf(name);
        if (outdatedObjects(t.definition, stored).isEmpty())
            return;
        begin();
        Transaction tr(db);
        renewObjects(db, t.definition, stored);
        if (hook())
            hook()(name);
        tr.commit();
        return;
    }
    if (!t.holdsUserData()) {
        // A code list comes back with its built-in rows only.
        begin();
        Transaction tr(db);
        dropTable(db, name);
        build(db, t);
        tr.commit();
        return;
    }
    // A table of the user's data is brought to the current definition with its rows.
    begin();
    Transaction tr(db);
    window.table(t.fileName);
    const QList<RefusedRow> refused = rebuildKeepingRows(db, t.definition, [&window](qint64 done, qint64 total) { window.show(done, total); });
    QString report;
    if (!refused.isEmpty())
        report = writeRefused(dataDir, t, refused);
    if (hook())
        hook()(name);
    writeMarker(db, name, t.definition.marker);
    tr.commit();
    if (!refused.isEmpty())
        messages << (QStringLiteral("Tabela %1 je bila prenesena v novo obliko, vendar %2 zapisov nove oblike ne ustreza in ni "
                                   "bilo prenesenih.\nZapisi so shranjeni v datoteki\n%3")
                        .arg(t.fileName)
                        .arg(refused.size())
                        .arg(QDir::toNativeSeparators(report)));
}

} // namespace

bool PripraviBaze(const QString &dataDir)
{
    if (dataDir.isEmpty())
        throw Error(QStringLiteral("Unable to create directory"));
    // The result does not matter here: a directory that is not there fails at the first table.
    makePrivateDirectory(dataDir);
    const QSqlDatabase db = openConnection(ImeBaze);
    // One transaction for the whole build, so that a first start waits for the disk once; each
    // table's work is a savepoint inside it.
    std::optional<Transaction> all;
    QStringList messages;
    const Found found = readFound(db);
    int rebuilt = 0;
    for (const CatalogueTable &t : SchemaCatalogue())
        rebuilt += rebuildsKeepingRows(t, found) ? 1 : 0;
    auto window = std::make_unique<RebuildWindow>(rebuilt);
    for (const CatalogueTable &t : SchemaCatalogue()) {
        try {
            check(db, dataDir, t, found, messages, all, *window);
        } catch (const Error &e) {
            // The failed table's own work is undone by now; the tables before it are kept. A
            // failure that took the whole transaction with it (a full disk) leaves nothing to keep.
            try {
                if (all)
                    all->commit();
            } catch (const Error &) {
            }
            if (const auto *d = dynamic_cast<const DatabaseError *>(&e))
                throw DatabaseError(QStringLiteral("Tabela %1: %2").arg(t.fileName, d->message()), d->code(), d->details());
            throw Error(QStringLiteral("Tabela %1: %2").arg(t.fileName, e.message()), e.className(), e.details());
        }
    }
    if (all)
        all->commit();
    window.reset();
    for (const QString &m : std::as_const(messages))
        showMessage(MessageKind::Warning, m);
    return true;
}

void SetTableBuildHook(std::function<void(const QString &table)> h) { hook() = std::move(h); }

} // namespace kqz
