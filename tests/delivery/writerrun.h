#pragma once
// Writes a delivery file as the delivery command does: the criterion's lines merged into the
// writer's query, the query opened, the file written, the query closed and its text put back.
// Test support only.

#include "U022Pisec.h"
#include "Uzlijsql.h"

namespace kqz::test {

inline int writeWithCriterion(TDM022Pisec &writer, const QStringList &conditions, const QString &file, int payer = 0)
{
    DataSet &q = writer.QVdh;
    const QStringList designed = q.SQL;
    MergeSql(conditions, q.SQL);
    auto restore = [&] {
        q.close();
        q.SQL = designed;
    };
    int n = -1;
    try {
        q.open();
        n = writer.PripraviDatoteko(q, file, payer);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return n;
}

} // namespace kqz::test
