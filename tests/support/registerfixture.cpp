/*
 * Brings up the registers on a fresh database in the test's own data directory and gives tests
 * direct SQL on the MORVIK connection. The constructor starts the database, creates the error
 * list, then the registers' data and windows; the destructor undoes these in reverse and closes
 * the connection last. New rows take one above the largest key present, so keys rise in order of
 * adding. The error list is either scripted as a modal window through env's dialogs or read and
 * cleared directly.
 */
#include "registerfixture.h"

#include "D022Osnova.h"
#include "F022Napake.h"
#include "U022Evidence.h"
#include "U022Katalog.h"
#include "database.h"

#include <QPlainTextEdit>

namespace kqz::test {

namespace {
const QString kConnection = QStringLiteral("MORVIK");
}

RegisterFixture::RegisterFixture()
{
    // env is a member, built before this body runs, so dataDir() already lies in the test's
    // temporary directory. Each call makes a new directory.
    StartDatabase(env.dataDir());
    FRM022Napake = new TFRM022Napake();
    UstvariPodatkeEvidenc(nullptr);
    UstvariOknaEvidenc(nullptr);
}

RegisterFixture::~RegisterFixture()
{
    // Teardown runs in reverse of construction; the connection is closed only after DM022Osnova is
    // gone.
    UniciEvidence();
    delete FRM022Napake;
    FRM022Napake = nullptr;
    delete DM022Osnova;
    closeDatabase(kConnection);
}

QSqlDatabase RegisterFixture::db() { return openConnection(kConnection); }

double RegisterFixture::addPerson(const QString &pf, const QString &name, const QString &surname, const QString &davSt, const QString &matSt,
                                  const QVariant &davcna)
{
    // COALESCE makes the first key 1 on an empty table. With keys 1 and 4 present, the next is 5.
    const double key = selectValue(db(), QStringLiteral("SELECT COALESCE(MAX(ID_POsebe), 0) + 1 FROM POsebe")).toDouble();
    // An empty surname or registration number is stored as NULL. The tax number is stored as
    // given, and the seat is always Ljubljana.
    auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    execSql(db(), QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, ID_davcna) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {key, name, orNull(surname), QStringLiteral("Ljubljana"), davSt, orNull(matSt), pf, davcna});
    return key;
}

double RegisterFixture::addCommunity(const QString &name, const QString &kmgMid)
{
    const double key = selectValue(db(), QStringLiteral("SELECT COALESCE(MAX(ID_Skupnosti), 0) + 1 FROM skupnosti")).toDouble();
    execSql(db(), QStringLiteral("INSERT INTO skupnosti (ID_Skupnosti, Naziv, KmgMid) VALUES (?, ?, ?)"), {key, name, kmgMid});
    return key;
}

void RegisterFixture::addRow(const QString &table, const QVariantMap &values)
{
    // The catalogue definition's first field is taken as the key column. Its next value comes from
    // MAX+1 over that column.
    const CatalogueTable *t = FindCatalogueTable(table);
    Q_ASSERT(t);
    QStringList columns, marks;
    QVariantList bound;
    const double key = selectValue(db(), QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                             .arg(t->definition.fields.first().name, t->definition.name))
                           .toDouble();
    for (const FieldDef &f : t->definition.fields) {
        QVariant v;
        // Map keys match column names without regard to case. When two entries match one column,
        // the later one in the map's order wins.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                v = it.value();
        // An explicit value for the key column overrides the computed key.
        if (!v.isValid() && &f == &t->definition.fields.first())
            v = key;
        if (!v.isValid() && f.required) {
            switch (f.type) {
            case FieldType::String: v = QStringLiteral("1"); break;
            case FieldType::Date: v = QStringLiteral("2013-01-01"); break;
            default: v = 1000; break;   // a key no person or community of the tests has
            }
        }
        // Optional columns without a value are left out of the INSERT.
        if (!v.isValid())
            continue;
        columns << f.name;
        marks << QStringLiteral("?");
        bound << v;
    }
    execSql(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t->definition.name, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            bound);
}

int RegisterFixture::count(const QString &table)
{
    // Unlike addRow, whose names come from the catalogue, this name is quoted before it is spliced
    // in.
    return selectValue(db(), QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table)).toInt();
}

QStringList RegisterFixture::names(const QString &pf)
{
    QStringList out;
    // Payers are stored with a NULL surname by addPerson, so COALESCE falls back to their name.
    QSqlQuery q = execSql(db(), QStringLiteral("SELECT COALESCE(Priimek, P_Oseba) FROM POsebe WHERE PF = ? ORDER BY ID_POsebe"), {pf});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void RegisterFixture::expectErrorList(int result)
{
    // This captures the fixture, which must still exist when the next modal window runs. Windows
    // other than the error list are recorded by object name but get the same result.
    env.dialogs.onDialog([this, result](QDialog *d) {
        if (d == FRM022Napake)
            lists << FRM022Napake->Besedilo();
        else
            lists << QStringLiteral("(another window: %1)").arg(d->objectName());
        return result;
    });
}

QStringList RegisterFixture::pendingLines()
{
    const QString t = FRM022Napake->Besedilo();
    FRM022Napake->Pocisti();
    // Splitting an empty text would give one empty line, so empty text gives an empty list.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

} // namespace kqz::test
