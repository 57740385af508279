#pragma once
// General checks of the entry windows and their helpers.

#include <QString>

namespace kqz {

class DataSet;
class Field;
class DBDateEdit;

// General checks before a save. Each writes its findings into the error list and answers true
// when it found nothing. Dates are compared as dates; an empty date counts as not set.
bool PreveriDatumVMejah(Field &date, const DBDateEdit &picker);
bool PreveriKolicinoPridobitve(Field &date, Field &quantity);
bool PreveriDatumOdsvojitve(Field &date, Field &quantity);
bool PreveriDatumeIFI(Field &acquisitionDate, Field &disposalDate, Field &acquisitionQuantity, Field &disposalQuantity);
bool PreveriZaporedjeDatumov(Field &dateA, Field &dateB);
bool PreveriKolicini(double purchase, double sale);
bool PreveriNenegativnoInPozitivno(Field &amountA, Field &amountB);
bool PreveriZnesekDoMeje(Field &amount);
bool PreveriZnesekNePresega(Field &a1, Field &b1, Field &a2, Field &b2);
bool PreveriVrednostiInKolicine(Field &acquisitionValue, Field &disposalValue, Field &acquisitionQuantity, Field &disposalQuantity);
bool PreveriVrednostiInKolicineIFI(Field &acquisitionValue, Field &disposalValue, Field &acquisitionQuantity, Field &disposalQuantity);
bool PreveriNenegativno(Field &amount);
bool PreveriIzpostavo(double taxOfficeKey);
bool PreveriDohodek2500(const QString &residency, int incomeCode);

// The number rounded to n decimals, halves away from zero (on the decimal value).
double Zaokrozi(double value, int decimals);


// True when the directory is not the database directory of the settings object (alias PATH).
// Both are compared as canonical paths (links resolved, "." and ".." and trailing separators
// gone), without regard to case, so no spelling of the database directory passes.
bool IsOtherDataDir(const QString &directory);

} // namespace kqz
