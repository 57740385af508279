/*
 * The checks that entry windows run before a save, with a rounding helper and a comparison of a
 * directory with the settings' data directory. Each check reads Field values, adds each finding to
 * the FRM022Napake list through error or warning, and answers false when it added anything, so a
 * warning makes a check fail just as an error does. Most checks go on after a finding and report
 * every rule broken in one call; PreveriDatumVMejah stops at the first. The value and quantity
 * rules for ordinary and derivatives records share one helper that a flag switches.
 */
#include "UKSplosno.h"

#include "BeriReg.h"
#include "F022Napake.h"
#include "dbwidgets.h"
#include "numbers.h"
#include "records.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace kqz {

namespace {
// The canonical path of an existing directory; otherwise its absolute, cleaned path.
QString comparablePath(const QString &directory)
{
    // Native separators become "/" first, so "D:\Podatki" and "D:/Podatki" reach QFileInfo as the
    // same text.
    const QString path = QDir::fromNativeSeparators(directory);
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; then the cleaned absolute path is
    // used instead, e.g. a missing "D:/Data/../Podatki/" becomes "D:/Podatki".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

bool IsOtherDataDir(const QString &directory)
{
    // Without a settings object, every directory counts as another one.
    if (!BeriReg)
        return true;
    // The comparison ignores case, so "C:/Podatki" and "c:/PODATKI" count as the same directory.
    return comparablePath(directory).compare(comparablePath(BeriReg->PATH), Qt::CaseInsensitive) != 0;
}

namespace {

// Errors and warnings go into separate lists of the same window; the checks below treat both as a
// failed check.
void error(const QString &text) { FRM022Napake->DodajNapako(text); }
void warning(const QString &text) { FRM022Napake->DodajOpozorilo(text); }
QString label(const Field &f) { return f.displayName(); }
QString dateText(const QDate &d) { return formatDate(d); }

// The fixed dates of the checks.
const QDate kYearStart(2013, 1, 1);
const QDate kYearEnd(2013, 12, 31);
const QDate kDerivativesStart(2008, 7, 15);

} // namespace

// Halves go away from zero, e.g. Zaokrozi(-2.5, 0) gives -3 and Zaokrozi(2.5, 0) gives 3.
double Zaokrozi(double value, int decimals) { return roundDecimal(value, decimals, Rounding::HalfAwayFromZero); }

bool PreveriDatumVMejah(Field &date, const DBDateEdit &picker)
{
    // An empty date passes without a look at the picker.
    if (date.isNull())
        return true;
    const QDate d = date.asDate();
    // An invalid limit means the picker sets no bound on that side; the upper bound is checked
    // first, and the return on a breach keeps the answer to one message at most.
    if (picker.maximum().isValid() && d > picker.maximum()) {
        error(QStringLiteral("Največji ") + label(date) + QStringLiteral(" je lahko ") + dateText(picker.maximum()) + QStringLiteral("."));
        return false;
    }
    if (picker.minimum().isValid() && d < picker.minimum()) {
        error(QStringLiteral("Najmanši ") + label(date) + QStringLiteral(" je lahko ") + dateText(picker.minimum()) + QStringLiteral("."));
        return false;
    }
    return true;
}

bool PreveriKolicinoPridobitve(Field &date, Field &quantity)
{
    // The quantity must be at least 0.0001 once a date is set: 0.00005 fails, 0.0001 passes.
    if (!date.isNull() && quantity.asFloat() < 0.0001) {
        error(QStringLiteral("Če je vpisan ") + label(date) + QStringLiteral(", potem mora biti količina pridobitve >= 0,0001"));
        return false;
    }
    return true;
}

bool PreveriDatumOdsvojitve(Field &date, Field &quantity)
{
    if (date.isNull())
        return true;
    bool ok = true;
    const QDate d = date.asDate();
    // Only dates within 2013 pass; the quantity rule is checked as well, so one call can add two
    // messages.
    if (d > kYearEnd) {
        error(QStringLiteral("Največji ") + label(date) + QStringLiteral(" je lahko 31.12.2013"));
        ok = false;
    } else if (d < kYearStart) {
        error(QStringLiteral("Najmanši ") + label(date) + QStringLiteral(" je lahko 01.01.2013"));
        ok = false;
    }
    if (quantity.asFloat() < 0.0001) {
        error(QStringLiteral("Če je vpisan ") + label(date) + QStringLiteral(", potem mora biti količina odsvojitve >= 0,0001"));
        ok = false;
    }
    return ok;
}

bool PreveriDatumeIFI(Field &acquisitionDate, Field &disposalDate, Field &acquisitionQuantity, Field &disposalQuantity)
{
    bool ok = true;
    if (!acquisitionDate.isNull()) {
        // Acquisition quantities here need only be above zero, so 0.00001 passes here though it
        // fails the 0.0001 rule of PreveriKolicinoPridobitve.
        if (acquisitionDate.asDate() < kDerivativesStart) {
            error(label(acquisitionDate) + QStringLiteral(" mora biti enak ali večji 15.07.2008"));
            ok = false;
        }
        if (!(acquisitionQuantity.asFloat() > 0)) {
            error(QStringLiteral("Če je vpisan ") + label(acquisitionDate) + QStringLiteral(", potem mora biti količina pridobitve > 0"));
            ok = false;
        }
    }
    if (!disposalDate.isNull()) {
        // A disposal date has only a lower bound here, unlike PreveriDatumOdsvojitve.
        if (disposalDate.asDate() < kYearStart) {
            error(label(disposalDate) + QStringLiteral(" mora biti enak ali večji 01.01.2013"));
            ok = false;
        }
        if (!(disposalQuantity.asFloat() > 0)) {
            error(QStringLiteral("Če je vpisan ") + label(disposalDate) + QStringLiteral(", potem mora biti količina odsvojitve > 0"));
            ok = false;
        }
    }
    return ok;
}

bool PreveriZaporedjeDatumov(Field &dateA, Field &dateB)
{
    // Only two set dates are compared; equal dates pass.
    if (!dateA.isNull() && !dateB.isNull() && dateB.asDate() < dateA.asDate()) {
        error(QStringLiteral("Vrednost polja ") + label(dateA) + QStringLiteral(" ne sme biti večja od vrednosti polja ") + label(dateB) +
              QStringLiteral("."));
        return false;
    }
    return true;
}

bool PreveriKolicini(double purchase, double sale)
{
    bool ok = true;
    // Quantities below one, e.g. 0.5, give warnings, one per quantity.
    if (purchase < 1) {
        warning(QStringLiteral("Vrednost polja Količina nabave je manjša od 1."));
        ok = false;
    }
    if (sale < 1) {
        warning(QStringLiteral("Vrednost polja Količina prodaje je manjša od 1."));
        ok = false;
    }
    return ok;
}

bool PreveriNenegativnoInPozitivno(Field &amountA, Field &amountB)
{
    bool ok = true;
    // The first amount may be empty but not negative; the second must be given and above zero, so
    // 0 fails with the second message.
    if (!amountA.isNull() && amountA.asFloat() < 0) {
        error(label(amountA) + QStringLiteral(" ne sme biti manjše od nič."));
        ok = false;
    }
    if (amountB.isNull()) {
        error(QStringLiteral("Polje ") + label(amountB) + QStringLiteral(" ne sme biti prazno."));
        ok = false;
    } else if (!(amountB.asFloat() > 0)) {
        error(label(amountB) + QStringLiteral(" ne sme biti manjše ali enako nič."));
        ok = false;
    }
    return ok;
}

bool PreveriZnesekDoMeje(Field &amount)
{
    if (amount.isNull())
        return true;
    bool ok = true;
    // The two findings exclude each other: -5 gives only the error, 2,000,000 only the warning.
    if (amount.asFloat() < 0) {
        error(QStringLiteral("Vrednost polja ") + label(amount) + QStringLiteral(" mora biti večja od 0"));
        ok = false;
    }
    if (amount.asFloat() > 1500000) {
        warning(QStringLiteral("Vrednost polja ") + label(amount) + QStringLiteral(" presega vrednost 1.500.000 EUR"));
        ok = false;
    }
    return ok;
}

bool PreveriZnesekNePresega(Field &a1, Field &b1, Field &a2, Field &b2)
{
    bool ok = true;
    // Within each pair the second field may not exceed the first, and a pair with either field
    // empty is skipped; e.g. a1 = 100 and b1 = 120 adds one error naming b1 and a1.
    for (auto [a, b] : {std::pair<Field *, Field *>{&a1, &b1}, {&a2, &b2}}) {
        if (!a->isNull() && !b->isNull() && a->asFloat() < b->asFloat()) {
            error(QStringLiteral("Znesek v polju ") + label(*b) + QStringLiteral(" ne sme presegati zneska v polju ") + label(*a));
            ok = false;
        }
    }
    return ok;
}

namespace {

bool valuesAndQuantities(Field &acquisitionValue, Field &disposalValue, Field &acquisitionQuantity, Field &disposalQuantity, bool derivatives)
{
    bool ok = true;
    // The 0 to 10,000 range of values is checked only for ordinary records, not for derivatives;
    // an empty value is skipped.
    if (!derivatives) {
        for (Field *v : {&acquisitionValue, &disposalValue}) {
            if (v->isNull())
                continue;
            if (v->asFloat() < 0) {
                error(QStringLiteral("Vrednost polja ") + label(*v) + QStringLiteral(" mora biti večja od 0"));
                ok = false;
            }
            if (v->asFloat() > 10000) {
                warning(QStringLiteral("Vrednost polja ") + label(*v) + QStringLiteral(" je večja od 10.000 EUR"));
                ok = false;
            }
        }
    }
    // The least quantity that counts as entered, and its text in the messages: 1 for derivatives,
    // 0.0001 otherwise.
    const double least = derivatives ? 1.0 : 0.0001;
    const QString amountZero = derivatives ? QStringLiteral("0.0000 EUR") : QStringLiteral("0 EUR");
    const QString leastText = derivatives ? QStringLiteral("1") : QStringLiteral("0,0001");
    struct Pair {
        Field *value, *quantity;
        QString zero, warn, least;
    };
    const Pair pairs[] = {
        {&acquisitionValue, &acquisitionQuantity,
         QStringLiteral("Če je količina pridobitve enaka 0, potem mora biti nabavna vrednost enaka ") + amountZero,
         QStringLiteral("Za vneseno količino pridobitve, je nabavna vrednost enaka 0 EUR"),
         QStringLiteral("Če je nabavna vrednost večja od 0 EUR, potem mora biti količina pridobitve večja ali enaka ") + leastText},
        {&disposalValue, &disposalQuantity,
         QStringLiteral("Če je količina odsvojitve enaka 0, potem mora biti vrednost ob odsvojitvi enaka ") + amountZero,
         QStringLiteral("Za vneseno količino odsvojitve, je nabavna vrednost enaka 0 EUR"),
         QStringLiteral("Če je vrednost ob odsvojitvi večja od 0 EUR, potem mora biti količina odsvojitve večja ali enaka ") + leastText},
    };
    for (const Pair &p : pairs) {
        const double q = p.quantity->asFloat();
        const double v = p.value->asFloat();
        if (q == 0 && v > 0) {
            error(p.zero);
            ok = false;
        }
        // A quantity at or above the least with a zero value only warns: ordinary q = 0.5, v = 0
        // warns, while for derivatives the same pair passes since 0.5 is below 1.
        if (q >= least && v == 0) {
            warning(p.warn);
            ok = false;
        }
        if (q == 0 && v > 0) {
            error(p.least);
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool PreveriVrednostiInKolicine(Field &acquisitionValue, Field &disposalValue, Field &acquisitionQuantity, Field &disposalQuantity)
{
    return valuesAndQuantities(acquisitionValue, disposalValue, acquisitionQuantity, disposalQuantity, false);
}

bool PreveriVrednostiInKolicineIFI(Field &acquisitionValue, Field &disposalValue, Field &acquisitionQuantity, Field &disposalQuantity)
{
    return valuesAndQuantities(acquisitionValue, disposalValue, acquisitionQuantity, disposalQuantity, true);
}

bool PreveriNenegativno(Field &amount)
{
    if (!amount.isNull() && amount.asFloat() < 0) {
        error(QStringLiteral("Vrednost polja ") + label(amount) + QStringLiteral(" mora biti večja od 0"));
        return false;
    }
    return true;
}

bool PreveriIzpostavo(double taxOfficeKey)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MORVIK")));
    q.prepare(QStringLiteral("SELECT NAZIV\nFROM  DAVCNA\nWHERE ID_DAVCNA= ?"));
    // The key goes to the query as a whole number, so 12.0 binds as 12.
    q.addBindValue(qint64(taxOfficeKey));
    // Only a found office named "-" fails; a failed query or a missing row passes the check.
    if (q.exec() && q.next() && q.value(0).toString() == QLatin1String("-")) {
        error(QStringLiteral("Davčna izpostava mora biti izbrana"));
        return false;
    }
    return true;
}

bool PreveriDohodek2500(const QString &residency, int incomeCode)
{
    // Only the exact code 2500 with residency exactly "R" fails; any other residency text passes.
    if (incomeCode == 2500 && residency == QLatin1String("R")) {
        error(QStringLiteral("Dohodek 2500 se lahko oddaja samo za zavezanca, ki ima v polju za rezidentstvo oznako \"N\""));
        return false;
    }
    return true;
}

} // namespace kqz
