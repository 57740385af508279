/*
 * Checks and looks up persons of the register for the entry windows. The number checks run a
 * modulo-11 check digit over the leading digits and report a failure to the shared error list, as
 * an error or, for registration numbers, as a warning. Lookups query POSEBE by a bound number and
 * the PF column ("P" for payers, "Z" for taxpayers) and give a key, or 0 for nobody. When nobody
 * is found and the caller allows asking, a confirmation opens the register's new-record window,
 * with the tax number preset in the data module only while that window is shown.
 */
#include "UPoseba.h"

#include "D022Osebe.h"
#include "F022DOsebe.h"
#include "F022Napake.h"
#include "F022SOsebe.h"
#include "U022Evidence.h"
#include "database.h"
#include "dialogs.h"

#include <QScopeGuard>

#include <array>
#include <functional>

namespace kqz {

namespace {

// Seven weights for an eight-digit tax number and six for a seven-digit registration number; the
// array size N fixes the expected length at N + 1.
constexpr std::array<int, 7> kDavStUtezi{8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 6> kMatStUtezi{7, 6, 5, 4, 3, 2};

// This number fails the check-digit rule (its weighted sum is 0), so the taxpayer checks must
// accept it before that rule runs.
const QString kNerezident = QStringLiteral("00000000");

// Only ASCII 0-9 count, so any other digit character is refused before digitValue is used.
bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The weighted sum of the leading digits modulo 11: 0 makes the number invalid, 1 asks for the
// check digit 0, any other remainder r for 11 - r.
template <std::size_t N>
bool checkDigitMatches(const QString &number, const std::array<int, N> &weights)
{
    // Example: for "12345679" the sum is 1*8+2*7+3*6+4*5+5*4+6*3+7*2 = 112, 112 % 11 = 2, the
    // check is 11 - 2 = 9, and it matches the last digit.
    if (number.size() != qsizetype(N + 1) || !allDigits(number))
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += number.at(qsizetype(i)).digitValue() * weights[i];
    const int r = sum % 11;
    if (r == 0)
        return false;
    const int check = r == 1 ? 0 : 11 - r;
    return number.at(qsizetype(N)).digitValue() == check;
}

void napaka(const QString &text) { FRM022Napake->DodajNapako(text); }
void opozorilo(const QString &text) { FRM022Napake->DodajOpozorilo(text); }

// The register's windows opened on a new person with the tax number waiting in the data module.
double newPerson(TFRM000Sxxx *list, TFRM000Dxxx *entry, const std::function<void(const QString &)> &preset, const QString &davSt)
{
    // preset runs before the guard exists, so when it throws for a missing data module nothing is
    // cleared and no window opens.
    preset(davSt);
    // the number belongs to this showing only
    auto forget = qScopeGuard([&] { preset(QString()); });
    // The guard clears the preset number on a normal return and on an exception alike, so a later
    // new record does not start with it.
    return OdpriNovZapis(list, entry);
}

} // namespace

TPoseba::TPoseba(QObject *owner) : QObject(owner) {}

void TPoseba::SetBaza(const QString &database) { m_baza = database; }

bool TPoseba::DavStVeljavna(const QString &davSt) { return checkDigitMatches(davSt, kDavStUtezi); }

bool TPoseba::MatStVeljavna(const QString &matSt) { return checkDigitMatches(matSt, kMatStUtezi); }

bool TPoseba::PreveriDavStIzp(const QString &davSt)
{
    // An empty number passes; whether one is required is the caller's concern.
    if (davSt.isEmpty() || DavStVeljavna(davSt))
        return true;
    napaka(QStringLiteral("Nepravilna davčna številka!"));
    return false;
}

bool TPoseba::PreveriDavStZav(const QString &davSt)
{
    // The non-resident number must be accepted before the check digit, which it would fail.
    if (davSt.isEmpty() || davSt == kNerezident || DavStVeljavna(davSt))
        return true;
    napaka(QStringLiteral("Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!"));
    return false;
}

bool TPoseba::PreveriRezidentDavSt(const QString &davSt, const QString &rezident)
{
    // Only the resident code "R" together with the non-resident number is refused.
    if (davSt == kNerezident && rezident == QLatin1String("R")) {
        napaka(QStringLiteral("Nepravilna davčna številka za vnos podatkov REZIDENTA!"));
        return false;
    }
    return true;
}

bool TPoseba::PreveriOdbitekTujina(const QString &vrednost, const QString &rezident)
{
    // The comparison is textual: for a non-resident only the exact text "0" passes, so "0,00" is
    // reported.
    if (rezident == QLatin1String("N") && vrednost != QLatin1String("0")) {
        napaka(QStringLiteral("Vrednost polja Odbitek davka tujina mora za NEREZIDENTE biti 0!"));
        return false;
    }
    return true;
}

bool TPoseba::PreveriMatSt(const QString &matSt)
{
    if (matSt.isEmpty() || MatStVeljavna(matSt))
        return true;
    // Only a warning goes to the list, yet false is returned as for the errors, so callers can
    // still tell that the check failed.
    opozorilo(QStringLiteral("Preveri pravilnost matične številke"));
    return false;
}

double TPoseba::findPerson(const QString &column, const QString &value, const QString &pf, double razen)
{
    // The column name is put into the statement text, so callers pass only the fixed names DAVST
    // and MATST; the number and PF are bound.
    QString sql = QStringLiteral("SELECT ID_POSEBE FROM POSEBE\nWHERE %1 = ?\nAND PF = ?").arg(column);
    QVariantList values{value, pf};
    // A razen of 0 excludes nobody; any other key leaves that person out, so an edited record is
    // not its own duplicate.
    if (razen != 0) {
        sql += QStringLiteral("\nAND ID_POsebe <> ?");
        values << razen;
    }
    sql += QStringLiteral("\nORDER BY ID_POSEBE");
    const QVariant key = selectValue(openConnection(m_baza), sql, values);
    // When selectValue gives no valid value the result is 0, which every caller reads as nobody
    // found.
    return key.isValid() ? key.toDouble() : 0;
}

double TPoseba::PoisciIzp(const QString &davSt, bool vprasaj)
{
    // An empty number means no query and no offer to create.
    if (davSt.isEmpty())
        return 0;
    const double key = findPerson(QStringLiteral("DAVST"), davSt, QStringLiteral("P"), 0);
    if (key != 0)
        return key;
    return vprasaj ? VprasajNovIzp(davSt) : 0;
}

double TPoseba::PoisciZav(const QString &davSt, bool vprasaj)
{
    if (davSt.isEmpty() || davSt == kNerezident)
        return 0;
    const double key = findPerson(QStringLiteral("DAVST"), davSt, QStringLiteral("Z"), 0);
    if (key != 0)
        return key;
    return vprasaj ? VprasajNovZav(davSt) : 0;
}

double TPoseba::VprasajNovIzp(const QString &davSt)
{
    // Any answer other than Yes gives 0 and opens nothing.
    if (askUser(MessageKind::Confirmation, QStringLiteral("Nov zavezanec za dajanje podatkov? "), {Button::Yes, Button::No}) != Button::Yes)
        return 0;
    return NovIzp(davSt);
}

double TPoseba::VprasajNovZav(const QString &davSt)
{
    if (askUser(MessageKind::Confirmation, QStringLiteral("Nov zavezanec? "), {Button::Yes, Button::No}) != Button::Yes)
        return 0;
    return NovZav(davSt);
}

double TPoseba::NovIzp(const QString &davSt)
{
    const EvidencaOken register_ = OknaEvidence(QStringLiteral("Izplacevalci"));
    return newPerson(register_.list, register_.entry, [](const QString &number) {
        // A missing module raises inside the preset, before the window opens.
        if (!DM022Izp)
            throw Error(QStringLiteral("The payers' data module does not exist"));
        DM022Izp->PresetTaxNumber(number);
    }, davSt);
}

double TPoseba::NovZav(const QString &davSt)
{
    const EvidencaOken register_ = OknaEvidence(QStringLiteral("Zavezanci"));
    return newPerson(register_.list, register_.entry, [](const QString &number) {
        if (!DM022Zav)
            throw Error(QStringLiteral("The taxpayers' data module does not exist"));
        DM022Zav->PresetTaxNumber(number);
    }, davSt);
}

bool TPoseba::IzpDavStObstaja(const QString &davSt, double razen)
{
    if (davSt.isEmpty() || findPerson(QStringLiteral("DAVST"), davSt, QStringLiteral("P"), razen) == 0)
        return false;
    napaka(QStringLiteral("Davčna številka (že) pripada izplačevalcu/delodajalcu!"));
    return true;
}

bool TPoseba::ZavDavStObstaja(const QString &davSt, double razen)
{
    // Non-residents without a tax number all carry "00000000".
    if (davSt.isEmpty() || davSt == kNerezident || findPerson(QStringLiteral("DAVST"), davSt, QStringLiteral("Z"), razen) == 0)
        return false;
    napaka(QStringLiteral("Davčna številka (že) pripada zavezancu/zavarovancu!"));
    return true;
}

bool TPoseba::MatStObstaja(const QString &matSt, double razen)
{
    // Registration numbers are compared among payers only (PF "P").
    if (matSt.isEmpty() || findPerson(QStringLiteral("MATST"), matSt, QStringLiteral("P"), razen) == 0)
        return false;
    opozorilo(QStringLiteral("Matična številka je že vnešena drugemu zavezancu"));
    return true;
}

} // namespace kqz
