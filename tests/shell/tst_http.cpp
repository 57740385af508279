/*
 * Exercises HttpClient against a local HttpFixture server: each case registers answers on paths,
 * points the client at the fixture's URLs and checks the returned body, the request head the
 * fixture recorded, or that an HttpError is thrown. The status rows expect 200, 204 and 299 to
 * succeed and 199, 404 and 500 to raise. Unusable or unreachable addresses, a server that never
 * answers and an answer larger than maxBytes raise as well. After a failure the client must report
 * it is no longer busy, and while one get is under way a second get on the same client is refused.
 */
#include "http.h"
#include "httpfixture.h"
#include "testenv.h"

using namespace kqz;
using kqz::test::HttpFixture;

// Each private slot is a Qt Test case; a slot ending in _data supplies the rows with which its
// namesake is run once per row.
class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void statusDecides_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("199") << 199 << false;
    }

    void statusDecides()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        HttpFixture server;
        // A 204 answer gets an empty body, so for that row only success is checked; the reason
        // phrase is arbitrary, which leaves the status alone to decide.
        server.answer("/p", HttpFixture::Answer{status, "Whatever", status == 204 ? QByteArray() : QByteArray("body")});
        HttpClient client;
        client.timeoutMs = 3000;
        bool succeeded = false;
        QByteArray body;
        try {
            body = client.get(QUrl(server.url(QStringLiteral("/p"))));
            succeeded = true;
        } catch (const HttpError &) {
        }
        QCOMPARE(succeeded, ok);
        if (ok && status != 204)
            QCOMPARE(body, QByteArray("body"));
        // busy() must be false whether get returned or threw, so a refused status leaves the
        // client ready for the next request.
        QVERIFY(!client.busy());
    }

    void sendsItsHeadersAndDecodesText()
    {
        HttpFixture server;
        HttpFixture::Answer a;
        a.body = QByteArray("Razli\xE8" "ica"); // č in ISO-8859-2
        a.contentType = "text/html; charset=ISO-8859-2";
        server.answer("/latin2", a);
        // The same word is served once as UTF-8 through page() and once as ISO-8859-2 bytes with a
        // matching content type; getText must return identical text for both, so it has to follow
        // the declared charset.
        server.page("/utf8", QStringLiteral("Različica").toUtf8());
        HttpClient client;
        client.accept = "text/html, */*";
        client.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
        QCOMPARE(client.getText(QUrl(server.url(QStringLiteral("/utf8")))), QStringLiteral("Različica"));
        // Only the /utf8 request has been made so far, so requests[0] is its head.
        QCOMPARE(server.requests.size(), 1);
        // Header names are case-insensitive, so the head is lowered before matching; the CRLF on
        // each side makes every check match one whole header line.
        const QByteArray head = server.requests[0].toLower();
        QVERIFY2(head.contains("\r\naccept: text/html, */*\r\n"), head.constData());
        QVERIFY2(head.contains("\r\nuser-agent: mozilla/3.0 (compatible; indy library)\r\n"), head.constData());
        QVERIFY(head.startsWith("get /utf8 http/1.1\r\n"));
        QCOMPARE(client.getText(QUrl(server.url(QStringLiteral("/latin2")))), QStringLiteral("Različica"));
    }

    void failuresRaise_data()
    {
        // Every row is an address the client must fail on: names under reserved test domains, a
        // bare single-label host, non-HTTP schemes, an empty URL and an http URL with no host.
        QTest::addColumn<QString>("url");
        QTest::newRow("reserved example domain") << "https://www.kqz.example/morvik2013/verzija.htm";
        QTest::newRow("example itself") << "http://example/x";
        QTest::newRow("invalid domain") << "http://host.invalid./x";
        QTest::newRow("file address") << "file:///etc/hostname";
        QTest::newRow("ftp address") << "ftp://127.0.0.1/x";
        QTest::newRow("empty") << "";
        QTest::newRow("no host") << "http:///x";
    }

    void failuresRaise()
    {
        QFETCH(QString, url);
        HttpClient client;
        QVERIFY_THROWS_EXCEPTION(HttpError, client.get(QUrl(url)));
        QVERIFY(!client.busy());
    }

    void closedPortFails()
    {
        quint16 port = 0;
        {
            HttpFixture gone;
            // The fixture is destroyed at the end of this block, so the port was just in use and
            // now has no listener; connecting there must raise.
            port = gone.port();
        }
        HttpClient client;
        QVERIFY_THROWS_EXCEPTION(HttpError, client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    }

    void silentServerTimesOut()
    {
        HttpFixture server;
        HttpFixture::Answer silent;
        silent.silent = true;
        server.answer("/never", silent);
        HttpClient client;
        // A short timeout keeps the case fast while the fixture holds the connection open without
        // answering.
        client.timeoutMs = 300;
        try {
            client.get(QUrl(server.url(QStringLiteral("/never"))));
            QFAIL("a server that never answers must time out");
        } catch (const HttpError &e) {
            // The message must mention the timeout, which tells this failure apart from a refused
            // connection.
            QVERIFY2(e.message().contains(QLatin1String("Timed out")), qPrintable(e.message()));
        }
        // The request did reach the fixture, so the error came from waiting for the answer, not
        // from connecting.
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!client.busy());
    }

    void answerAboveTheCapIsRefused_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("announced length") << true;
        QTest::newRow("length unknown until the end") << false;
    }

    void answerAboveTheCapIsRefused()
    {
        QFETCH(bool, withLength);
        HttpFixture server;
        HttpFixture::Answer big;
        big.body = QByteArray(200000, 'x');
        // With withLength the size is announced up front; without it the client only learns the
        // size by reading, so the cap must also hold while bytes are counted.
        big.withLength = withLength;
        server.answer("/big", big);
        HttpClient client;
        client.maxBytes = 100000;
        QVERIFY_THROWS_EXCEPTION(HttpError, client.get(QUrl(server.url(QStringLiteral("/big")))));
        // A cap equal to the body size is not exceeded, and the same client works again after the
        // refused answer.
        client.maxBytes = 200000;
        QCOMPARE(client.get(QUrl(server.url(QStringLiteral("/big")))).size(), 200000);
    }

    void progressAndNoSecondRequestMeanwhile()
    {
        HttpFixture server;
        server.page("/pkg", QByteArray(3000000, 'p'));
        HttpClient client;
        QList<qint64> seen;
        int refused = 0;
        // Each progress call tries a nested get on the same client; every one must raise because a
        // request is already running.
        client.onProgress = [&](qint64 received) {
            // a handler that lets events through, as the installer window does, still sees the
            // sizes in order and the whole answer last
            QCoreApplication::processEvents();
            seen.append(received);
            try {
                client.get(QUrl(server.url(QStringLiteral("/pkg"))));
            } catch (const HttpError &) {
                ++refused;
            }
        };
        QCOMPARE(client.get(QUrl(server.url(QStringLiteral("/pkg")))).size(), 3000000);
        QVERIFY(!seen.isEmpty());
        // The last reported size is the whole body, and the sizes never go down.
        QCOMPARE(seen.last(), qint64(3000000));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        // One nested attempt per progress call, each refused, and none of them reached the server,
        // which saw a single request.
        QCOMPARE(refused, seen.size());
        QCOMPARE(server.requests.size(), 1);
    }
};

KQZ_TEST_MAIN(TestHttp)
#include "tst_http.moc"
