#pragma once
// Tables of the engine layer: a table's definition (fields, indexes, schema marker), the
// statements that make it, its schema marker, and a rebuild that carries its rows over.
//
// How a definition is stored:
// - string(n) is TEXT(n) ordered by SL and is cut to n characters on every write path, also by
//   plain SQL: a trigger cuts what an INSERT or UPDATE stored, and turns '' into NULL, so an
//   empty required string counts as missing. float is REAL, integer INTEGER, date DATE holding
//   'YYYY-MM-DD', boolean BOOLEAN 0/1; the declared types tell the record layer each field's
//   type and size. The same trigger refuses a text that is no number in a number field instead
//   of letting the engine keep it as text.
// - The primary index is the table's PRIMARY KEY; every other index is named table + "_" +
//   its name (SQLite's index names are global); a case-insensitive index orders its strings
//   by SL_CI.
// - The schema marker (version, description, locale) of each table is a row of kqz_tables.

#include "database.h"
#include "records.h" // FieldType and FieldDef: one definition of a field for both layers

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace kqz {

enum class IndexKind { Primary, CaseInsensitive, Plain };

struct IndexDef {
    QString name;          // empty for the primary index
    QStringList fields;
    IndexKind kind = IndexKind::Plain;
};

struct TableMarker {
    int version = 0;
    QString description;
    int locale = 0;
};

struct TableDef {
    QString name;          // as stored; SQLite matches it without regard to case
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    TableMarker marker;

    const FieldDef *field(const QString &name) const; // by name, ignoring case
};

// A row that a rebuilt table would not take: its values as text, in the old field order, and
// the engine's reason.
struct RefusedRow {
    QStringList fields;
    QStringList values;
    QString reason;
};

// The table that holds the schema markers.
QString markerTableName();
QString indexName(const QString &table, const QString &index);

// One object of the database's schema: "table", "index" or "trigger", its name and the
// statement that creates it.
struct SchemaObject {
    QString type;
    QString name;
    QString sql;
};

// The table, its indexes and its triggers, in the order they are made.
QList<SchemaObject> schemaObjects(const TableDef &def);
// Their statements, in the same order.
QStringList createStatements(const TableDef &def);
// Whether two statements are the same apart from their blanks and line breaks (the engine keeps
// a statement's text as it was given).
bool sameStatement(const QString &a, const QString &b);

// How a fitting trigger tests a number field: with plain comparisons (what createStatements
// makes), or as earlier versions of the program made it: not at all (the first version fitted
// text fields alone), with the list of the types it takes, with a test of each type, or with the
// comparisons before they looked at -2^63. The list, the type tests and the comparisons refuse,
// cut and empty exactly the same values; the list costs the engine a temporary table every time
// the trigger runs. The comparisons without -2^63 also take that REAL in an integer field.
enum class FitTriggerForm { Comparisons, TypeList, TextOnly, TypeTests, ValueTests };
// The fitting triggers as every earlier version made them, the oldest first (text only, type
// list, type tests, comparisons without -2^63, comparisons in one update trigger), each version's
// insert and update trigger (none for a table the first version had nothing to fit in): a
// database that holds them is in the program's own form, only its triggers are due to be made
// anew.
QList<QStringList> formerFitTriggers(const TableDef &def);

// The indexes and triggers of the table as the database holds them.
QList<SchemaObject> storedObjects(const QSqlDatabase &db, const QString &table);
// The indexes and triggers of the definition that `stored` (what the database holds of the
// table) lacks or holds in another text, and the fitting triggers it holds that the program no
// longer makes (with no statement: they are only dropped).
QList<SchemaObject> outdatedObjects(const TableDef &def, const QList<SchemaObject> &stored);
// Makes those anew (each dropped first under its name; one without a statement is only dropped),
// without touching the table or its rows; raises DatabaseError and opens no transaction of its
// own, like the operations below. Answers whether there were any.
bool renewObjects(const QSqlDatabase &db, const TableDef &def, const QList<SchemaObject> &stored);

// The operations below raise DatabaseError. They open no transaction of their own: the
// caller runs each table's work in one (Transaction), its marker last.
void createTable(const QSqlDatabase &db, const TableDef &def);
void dropTable(const QSqlDatabase &db, const QString &name); // with its indexes, triggers and marker
bool tableExists(const QSqlDatabase &db, const QString &name);
QStringList tableNames(const QSqlDatabase &db);              // the program's tables, sorted
std::optional<TableMarker> readMarker(const QSqlDatabase &db, const QString &name);
void writeMarker(const QSqlDatabase &db, const QString &name, const TableMarker &marker);
// Appends rows, each giving every field in field order.
void insertRows(const QSqlDatabase &db, const TableDef &def, const QList<QVariantList> &rows);
// How far a rebuild is: rows copied of all the table holds (equal once the rows are in, while
// the indexes are made).
using RebuildProgress = std::function<void(qint64 done, qint64 total)>;
// Brings an existing table to the definition, keeping its rows: builds the new table beside
// it, copies every row field by field (by name; fields that no longer exist are left behind),
// then drops the old one. Every row is stored as the fitting trigger would store it (strings
// cut, '' as NULL) and keeps its rowid; rows that the new table refuses are returned, never
// dropped silently. Rows that surely fit go in one statement a step before the indexes and
// triggers are made; the others go one by one through the trigger. Writes no marker. A failure
// that is no row's (no memory, a disk error, a full disk) or that ended the transaction is
// raised as it is, never taken for a refused row; without a transaction of the caller's the
// rebuild runs in one of its own.
QList<RefusedRow> rebuildKeepingRows(const QSqlDatabase &db, const TableDef &def, const RebuildProgress &progress = {});

} // namespace kqz
