/*
 * Runs one blocking HTTP GET and answers the body or raises HttpError. fetch checks the address,
 * creates the network manager on first use, and pumps the reply in a local event loop. A silence
 * timer, restarted whenever headers or data arrive, ends the wait. drain reads the body in chunks,
 * enforcing maxBytes and reporting progress. Once the loop ends, the outcome is judged in a fixed
 * order: lost reply, recorded failure, network error with no status, non-2xx status, any other
 * error. getText decodes the body by the charset the answer names.
 */
#include "http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace kqz {

bool isReservedHost(const QString &host)
{
    // Case and a final dot are ignored: "Foo.Example." is checked as "foo.example".
    QString h = host.toLower();
    if (h.endsWith(QLatin1Char('.')))
        h.chop(1);
    // A match is the domain itself or a name ending in a dot and the domain, so "notexample" does
    // not match.
    for (const QLatin1String domain : {QLatin1String("example"), QLatin1String("invalid")})
        if (h == domain || h.endsWith(QLatin1Char('.') + domain))
            return true;
    return false;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { delete m_manager; }

QByteArray HttpClient::get(const QUrl &url) { return fetch(url, nullptr); }

QString HttpClient::getText(const QUrl &url)
{
    QByteArray contentType;
    const QByteArray body = fetch(url, &contentType);
    QByteArray charset;
    // For `text/html; charset="windows-1250"` the parameter gives windows-1250 with its quotes
    // removed; when several name a charset, the last wins.
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', QByteArray());
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // A charset name the decoder does not know falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QByteArray HttpClient::fetch(const QUrl &url, QByteArray *contentType)
{
    // The loop below processes events, so a progress handler or timer could call again while a
    // request runs.
    if (m_busy)
        throw HttpError(QStringLiteral("A request is already running"));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw HttpError(QStringLiteral("Not an HTTP address: %1").arg(url.toString()));
    if (isReservedHost(url.host()))
        throw HttpError(QStringLiteral("Host not found: %1").arg(url.host()));

    if (!m_manager)
        m_manager = new QNetworkAccessManager();
    QNetworkRequest request(url);
    request.setRawHeader("Accept", accept);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    m_busy = true;
    // The flag is cleared on every way out, exceptions included.
    struct BusyReset {
        bool &b;
        ~BusyReset() { b = false; }
    } busyReset{m_busy};

    // The QPointer turns null if the reply is destroyed during the loop; every later use checks it
    // first.
    QPointer<QNetworkReply> reply = m_manager->get(request);
    struct ReplyRelease {
        QPointer<QNetworkReply> &r;
        ~ReplyRelease()
        {
            if (r)
                r->deleteLater();
        }
    } replyRelease{reply};
    QByteArray body;
    QString failure;
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(timeoutMs);

    // Only the first reason is kept; aborting ends the reply, so the loop stops waiting.
    auto fail = [&](const QString &why) {
        if (failure.isEmpty())
            failure = why;
        if (reply)
            reply->abort();
    };
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { fail(QStringLiteral("Timed out after %1 ms").arg(timeoutMs)); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        silence.start();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above maxBytes is refused before any of the body is read.
        if (length.isValid() && length.toLongLong() > maxBytes)
            fail(QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes));
    });
    // Takes what has arrived. The progress handler may let events through; data that arrives
    // meanwhile is taken after it returns, so every report is the newest and the last one is
    // the whole answer.
    bool reporting = false;
    auto drain = [&] {
        if (!reply || !failure.isEmpty() || reporting)
            return;
        for (;;) {
            const QByteArray chunk = reply->readAll();
            if (chunk.isEmpty())
                return;
            // The check comes before appending, so body never grows past maxBytes.
            if (body.size() + chunk.size() > maxBytes) {
                fail(QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes));
                return;
            }
            body += chunk;
            if (onProgress) {
                reporting = true;
                struct Reset {
                    bool &flag;
                    ~Reset() { flag = false; }
                } reset{reporting};
                onProgress(body.size());
            }
            // The progress handler may have let events through that aborted or destroyed the
            // reply.
            if (!reply || !failure.isEmpty())
                return;
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        silence.start();
        drain();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    silence.start();
    // A reply that has already finished would never send finished again, and the loop would wait
    // for the timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();

    if (!reply)
        throw HttpError(QStringLiteral("The request was lost"));
    // Picks up data that arrived after the last readyRead was handled.
    if (reply->error() == QNetworkReply::NoError)
        drain();
    if (!reply)
        throw HttpError(QStringLiteral("The request was lost"));
    if (!failure.isEmpty())
        throw HttpError(failure);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A network error with no status means no HTTP answer came; otherwise a status outside
    // 200..299 is reported as, e.g., "HTTP/1.1 404 Not Found" rather than the network text.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw HttpError(reply->errorString());
    if (status < 200 || status > 299)
        throw HttpError(QStringLiteral("HTTP/1.1 %1 %2")
                            .arg(status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    if (reply->error() != QNetworkReply::NoError)
        throw HttpError(reply->errorString());
    if (contentType)
        *contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return body;
}

} // namespace kqz
