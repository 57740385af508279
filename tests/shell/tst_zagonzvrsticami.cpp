// The program started on a data directory that already holds a row in every table that the
// income kinds, the registers and the withdrawal keep: the rows go in before any window is
// built, then the program's own start-up runs, and every kind's list and entry window finds
// its row. A kind whose window reads its data while it is being built, or runs a query the
// row breaks, fails here.

#include "BeriReg.h"
#include "D022Osnova.h"
#include "F000Dxxx.h"
#include "F000Sxxx.h"
#include "F022DVir.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "U022Katalog.h"
#include "U022Vrste.h"
#include "database.h"
#include "dbwidgets.h"
#include "guard.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace kqz;

namespace {

// Each name is looked up as a kind of KindTable: initTestCase requires every one to exist,
// everyWindowFindsItsRow makes one data row of each, and slovenianOrder fills and checks each
// kind's table.
const QStringList kFiles{QStringLiteral("VIR.DAT"),      QStringLiteral("VIR5200.DAT"),  QStringLiteral("VIR5900.DAT"),
                         QStringLiteral("VIRIFI.DAT"),   QStringLiteral("VIRPOVP.DAT"),  QStringLiteral("VIRPON.DAT"),
                         QStringLiteral("VIRVDC.DAT"),   QStringLiteral("VIRSKUPKM.DAT"), QStringLiteral("VIRAPS.DAT"),
                         QStringLiteral("VIROPR.DAT"),   QStringLiteral("VIROBR.DAT"),   QStringLiteral("VIRODIV.DAT"),
                         QStringLiteral("VIR6600.DAT"),  QStringLiteral("VIRINVA.DAT"),  QStringLiteral("VIROPRKM.DAT"),
                         QStringLiteral("VIRSUB.DAT"),   QStringLiteral("VIRPN2.DAT")};
// Register names handed to registerWithWindows; their data rows carry kind = false.
const QStringList kRegisters{QStringLiteral("Zavezanci"), QStringLiteral("Izplacevalci"), QStringLiteral("Skupnosti")};

// The keys of the payer and the taxpayer that fillEveryTable puts into posebe; valueFor writes
// them into the payer and taxpayer columns, so every filled row points at these two persons.
const double kPayer = 1;
const double kTaxpayer = 2;

// The value a row of the kind's own window would hold in the column: the year, the payer and the
// taxpayer, the first code of the code list the column names, dates in the year, residents.
QVariant valueFor(const FieldDef &f, const QString &keyColumn)
{
    // Compared in lower case, so "ID_POsebe" as the catalogue spells it matches "id_posebe".
    const QString n = f.name.toLower();
    // Checked before the id_ rules, so a key column whose name starts with "ID_" still gets 1, the
    // key everyWindowFindsItsRow locates for every kind.
    if (n == keyColumn.toLower())
        return 1;
    if (n == QLatin1String("ll") || n == QLatin1String("llll"))
        return QStringLiteral("2013");
    if (n == QLatin1String("id_posebe") || n == QLatin1String("id_delodajalec"))
        return kPayer;
    if (n == QLatin1String("id_zavezanec") || n == QLatin1String("id_zavarovanec"))
        return kTaxpayer;
    if (n == QLatin1String("rezident"))
        return QStringLiteral("R");
    if (n == QLatin1String("od_mm") || n == QLatin1String("mesod"))
        return QStringLiteral("01");
    if (n == QLatin1String("do_mm") || n == QLatin1String("mesdo"))
        return QStringLiteral("12");
    if (n == QLatin1String("letood"))
        return QStringLiteral("2010");
    if (n == QLatin1String("letodo"))
        return QStringLiteral("2013");
    if (n == QLatin1String("id_clana"))
        return 12345679;
    if (n == QLatin1String("delez"))
        return 0.5;
    // Any other id_ column is taken as a code: the text after the three-character prefix names the
    // catalogue table; when no table has that name the column gets 1.
    if (n.startsWith(QLatin1String("id_"))) {
        // a code: the first row of the code list that the column names
        if (const CatalogueTable *t = FindCatalogueTable(f.name.mid(3))) {
            // The first field of the code list is taken as its key; MIN picks the smallest code
            // the table already holds, or NULL when it holds none.
            const QString key = t->definition.fields.first().name;
            return selectValue(openConnection(QStringLiteral("MORVIK")),
                               QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, t->definition.name));
        }
        return 1;
    }
    switch (f.type) {
    case FieldType::Date:
        // Columns whose name contains "prod" or "izstop" get 2013-06-10, which is later than the
        // 2013-03-05 that every other date gets.
        return n.contains(QLatin1String("prod")) || n.contains(QLatin1String("izstop")) ? QStringLiteral("2013-06-10") : QStringLiteral("2013-03-05");
    case FieldType::Float:
    case FieldType::Integer:
        return 10;
    case FieldType::Boolean:
        return 0;
    default:
        // Text and other types: a required or sized column gets "A1", any other stays NULL.
        return f.required || f.size > 0 ? QVariant(QStringLiteral("A1")) : QVariant();
    }
}

// Builds a parameterised INSERT with names, marks and values filled in the same pass, so they stay
// aligned in the map's key order; {ID_POsebe: 1, PF: "P"} gives "INSERT INTO posebe (ID_POsebe,PF)
// VALUES (?,?)" bound to [1, "P"]. Table and column names go in as text and only the values are
// bound.
void insert(const QString &table, const QVariantMap &values)
{
    QStringList names, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        bound << it.value();
    }
    execSql(openConnection(QStringLiteral("MORVIK")),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), bound);
}

// A payer, a taxpayer and a community, then one row in every other table that holds the user's
// rows and is still empty.
void fillEveryTable()
{
    // The payer: PF "P" and no surname.
    insert(QStringLiteral("posebe"), {{QStringLiteral("ID_POsebe"), kPayer},
                                      {QStringLiteral("P_Oseba"), QStringLiteral("Podjetje d.o.o.")},
                                      {QStringLiteral("Sedez"), QStringLiteral("Ljubljana")},
                                      {QStringLiteral("DavSt"), QStringLiteral("12345679")},
                                      {QStringLiteral("PF"), QStringLiteral("P")}});
    // The taxpayer: PF "Z" with a surname; slovenianOrder adds more persons of both kinds later.
    insert(QStringLiteral("posebe"), {{QStringLiteral("ID_POsebe"), kTaxpayer},
                                      {QStringLiteral("P_Oseba"), QStringLiteral("Ana")},
                                      {QStringLiteral("Priimek"), QStringLiteral("Šuster")},
                                      {QStringLiteral("Sedez"), QStringLiteral("Kranj")},
                                      {QStringLiteral("DavSt"), QStringLiteral("76543218")},
                                      {QStringLiteral("PF"), QStringLiteral("Z")}});
    insert(QStringLiteral("skupnosti"), {{QStringLiteral("ID_Skupnosti"), 1},
                                         {QStringLiteral("Naziv"), QStringLiteral("Agrarna skupnost Čepovan")},
                                         {QStringLiteral("KmgMid"), QStringLiteral("100000001")}});
    const QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
    for (const CatalogueTable &t : SchemaCatalogue()) {
        // Tables that hold no user data are left as the start-up made them.
        if (!t.holdsUserData())
            continue;
        // Skipping tables that already have rows keeps posebe and skupnosti from getting a second
        // row; that row would have key 1 from valueFor, which collides with kPayer.
        if (selectValue(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.definition.name)).toInt() > 0)
            continue;
        // The first field is the key column that valueFor sets to 1.
        const QString key = t.definition.fields.first().name;
        QVariantMap row;
        for (const FieldDef &f : t.definition.fields)
            row.insert(f.name, valueFor(f, key));
        insert(t.definition.name, row);
    }
}

} // namespace

// The whole program is started once in initTestCase; the test functions then reuse its kinds,
// registers and windows on the same filled database.
class TestZagonZVrsticami : public QObject {
    Q_OBJECT

    test::TestEnvironment *env = nullptr;
    // Messages reaching the program's exception handler; every check requires it to be empty, and
    // everyWindowFindsItsRow clears it before each row.
    QStringList errors;

private slots:
    // The order matters: the environment and modules come first, then the handler, the database
    // and its rows, and only then UstvariPodatke and UstvariOkna. The windows are therefore built
    // on tables that already hold data.
    void initTestCase()
    {
        env = new test::TestEnvironment;
        InitialiseModules();
        setExceptionHandler([this](QObject *, const std::exception &e) {
            // For the program's own Error the text is message(); for any other std::exception it
            // is what().
            const auto *err = dynamic_cast<const Error *>(&e);
            errors << (err ? err->message() : QString::fromUtf8(e.what()));
        });
        // The tables exist, and hold their rows, before anything else of the program runs.
        StartDatabase(BeriReg->PATH);
        fillEveryTable();
        const QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
        // Every catalogue table must hold at least one row at this point, whether built-in or
        // filled above; a failure names the empty table.
        for (const CatalogueTable &t : SchemaCatalogue())
            QVERIFY2(selectValue(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.definition.name)).toInt() > 0,
                     qPrintable(t.definition.name));

        // KQZ_KEEP_DATA names a directory that keeps a copy of the filled database (to start the
        // program on it by hand).
        if (const QString keep = qEnvironmentVariable("KQZ_KEEP_DATA"); !keep.isEmpty()) {
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file.
            QDir().mkpath(keep);
            QFile::remove(keep + QStringLiteral("/morvik.db"));
            QVERIFY(QFile::copy(BeriReg->PATH + QStringLiteral("/morvik.db"), keep + QStringLiteral("/morvik.db")));
        }

        UstvariPodatke();
        UstvariOkna();
        // FRM022XMni is built by UstvariOkna and deleted in cleanupTestCase.
        QVERIFY(FRM022XMni);
        // Start-up may show no message box; on failure the texts of the messages are printed.
        QVERIFY2(env->dialogs.messages.isEmpty(), qPrintable(env->dialogs.texts().join(QLatin1Char('\n'))));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // Each file must have become a kind during start-up.
        for (const QString &file : kFiles)
            QVERIFY2(KindTable::instance().kind(file), qPrintable(file));
    }

    void cleanupTestCase()
    {
        // The handler is reset first, because its lambda captures this and must not run once the
        // test is being torn down.
        setExceptionHandler(nullptr);
        delete FRM022XMni;
        FRM022XMni = nullptr;
        delete env;
    }

    // Seventeen kind rows with kind = true, then three register rows with kind = false.
    void everyWindowFindsItsRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kind");
        for (const QString &f : kFiles)
            QTest::newRow(qPrintable(f)) << f << true;
        for (const QString &r : kRegisters)
            QTest::newRow(qPrintable(r)) << r << false;
    }

    // Links the list and entry windows of a kind or register, shows the list and finds the row's
    // key, then opens the entry window on that key and checks that it shows the same row.
    void everyWindowFindsItsRow()
    {
        QFETCH(QString, name);
        QFETCH(bool, kind);
        TFRM000Sxxx *list = nullptr;
        TFRM000Dxxx *entry = nullptr;
        if (kind) {
            const KindRow *k = KindTable::instance().kindWithWindows(name);
            QVERIFY(k);
            // The kind's criterion is cleared before it is handed to the list.
            k->PocistiKriterij();
            list = k->list;
            entry = k->entry;
            list->SetKriterij(k->criterion);
        } else {
            const RegisterRow *r = KindTable::instance().registerWithWindows(name);
            QVERIFY(r);
            list = r->list;
            entry = r->entry;
        }
        // The windows are linked both ways before either is shown.
        entry->SetSeznam(list);
        list->SetPodrobnosti(entry);
        // Errors and dialogs left from earlier rows are dropped, so only this row's failures
        // count.
        errors.clear();
        env->dialogs.clear();

        // The list, as "Pregled" shows it: its row is there.
        QVERIFY(guarded(list, [&] { list->ShowList(0); }));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QVERIFY(list->DSData() && list->DSData()->active());
        QVERIFY(list->DSData()->recordCount() >= 1);
        // Kinds locate 1, the key valueFor gives; Izplacevalci locates kPayer (1), Zavezanci
        // locates kTaxpayer (2), and Skupnosti locates 1, its inserted key.
        const double key = kind ? 1 : (name == QLatin1String("Izplacevalci") ? kPayer : name == QLatin1String("Zavezanci") ? kTaxpayer : 1);
        QVERIFY(list->DSData()->locate(list->KeyField, key));
        // The list is closed before the entry window opens on the same key.
        list->done(2);

        // The entry window on that row.
        QVERIFY(guarded(entry, [&] { entry->ShowRecord(false, 1, key); }));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QVERIFY(entry->isVisible());
        // The entry window must show the located row: its key field equals key.
        QCOMPARE(entry->DSData()->fieldByName(entry->KeyField).asFloat(), key);
        entry->done(2);
        QVERIFY2(env->dialogs.messages.isEmpty(), qPrintable(env->dialogs.texts().join(QLatin1Char('\n'))));
    }

    // Names with Č, Š and Ž: every kind's list, in each of its orders that starts with the payer's
    // or the taxpayer's name, and the taxpayer lookup of its entry window list them in the Slovene
    // order, composed names ("surname name") too.
    void slovenianOrder()
    {
        const QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
        const QStringList payers{QStringLiteral("Dom"), QStringLiteral("Čebela")};
        const QList<QPair<QString, QString>> taxpayers{{QStringLiteral("Tomc"), QStringLiteral("Bor")},
                                                       {QStringLiteral("Dolenc"), QStringLiteral("Dan")},
                                                       {QStringLiteral("Šuster"), QStringLiteral("Ana")},
                                                       {QStringLiteral("Čuk"), QStringLiteral("Cene")}};
        QList<double> payerKeys, taxpayerKeys;
        // Person keys start at 100, clear of kPayer and kTaxpayer. The payers get 100 and 101, the
        // taxpayers 102 to 105.
        double person = 100;
        for (const QString &p : payers) {
            insert(QStringLiteral("posebe"), {{QStringLiteral("ID_POsebe"), person}, {QStringLiteral("P_Oseba"), p},
                                              {QStringLiteral("Sedez"), QStringLiteral("Kraj")}, {QStringLiteral("DavSt"), QStringLiteral("10000003")},
                                              {QStringLiteral("PF"), QStringLiteral("P")}});
            payerKeys << person++;
        }
        for (const auto &t : taxpayers) {
            insert(QStringLiteral("posebe"), {{QStringLiteral("ID_POsebe"), person}, {QStringLiteral("P_Oseba"), t.second},
                                              {QStringLiteral("Priimek"), t.first}, {QStringLiteral("Sedez"), QStringLiteral("Kraj")},
                                              {QStringLiteral("DavSt"), QStringLiteral("10000011")}, {QStringLiteral("PF"), QStringLiteral("Z")}});
            taxpayerKeys << person++;
        }
        // In the expected order Č comes after C and before D, and Š after S and before T. The
        // taxpayers are inserted Tomc, Dolenc, Šuster, Čuk, the reverse of this order, so the keys
        // alone would give the wrong result.
        const QStringList payersInOrder{QStringLiteral("Čebela"), QStringLiteral("Dom")};
        const QStringList taxpayersInOrder{QStringLiteral("Čuk Cene"), QStringLiteral("Dolenc Dan"), QStringLiteral("Šuster Ana"),
                                           QStringLiteral("Tomc Bor")};
        // The number of kinds whose list has both name columns.
        int listsChecked = 0;
        for (const QString &file : kFiles) {
            const KindRow *k = KindTable::instance().kindWithWindows(file);
            TFRM000Dxxx *entry = k->entry;
            const QString table = entry->DSData()->TableName;
            const CatalogueTable *t = FindCatalogueTable(table);
            QVERIFY2(t, qPrintable(table));
            // every payer with every taxpayer, the payers and taxpayers in reverse order of keys
            double key = 1000;
            for (double p : payerKeys)
                for (double z : taxpayerKeys) {
                    QVariantMap row;
                    for (const FieldDef &f : t->definition.fields)
                        row.insert(f.name, valueFor(f, t->definition.fields.first().name));
                    row.insert(t->definition.fields.first().name, key++);
                    // Only columns the table has are set, and the names must match the definition
                    // exactly, because QVariantMap keys are compared case-sensitively.
                    for (const QString &c : {QStringLiteral("ID_POsebe"), QStringLiteral("ID_Delodajalec")})
                        if (row.contains(c))
                            row.insert(c, p);
                    for (const QString &c : {QStringLiteral("ID_Zavezanec"), QStringLiteral("ID_Zavarovanec")})
                        if (row.contains(c))
                            row.insert(c, z);
                    insert(t->definition.name, row);
                }

            TFRM000Sxxx *list = k->list;
            k->PocistiKriterij();
            list->SetKriterij(k->criterion);
            entry->SetSeznam(list);
            list->SetPodrobnosti(entry);
            QVERIFY(guarded(list, [&] { list->ShowList(0); }));
            DataSet *q = list->DSData();
            // Kinds whose list lacks either column are skipped and not counted.
            const Field *naziz = q->findField(QStringLiteral("NazIz"));
            const Field *nazza = q->findField(QStringLiteral("NazZa"));
            if (naziz && nazza) {
                ++listsChecked;
                // Each ordering offered in CBUredi is selected in turn and the query is run again.
                for (int i = 0; i < list->CBUredi->count(); ++i) {
                    list->CBUredi->setCurrentIndex(i);
                    QVERIFY(guarded(list, [&] { list->IzvediQuery(); }));
                    // All rows are fetched, so fetchedCount covers the eight new ones.
                    q->fetchMore(100000);
                    // The first SQL line holding ORDER BY, with spaces removed: "ORDER BY NazIz,
                    // NazZa" becomes "ORDERBYNazIz,NazZa".
                    const QString order = q->SQL.filter(QStringLiteral("ORDER BY")).value(0).simplified().remove(QLatin1Char(' '));
                    QList<QPair<QString, QString>> shown;
                    for (int r = 0; r < q->fetchedCount(); ++r) {
                        const QString iz = q->valueAt(r, naziz->index()).toString();
                        const QString za = q->valueAt(r, nazza->index()).toString();
                        // Only the pairs built here count; the row from fillEveryTable has payer
                        // "Podjetje d.o.o.", which is not in payersInOrder, so it is left out.
                        if (payersInOrder.contains(iz) && taxpayersInOrder.contains(za))
                            shown << qMakePair(iz, za);
                    }
                    QList<QPair<QString, QString>> expected;
                    // Payers outer: (Čebela, Čuk Cene), (Čebela, Dolenc Dan), and so on up to
                    // (Dom, Tomc Bor).
                    if (order.startsWith(QLatin1String("ORDERBYNazIz,NazZa"), Qt::CaseInsensitive)) {
                        for (const QString &iz : payersInOrder)
                            for (const QString &za : taxpayersInOrder)
                                expected << qMakePair(iz, za);
                    } else if (order.startsWith(QLatin1String("ORDERBYNazZa,NazIz"), Qt::CaseInsensitive)) {
                        // Taxpayers outer: (Čebela, Čuk Cene), (Dom, Čuk Cene), (Čebela, Dolenc
                        // Dan), and so on.
                        for (const QString &za : taxpayersInOrder)
                            for (const QString &iz : payersInOrder)
                                expected << qMakePair(iz, za);
                    } else {
                        // Orderings that start with neither name pair are not checked.
                        continue;
                    }
                    QVERIFY2(shown == expected, qPrintable(file + QLatin1Char(' ') + order));
                }
            }
            list->done(2);

            // the taxpayer lookup of the entry window
            QVERIFY(guarded(entry, [&] { entry->ShowRecord(false, 0, 0); }));
            // Only entry windows of type TFRM022DVir have the taxpayer combo, so other kinds skip
            // this check.
            if (auto *vir = qobject_cast<TFRM022DVir *>(entry)) {
                QStringList items;
                for (int i = 0; i < vir->DBComboZavezanec->count(); ++i)
                    if (taxpayersInOrder.contains(vir->DBComboZavezanec->itemText(i)))
                        items << vir->DBComboZavezanec->itemText(i);
                items.removeDuplicates(); // the taxpayer of the first rows bears one of the names
                QCOMPARE(items, taxpayersInOrder);
            }
            entry->done(2);
        }
        // At least ten of the seventeen kinds must have had both name columns to check.
        QVERIFY(listsChecked >= 10);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }
};

KQZ_TEST_MAIN(TestZagonZVrsticami)
#include "tst_zagonzvrsticami.moc"
