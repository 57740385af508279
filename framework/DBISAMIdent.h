#pragma once
// Identity allocation: the key of a new row, computed when the row is posted. Every data
// module owns one allocator and calls AssignIdent from its before-post handler when the row's
// key is null or 0.
//
// Kinds (Vrstaidenta): 0 the last key + 1 (1 in an empty table), 1 the first key - 1 (-1),
// 2 the larger of the two outward (1), 3 the counter of the sequence table SEKVENCA + 1, stored
// back. Kinds 0-2 read the committed keys without a lock; kind 3 serialises through the write
// lock of its one UPDATE.

#include "errors.h"

#include <QObject>
#include <QString>

namespace kqz {

class DataSet;

class EDBISAMIdent : public Error {
public:
    explicit EDBISAMIdent(QString message) : Error(std::move(message), QStringLiteral("EDBISAMIdent")) {}
};

class TDBISAMIdent : public QObject {
    Q_OBJECT
public:
    explicit TDBISAMIdent(QObject *owner = nullptr);

    int Vrstaidenta = 0;
    QString StolpecSekvence = QStringLiteral("SKV");
    // The database of the sequence table when NextFromSequence is called on its own; AssignIdent
    // uses the connection of the table it is given.
    QString DatabaseName = QStringLiteral("MORVIK");

    // Computes a key by Vrstaidenta, stores it in the key field of the table's current row and
    // returns it. An empty key field name means "ID_" + the table name.
    double AssignIdent(DataSet *table, const QString &keyField);
    double NextAbove(DataSet *table, const QString &keyField);
    double NextBelow(DataSet *table, const QString &keyField);
    double NextOutside(DataSet *table, const QString &keyField);
    // Three attempts in a row; then the question whether to try again.
    double NextFromSequence();

private:
    double nextFromSequence(const QString &connection);
    double sequenceAttempt(const QString &connection);
};

} // namespace kqz
