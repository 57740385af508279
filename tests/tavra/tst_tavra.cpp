#include "F015OMni.h"
#include "F015TVRA.h"
#include "U022Baze.h"
#include "fieldnames.h"
#include "U022Katalog.h"
#include "tables.h"
#include "TextCollations.h"
#include "UOrodja.h"
#include "UProcess.h"
#include "codepage.h"
#include "database.h"
#include "dbdamage.h"
#include "databasefiles.h"
#include "durablefile.h"
#include "besidefiles.h"
#include "keptcopy.h"
#include "pagebytes.h"
#include "registry.h"
#include "testenv.h"

#include "cataloguetables.h"
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QScopeGuard>
#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>

using namespace kqz;
using namespace kqz::test;

namespace {

const QString kPodatki = QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki");

QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a list as the report file holds them.
QByteArray reportOf(const QStringList &lines)
{
    QByteArray b;
    for (const QString &l : lines)
        b += toCp1250(l) + "\r\n";
    return b;
}

// "n. Obnova uspela. Tabela: <dir><table>. Datum: ..." without the date and time.
QStringList withoutDates(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        out << l.section(QStringLiteral(". Datum: "), 0, 0);
    return out;
}


// Morvik2013's own database: every table of the catalogue with its indexes and triggers, the
// built-in rows and the markers, and `rows` generated rows in each of a few registers and
// income tables.
const QStringList kFilled{QStringLiteral("virdoh"), QStringLiteral("posebe"), QStringLiteral("VirObr"), QStringLiteral("VirOdiv")};

void makeProgramDatabase(const QString &dir, int rows)
{
    QSqlDatabase db = openDatabaseFile(QStringLiteral("program"), QDir(dir).filePath(databaseFileName()));
    {
        Transaction t(db);
        kqz::test::createCatalogueTables(db);
        for (const QString &name : kFilled) {
            const TableDef &def = FindCatalogueTable(name)->definition;
            QList<QVariantList> all;
            for (int i = 1; i <= rows; ++i) {
                QVariantList row;
                int k = 0;
                for (const FieldDef &f : def.fields) {
                    ++k;
                    switch (f.type) {
                    case FieldType::Float: row << (k == 1 ? QVariant(double(i)) : QVariant(i * 10.25 + k)); break;
                    case FieldType::Integer: row << i % 1000 + k; break;
                    case FieldType::Date: row << QDate(2013, 1, 1).addDays(i % 365).toString(Qt::ISODate); break;
                    case FieldType::String: row << (QStringLiteral("Šč%1-").arg(i) + QString(f.size, QChar(u'a' + k % 26))).left(f.size); break;
                    default: row << QVariant(); break;
                    }
                }
                all << row;
            }
            insertRows(db, def, all);
        }
        t.commit();
    }
    db = QSqlDatabase();
    closeDatabase(QStringLiteral("program"));
}

// Every row of every table, by table: "rowid|value|value...".
QHash<QString, QSet<QString>> allRows(const QString &dir)
{
    QHash<QString, QSet<QString>> out;
    QSqlDatabase db = openDatabaseFile(QStringLiteral("rows"), QDir(dir).filePath(databaseFileName()));
    for (const CatalogueTable &c : SchemaCatalogue()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT rowid, * FROM ") + quoteIdentifier(c.definition.name)))
            continue;
        QSet<QString> &set = out[c.definition.name.toLower()];
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i)
                v << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            set.insert(v.join(QLatin1Char('|')));
        }
    }
    db = QSqlDatabase();
    closeDatabase(QStringLiteral("rows"));
    return out;
}

// The rows of a table that sit on its leaf pages other than `lost` and not beyond `lastPage`.
qint64 rowsOnIntactLeaves(const QString &dir, const QString &table, const QSet<int> &lost, int lastPage)
{
    qint64 n = 0;
    for (int page : leafPages(dir, table))
        if (!lost.contains(page) && page <= lastPage)
            n += cellsOnPage(dir, page);
    return n;
}

// The rows of the schema, with the pages their trees begin at: a table built anew has new ones.
QStringList schemaRows(const QString &dir)
{
    QStringList out;
    {
        QSqlDatabase db = openDatabaseFileReadOnly(QStringLiteral("schema"), QDir(dir).filePath(databaseFileName()));
        QSqlQuery q = execSql(db, QStringLiteral("SELECT type || ' ' || name || ' ' || rootpage || ' ' || coalesce(sql, '') FROM sqlite_schema ORDER BY name"));
        while (q.next())
            out << q.value(0).toString();
    }
    closeDatabase(QStringLiteral("schema"));
    return out;
}

// What differs between the markers of the tables in the directory's database and the
// catalogue's; empty when every table of the catalogue has its marker.
QStringList markerDifferences(const QString &dir)
{
    QStringList out;
    {
        QSqlDatabase db = openDatabaseFileReadOnly(QStringLiteral("markers"), QDir(dir).filePath(databaseFileName()));
        for (const CatalogueTable &c : SchemaCatalogue()) {
            const std::optional<TableMarker> m = readMarker(db, c.definition.name);
            const TableMarker &want = c.definition.marker;
            if (!m)
                out << c.definition.name + QStringLiteral(": no marker");
            else if (m->version != want.version || m->description != want.description || m->locale != want.locale)
                out << c.definition.name + QStringLiteral(": marker %1 '%2' %3").arg(m->version).arg(m->description).arg(m->locale);
        }
    }
    closeDatabase(QStringLiteral("markers"));
    return out;
}

// The program's own preparation of its tables, as at its start, on the directory's database:
// the tables it built or rebuilt (none when the schema stays as it was).
QStringList tablesTheStartRebuilds(const QString &dir)
{
    const QStringList before = schemaRows(dir);
    QStringList rebuilt;
    SetTableBuildHook([&rebuilt](const QString &table) { rebuilt << table; });
    openDatabase(ImeBaze, dir);
    PripraviBaze(dir);
    closeDatabase(ImeBaze);
    SetTableBuildHook({});
    const QStringList after = schemaRows(dir);
    for (const QString &row : after)
        if (!before.contains(row))
            rebuilt << row.section(QLatin1Char(' '), 0, 1);
    rebuilt.removeDuplicates();
    return rebuilt;
}

// A page added at the end of the file that the free-page list takes for its first trunk page,
// naming `leaves` as free: pages the engine would hand out for its next writes.
bool addFreeListTrunk(const QString &dir, const QList<int> &leaves)
{
    const int size = pageSize(dir);
    const int pages = pageCount(dir);
    const auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (24 - 8 * i));
        return b;
    };
    QByteArray trunk = be32(0) + be32(quint32(leaves.size()));
    for (int leaf : leaves)
        trunk += be32(quint32(leaf));
    trunk.resize(size, '\0');
    QFile f(QDir(dir).filePath(databaseFileName()));
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(pages) * size) || f.write(trunk) != size)
        return false;
    f.close();
    return writeHeader(dir, 28, be32(quint32(pages + 1)) + be32(quint32(pages + 1)) + be32(quint32(leaves.size() + 1)));
}

// Makes one row of the table disagree with an index of it: the row's value in an indexed
// column changes while the engine keeps that index on another column. Answers the row's key.
qint64 rowOutOfStepWithItsIndex(const QString &dir, const QString &table)
{
    const QString file = QDir(dir).filePath(databaseFileName());
    const TableDef &def = FindCatalogueTable(table)->definition;
    QString index, sql, column;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), file);
        QSqlQuery q = execSql(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL "
                                                 "AND sql NOT LIKE '%UNIQUE%' ORDER BY name LIMIT 1"),
                              {table});
        if (!q.next())
            return -1;
        index = q.value(0).toString();
        sql = q.value(1).toString();
        q.finish();
        QSqlQuery c = execSql(db, QStringLiteral("SELECT name FROM pragma_index_info(?)"), {index});
        if (!c.next())
            return -1;
        column = c.value(0).toString();
    }
    closeDatabase(QStringLiteral("raw"));
    QString other;
    for (const FieldDef &f : def.fields)
        if (f.name.compare(column, Qt::CaseInsensitive) != 0 && f.type == FieldType::String)
            other = f.name;
    const FieldDef *changed = def.field(column);
    if (other.isEmpty() || !changed)
        return -1;
    const QString value = changed->type == FieldType::String ? QStringLiteral("'Zz'")
                          : changed->type == FieldType::Date ? QStringLiteral("'2099-12-31'")
                                                             : QStringLiteral("%1 + 1000000").arg(quoteIdentifier(column));
    const auto run = [&](const QStringList &statements) {
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), file);
            for (const QString &s : statements)
                execSql(db, s).finish();
        }
        closeDatabase(QStringLiteral("raw"));
    };
    run({QStringLiteral("PRAGMA writable_schema = ON"),
         QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX %1 ON %2 (%3)' WHERE name = '%4'").arg(quoteIdentifier(index), quoteIdentifier(table), quoteIdentifier(other), index)});
    run({QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = 7").arg(quoteIdentifier(table), quoteIdentifier(column), value)});
    run({QStringLiteral("PRAGMA writable_schema = ON"), QStringLiteral("UPDATE sqlite_schema SET sql = %1 WHERE name = '%2'").arg(quoteLiteral(sql), index)});
    return 7;
}

// Where in the file the number of the first overflow page of a table row lies (its cell on one
// of the table's leaf pages); -1 when the row's payload lies whole on its leaf.
qint64 firstOverflowPointer(const QString &dir, const QString &table, qint64 rowid)
{
    const int size = pageSize(dir);
    const QByteArray bytes = readFile(QDir(dir).filePath(databaseFileName()));
    for (int page : leafPages(dir, table)) {
        const qint64 base = qint64(page - 1) * size, h = base + (page == 1 ? 100 : 0);
        for (quint32 i = 0; i < be16(bytes, h + 3); ++i) {
            const qint64 cell = base + be16(bytes, h + 8 + 2 * i);
            qint64 payload = 0, key = 0;
            const int a = readVarint(bytes, cell, payload);
            const int b = readVarint(bytes, cell + a, key);
            if (key != rowid)
                continue;
            // The part of the payload on the leaf, as the file format places it.
            const qint64 most = size - 35, least = (size - 12) * 32 / 255 - 23;
            if (payload <= most)
                return -1;
            const qint64 k = least + (payload - least) % (size - 4);
            return cell + a + b + (k <= most ? k : least);
        }
    }
    return -1;
}

} // namespace

class TestTavra : public QObject {
    Q_OBJECT

    TestEnvironment *env = nullptr;
    QString areaA, areaB, reports;

    // Shows the repair dialog and runs `steps` on it while it is open.
    void runDialog(const std::function<void(TFRM015TVRA *)> &steps)
    {
        env->dialogs.onDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFRM015TVRA *>(d);
            w->show();
            steps(w);
            if (w->isVisible())
                w->BBPreklici->click();
            return w->result();
        });
        FRM015OMni->BObn->click();
    }

    QString sep(const QString &dir) const { return QDir::toNativeSeparators(dir) + QDir::separator(); }

private slots:
    void initTestCase() { installTextCollations(); }

    void init()
    {
        env = new TestEnvironment;
        areaA = env->dataDir();
        areaB = env->dataDir();
        reports = env->root() + QStringLiteral("/porocila");
        QDir().mkpath(reports);
        makeSampleDatabase(areaA, 3000);
        makeSampleDatabase(areaB, 100);
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), areaA);
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2012"), areaB);
        FRM015OMni = new TFRM015OMni();
        FRM015TVRA = new TFRM015TVRA(FRM015OMni);
        FRM015TVRA->Pripona.clear();
        FRM015TVRA->ReportDirectory = reports;
    }

    void cleanup()
    {
        delete FRM015OMni;
        FRM015OMni = nullptr;
        FRM015TVRA = nullptr;
        delete env;
        env = nullptr;
    }

    void windows()
    {
        QCOMPARE(FRM015OMni->windowTitle(), QStringLiteral("FRM015TVRA - Obnova podatkovnih tabel ver.1.2"));
        QVERIFY(FRM015OMni->MPozdrav->toPlainText().endsWith(QStringLiteral("\n\nNasvet: Pred obnovo zelo priporočamo arhiviranje podatkov!")));
        runDialog([&](TFRM015TVRA *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("FRM015TVRA - Obnova tabel"));
            QCOMPARE(w->LIzbira->text(), QStringLiteral("Izberi programe, ki jih želiš obnoviti:"));
            QCOMPARE(items(w->CLBIzbira), (QStringList{QStringLiteral("Morvik2012"), QStringLiteral("Morvik2013")}));
            QVERIFY(w->CLBIzbira->isEnabled());
            QCOMPARE(w->PageControl1->currentWidget(), w->TS1);
            QVERIFY(w->LTabela->isHidden() && w->Label3->isHidden() && w->LPrekini->isHidden());
            // a screen reader reads each list by the tab of its page
            QCOMPARE(accessibleNameOf(w->LBRezultati), w->PageControl1->tabText(0));
            QCOMPARE(accessibleNameOf(w->LBPodrobnosti), w->PageControl1->tabText(1));
        });
    }

    void soundDatabasesReportSuccess()
    {
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Obnova uspešno končana.")});
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QCOMPARE(withoutDates(results.mid(0, 4)),
                 (QStringList{QStringLiteral("1. Obnova uspela. Tabela: ") + sep(areaB) + QStringLiteral("Osebe"),
                              QStringLiteral("2. Obnova uspela. Tabela: ") + sep(areaB) + QStringLiteral("Dohodki"),
                              QStringLiteral("3. Obnova uspela. Tabela: ") + sep(areaA) + QStringLiteral("Osebe"),
                              QStringLiteral("4. Obnova uspela. Tabela: ") + sep(areaA) + QStringLiteral("Dohodki")}));
        QCOMPARE(results.last(), QStringLiteral("Rezultati so v datoteki ") + sep(reports) + QStringLiteral("OBNOVAR.TXT"));
        const QStringList details = items(FRM015TVRA->LBPodrobnosti);
        QCOMPARE(details.first(), QStringLiteral("1. Preverjanje tabele Osebe."));
        QCOMPARE(details.last(), QStringLiteral("Rezultati so v datoteki ") + sep(reports) + QStringLiteral("OBNOVAP.TXT"));
        QCOMPARE(readFile(reports + QStringLiteral("/OBNOVAR.TXT")), reportOf(results.mid(0, results.size() - 1)));
        QCOMPARE(readFile(reports + QStringLiteral("/OBNOVAP.TXT")), reportOf(details.mid(0, details.size() - 1)));
        QVERIFY(FRM015TVRA->LStatus->isHidden());
    }

    // A damaged index and a damaged table page: both repaired, the readable rows kept, the
    // findings in the details and the report files; the rows of the lost page are counted in
    // the table's result line and the end message does not speak of success.
    void damagedDatabasesAreRepaired()
    {
        const QList<int> index = leafPages(areaB, QStringLiteral("Dohodki_Osebe"));
        QVERIFY(!index.isEmpty());
        QVERIFY(damagePage(areaB, index.first()));
        const QList<int> table = leafPages(areaA, QStringLiteral("Osebe"));
        const int page = table.at(table.size() / 2);
        const int onPage = cellsOnPage(areaA, page);
        QVERIFY(onPage > 0);
        QVERIFY(damagePage(areaA, page));
        const QByteArray givenA = databaseHash(areaA), givenB = databaseHash(areaB);

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(areaA, givenA);
        // The damaged index is built anew in a new file as well: the file it was in is kept.
        KQZ_VERIFY_KEPT_COPY(areaB, givenB);
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QCOMPARE(results.size(), 5);
        QVERIFY2(results.at(0).startsWith(QStringLiteral("1. Obnova uspela. Tabela: ")), qPrintable(results.at(0)));
        QVERIFY2(results.at(1).startsWith(QStringLiteral("2. Obnova uspela. Tabela: ")), qPrintable(results.at(1)));
        QVERIFY2(results.at(2).startsWith(QStringLiteral("3. Obnova uspela, izgubljenih vrstic: %1. Tabela: ").arg(onPage) + sep(areaA)
                                          + QStringLiteral("Osebe")),
                 qPrintable(results.at(2)));
        QVERIFY2(results.at(3).startsWith(QStringLiteral("4. Obnova uspela. Tabela: ")), qPrintable(results.at(3)));
        QVERIFY(integrityProblems(areaA).isEmpty());
        QVERIFY(integrityProblems(areaB).isEmpty());
        QCOMPARE(rowCount(areaB, QStringLiteral("Dohodki")), 100);
        QCOMPARE(rowCount(areaA, QStringLiteral("Osebe")), 3000 - onPage);
        QCOMPARE(rowCount(areaA, QStringLiteral("Dohodki")), 3000);
        const QStringList kept = QDir(areaA).entryList({QStringLiteral("morvik.db.pred-obnovo-*")});
        QCOMPARE(kept.size(), 1);
        const QStringList texts = env->dialogs.texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(!texts.first().contains(QStringLiteral("uspešno")), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QStringLiteral("izgubljenih vrstic je %1.").arg(onPage)), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QDir::toNativeSeparators(QDir(areaA).filePath(kept.first()))), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QStringLiteral("zadnjem arhivu")), qPrintable(texts.first()));
        const QString details = items(FRM015TVRA->LBPodrobnosti).join(QLatin1Char('\n'));
        QVERIFY(details.contains(QStringLiteral(". Tabela Osebe je obnovljena.")));
        QVERIFY(details.contains(QStringLiteral("okvarjena baza je shranjena kot")));
        QVERIFY(readFile(reports + QStringLiteral("/OBNOVAP.TXT")).contains("Tabela Osebe je obnovljena."));
        QVERIFY(readFile(reports + QStringLiteral("/OBNOVAR.TXT")).contains(QStringLiteral("izgubljenih vrstic: %1.").arg(onPage).toLatin1()));
        // The reason is given in Slovene; the engine's English words only follow it in parentheses.
        const QStringList lines = items(FRM015TVRA->LBPodrobnosti);
        int english = 0;
        for (const QString &line : lines) {
            const qsizetype at = line.indexOf(QStringLiteral("malformed"));
            if (at < 0)
                continue;
            ++english;
            QVERIFY2(line.contains(QStringLiteral("podatkovna baza je poškodovana (")) && line.indexOf(QStringLiteral(" (")) < at, qPrintable(line));
        }
        QVERIFY(english > 0);
    }

    // Damage the tables never show: the free-page list points at a live page. The program's
    // start check refuses the file; after the repair it passes and every row is there.
    void damagedFreeListIsRepaired()
    {
        const int live = leafPages(areaA, QStringLiteral("Osebe")).at(3);
        QVERIFY(writeHeader(areaA, 32, QByteArray::fromHex(QByteArray::number(live, 16).rightJustified(8, '0') + "00000003")));
        QVERIFY(!startCheckProblems(areaA).isEmpty());
        const QByteArray given = databaseHash(areaA);

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(areaA, given);
        QVERIFY(startCheckProblems(areaA).isEmpty());
        QCOMPARE(rowCount(areaA, QStringLiteral("Osebe")), 3000);
        QCOMPARE(rowCount(areaA, QStringLiteral("Dohodki")), 3000);
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QVERIFY2(withoutDates(results).contains(QStringLiteral("5. Obnova uspela. Tabela: ") + sep(areaA) + databaseFileName()),
                 qPrintable(results.join(QLatin1Char('\n'))));
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Obnova uspešno končana.")});
    }

    // The table line names the file of an area that failed, and both lists follow their last line.
    void failedLastAreaIsShown()
    {
        for (int i = 0; i < 40; ++i)
            Registry::instance().writeString(kPodatki, QStringLiteral("Prazno%1").arg(i, 2, 10, QLatin1Char('0')), env->dataDir());
        QVERIFY(damagePage(areaA, 1));
        runDialog([&](TFRM015TVRA *w) {
            w->resize(600, 250);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QCOMPARE(w->LTabela->text(), databaseFileName());
            for (QListWidget *l : {w->LBRezultati, w->LBPodrobnosti})
                QCOMPARE(l->verticalScrollBar()->value(), l->verticalScrollBar()->maximum());
            QVERIFY(w->LBPodrobnosti->verticalScrollBar()->maximum() > 0);
        });
        QVERIFY(env->dialogs.texts().first().contains(QStringLiteral("s programom Pluvo")));
    }

    // Rows read from the leaf pages themselves: through the tree where it stands, by the
    // program's own tables where the schema is gone. Every row on an intact leaf page is kept,
    // each equal to its original; what cannot be counted is said.
    void salvageFromPages_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("complete");   // every row comes back
        QTest::addColumn<QString>("ending");  // a text of the end message
        QTest::newRow("interior page of the income table") << "interior" << true << "Obnova uspešno končana.";
        QTest::newRow("damaged header") << "header" << true << "Obnova uspešno končana.";
        // The schema rows left on its other pages lead to the tables' trees and indexes.
        QTest::newRow("zeroed schema page") << "schema" << true << "Obnova uspešno končana.";
        QTest::newRow("zeroed first page") << "first" << true << "Obnova uspešno končana.";
        // No schema row left: the rows are placed by shape alone, and two tables of one shape
        // (VirOdiv and Vir6600) cannot be told apart: their pages are left out and counted.
        QTest::newRow("whole schema zeroed") << "allschema" << false << "ni mogoče preveriti";
        QTest::newRow("file cut to 60 %") << "cut" << false << "zadnjem arhivu";
    }

    void salvageFromPages()
    {
        QFETCH(QString, damage);
        QFETCH(bool, complete);
        QFETCH(QString, ending);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        makeProgramDatabase(area, 6000);
        const QHash<QString, QSet<QString>> before = allRows(area);
        QSet<int> lost;
        int lastPage = pageCount(area);
        if (damage == QLatin1String("interior")) {
            lost << interiorPages(area, QStringLiteral("virdoh")).last();
        } else if (damage == QLatin1String("header")) {
        } else if (damage == QLatin1String("schema")) {
            // A leaf past the first that holds only triggers' rows: every table and index is
            // named by the rows left, so every table's rows can still be counted.
            QFile file(QDir(area).filePath(databaseFileName()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto utf16 = [](const char16_t *text, int length) { return QByteArray(reinterpret_cast<const char *>(text), 2 * length); };
            const QList<QByteArray> tableOrIndex{utf16(u"CREATE TABLE", 12), utf16(u"CREATE INDEX", 12), utf16(u"sqlite_autoindex", 16)};
            const QList<int> schemaLeaves = leafPages(area, QStringLiteral("sqlite_schema"));
            for (qsizetype i = 1; i < schemaLeaves.size() && lost.isEmpty(); ++i) {
                QVERIFY(file.seek(qint64(schemaLeaves.at(i) - 1) * pageSize(area)));
                const QByteArray bytes = file.read(pageSize(area));
                if (std::none_of(tableOrIndex.cbegin(), tableOrIndex.cend(), [&](const QByteArray &b) { return bytes.contains(b); }))
                    lost << schemaLeaves.at(i);
            }
            QVERIFY(!lost.isEmpty());
        } else if (damage == QLatin1String("first")) {
            lost << 1;
        } else if (damage == QLatin1String("allschema")) {
            lost << 1;
            for (int page : leafPages(area, QStringLiteral("sqlite_schema")))
                lost << page;
        } else {
            lastPage = lastPage * 6 / 10;
        }
        QHash<QString, qint64> intact;
        for (const QString &t : kFilled)
            intact.insert(t.toLower(), rowsOnIntactLeaves(area, t, lost, lastPage));
        // The first page last: its header tells the page size.
        QList<int> zeroed(lost.cbegin(), lost.cend());
        std::sort(zeroed.begin(), zeroed.end(), std::greater<int>());
        for (int page : std::as_const(zeroed))
            QVERIFY(zeroPage(area, page));
        if (damage == QLatin1String("cut"))
            QVERIFY(cutToPages(area, lastPage));
        if (damage == QLatin1String("header"))
            QVERIFY(writeHeader(area, 16, QByteArray(84, char(0xA5))));
        QVERIFY(!startCheckProblems(area).isEmpty());
        const QByteArray given = databaseHash(area);

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(area, given);
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(ending), qPrintable(message));
        QVERIFY2(startCheckProblems(area).isEmpty(), qPrintable(startCheckProblems(area).join(QLatin1Char('\n'))));
        const QHash<QString, QSet<QString>> after = allRows(area);
        for (const QString &t : kFilled) {
            const QSet<QString> kept = after.value(t.toLower());
            const QSet<QString> original = before.value(t.toLower());
            if (damage == QLatin1String("allschema") && t == QLatin1String("VirOdiv")) {
                QVERIFY(original.contains(kept));
                continue;
            }
            QVERIFY2(kept.size() >= intact.value(t.toLower()),
                     qPrintable(QStringLiteral("%1: %2 kept, %3 on intact leaf pages").arg(t).arg(kept.size()).arg(intact.value(t.toLower()))));
            QVERIFY2(original.contains(kept), qPrintable(t));
            if (complete)
                QCOMPARE(kept.size(), original.size());
        }
        if (!complete || ending != QStringLiteral("Obnova uspešno končana."))
            QVERIFY(!message.contains(QStringLiteral("uspešno")));
        // The tables are built in the program's form, and the file's own markers, read from its
        // pages where its schema is lost, give theirs: the program's next start rebuilds none.
        if (damage != QLatin1String("cut")) {
            QVERIFY2(markerDifferences(area).isEmpty(), qPrintable(markerDifferences(area).join(QLatin1Char('\n'))));
            QCOMPARE(tablesTheStartRebuilds(area), QStringList());
        }
    }

    // What lies beside or inside a file Tavra is run on, as a directory comes to hold it:
    // another database's journal beside a damaged file; the file's own journal of a deletion cut
    // off, with its page-size field damaged (its records whole, or one of them damaged too); a
    // register row whose overflow chain leads back to its own first page. No row comes out that
    // the file did not hold before the write, what was set aside is named, and the end message
    // never says "uspešno" over a loss or a write left unfinished.
    void journalsAndChainsOfADamagedFile_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("told"); // a text of the end message
        QTest::newRow("another database's journal beside a damaged page") << "other" << "ni pripadal tej bazi";
        QTest::newRow("own journal, page size 4096 written as 1024") << "pagesize" << "Obnova uspešno končana.";
        QTest::newRow("own journal, page size and a record damaged") << "record" << "ni bilo mogoče razveljaviti";
        QTest::newRow("overflow chain looping on its first page") << "loop" << "izgubljenih vrstic je 1";
        // The long value is the last but one column: the row is kept with the columns before it.
        QTest::newRow("overflow chain looping on its first page, columns after it optional") << "loopPF" << "brez dela vsebine";
    }

    void journalsAndChainsOfADamagedFile()
    {
        QFETCH(QString, shape);
        QFETCH(QString, told);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        makeProgramDatabase(area, 3000);
        const QString file = QDir(area).filePath(databaseFileName());
        const QString journal = file + QStringLiteral("-journal");
        const auto rawWrite = [](const QString &path, const QString &sql, const QVariantList &values = {}) {
            {
                QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), path);
                execSql(db, sql, values).finish();
            }
            closeDatabase(QStringLiteral("raw"));
        };
        const bool loop = shape.startsWith(QLatin1String("loop"));
        const QString longColumn = shape == QLatin1String("loopPF") ? QStringLiteral("PF") : QStringLiteral("Priimek");
        if (loop) {
            // A value of two overflow pages, past the triggers that keep a value to its width.
            {
                QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), file);
                QStringList triggers;
                QSqlQuery q = execSql(db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'posebe'"));
                while (q.next())
                    triggers << q.value(0).toString();
                q.finish();
                for (const QString &sql : std::as_const(triggers))
                    execSql(db, QStringLiteral("DROP TRIGGER ") + sql.section(QLatin1Char(' '), 2, 2)).finish();
                execSql(db, QStringLiteral("UPDATE posebe SET %1 = ? WHERE rowid = 7").arg(longColumn), {QString(5000, QChar(u'Š'))}).finish();
                for (const QString &sql : std::as_const(triggers))
                    execSql(db, sql).finish();
            }
            closeDatabase(QStringLiteral("raw"));
        }
        const QHash<QString, QSet<QString>> before = allRows(area);

        if (loop) {
            // The first overflow page of the row names itself as the next.
            const qint64 pointer = firstOverflowPointer(area, QStringLiteral("posebe"), 7);
            QVERIFY(pointer > 0);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(pointer));
            const QByteArray first = f.read(4);
            QVERIFY(f.seek(qint64(be32(first, 0) - 1) * pageSize(area)) && f.write(first) == 4);
        } else {
            const QString source = env->dataDir();
            if (shape == QLatin1String("other")) {
                QVERIFY(damagePage(area, leafPages(area, QStringLiteral("posebe")).at(3)));
                // Another database of the program, of other rows.
                makeProgramDatabase(source, 1200);
                for (const QString &t : kFilled)
                    for (const FieldDef &f : FindCatalogueTable(t)->definition.fields)
                        if (f.type == FieldType::String)
                            rawWrite(QDir(source).filePath(databaseFileName()),
                                     QStringLiteral("UPDATE %1 SET %2 = 'Tuj' || %2").arg(quoteIdentifier(t), quoteIdentifier(f.name)));
            } else {
                QVERIFY(QFile::copy(file, QDir(source).filePath(databaseFileName())));
            }
            {
                // Killed in the middle of a deletion that spilled to the file.
                QSqlDatabase db = openDatabaseFile(QStringLiteral("killed"), QDir(source).filePath(databaseFileName()));
                sqlite3 *h = sqliteHandle(db);
                QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; DELETE FROM virdoh WHERE rowid % 3 <> 0;", nullptr, nullptr, nullptr), SQLITE_OK);
                if (shape != QLatin1String("other"))
                    QVERIFY(QFile::remove(file) && QFile::copy(QDir(source).filePath(databaseFileName()), file));
                QVERIFY(QFile::copy(QDir(source).filePath(databaseFileName() + QStringLiteral("-journal")), journal));
                QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            closeDatabase(QStringLiteral("killed"));
            if (shape != QLatin1String("other")) {
                QFile j(journal);
                QVERIFY(j.open(QIODevice::ReadWrite));
                QByteArray bytes = j.readAll();
                QCOMPARE(be32(bytes, 24), quint32(pageSize(area)));
                put32(bytes, 24, 1024);
                if (shape == QLatin1String("record")) {
                    const qint64 counted = be32(bytes, 20) + 4 + pageSize(area) - 200;
                    bytes[counted] = char(bytes.at(counted) ^ 0x5A);
                }
                QVERIFY(j.seek(0) && j.write(bytes) == bytes.size());
            }
        }
        const QByteArray given = databaseHash(area);
        const QByteArray givenJournal = readFile(journal);

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(area, given);
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(told), qPrintable(message));
        if (told != QStringLiteral("Obnova uspešno končana."))
            QVERIFY2(!message.contains(QStringLiteral("uspešno")), qPrintable(message));
        // A journal that was not played in is kept as it was and named; none is left beside the
        // file for the program to play in.
        QVERIFY(!QFileInfo::exists(journal));
        if (!givenJournal.isEmpty()) {
            const QStringList kept = QDir(area).entryList({databaseFileName() + QStringLiteral(".pred-obnovo-*-journal")});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(readFile(QDir(area).filePath(kept.first())), givenJournal);
            if (shape != QLatin1String("pagesize"))
                QVERIFY2(message.contains(QDir::toNativeSeparators(QDir(area).filePath(kept.first()))), qPrintable(message));
        }
        QVERIFY2(startCheckProblems(area).isEmpty(), qPrintable(startCheckProblems(area).join(QLatin1Char('\n'))));
        const QHash<QString, QSet<QString>> after = allRows(area);
        for (const QString &t : kFilled) {
            const QSet<QString> kept = after.value(t.toLower()), held = before.value(t.toLower());
            for (const QString &row : kept) {
                if (shape == QLatin1String("loopPF") && t == QLatin1String("posebe") && row.startsWith(QLatin1String("7|"))) {
                    // Kept without the looping value and what followed it, never with bytes of
                    // the looping page in their place.
                    const auto original = std::find_if(held.cbegin(), held.cend(), [](const QString &r) { return r.startsWith(QLatin1String("7|")); });
                    QVERIFY(original != held.cend());
                    const QStringList was = original->split(QLatin1Char('|')), is = row.split(QLatin1Char('|'));
                    QCOMPARE(is.size(), was.size());
                    const qsizetype from = is.size() - 2; // PF and ID_davcna
                    QCOMPARE(is.mid(0, from), was.mid(0, from));
                    QCOMPARE(is.mid(from), (QStringList{QStringLiteral("<null>"), QStringLiteral("<null>")}));
                    continue;
                }
                QVERIFY2(held.contains(row), qPrintable(QStringLiteral("%1: a row the file never held: %2").arg(t, row.left(200))));
            }
            // The write undone: every row as it was before it.
            if (shape == QLatin1String("pagesize"))
                QCOMPARE(kept.size(), held.size());
        }
    }

    // A free-page list whose trunk names live leaves of the persons' register, and one income
    // row out of step with its index. Building the indexes in the damaged file would take those
    // pages for new index pages and overwrite the persons; the damaged file is never written:
    // every row comes back, the kept copy is the file as it was, and the program's next start
    // finds its tables in its own form with their markers. A code list whose marker is of an
    // older version gets none: the program brings its new rows at its start.
    void freeListOverLivePagesCostsNoRows_data()
    {
        QTest::addColumn<bool>("olderCodeList");
        QTest::newRow("markers of the program's version") << false;
        QTest::newRow("a code list of an older version") << true;
    }

    void freeListOverLivePagesCostsNoRows()
    {
        QFETCH(bool, olderCodeList);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        makeProgramDatabase(area, 300);
        QString older;
        if (olderCodeList) {
            for (const CatalogueTable &c : SchemaCatalogue())
                if (older.isEmpty() && !c.holdsUserData() && !c.rebuiltAtEveryStart)
                    older = c.definition.name;
            QVERIFY(!older.isEmpty());
            {
                QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(area).filePath(databaseFileName()));
                execSql(db, QStringLiteral("UPDATE %1 SET version = version - 1 WHERE table_name = ?").arg(markerTableName()), {older});
            }
            closeDatabase(QStringLiteral("raw"));
        }
        QCOMPARE(rowOutOfStepWithItsIndex(area, QStringLiteral("virdoh")), qint64(7));
        const QHash<QString, QSet<QString>> before = allRows(area);
        QCOMPARE(before.value(QStringLiteral("posebe")).size(), 300);
        const QList<int> persons = leafPages(area, QStringLiteral("posebe"));
        QVERIFY(persons.size() > 3);
        QVERIFY(addFreeListTrunk(area, persons));
        QVERIFY(!startCheckProblems(area).isEmpty());
        const QByteArray given = databaseHash(area);

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(area, given);
        const QString details = items(FRM015TVRA->LBPodrobnosti).join(QLatin1Char('\n'));
        QVERIFY2(startCheckProblems(area).isEmpty(), qPrintable(startCheckProblems(area).join(QLatin1Char('\n')) + QLatin1Char('\n') + details));
        const QHash<QString, QSet<QString>> after = allRows(area);
        QCOMPARE(after.value(QStringLiteral("posebe")), before.value(QStringLiteral("posebe")));
        for (const QString &t : kFilled)
            QVERIFY2(after.value(t.toLower()) == before.value(t.toLower()), qPrintable(t));
        QVERIFY2(details.contains(QStringLiteral("Napaka v tabeli virdoh")), qPrintable(details));
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Obnova uspešno končana.")});
        if (!olderCodeList) {
            QVERIFY2(markerDifferences(area).isEmpty(), qPrintable(markerDifferences(area).join(QLatin1Char('\n'))));
            QCOMPARE(tablesTheStartRebuilds(area), QStringList());
        } else {
            QCOMPARE(markerDifferences(area), QStringList{older + QStringLiteral(": no marker")});
            const QStringList rebuilt = tablesTheStartRebuilds(area);
            // That table alone, with its indexes and triggers.
            QVERIFY(!rebuilt.isEmpty());
            for (const QString &t : rebuilt)
                QVERIFY2(t.contains(older, Qt::CaseInsensitive), qPrintable(rebuilt.join(QLatin1Char('\n'))));
        }
    }

    // A table name read from the file is one line of the results and of the report, whatever
    // control characters it holds.
    void tableNamesAreShownEscaped()
    {
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QString forged = QStringLiteral("x\r\n1. Obnova uspela. Tabela: y");
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(areaA).filePath(databaseFileName()));
            execSql(db, QStringLiteral("CREATE TABLE %1 (a TEXT)").arg(quoteIdentifier(forged)));
        }
        closeDatabase(QStringLiteral("raw"));
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QVERIFY2(withoutDates(results).contains(QStringLiteral("3. Obnova uspela. Tabela: ") + sep(areaA) + QStringLiteral("x\\x0D\\x0A1. Obnova uspela. Tabela: y")),
                 qPrintable(results.join(QLatin1Char('\n'))));
        for (const QString &line : results + items(FRM015TVRA->LBPodrobnosti))
            QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), qPrintable(line));
        const QByteArray report = readFile(reports + QStringLiteral("/OBNOVAR.TXT"));
        QCOMPARE(report.count("\r\n"), qsizetype(results.size() - 1));
        QCOMPARE(report.count('\n'), report.count("\r\n"));
        QCOMPARE(report.count('\r'), report.count("\r\n"));
    }

    // A run whose results could not be told after its rebuild (killed after the rebuilt file took
    // the damaged one's place, or its report not written): the next run reports the loss and
    // names the kept file, and says it once only.
    void untoldOutcomeIsReportedByTheNextRun()
    {
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QList<int> table = leafPages(areaA, QStringLiteral("Osebe"));
        const int page = table.at(table.size() / 2);
        const int onPage = cellsOnPage(areaA, page);
        QVERIFY(damagePage(areaA, page));
        // The outcome is noted before the rebuilt file is put in place; the reports of this run
        // cannot be written, as if it had been killed before them.
        FRM015TVRA->ReportDirectory = env->root() + QStringLiteral("/ni");
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QStringList kept = QDir(areaA).entryList({QStringLiteral("morvik.db.pred-obnovo-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(QFileInfo::exists(QDir(areaA).filePath(QStringLiteral("morvik.db.obnova-izid"))));

        env->dialogs.messages.clear();
        FRM015TVRA->ReportDirectory = reports;
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QStringList results = withoutDates(items(FRM015TVRA->LBRezultati));
        QVERIFY2(results.contains(QStringLiteral("1. Obnova uspela, izgubljenih vrstic: %1. Tabela: ").arg(onPage) + sep(areaA) + QStringLiteral("Osebe")),
                 qPrintable(results.join(QLatin1Char('\n'))));
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(QStringLiteral("izgubljenih vrstic je %1.").arg(onPage)), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir(areaA).filePath(kept.first()))), qPrintable(message));
        QVERIFY(readFile(reports + QStringLiteral("/OBNOVAR.TXT")).contains(QStringLiteral("izgubljenih vrstic: %1.").arg(onPage).toLatin1()));
        QVERIFY(!QFileInfo::exists(QDir(areaA).filePath(QStringLiteral("morvik.db.obnova-izid"))));

        env->dialogs.messages.clear();
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Obnova uspešno končana.")});
    }

    // A file whose schema carries statements besides its own CREATE: none of them runs, the
    // program's own statement stands in, every row comes back, and the result says so.
    void hostileSchemaIsNotRun_data()
    {
        QTest::addColumn<QString>("hostile"); // %1: a file outside the data directory
        QTest::addColumn<bool>("freeListDamaged");
        QTest::newRow("second statement, rebuilt by the engine")
            << "UPDATE sqlite_schema SET sql = sql || '; ATTACH ''%1'' AS x; CREATE TABLE x.t(a)' WHERE name = 'posebe'" << true;
        QTest::newRow("not a CREATE, rebuilt from the pages") << "UPDATE sqlite_schema SET sql = 'ATTACH ''%1'' AS x' WHERE name = 'posebe'" << false;
    }

    void hostileSchemaIsNotRun()
    {
        QFETCH(QString, hostile);
        QFETCH(bool, freeListDamaged);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        makeProgramDatabase(area, 300);
        const QHash<QString, QSet<QString>> before = allRows(area);
        const QString outside = env->root() + QStringLiteral("/zunaj");
        QVERIFY(QDir().mkpath(outside));
        const QString other = outside + QStringLiteral("/OTHER.db");
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("raw"), QDir(area).filePath(databaseFileName()));
            execSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
            execSql(db, hostile.arg(other));
        }
        closeDatabase(QStringLiteral("raw"));
        if (freeListDamaged) {
            const int live = leafPages(area, QStringLiteral("virdoh")).at(1);
            QVERIFY(writeHeader(area, 32, QByteArray::fromHex(QByteArray::number(live, 16).rightJustified(8, '0') + "00000003")));
        }
        const QByteArray given = databaseHash(area);

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(area, given);
        QVERIFY(!QFileInfo::exists(other));
        QCOMPARE(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY2(startCheckProblems(area).isEmpty(), qPrintable(startCheckProblems(area).join(QLatin1Char('\n'))));
        const QHash<QString, QSet<QString>> after = allRows(area);
        for (const QString &t : kFilled)
            QVERIFY2(after.value(t.toLower()) == before.value(t.toLower()), qPrintable(t));
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QVERIFY2(std::any_of(results.cbegin(), results.cend(),
                             [](const QString &l) { return l.contains(QStringLiteral(". Obnova uspela, neveljavni ukazi v zgradbi tabele niso bili izvedeni. Tabela: ")); }),
                 qPrintable(results.join(QLatin1Char('\n'))));
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.startsWith(QStringLiteral("Obnova je končana.\rZgradba baze je vsebovala neveljavne ukaze, ki niso bili izvedeni.")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("uspešno")), qPrintable(message));
        QVERIFY(readFile(reports + QStringLiteral("/OBNOVAP.TXT")).contains("v zgradbi baze ni izveden"));
    }

    // The fitting triggers that any earlier version of the program wrote are its own: a register
    // that holds them, repaired whole, is rebuilt without a line about statements not run.
    void earlierVersionsTriggersAreTheProgramsOwn_data()
    {
        test::addEarlierFitTriggerRows();
    }

    void earlierVersionsTriggersAreTheProgramsOwn()
    {
        QFETCH(int, version);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        makeProgramDatabase(area, 300);
        kqz::test::installEarlierFitTriggers(openDatabaseFile(QStringLiteral("raw"), QDir(area).filePath(databaseFileName())), version);
        closeDatabase(QStringLiteral("raw"));
        const QHash<QString, QSet<QString>> before = allRows(area);
        // a damaged page of the income table: the file is rebuilt table by table
        const QList<int> table = leafPages(area, QStringLiteral("virdoh"));
        QVERIFY(damagePage(area, table.at(table.size() / 2)));

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QStringList results = items(FRM015TVRA->LBRezultati), details = items(FRM015TVRA->LBPodrobnosti);
        QVERIFY2(results.filter(QStringLiteral("Obnova uspela")).size() > 0, qPrintable(results.join(QLatin1Char('\n'))));
        QCOMPARE(results.filter(QStringLiteral("neveljavni ukazi")), QStringList());
        QCOMPARE(details.filter(QStringLiteral("ni izveden")), QStringList());
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(!message.contains(QStringLiteral("neveljavne ukaze")), qPrintable(message));
        const QHash<QString, QSet<QString>> after = allRows(area);
        for (const QString &t : {QStringLiteral("posebe"), QStringLiteral("VirObr"), QStringLiteral("VirOdiv")})
            QVERIFY2(after.value(t.toLower()) == before.value(t.toLower()), qPrintable(t));
        QCOMPARE(after.value(QStringLiteral("poknacrt")), before.value(QStringLiteral("poknacrt")));
    }

    // The reports name the user's tables and files: the user's alone, also where an older
    // report was readable by others.
    void reportsArePrivate()
    {
        QFile old(reports + QStringLiteral("/OBNOVAR.TXT"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(damagePage(areaA, leafPages(areaA, QStringLiteral("Osebe")).at(4)));
        const QByteArray given = databaseHash(areaA);
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(areaA, given);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &name : {QStringLiteral("OBNOVAR.TXT"), QStringLiteral("OBNOVAP.TXT")}) {
            QVERIFY(!readFile(reports + QLatin1Char('/') + name).isEmpty());
            QCOMPARE(QFile::permissions(reports + QLatin1Char('/') + name) & others, QFileDevice::Permissions());
        }
        const QStringList kept = QDir(areaA).entryList({QStringLiteral("morvik.db.pred-obnovo-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFile::permissions(QDir(areaA).filePath(kept.first())) & others, QFileDevice::Permissions());
    }

    // Links at the names of Tavra's own files beside the database (a data directory copied with
    // its links, or links put there): none is read or written through. What they lead to
    // outside the directory stays as it was, byte for byte and rights, nothing is made where a
    // link leads nowhere, and the repair is done and told all the same.
    void linksAtTavrasOwnNames_data()
    {
        QTest::addColumn<bool>("unfinishedWrite"); // a journal beside the damaged file
        QTest::newRow("damaged page") << false;
        QTest::newRow("damaged page and an unfinished write") << true;
    }

    void linksAtTavrasOwnNames()
    {
        QFETCH(bool, unfinishedWrite);
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        // The reports beside the database too, as where Tavra's own directory cannot take them.
        FRM015TVRA->ReportDirectory = areaA;
        const QString file = QDir(areaA).filePath(databaseFileName());
        const QList<int> table = leafPages(areaA, QStringLiteral("Osebe"));
        const int page = table.at(table.size() / 2);
        const int onPage = cellsOnPage(areaA, page);
        QVERIFY(damagePage(areaA, page));
        if (unfinishedWrite) {
            // Killed in the middle of a write that spilled to the file.
            const QString sound = env->dataDir();
            QVERIFY(QFile::rename(file, QDir(sound).filePath(databaseFileName())));
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(QDir(sound).filePath(databaseFileName())).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; UPDATE Dohodki SET Znesek = -1, ID = ID + 100000;", nullptr, nullptr, nullptr), SQLITE_OK);
            for (const QString &name : {databaseFileName(), databaseFileName() + QStringLiteral("-journal")})
                QVERIFY(QFile::copy(QDir(sound).filePath(name), QDir(areaA).filePath(name)));
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const QByteArray given = databaseHash(areaA);

        QStringList names{QStringLiteral("morvik.db.obnova-izid"),   QStringLiteral("morvik.db.obnova"),
                          QStringLiteral("morvik.db.obnova-journal"), QStringLiteral("morvik.db.obnova-branje"),
                          QStringLiteral("morvik.db.obnova-branje-journal"), QStringLiteral("OBNOVAR.TXT"), QStringLiteral("OBNOVAP.TXT")};
        // Every name the kept copy may take in the next two minutes.
        const QDateTime now = QDateTime::currentDateTime();
        for (int second = 0; second < 120; ++second) {
            const QString kept = QStringLiteral("morvik.db.pred-obnovo-") + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
            names << kept << kept + QStringLiteral("-journal");
        }
        const QString outside = env->root() + QStringLiteral("/zunaj");
        QVERIFY(QDir().mkpath(outside));
        const QFileDevice::Permissions theirs = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QList<QByteArray> contents;
        for (int i = 0; i < names.size(); ++i) {
            const QString target = outside + QStringLiteral("/datoteka%1").arg(i);
            QVERIFY(QFile::link(target, QDir(areaA).filePath(names.at(i))));
            // Every third link leads nowhere.
            if (i % 3 == 2) {
                contents << QByteArray();
                continue;
            }
            // The note's link leads to a file that reads as a note of a run cut off.
            QByteArray bytes = i == 0 ? QByteArray("K\t/drugje/morvik.db.pred-obnovo-1\nT\tOsebe\t77\t0\t0\t0\n") : QByteArray();
            bytes += QByteArray(3000 - bytes.size(), char('a' + i % 26));
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
            f.close();
            QVERIFY(QFile::setPermissions(target, theirs));
            contents << bytes;
        }

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        for (int i = 0; i < names.size(); ++i) {
            const QString target = outside + QStringLiteral("/datoteka%1").arg(i);
            if (contents.at(i).isEmpty()) {
                QVERIFY2(!QFileInfo::exists(target), qPrintable(names.at(i)));
                continue;
            }
            QVERIFY2(readFile(target) == contents.at(i), qPrintable(names.at(i)));
            QCOMPARE(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), theirs);
        }
        QCOMPARE(QDir(outside).entryList(QDir::Files | QDir::Hidden).size(), names.size() - names.size() / 3);

        // The repair was done: the damaged file kept as it was (a file, under a name no link
        // held), the rows of the readable pages in place, the reports and the outcome told.
        KQZ_VERIFY_KEPT_COPY(areaA, given);
        QCOMPARE(rowCount(areaA, QStringLiteral("Osebe")), 3000 - onPage);
        QCOMPARE(rowCount(areaA, QStringLiteral("Dohodki")), 3000);
        const QStringList results = items(FRM015TVRA->LBRezultati);
        for (const QString &report : {QStringLiteral("OBNOVAR.TXT"), QStringLiteral("OBNOVAP.TXT")}) {
            QVERIFY(!isLink(QDir(areaA).filePath(report)));
            QVERIFY(!readFile(QDir(areaA).filePath(report)).isEmpty());
        }
        QCOMPARE(readFile(QDir(areaA).filePath(QStringLiteral("OBNOVAR.TXT"))), reportOf(results.mid(0, results.size() - 1)));
        // The planted note's count would show as a loss of 77 rows (the temporary folder's name may
        // hold the digits themselves).
        QVERIFY2(!results.join(QLatin1Char('\n')).contains(QStringLiteral("vrstic: 77.")), qPrintable(results.join(QLatin1Char('\n'))));
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(QStringLiteral("izgubljenih vrstic je %1.").arg(onPage)), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("/drugje/")), qPrintable(message));
        const QString details = items(FRM015TVRA->LBPodrobnosti).join(QLatin1Char('\n'));
        QVERIFY2(details.contains(QStringLiteral("povezava je odstranjena, datoteka, na katero je kazala, ni bila ne prebrana ne spremenjena")),
                 qPrintable(details));
        QCOMPARE(details.contains(QStringLiteral("dnevnik nedokončanega zapisa")), unfinishedWrite);
        QVERIFY(!QFileInfo::exists(QDir(areaA).filePath(QStringLiteral("morvik.db.obnova-izid"))) && !isLink(QDir(areaA).filePath(QStringLiteral("morvik.db.obnova-izid"))));
    }

    // The new file of a rebuild that a kill cut off goes at Tavra's next start, except where a
    // running main program holds the directory.
    void unfinishedRebuildIsRemovedAtStart()
    {
        const QString key = kPodatki + UtilitySuffix(QCoreApplication::arguments());
        Registry::instance().writeString(key, QStringLiteral("Morvik2013"), areaA);
        Registry::instance().writeString(key, QStringLiteral("Morvik2012"), areaB);
        for (const QString &area : {areaA, areaB}) {
            QFile fresh(QDir(area).filePath(QStringLiteral("morvik.db.obnova")));
            QVERIFY(fresh.open(QIODevice::WriteOnly));
            fresh.write(QByteArray(8192, 'x'));
        }
        DataDirectoryLock running(areaB);
        QVERIFY(running.tryLock());
        {
            TFRM015TVRA next;
        }
        QCOMPARE(QDir(areaA).entryList(QDir::Files), QStringList{databaseFileName()});
        QVERIFY(QFileInfo::exists(QDir(areaB).filePath(QStringLiteral("morvik.db.obnova"))));
        QCOMPARE(rowCount(areaA, QStringLiteral("Osebe")), 3000);
    }

    // A file of which no row can be read, an empty one among them: said, with the way back
    // through the archive, never as success.
    void nothingToSalvage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no page that reads") << QByteArray(64 * 1024, char(0x5A));
        QTest::newRow("empty file") << QByteArray();
    }

    void nothingToSalvage()
    {
        QFETCH(QByteArray, bytes);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        QFile f(QDir(area).filePath(databaseFileName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(QStringLiteral("obnovite zadnji arhiv podatkov s programom Pluvo")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("uspešno")), qPrintable(message));
        QVERIFY(withoutDates(items(FRM015TVRA->LBRezultati)).contains(QStringLiteral("1. Napaka pri obnovi tabele: ") + sep(area) + databaseFileName()));
        QCOMPARE(readFile(QDir(area).filePath(databaseFileName())), bytes);
        QCOMPARE(QDir(area).entryList(QDir::Files), QStringList{databaseFileName()});
    }

    // A rebuild that the disk refuses (no room for a file as large as the database) is never put
    // in place: the database stays as it was,
    // no copy is kept, no loss is told (however often it was tried), the error is, and the
    // details give its reason in Slovene with the engine's words only in parentheses.
    void fullDiskLosesNothing()
    {
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QList<int> table = leafPages(areaA, QStringLiteral("Osebe"));
        QVERIFY(damagePage(areaA, table.at(table.size() / 2)));
        const QByteArray given = databaseHash(areaA);
        const qint64 size = QFileInfo(QDir(areaA).filePath(databaseFileName())).size();
        // A disk that holds no file as large as the database: the rebuilt file stops short.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limit = old;
        limit.rlim_cur = rlim_t(size * 85 / 100 + 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        KQZ_VERIFY_KEPT_COPY(areaA, given, false);
        QCOMPARE(QDir(areaA).entryList(QDir::Files), QStringList{databaseFileName()});
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Pri obnovi so se pojavile napake.\rPreglejte rezultate.")});
        const QStringList results = withoutDates(items(FRM015TVRA->LBRezultati));
        QVERIFY2(results.contains(QStringLiteral("1. Napaka pri obnovi tabele: ") + sep(areaA) + QStringLiteral("Osebe")), qPrintable(results.join(QLatin1Char('\n'))));
        for (const QString &line : results)
            QVERIFY2(!line.contains(QStringLiteral("izgubljenih")), qPrintable(line));
        const QString report = fromCp1250(readFile(reports + QStringLiteral("/OBNOVAP.TXT")));
        QVERIFY2(report.contains(QStringLiteral("pri branju ali pisanju diska je prišlo do napake (disk I/O error)"), Qt::CaseInsensitive), qPrintable(report));
        for (const QString &line : report.split(QStringLiteral("\r\n"))) {
            for (const char *english : {"disk I/O error", "database or disk is full", "database disk image is malformed"}) {
                const qsizetype at = line.indexOf(QLatin1String(english));
                QVERIFY2(at < 0 || (line.indexOf(QStringLiteral(" (")) > 0 && line.indexOf(QStringLiteral(" (")) < at), qPrintable(line));
            }
        }
    }

    void unrepairableDatabaseIsAnError()
    {
        QVERIFY(damagePage(areaB, 1));
        const QByteArray given = databaseHash(areaB);
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        KQZ_VERIFY_KEPT_COPY(areaB, given, false);
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Pri obnovi so se pojavile napake.\rPreglejte rezultate.\rPodatkov, ki jih "
                                                                  "ni bilo mogoče obnoviti, ni mogoče rešiti s tem programom: obnovite "
                                                                  "zadnji arhiv podatkov s programom Pluvo.")});
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QCOMPARE(results.first().section(QStringLiteral(". Datum: "), 0, 0),
                 QStringLiteral("1. Napaka pri obnovi tabele: ") + sep(areaB) + databaseFileName());
        // The other area is repaired all the same.
        QVERIFY(results.at(1).startsWith(QStringLiteral("2. Obnova uspela. Tabela: ") + sep(areaA)));
    }

    // Cancel is read only after every checked area was repaired; nothing is written and the
    // dialog closes.
    void cancelDuringTheRun()
    {
        QFile f(reports + QStringLiteral("/OBNOVAR.TXT"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("prejsnji\r\n");
        f.close();
        const QByteArray given = databaseHash(areaB);
        QString status;
        runDialog([&](TFRM015TVRA *w) {
            QTimer::singleShot(0, w->BBPreklici, [w] { QTest::mouseClick(w->BBPreklici, Qt::LeftButton); });
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            status = w->LStatus->text();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(status, QStringLiteral("Operacija prekinjena (0)."));
        QCOMPARE(FRM015TVRA->result(), 2);
        QVERIFY(env->dialogs.messages.isEmpty());
        QCOMPARE(items(FRM015TVRA->LBRezultati).size(), 4);
        QCOMPARE(readFile(reports + QStringLiteral("/OBNOVAR.TXT")), QByteArray("prejsnji\r\n"));
        QVERIFY(!QFileInfo::exists(reports + QStringLiteral("/OBNOVAP.TXT")));
        KQZ_VERIFY_KEPT_COPY(areaB, given, false);
    }

    // Cancel pressed while a damaged table is rebuilt through the engine: the rebuilt file is in
    // place, so the run ends as any other, with its loss and the kept copy told now, and its
    // reports written.
    void cancelDuringARebuildTellsItsOutcome()
    {
        const QList<int> leaves = leafPages(areaB, QStringLiteral("Osebe"));
        const int onPage = cellsOnPage(areaB, leaves.first());
        QVERIFY(damagePage(areaB, leaves.first()));
        const QByteArray given = databaseHash(areaB);
        runDialog([&](TFRM015TVRA *w) {
            QTimer::singleShot(0, w->BBPreklici, [w] { QTest::mouseClick(w->BBPreklici, Qt::LeftButton); });
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(FRM015TVRA->result(), 2);
        KQZ_VERIFY_KEPT_COPY(areaB, given);
        QVERIFY(integrityProblems(areaB).isEmpty());
        const QStringList kept = QDir(areaB).entryList({QStringLiteral("morvik.db.pred-obnovo-*")});
        QCOMPARE(kept.size(), 1);
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(QStringLiteral("izgubljenih vrstic je %1.").arg(onPage)), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir(areaB).filePath(kept.first()))), qPrintable(message));
        QVERIFY(FRM015TVRA->LPrekini->isHidden());
        QVERIFY(readFile(reports + QStringLiteral("/OBNOVAR.TXT")).contains(QStringLiteral("izgubljenih vrstic: %1.").arg(onPage).toLatin1()));
        QVERIFY(!QFileInfo::exists(QDir(areaB).filePath(QStringLiteral("morvik.db.obnova-izid"))));
    }

    // Cancel pressed while rows are read from the pages: the reading stops at once, the run
    // ends, the damaged file stays byte for byte as it was and nothing is written.
    void cancelDuringPageSalvage()
    {
        const QString file = QDir(areaA).filePath(databaseFileName());
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(16));
            f.write(QByteArray(84, char(0xA5)));
        }
        const QByteArray before = readFile(file);
        const QStringList entries = QDir(areaA).entryList(QDir::Files);
        QString status;
        runDialog([&](TFRM015TVRA *w) {
            for (int i = 0; i < w->CLBIzbira->count(); ++i)
                if (w->CLBIzbira->item(i)->text() != QLatin1String("Morvik2013"))
                    w->CLBIzbira->item(i)->setCheckState(Qt::Unchecked);
            QTimer::singleShot(0, w->BBPreklici, [w] { QTest::mouseClick(w->BBPreklici, Qt::LeftButton); });
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            status = w->LStatus->text();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(status, QStringLiteral("Operacija prekinjena (0)."));
        QVERIFY(env->dialogs.messages.isEmpty());
        const QStringList details = items(FRM015TVRA->LBPodrobnosti);
        QVERIFY(std::any_of(details.cbegin(), details.cend(), [](const QString &d) { return d.endsWith(QLatin1String(". Obnova je prekinjena.")); }));
        QCOMPARE(readFile(file), before);
        QCOMPARE(QDir(areaA).entryList(QDir::Files), entries);
        QVERIFY(!QFileInfo::exists(reports + QStringLiteral("/OBNOVAR.TXT")));
    }

    void areaInUseIsRefused()
    {
        QVERIFY(damagePage(areaA, leafPages(areaA, QStringLiteral("Osebe")).at(5)));
        const QByteArray before = readFile(areaA + QStringLiteral("/morvik.db"));
        DataDirectoryLock running(areaA);
        QVERIFY(running.tryLock());
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QCOMPARE(env->dialogs.texts(), QStringList{DirectoryInUseText(sep(areaA))});
        QVERIFY(items(FRM015TVRA->LBRezultati).isEmpty());
        QCOMPARE(readFile(areaA + QStringLiteral("/morvik.db")), before);
        QCOMPARE(QDir(areaA).entryList(QDir::Files), (QStringList{databaseFileName(), DataDirectoryLock::lockFileName()}));
    }

    // What a data directory may come to hold beside a sound database: another database's
    // write-ahead log (the program never keeps one) is moved aside, named, and never played in;
    // something that is no file at the database's name or a log's is refused by name, never
    // opened, and no run without a usable database ends as a success.
    void whatLiesBesideTheDatabase_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("name");   // where the shape stands, after the database's name
        QTest::addColumn<QString>("told");   // what the details say stands there; empty: set aside
        QTest::newRow("another database's write-ahead log") << "foreign log" << "-wal" << QString();
        QTest::newRow("link to a file at the journal") << "file link" << "-journal" << "povezava na drugo mesto";
        QTest::newRow("pipe at the journal") << "pipe" << "-journal" << "cev (FIFO)";
        QTest::newRow("pipe at the write-ahead log") << "pipe" << "-wal" << "cev (FIFO)";
        QTest::newRow("link leading nowhere at the journal") << "broken link" << "-journal" << "povezava, ki ne vodi do nobene datoteke";
        QTest::newRow("directory in place of the database") << "directory" << "" << "mapa";
        QTest::newRow("pipe in place of the database") << "pipe" << "" << "cev (FIFO)";
        QTest::newRow("link leading nowhere in place of the database") << "broken link" << "" << "povezava, ki ne vodi do nobene datoteke";
    }

    void whatLiesBesideTheDatabase()
    {
        QFETCH(QString, shape);
        QFETCH(QString, name);
        QFETCH(QString, told);
        const QString file = QDir(areaA).filePath(databaseFileName());
        QVERIFY(QFile::remove(file));
        makeProgramDatabase(areaA, 1200);
        const QHash<QString, QSet<QString>> before = allRows(areaA);
        const QString at = file + name;
        QByteArray wal;
        if (shape == QLatin1String("foreign log")) {
            // Another installation's database, copied in with its log after a crash: two commits
            // that are in the log only, on pages the user's file holds other rows on.
            const QString other = env->dataDir();
            makeProgramDatabase(other, 1500);
            const QString text = FindCatalogueTable(QStringLiteral("posebe"))->definition.fields.at(1).name;
            wal = commitsInWriteAheadLog(QDir(other).filePath(databaseFileName()),
                                         {QStringLiteral("UPDATE posebe SET %1 = 'Tuji ' || rowid").arg(quoteIdentifier(text)),
                                          QStringLiteral("DELETE FROM virdoh WHERE rowid % 5 = 0")});
            QVERIFY(!wal.isEmpty());
            QVERIFY(QFile::copy(QDir(other).filePath(databaseFileName()) + QStringLiteral("-wal"), at));
            QVERIFY(QFile::copy(QDir(other).filePath(databaseFileName()) + QStringLiteral("-shm"), file + QStringLiteral("-shm")));
        } else if (shape == QLatin1String("pipe")) {
            if (name.isEmpty())
                QVERIFY(QFile::remove(file));
            QVERIFY(makePipe(at));
        } else if (shape == QLatin1String("broken link")) {
            if (name.isEmpty())
                QVERIFY(QFile::remove(file));
            QVERIFY(QFile::link(env->root() + QStringLiteral("/nikjer"), at));
        } else if (shape == QLatin1String("file link")) {
            QFile elsewhere(env->root() + QStringLiteral("/drugje"));
            QVERIFY(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write("dnevnik") == 7);
            QVERIFY(QFile::link(elsewhere.fileName(), at));
        } else if (shape == QLatin1String("directory")) {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));
        } else {
            QVERIFY(QFile::remove(file));
        }
        // (the test reads no pipe either)
        const QByteArray given = isRegularFile(file) ? databaseHash(areaA) : QByteArray();

        PipeWatchdog watch({at}, std::chrono::seconds(30));
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QVERIFY2(!watch.stop(), "the run hung on a pipe");

        const QStringList texts = env->dialogs.texts();
        QCOMPARE(texts.size(), 1);
        const QString details = items(FRM015TVRA->LBPodrobnosti).join(QLatin1Char('\n'));
        const QStringList results = items(FRM015TVRA->LBRezultati);
        if (told.isEmpty()) {
            // Read as it stands: every row is the file's, none of the other database's.
            QCOMPARE(allRows(areaA), before);
            const QStringList aside = QDir(areaA).entryList({databaseFileName() + QStringLiteral("-wal.tuj-*")});
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readFile(QDir(areaA).filePath(aside.first())), wal);
            QCOMPARE(QDir(areaA).entryList({databaseFileName() + QStringLiteral("-shm.tuj-*")}).size(), 1);
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")) && !QFileInfo::exists(file + QStringLiteral("-shm")));
            const QString named = QDir::toNativeSeparators(QDir(areaA).filePath(aside.first()));
            QVERIFY2(texts.first().contains(named), qPrintable(texts.first()));
            QVERIFY2(details.contains(named), qPrintable(details));
            KQZ_VERIFY_KEPT_COPY(areaA, given, false);
            QVERIFY(integrityProblems(areaA).isEmpty());
            for (const QString &line : results.mid(0, results.size() - 1))
                QVERIFY2(line.contains(QStringLiteral(". Obnova uspela. Tabela: ")), qPrintable(line));
            return;
        }
        // Refused by name, in the details and the results, and never a success.
        QVERIFY2(!texts.first().contains(QStringLiteral("uspešno")), qPrintable(texts.first()));
        QVERIFY2(texts.first().startsWith(QStringLiteral("Pri obnovi so se pojavile napake.")), qPrintable(texts.first()));
        QVERIFY2(details.contains(told), qPrintable(details));
        QVERIFY2(texts.first().contains(told), qPrintable(texts.first()));
        const QString named = shape == QLatin1String("missing") ? QDir::toNativeSeparators(areaA) : QDir::toNativeSeparators(at);
        QVERIFY2(details.contains(named), qPrintable(details));
        QVERIFY2(texts.first().contains(named), qPrintable(texts.first()));
        QVERIFY2(std::any_of(results.cbegin(), results.cend(), [&](const QString &r) {
                     return r.contains(QStringLiteral(". Napaka pri obnovi tabele: ") + sep(areaA) + databaseFileName() + QStringLiteral(". Datum: "));
                 }),
                 qPrintable(results.join(QLatin1Char('\n'))));
        // Nothing of area A was read or changed: no table of it has a line.
        for (const QString &line : results)
            QVERIFY2(!line.contains(QStringLiteral("Obnova uspela. Tabela: ") + sep(areaA)), qPrintable(line));
        if (isRegularFile(file))
            KQZ_VERIFY_KEPT_COPY(areaA, given, false);
        // The other area is repaired all the same.
        QVERIFY(std::any_of(results.cbegin(), results.cend(), [&](const QString &r) { return r.contains(QStringLiteral("Obnova uspela. Tabela: ") + sep(areaB)); }));
    }

    // An area whose directory holds no database at all (nothing at its name, not even a link)
    // is like one without tables: it adds no lines. With nothing else to repair the run writes
    // empty report files and ends as the usual success; no database is made.
    void areaWithoutADatabase_data()
    {
        QTest::addColumn<bool>("otherArea"); // the sound area B is repaired in the same run
        QTest::newRow("beside a sound area") << true;
        QTest::newRow("the only area") << false;
    }

    void areaWithoutADatabase()
    {
        QFETCH(bool, otherArea);
        if (!otherArea)
            Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QString file = QDir(areaA).filePath(databaseFileName());
        QVERIFY(QFile::remove(file));
        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Obnova uspešno končana.")});
        const QStringList results = items(FRM015TVRA->LBRezultati);
        const QStringList details = items(FRM015TVRA->LBPodrobnosti);
        QCOMPARE(results.last(), QStringLiteral("Rezultati so v datoteki ") + sep(reports) + QStringLiteral("OBNOVAR.TXT"));
        QCOMPARE(details.last(), QStringLiteral("Rezultati so v datoteki ") + sep(reports) + QStringLiteral("OBNOVAP.TXT"));
        if (otherArea) {
            QCOMPARE(withoutDates(results.mid(0, results.size() - 1)),
                     (QStringList{QStringLiteral("1. Obnova uspela. Tabela: ") + sep(areaB) + QStringLiteral("Osebe"),
                                  QStringLiteral("2. Obnova uspela. Tabela: ") + sep(areaB) + QStringLiteral("Dohodki")}));
            for (const QString &line : details)
                QVERIFY2(!line.contains(QDir::toNativeSeparators(areaA)), qPrintable(line));
        } else {
            QCOMPARE(results.size(), 1);
            QCOMPARE(details.size(), 1);
        }
        QCOMPARE(readFile(reports + QStringLiteral("/OBNOVAR.TXT")), reportOf(results.mid(0, results.size() - 1)));
        QCOMPARE(readFile(reports + QStringLiteral("/OBNOVAP.TXT")), reportOf(details.mid(0, details.size() - 1)));
        QVERIFY(QFileInfo(reports + QStringLiteral("/OBNOVAR.TXT")).isFile());
        QCOMPARE(QDir(areaA).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
    }

    // The file's own journal of an unfinished update whose records the engine could not play
    // whole: its nonce or its sector size damaged (no record's checksum holds, or the records
    // are looked for where they are not), a header of no records whose size before the write is
    // not the file's (the engine would cut the file to it), only the first record whole, no
    // journal header at all. The engine would undo none or a part of the write and delete the
    // journal. The file stays as it stood, never shorter; the journal is kept byte for byte and
    // named; the message says the write could not be undone and never speaks of success. The
    // journal as written is played in a copy and left with the file, for the program's start.
    void journalsThatCannotBePlayed_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("as written") << "";
        QTest::newRow("nonce damaged") << "nonce";
        QTest::newRow("sector size damaged") << "sector";
        QTest::newRow("no records, fewer pages before the write") << "empty";
        QTest::newRow("only the first record whole") << "first";
        QTest::newRow("no journal header") << "mark";
    }

    void journalsThatCannotBePlayed()
    {
        QFETCH(QString, damage);
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QString file = QDir(areaA).filePath(databaseFileName());
        const QString journal = file + QStringLiteral("-journal");
        {
            // Killed in the middle of an update of every amount that spilled to the file.
            const QString sound = env->dataDir();
            const QString source = QDir(sound).filePath(databaseFileName());
            QVERIFY(QFile::rename(file, source));
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(source).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const auto closeDb = qScopeGuard([h] { sqlite3_close(h); });
            QCOMPARE(sqlite3_exec(h, "PRAGMA cache_size = 1; BEGIN; UPDATE Dohodki SET Znesek = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
            QVERIFY(QFile::copy(source, file));
            QVERIFY(QFile::copy(source + QStringLiteral("-journal"), journal));
            QCOMPARE(sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        QByteArray bytes = readFile(journal);
        const quint32 sector = be32(bytes, 20);
        QVERIFY(sector >= 512 && qint64(bytes.size()) > qint64(sector) + 2 * (pageSize(areaA) + 8));
        if (damage == QLatin1String("nonce")) {
            put32(bytes, 12, be32(bytes, 12) ^ 0x5A5A5A5A);
        } else if (damage == QLatin1String("sector")) {
            put32(bytes, 20, sector >= 1024 ? sector / 2 : sector * 2);
        } else if (damage == QLatin1String("empty")) {
            QVERIFY(pageCount(areaA) > 50);
            put32(bytes, 8, 0);
            put32(bytes, 16, 50);
            bytes.truncate(sector);
        } else if (damage == QLatin1String("first")) {
            // Cut inside the second record, whether it lies in the first segment or the next.
            const qint64 record = 4 + pageSize(areaA) + 4;
            qint64 second = sector + record;
            if (be32(bytes, 8) == 1)
                second = (second + sector - 1) / sector * sector + sector;
            QVERIFY(bytes.size() > second + 100);
            bytes.truncate(second + 100);
        } else if (damage == QLatin1String("mark")) {
            bytes[0] = char(bytes.at(0) ^ 0x01);
        }
        {
            QFile j(journal);
            QVERIFY(j.open(QIODevice::WriteOnly | QIODevice::Truncate) && j.write(bytes) == bytes.size());
        }
        const QByteArray given = databaseHash(areaA);
        const qint64 size = QFileInfo(file).size();

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        const QString details = items(FRM015TVRA->LBPodrobnosti).join(QLatin1Char('\n'));
        QCOMPARE(QFileInfo(file).size(), size);
        QCOMPARE(databaseHash(areaA), given);
        if (damage.isEmpty()) {
            QCOMPARE(message, QStringLiteral("Obnova uspešno končana."));
            QVERIFY2(details.contains(QStringLiteral("v kateri je ta zapis razveljavljen")), qPrintable(details));
            QCOMPARE(readFile(journal), bytes);
            KQZ_VERIFY_KEPT_COPY(areaA, given, false);
            return;
        }
        QVERIFY2(message.contains(QStringLiteral("Nedokončanega zapisa v bazo ni bilo mogoče razveljaviti")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("uspešno")), qPrintable(message));
        QVERIFY2(!details.contains(QStringLiteral("v kateri je ta zapis razveljavljen")), qPrintable(details));
        // Kept byte for byte beside a copy of the file, and named; none is left at the file for
        // the engine to delete.
        QVERIFY(!QFileInfo::exists(journal));
        KQZ_VERIFY_KEPT_COPY(areaA, given);
        const QStringList kept = QDir(areaA).entryList({databaseFileName() + QStringLiteral(".pred-obnovo-*-journal")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(QDir(areaA).filePath(kept.first())), bytes);
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir(areaA).filePath(kept.first()))), qPrintable(message));
        // The kept copy is a file of its own: the program goes on writing the database, the copy
        // stays what the journal belongs to.
        {
            QFile live(file);
            QVERIFY(live.open(QIODevice::ReadWrite) && live.seek(100) && live.write("x", 1) == 1);
        }
        KQZ_VERIFY_KEPT_COPY(areaA, given);
    }

    // A pipe put at the database's journal or write-ahead log while the run reads its first
    // table (after the names were looked at): the engine, which looks at its logs again at every
    // read, never waits on it. The area is refused by name, in the details and in the message,
    // the database stays as it was and the pipe where it was.
    void pipePutDuringTheRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("journal") << "-journal";
        QTest::newRow("write-ahead log") << "-wal";
    }

    void pipePutDuringTheRun()
    {
        QFETCH(QString, name);
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QString at = QDir(areaA).filePath(databaseFileName()) + name;
        const QByteArray given = databaseHash(areaA);
        bool made = false;
        PipeWatchdog watch({at}, std::chrono::seconds(30));
        runDialog([&](TFRM015TVRA *w) {
            // Once the first table is being read: the run lets events through as it reports.
            auto *put = new QTimer(w);
            put->setInterval(0);
            connect(put, &QTimer::timeout, w, [&, w, put] {
                if (w->LTabela->text() != QLatin1String("Osebe"))
                    return;
                put->stop();
                made = makePipe(at);
            });
            put->start();
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            put->stop();
        });
        QVERIFY2(!watch.stop(), "the run hung on a pipe");
        QVERIFY(made);
        QCOMPARE(fileKindAt(at), FileKind::Pipe);
        KQZ_VERIFY_KEPT_COPY(areaA, given, false);
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        const QString details = items(FRM015TVRA->LBPodrobnosti).join(QLatin1Char('\n'));
        QVERIFY2(message.startsWith(QStringLiteral("Pri obnovi so se pojavile napake.")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("uspešno")), qPrintable(message));
        for (const QString &text : {message, details}) {
            QVERIFY2(text.contains(QStringLiteral("cev (FIFO)")), qPrintable(text));
            QVERIFY2(text.contains(QDir::toNativeSeparators(at)), qPrintable(text));
        }
        const QStringList results = items(FRM015TVRA->LBRezultati);
        QVERIFY2(results.first().startsWith(QStringLiteral("1. Napaka pri obnovi tabele: ") + sep(areaA) + QStringLiteral("Osebe. Datum: ")),
                 qPrintable(results.join(QLatin1Char('\n'))));
        for (const QString &line : results)
            QVERIFY2(!line.contains(QStringLiteral("Obnova uspela")), qPrintable(line));
    }

    // A link that leads nowhere at a name of the logs of Tavra's new file (a data directory
    // copied with its links): the engine would refuse to open the new file beside it. It is
    // Tavra's own name: the link goes (nothing is made where it led) and the repair is done.
    void linkToNowhereAtAWorkingName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("journal of the new file") << "morvik.db.obnova-journal";
        QTest::newRow("write-ahead log of the new file") << "morvik.db.obnova-wal";
        QTest::newRow("index of that log") << "morvik.db.obnova-shm";
    }

    void linkToNowhereAtAWorkingName()
    {
        QFETCH(QString, name);
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QList<int> table = leafPages(areaA, QStringLiteral("Osebe"));
        const int page = table.at(table.size() / 2);
        const int onPage = cellsOnPage(areaA, page);
        QVERIFY(damagePage(areaA, page));
        const QByteArray given = databaseHash(areaA);
        const QString nowhere = env->root() + QStringLiteral("/nikjer");
        QVERIFY(QFile::link(nowhere, QDir(areaA).filePath(name)));

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.startsWith(QStringLiteral("Obnova je končana z izgubo podatkov.")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("izgubljenih vrstic je %1.").arg(onPage)), qPrintable(message));
        KQZ_VERIFY_KEPT_COPY(areaA, given);
        QCOMPARE(rowCount(areaA, QStringLiteral("Osebe")), 3000 - onPage);
        QCOMPARE(rowCount(areaA, QStringLiteral("Dohodki")), 3000);
        QVERIFY(!isLink(QDir(areaA).filePath(name)) && !QFileInfo::exists(QDir(areaA).filePath(name)));
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    // Some tables lost a counted number of rows, others cannot be checked at all: the count is
    // a least, and the tables that could not be checked are named. As a failing disk leaves it
    // (the schema's first page and the page of one table's schema rows lost, and a leaf of the
    // incomes), and as a run cut off after its swap left it for the next run to tell.
    void countedAndUncheckedLosses_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("schema rows and a leaf lost") << "pages";
        QTest::newRow("note of a run cut off") << "note";
    }

    void countedAndUncheckedLosses()
    {
        QFETCH(QString, shape);
        const QString area = env->dataDir();
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        makeProgramDatabase(area, 3000);
        qint64 lost = 0;
        QString unchecked;
        if (shape == QLatin1String("note")) {
            lost = 600;
            unchecked = QStringLiteral("posebe");
            QFile note(QDir(area).filePath(databaseFileName() + QStringLiteral(".obnova-izid")));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write("K\t" + QDir::toNativeSeparators(QDir(area).filePath(QStringLiteral("morvik.db.pred-obnovo-1"))).toUtf8()
                       + "\nT\tvirdoh\t600\t0\t0\t0\t0\nT\tposebe\t0\t0\t1\t0\t0\n");
        } else {
            // A leaf of the schema that holds every row of one table (its own, its indexes', its
            // triggers') and none of the incomes' or the persons'.
            const auto utf16 = [](const QString &text) { return QByteArray(reinterpret_cast<const char *>(text.utf16()), 2 * text.size()); };
            QFile file(QDir(area).filePath(databaseFileName()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QList<QByteArray> leaves;
            const QList<int> schemaLeaves = leafPages(area, QStringLiteral("sqlite_schema"));
            for (int page : schemaLeaves) {
                QVERIFY(file.seek(qint64(page - 1) * pageSize(area)));
                leaves << file.read(pageSize(area));
            }
            file.close();
            int lostLeaf = 0;
            for (const CatalogueTable &t : SchemaCatalogue()) {
                const QString name = t.definition.name;
                if (kFilled.contains(name, Qt::CaseInsensitive))
                    continue;
                QList<int> holding;
                for (qsizetype i = 0; i < leaves.size(); ++i)
                    if (leaves.at(i).contains(utf16(name)) || leaves.at(i).contains(utf16(name.toLower())))
                        holding << int(i);
                if (holding.size() != 1 || schemaLeaves.at(holding.first()) == 1)
                    continue;
                const QByteArray &leaf = leaves.at(holding.first());
                if (leaf.contains(utf16(QStringLiteral("virdoh"))) || leaf.contains(utf16(QStringLiteral("posebe"))))
                    continue;
                lostLeaf = schemaLeaves.at(holding.first());
                unchecked = name;
                break;
            }
            QVERIFY2(lostLeaf > 0, "no schema leaf of one table alone");
            const QList<int> incomes = leafPages(area, QStringLiteral("virdoh"));
            const int income = incomes.at(incomes.size() / 2);
            lost = cellsOnPage(area, income);
            for (int page : {lostLeaf, income, 1})
                QVERIFY(zeroPage(area, page));
        }

        runDialog([&](TFRM015TVRA *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        const QString message = env->dialogs.texts().join(QLatin1Char('\n'));
        QVERIFY2(message.contains(QStringLiteral("izgubljenih vrstic je %1 ali več.").arg(lost)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Ni mogoče preveriti, ali so ohranjene vse vrstice tabel")), qPrintable(message));
        QVERIFY2(message.contains(unchecked, Qt::CaseInsensitive), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("uspešno")), qPrintable(message));
        QVERIFY2(startCheckProblems(area).isEmpty(), qPrintable(startCheckProblems(area).join(QLatin1Char('\n'))));
    }

    void choiceOfAreas()
    {
        runDialog([&](TFRM015TVRA *w) {
            for (int i = 0; i < w->CLBIzbira->count(); ++i)
                w->CLBIzbira->item(i)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(w->isVisible());
            QVERIFY(w->CLBIzbira->isEnabled());
        });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Izberite podatke, ki jih želite obnoviti.")});

        // One area without a database: the list is fixed, the run adds no lines and ends as a run
        // without tables does.
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        const QString empty = env->dataDir();
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), empty);
        env->dialogs.clear();
        runDialog([&](TFRM015TVRA *w) {
            QVERIFY(!w->CLBIzbira->isEnabled());
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(!w->CLBIzbira->isEnabled());
        });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Obnova uspešno končana.")});
        QCOMPARE(items(FRM015TVRA->LBRezultati), QStringList{QStringLiteral("Rezultati so v datoteki ") + sep(reports) + QStringLiteral("OBNOVAR.TXT")});
        QVERIFY(!QFileInfo::exists(QDir(empty).filePath(databaseFileName())));
    }

    void startingPluvo()
    {
        // Missing: said, nothing else.
        FRM015TVRA->PluvoPath = env->root() + QStringLiteral("/ni/pluvo");
        FRM015OMni->BArh->click();
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Ni programa \"Pluvo.exe\" za arhiviranje.\rPodatke arhivirajte na drug način.")});

        // Present: started without arguments, and waited for.
        const QString marker = env->root() + QStringLiteral("/zagnan");
        const QString script = env->root() + QStringLiteral("/pluvo");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nsleep 0.2\necho \"$#\" > '" + marker.toLocal8Bit() + "'\n");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FRM015TVRA->PluvoPath = script;
        env->dialogs.clear();
        FRM015OMni->BArh->click();
        QVERIFY(env->dialogs.messages.isEmpty());
        QCOMPARE(readFile(marker), QByteArray("0\n"));
        QVERIFY_THROWS_EXCEPTION(Error, WinExecAndWait32(env->root() + QStringLiteral("/ni/program")));
    }
};

KQZ_TEST_MAIN(TestTavra)
#include "tst_tavra.moc"
