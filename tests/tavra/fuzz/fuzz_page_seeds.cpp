// Writes a few small sound databases of the program's tables as the page reader fuzzer's
// starting corpus: page sizes 512 to 4096, a text long enough to overflow, a free-page list;
// one of about 2 MB whose rows all run through one chain of overflow pages (run the fuzzer
// with -max_len of a few MB for it); and the files that found faults before (tests/data/pages).

#include "TextCollations.h"
#include "U022Katalog.h"
#include "database.h"
#include "dbdamage.h"
#include "pagebytes.h"
#include "tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kqz;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installTextCollations();
    if (argc < 2)
        return 2;
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(corpus);
    QTemporaryDir temp;
    int n = 0;
    for (int pageSize : {512, 1024, 4096}) {
        for (int rows : {3, 40}) {
            const QString file = temp.filePath(QStringLiteral("seed%1.db").arg(++n));
            {
                if (!test::createEmptyDatabase(file, pageSize))
                    return 1;
                QSqlDatabase db = openDatabaseFile(QStringLiteral("seed"), file);
                Transaction t(db);
                for (const QString &name : {QStringLiteral("virdoh"), QStringLiteral("posebe"), QStringLiteral("VirOdiv")}) {
                    const TableDef &def = FindCatalogueTable(name)->definition;
                    createTable(db, def);
                    QList<QVariantList> all;
                    for (int i = 1; i <= rows; ++i) {
                        QVariantList row;
                        int k = 0;
                        for (const FieldDef &f : def.fields) {
                            ++k;
                            switch (f.type) {
                            case FieldType::Float: row << (k == 1 ? QVariant(double(i)) : QVariant(i * 10.25 + k)); break;
                            case FieldType::Integer: row << i % 1000 + k; break;
                            case FieldType::Date: row << QDate(2013, 1, 1).addDays(i).toString(Qt::ISODate); break;
                            case FieldType::String: row << (QStringLiteral("Šč%1-").arg(i) + QString(f.size, QChar(u'a' + k % 26))).left(f.size); break;
                            default: row << QVariant(); break;
                            }
                        }
                        all << row;
                    }
                    insertRows(db, def, all);
                }
                t.commit();
                if (rows > 10) {
                    // Free pages, and a row that spills into overflow pages.
                    execSql(db, QStringLiteral("DELETE FROM posebe WHERE rowid % 2 = 0"));
                    execSql(db, QStringLiteral("CREATE TABLE dolga (a TEXT)"));
                    execSql(db, QStringLiteral("INSERT INTO dolga VALUES (hex(zeroblob(%1)))").arg(pageSize * 2));
                }
            }
            closeDatabase(QStringLiteral("seed"));
            if (!QFile::copy(file, corpus + QStringLiteral("/seed%1").arg(n)))
                return 1;
        }
    }
    const QString shared = temp.filePath(QStringLiteral("shared.db"));
    if (test::makeSharedChainFileOfSize(shared, 1024, 2 * 1024 * 1024).isEmpty() || !QFile::copy(shared, corpus + QStringLiteral("/shared-chain")))
        return 1;
    // The files that found faults before.
    const QDir found(QStringLiteral(KQZ_PAGE_FINDINGS));
    for (const QString &name : found.entryList(QDir::Files)) {
        QFile::remove(corpus + QLatin1Char('/') + name);
        if (!QFile::copy(found.filePath(name), corpus + QLatin1Char('/') + name))
            return 1;
    }
    return 0;
}
