#pragma once
// The program's whole schema as its start builds it: every table of the catalogue with its
// built-in rows and, last, its marker (header only, for the tests and the benches alike); and the
// fitting triggers an earlier version made.

#include "U022Katalog.h"
#include "database.h"
#include "tables.h"

#include <QSqlDatabase>

namespace kqz::test {

inline void createCatalogueTables(const QSqlDatabase &db)
{
    for (const CatalogueTable &c : SchemaCatalogue()) {
        createTable(db, c.definition);
        if (!c.builtInRows.isEmpty())
            insertRows(db, c.definition, c.builtInRows);
        writeMarker(db, c.definition.name, c.definition.marker);
    }
}

// Gives every table of the catalogue the fitting triggers that an earlier version of the program
// made (an index of formerFitTriggers(), 0 the oldest, -1 the last) in place of the ones it has.
inline void installEarlierFitTriggers(const QSqlDatabase &db, int version)
{
    Transaction t(db);
    for (const CatalogueTable &c : SchemaCatalogue()) {
        for (const SchemaObject &o : storedObjects(db, c.definition.name))
            if (o.type == QLatin1String("trigger"))
                execSql(db, QStringLiteral("DROP TRIGGER %1").arg(quoteIdentifier(o.name)));
        const QList<QStringList> former = formerFitTriggers(c.definition);
        for (const QString &sql : former.at(version < 0 ? former.size() + version : version))
            execSql(db, sql);
    }
    t.commit();
}

} // namespace kqz::test
