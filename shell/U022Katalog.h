#pragma once
// The catalogue of the main database: the 37 tables in the order the schema builder checks
// them, each with its fields, indexes, schema marker and, for the code lists and the hints
// table, the rows built into it. Everything that creates, checks or fills a table reads it
// from here.

#include "tables.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace kqz {

struct CatalogueTable {
    QString fileName;                 // "poknacrt.dat"; the table is named without ".dat"
    TableDef definition;
    QList<QVariantList> builtInRows;  // every field in field order, keys 1, 2, 3, ...
    bool rebuiltAtEveryStart = false; // the hints table

    // Registers, income and withdrawal tables hold the user's rows; the others are code lists.
    bool holdsUserData() const { return builtInRows.isEmpty(); }
};

// The tables in check order.
const QList<CatalogueTable> &SchemaCatalogue();
// By file name or table name, ignoring case; nullptr when there is none.
const CatalogueTable *FindCatalogueTable(const QString &name);

} // namespace kqz
