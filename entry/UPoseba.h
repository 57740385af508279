#pragma once
// The person lookup: checks of tax and registration numbers, payers and taxpayers found by their
// tax number, and a missing person created through the register's entry window. Every window
// that enters persons owns one. The checks write into the error list and answer false; they
// never raise. Numbers reach the database only as bound values.

#include <QObject>
#include <QString>

namespace kqz {

class TPoseba : public QObject {
    Q_OBJECT
public:
    explicit TPoseba(QObject *owner = nullptr);

    // The database the lookups run on (the windows pass "MORVIK").
    void SetBaza(const QString &database);
    QString Baza() const { return m_baza; }

    // The check-digit rules alone: eight digits weighted 8..2, seven digits weighted 7..2.
    static bool DavStVeljavna(const QString &davSt);
    static bool MatStVeljavna(const QString &matSt);

    // Empty passes; a payer needs a valid number.
    bool PreveriDavStIzp(const QString &davSt);
    // Empty and "00000000" (a non-resident) pass.
    bool PreveriDavStZav(const QString &davSt);
    bool PreveriRezidentDavSt(const QString &davSt, const QString &rezident);
    bool PreveriOdbitekTujina(const QString &vrednost, const QString &rezident);
    // A wrong registration number is only a warning.
    bool PreveriMatSt(const QString &matSt);

    // The key of the payer (taxpayer) with this tax number; 0 when there is none, unless `vprasaj`
    // offers to create one. Taxpayers: "00000000" and an empty number give 0 without a query.
    double PoisciIzp(const QString &davSt, bool vprasaj);
    double PoisciZav(const QString &davSt, bool vprasaj);
    double VprasajNovIzp(const QString &davSt);
    double VprasajNovZav(const QString &davSt);
    // Opens the register's entry window on a new person with the tax number filled in; the key
    // of the person saved there, or 0 when nothing was saved.
    double NovIzp(const QString &davSt);
    double NovZav(const QString &davSt);

    // True (and an error in the list) when another payer (taxpayer) has this tax number; the
    // person with the key `razen` does not count. "00000000" is never a taxpayer's duplicate.
    bool IzpDavStObstaja(const QString &davSt, double razen = 0);
    bool ZavDavStObstaja(const QString &davSt, double razen = 0);
    // True (and a warning) when another payer has this registration number.
    bool MatStObstaja(const QString &matSt, double razen = 0);

private:
    double findPerson(const QString &column, const QString &value, const QString &pf, double razen);
    QString m_baza = QStringLiteral("MORVIK");
};

} // namespace kqz
