#pragma once
// The repair as Tavra runs it on one data directory, for the benchmarks that link Tavra: the
// tables the file names (read from its pages when its schema cannot be read), each repaired and
// opened once, then the whole file. A table that cannot be repaired is printed and passed over.

#include "F015TVRA.h"
#include "errors.h"
#include "tablerepair.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace kqz::bench {

inline void repairAsTavra(const QString &dir)
{
    TableRepair t1(dir);
    t1.KnownTables = knownTables();
    QStringList tables;
    try {
        tables = t1.tables();
    } catch (const DatabaseError &) {
        t1.close();
        t1.salvageFromPages();
        tables = t1.tables();
    }
    t1.close();
    for (const QString &table : std::as_const(tables)) {
        try {
            t1.repair(table);
            t1.openAndClose(table);
        } catch (const DatabaseError &e) {
            std::printf("    table %s: %s\n", qPrintable(table), qPrintable(e.message()));
        }
        t1.close();
    }
    t1.repairWholeFile();
}

} // namespace kqz::bench
