// Feeds arbitrary bytes to the page reader as a database file: its header and page size, the
// schema, the free-page list, the indexes and the rows of every table, by the schema the
// bytes hold and by shape alone, as Tavra reads a file the engine cannot.

#include "U022Katalog.h"
#include "pagesalvage.h"
#include "tables.h"

#include <QList>

using namespace kqz;

namespace {

QList<TableShape> programShapes()
{
    QList<TableShape> shapes;
    for (const QString &name : {QStringLiteral("virdoh"), QStringLiteral("posebe"), QStringLiteral("VirOdiv")}) {
        const TableDef &def = FindCatalogueTable(name)->definition;
        shapes << TableShape::fromCreateStatement(def.name, createStatements(def).first());
    }
    TableShape schema = TableShape::fromCreateStatement(
        QStringLiteral("zgradba"), QStringLiteral("CREATE TABLE zgradba (type TEXT, name TEXT, tbl_name TEXT, rootpage INTEGER, sql TEXT)"));
    schema.name = QStringLiteral("sqlite_schema");
    schema.keepRows = false;
    shapes << schema;
    return shapes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<TableShape> shapes = programShapes();
    PageFile file;
    if (!file.read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), nullptr))
        return 0;
    QList<SchemaEntry> schema;
    const bool schemaRead = file.readSchema(schema);
    QSet<qint64> free;
    file.freePages(free);
    for (const SchemaEntry &e : std::as_const(schema))
        if (e.type == QLatin1String("index"))
            file.indexEntries(e.root);
    for (qint64 n = 1; n <= std::min<qint64>(file.pageCount(), 64); ++n) {
        QList<SalvageRow> rows;
        qint64 cut = 0;
        file.leafRows(n, rows, &cut);
        file.indexEntries(n);
    }
    const auto use = [&](PageSalvage &&s) {
        qint64 n = s.pagesLeftOut() + s.rowsLeftOut() + s.pagesPlaced() + s.findings().size();
        for (const TableShape &t : shapes) {
            n += s.rowCount(t.name) + s.rowsCut(t.name) + s.chainsShared(t.name) + s.indexedCount(t.name) + s.treeDamaged(t.name);
            // The rows come back as the first pass counted them, and hold no more bytes than
            // the file: no page is read for two rows.
            qint64 rows = 0, bytes = 0;
            s.readRows(t.name, [&](const QList<SalvageRow> &page) {
                rows += page.size();
                for (const SalvageRow &r : page)
                    for (const SalvageValue &v : r.values)
                        bytes += v.bytes.size();
                return true;
            });
            if (rows != s.rowCount(t.name) || bytes > qint64(size))
                __builtin_trap();
        }
        return n;
    };
    if (schemaRead)
        use(PageSalvage(file, shapes, schema));
    use(PageSalvage(file, shapes, {}));
    return 0;
}
