#pragma once
// A blocking HTTP GET for the version check and the installer download. The request runs in a
// local event loop that leaves user input waiting, so the window that asked cannot be used
// meanwhile; timers, sockets and posted events go on. Only an answer with a 2xx status
// succeeds; everything else raises HttpError.

#include "errors.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace kqz {

class HttpError : public Error {
public:
    explicit HttpError(QString message) : Error(std::move(message), QStringLiteral("EIdException")) {}
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Request headers.
    QByteArray accept = "text/html, */*";
    QByteArray userAgent;

    // The request fails when nothing arrives for this long (connecting included).
    int timeoutMs = 10000;
    // An answer longer than this is refused, so a wrong address cannot fill the memory.
    qint64 maxBytes = qint64(256) * 1024 * 1024;

    // Called with the bytes received so far whenever more of the answer arrived.
    std::function<void(qint64 received)> onProgress;

    // Fetches the answer's body. Raises HttpError for an address that is not http or https,
    // a host that cannot exist, a network error, a timeout, a non-2xx status or an answer
    // above maxBytes. Not re-entrant: a second call while one runs raises HttpError.
    QByteArray get(const QUrl &url);
    // The same, decoded by the charset of the answer (UTF-8 when it names none).
    QString getText(const QUrl &url);

    bool busy() const { return m_busy; }

private:
    QByteArray fetch(const QUrl &url, QByteArray *contentType);

    QNetworkAccessManager *m_manager = nullptr;
    bool m_busy = false;
};

// Hosts under the domains reserved for examples and for invalid names never resolve: such a
// request fails at once instead of waiting for the name service.
bool isReservedHost(const QString &host);

} // namespace kqz
