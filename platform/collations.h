#pragma once
// The text collations SL and SL_CI of every connection.
//
// Text order: the collations SL (collation order, case as the tie-break) and SL_CI (collation
// order only) are not written here. The routines that define the order live above this layer;
// they are handed in with setTextCollations() before the first connection opens, so that every
// program registers the same code on every connection and lists and incremental search agree.

#include <QChar>
#include <QtGlobal>

namespace kqz {

// Compares two UTF-16 texts: negative, 0 or positive.
using TextCompare = int (*)(const QChar *a, qsizetype na, const QChar *b, qsizetype nb);

// Installs the code behind SL and SL_CI and the version of the order they give. A connection
// cannot be opened before this was done.
//
// An index over text holds its entries in the order of the code that built it. The database
// file keeps that order's version in SQLite's user_version (nothing else uses it): when a file
// is opened whose version differs, its SL and SL_CI indexes are rebuilt (REINDEX) and the
// version stored, in one transaction, before anything reads them. A file opened read-only, or
// that cannot be written, is left as it is; a rebuild that fails raises DatabaseError and the
// connection is not opened.
void setTextCollations(TextCompare sl, TextCompare slCi, int orderVersion);
bool textCollationsSet();

} // namespace kqz
