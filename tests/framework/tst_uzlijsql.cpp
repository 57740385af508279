/*
 * Table-driven tests of MergeSql, which folds lines of conditions into a SQL text held as a list
 * of lines, editing that list in place. The rows pin the results: a clause the text lacks is added
 * as its bare keyword followed by body lines indented with I, placed before GROUP BY or ORDER BY
 * or at the end. A clause the text already has gets further bodies joined with "AND " for WHERE
 * and "," for ORDER BY. clauseKinds covers ClauseKind, StripClauseKeyword and TrimConnectors on
 * their own.
 */
#include "Uzlijsql.h"
#include "testenv.h"

using namespace kqz;

namespace {
// The nine-blank indent that MergeSql puts before each body line it adds.
const QString I = QStringLiteral("         ");
// Builds a QStringList from UTF-8 literals, so rows can be written as brace lists.
QStringList lines(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}
} // namespace

class TestUzlijsql : public QObject {
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("missing WHERE inserted before ORDER BY")
            << lines({"SELECT A", "FROM T", "ORDER BY A"}) << lines({"WHERE X=1"})
            << QStringList{"SELECT A", "FROM T", "WHERE", I + "X=1", "ORDER BY A"};
        QTest::newRow("second condition joins with AND")
            << QStringList{"SELECT A", "FROM T", "WHERE", I + "X=1", "ORDER BY A"} << lines({"WHERE Y=2"})
            << QStringList{"SELECT A", "FROM T", "WHERE", I + "X=1", I + "AND Y=2", "ORDER BY A"};
        // When the WHERE line already holds a condition, the new one follows it as an indented AND
        // line, still before GROUP BY.
        QTest::newRow("existing WHERE line")
            << lines({"SELECT A", "FROM T", "WHERE A>0", "GROUP BY A"}) << lines({"WHERE VIR.LL='2013'"})
            << QStringList{"SELECT A", "FROM T", "WHERE A>0", I + "AND VIR.LL='2013'", "GROUP BY A"};
        // A condition line without a keyword continues the clause of the line before it, so "Y=2"
        // joins the WHERE with AND.
        QTest::newRow("appended at the end") << lines({"SELECT A", "FROM T"}) << lines({"WHERE X=1", "Y=2"})
                                              << QStringList{"SELECT A", "FROM T", "WHERE", I + "X=1", I + "AND Y=2"};
        QTest::newRow("already there") << lines({"SELECT A", "FROM T", "WHERE X=1"}) << lines({"WHERE X=1"})
                                        << lines({"SELECT A", "FROM T", "WHERE X=1"});
        // "X=1" occurs inside "X=12", and finding it as a substring is enough to skip the
        // condition.
        QTest::newRow("substring counts as there") << lines({"SELECT A", "FROM T", "WHERE", "  X=12"}) << lines({"WHERE X=1"})
                                                    << lines({"SELECT A", "FROM T", "WHERE", "  X=12"});
        QTest::newRow("blank runs ignored when comparing") << lines({"SELECT A", "FROM T", "WHERE  A   =  1"}) << lines({"WHERE A =   1"})
                                                            << lines({"SELECT A", "FROM T", "WHERE  A   =  1"});
        QTest::newRow("connectors trimmed") << lines({"SELECT A", "FROM T"}) << lines({"WHERE AND X=1 AND"})
                                             << QStringList{"SELECT A", "FROM T", "WHERE", I + "X=1"};
        QTest::newRow("commas and OR trimmed") << lines({"SELECT A", "FROM T"}) << lines({"WHERE ,OR X=1 OR,"})
                                                << QStringList{"SELECT A", "FROM T", "WHERE", I + "X=1"};
        // With blanks between each comma and OR, only the commas and blanks are trimmed and both
        // OR words stay.
        QTest::newRow("connectors inside commas stay") << lines({"SELECT A", "FROM T"}) << lines({"WHERE  , OR X=1 OR ,"})
                                                        << QStringList{"SELECT A", "FROM T", "WHERE", I + "OR X=1 OR"};
        // The leading "OR" is trimmed even where it begins a longer word, leaving "DINAL=1".
        QTest::newRow("OR of a longer word is lost too") << lines({"SELECT A", "FROM T"}) << lines({"WHERE ORDINAL=1"})
                                                          << QStringList{"SELECT A", "FROM T", "WHERE", I + "DINAL=1"};
        QTest::newRow("keyword only is skipped") << lines({"SELECT A", "FROM T"}) << lines({"WHERE", "WHERE  AND "})
                                                  << lines({"SELECT A", "FROM T"});
        QTest::newRow("ORDER BY joined with commas") << lines({"SELECT A", "FROM T", "ORDER BY ID"}) << lines({"ORDER BY NAZIV"})
                                                      << QStringList{"SELECT A", "FROM T", "ORDER BY ID", I + ",NAZIV"};
        // A new ORDER BY clause puts its first item alone and each later one after a comma.
        QTest::newRow("new clause then more of it") << lines({"SELECT A", "FROM T"}) << lines({"ORDER BY B", "C"})
                                                     << QStringList{"SELECT A", "FROM T", "ORDER BY", I + "B", I + ",C"};
        QTest::newRow("blank runs collapsed") << lines({"SELECT A", "FROM T"}) << lines({"WHERE X  =   1"})
                                               << QStringList{"SELECT A", "FROM T", "WHERE", I + "X = 1"};
        QTest::newRow("WHERE before GROUP BY and ORDER BY")
            << lines({"SELECT A, SUM(B)", "FROM T", "GROUP BY A", "ORDER BY A"}) << lines({"WHERE X=1"})
            << QStringList{"SELECT A, SUM(B)", "FROM T", "WHERE", I + "X=1", "GROUP BY A", "ORDER BY A"};
        // Lowercase "where" is classified as the WHERE clause, but the body keeps it and the added
        // heading is in capitals.
        QTest::newRow("small keyword classified, not removed")
            << lines({"SELECT A", "FROM T"}) << lines({"where X=1"})
            << QStringList{"SELECT A", "FROM T", "WHERE", I + "where X=1"};
        QTest::newRow("line without a keyword first leaves the text alone")
            << lines({"SELECT A", "FROM T"}) << lines({"X=1"}) << lines({"SELECT A", "FROM T"});
        // The new AND line goes after the last continuation line of the existing WHERE, not
        // directly under the keyword.
        QTest::newRow("condition after an existing multi-line WHERE")
            << lines({"SELECT A", "FROM T", "WHERE A=1", "  AND B=2", "ORDER BY A"}) << lines({"WHERE C=3"})
            << QStringList{"SELECT A", "FROM T", "WHERE A=1", "  AND B=2", I + "AND C=3", "ORDER BY A"};
    }

    void merge()
    {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, expected);
        // The conditions come first, and sql is edited in place.
        MergeSql(conditions, sql);
        QCOMPARE(sql, expected);
    }

    void clauseKinds()
    {
        int k = -1;
        // For a line with no clause keyword, ClauseKind returns false and leaves k as it was.
        QVERIFY(!ClauseKind(QStringLiteral("  A, B"), k));
        QCOMPARE(k, -1);
        // A line that holds SELECT and FROM before WHERE is classed as WHERE.
        QVERIFY(ClauseKind(QStringLiteral("SELECT A FROM T WHERE X"), k));
        QCOMPARE(k, int(ClauseWhere));
        QVERIFY(ClauseKind(QStringLiteral("order by a"), k));
        QCOMPARE(k, int(ClauseOrderBy));
        // Only the keyword is removed; the blank after it stays.
        QCOMPARE(StripClauseKeyword(QStringLiteral("WHERE X=1"), ClauseWhere), QStringLiteral(" X=1"));
        // Connectors in lowercase are trimmed from both ends, and so are the blanks around them.
        QCOMPARE(TrimConnectors(QStringLiteral(" and X=1 or ")), QStringLiteral("X=1"));
    }
};

KQZ_TEST_MAIN(TestUzlijsql)
#include "tst_uzlijsql.moc"
