#pragma once
// The registers on a database built by the program's own schema builder, with the error list
// and the register windows created as at start-up. Test support only.

#include "testenv.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace kqz::test {

struct RegisterFixture {
    RegisterFixture();
    ~RegisterFixture();

    QSqlDatabase db();
    // A payer ("P") or taxpayer ("Z") with the next key; answers the key.
    double addPerson(const QString &pf, const QString &name, const QString &surname, const QString &davSt,
                     const QString &matSt = QString(), const QVariant &davcna = QVariant());
    double addCommunity(const QString &name, const QString &kmgMid);
    // A row of an income or withdrawal table with the given columns; every other required
    // column gets a harmless value.
    void addRow(const QString &table, const QVariantMap &values);
    int count(const QString &table);
    // The persons' surnames (taxpayers) or names (payers) as stored, in key order.
    QStringList names(const QString &pf);

    // The next showing of the error list is recorded into `lists` and answered ("&Da" 1, "&Ne" or
    // closed 2).
    void expectErrorList(int result = 2);
    // The error list's lines as they stand now (not shown), and clears it.
    QStringList pendingLines();

    TestEnvironment env;
    QStringList lists;
};

} // namespace kqz::test
