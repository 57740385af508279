#pragma once
// Merges criterion condition lines ("WHERE VIR.LL='2013'") into the SQL text of a query, each
// into the clause it names, creating the clause where the text lacks it.

#include <QString>
#include <QStringList>

namespace kqz {

enum ClauseKindNumber { ClauseNone = 0, ClauseSelect = 1, ClauseFrom = 2, ClauseWhere = 3, ClauseOrderBy = 4, ClauseGroupBy = 5 };

void MergeSql(const QStringList &conditions, QStringList &sql);
bool ClauseKind(const QString &line, int &kind);
QString StripClauseKeyword(const QString &line, int kind);
QString TrimConnectors(const QString &line);

} // namespace kqz
