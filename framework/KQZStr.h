#pragma once
// String routines of the delivery writers and the SQL clause merge, and the collation by which
// lists sort and search. The collation here is the one piece of code behind the list windows'
// incremental search and the database's SL and SL_CI collations, so the two always agree.

#include <QString>

namespace kqz {

struct TNotacija {
    QString TranslateFrom;
    QString TranslateTo;
    QString Ignored;
    QString Order;
};

// Makes a copy of the alternative table (1) or of the default table (any other number) current.
void SelectNotation(int table);

QString DeleteFirst(const QString &sub, const QString &text);
QString TrimCharLeft(const QString &text, QChar c);
QString TrimCharRight(const QString &text, QChar c);
QString CollapseChar(const QString &text, QChar c);
QString NotationKey(const QString &text);
int CompareNotationChar(const QString &a, const QString &b);
int CompareNotation(const QString &a, const QString &b);
// The same order on UTF-16 text, without building keys (for the database collations).
int CompareNotation(const QChar *a, qsizetype na, const QChar *b, qsizetype nb);
bool IsNonNegativeNumber(const QString &text);
bool IsAllDigits(const QString &text);
QString PadRight(const QString &text, int width, QChar fill);
QString PadLeft(const QString &text, int width, QChar fill);
QString DeleteAll(const QString &text, const QString &sub);

// The version of the current table's order. It is raised whenever a character changes its
// place, so that a database rebuilds the indexes it built with an earlier order.
int NotationOrderVersion();

// The database's SL order: the collation, then case (exact text) as the tie-break.
int CompareNotationCaseTieBreak(const QChar *a, qsizetype na, const QChar *b, qsizetype nb);

} // namespace kqz
