#pragma once
// The program's whole schema as its start builds it: every table of the catalogue with its
// built-in rows and, last, its marker (header only, for the tests and the benches alike).

#include "U022Katalog.h"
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

} // namespace kqz::test
