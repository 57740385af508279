#include "KQZNamig.h"
#include "testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kqz;

namespace {
const QString kConnection = QStringLiteral("MORVIK");
}

class TestKQZNamig : public QObject {
    Q_OBJECT

    test::TestEnvironment *env = nullptr;

private slots:
    void init()
    {
        env = new test::TestEnvironment;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(env->dataDir() + QStringLiteral("/morvik.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Sporocila (Ident REAL NOT NULL PRIMARY KEY, TEXT TEXT)")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Sporocila (Ident, TEXT) VALUES (?, ?)")));
        const QList<QPair<int, QString>> rows{
            {1, QStringLiteral("Davčna številka zavezanca mora imeti 8 mest.")},
            {2, QStringLiteral("Prva vrstica\nDruga vrstica  z dvema presledkoma ")},
            {7, QStringLiteral("Zavezanec \"00000000\" je lahko večkrat.")},
        };
        for (const auto &r : rows) {
            q.addBindValue(r.first);
            q.addBindValue(r.second);
            QVERIFY(q.exec());
        }
        q.addBindValue(5);
        q.addBindValue(QVariant(QMetaType::fromType<QString>()));
        QVERIFY(q.exec());
    }

    void cleanup()
    {
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
        delete env;
        env = nullptr;
    }

    void design()
    {
        TKQZNamig b;
        QCOMPARE(b.size(), QSize(24, 24));
        QVERIFY(b.text().isEmpty());
        QCOMPARE(b.Tabela, QStringLiteral("Sporocila"));
        QCOMPARE(b.property("Vrstica").toString(), QString());
        QCOMPARE(b.DataBase, QStringLiteral("MORVIK"));
    }

    void click_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");

        const int info = int(MessageKind::Information);
        const int warning = int(MessageKind::Warning);
        QTest::newRow("row 1") << "1" << "Sporocila" << kConnection << info << "Davčna številka zavezanca mora imeti 8 mest.";
        QTest::newRow("row 2 as it stands") << "2" << "Sporocila" << kConnection << info
                                            << "Prva vrstica\nDruga vrstica  z dvema presledkoma ";
        QTest::newRow("row 7") << "7" << "Sporocila" << kConnection << info << "Zavezanec \"00000000\" je lahko večkrat.";
        QTest::newRow("row without text") << "5" << "Sporocila" << kConnection << info << "";
        QTest::newRow("missing row") << "4" << "Sporocila" << kConnection << warning << "Ne najdem sporočila v tabeli Sporocila";
        QTest::newRow("no key") << "" << "Sporocila" << kConnection << warning << "Ne najdem sporočila v tabeli Sporocila";
        QTest::newRow("key text is a value, not SQL") << "1 OR 1=1" << "Sporocila" << kConnection << warning
                                                      << "Ne najdem sporočila v tabeli Sporocila";
        QTest::newRow("quote in the key") << "1'" << "Sporocila" << kConnection << warning << "Ne najdem sporočila v tabeli Sporocila";
        QTest::newRow("missing table") << "1" << "Nimam" << kConnection << warning << "Nekaj je narobe s komponento namig";
        QTest::newRow("no such database") << "1" << "Sporocila" << "DRUGA" << warning << "Nekaj je narobe s komponento namig";
    }

    void click()
    {
        QFETCH(QString, row);
        QFETCH(QString, table);
        QFETCH(QString, database);
        QFETCH(int, kind);
        QFETCH(QString, text);

        QWidget form;
        auto *b = new TKQZNamig(&form);
        b->setProperty("Vrstica", row);
        b->setProperty("Tabela", table);
        if (database != kConnection) // the button reads the main database unless told otherwise
            b->setProperty("DataBase", database);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(b, Qt::LeftButton);

        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(int(env->dialogs.messages.first().kind), kind);
        QCOMPARE(env->dialogs.messages.first().text, text);
        QCOMPARE(env->dialogs.messages.first().buttons, QList<Button>{Button::Ok});
    }

    void aClosedDatabaseIsAFailure()
    {
        TKQZNamig b;
        b.Vrstica = QStringLiteral("1");
        QSqlDatabase::database(kConnection, false).close();
        b.Click();
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Nekaj je narobe s komponento namig")});
    }
};

KQZ_TEST_MAIN(TestKQZNamig)
#include "tst_kqznamig.moc"
