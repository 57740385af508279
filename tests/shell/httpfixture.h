#pragma once
// A small HTTP server on the loopback interface for the tests of the version check and the
// installer download. Each path answers as it was told; "silent" paths accept the connection
// and never answer.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace kqz::test {

class HttpFixture {
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray contentType = "text/html";
        bool silent = false;       // never answer
        bool withLength = true;    // send Content-Length (else the end of the connection ends the body)
    };

    HttpFixture()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }

    void answer(const QByteArray &path, const Answer &a) { m_answers.insert(path, a); }
    void page(const QByteArray &path, const QByteArray &body) { answer(path, Answer{200, "OK", body}); }

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    quint16 port() const { return m_server.serverPort(); }
    void close() { m_server.close(); }

    // The request heads received, in order.
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket *s)
    {
        auto *buffer = new QByteArray;
        QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
            delete buffer;
            s->deleteLater();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            if (buffer->endsWith("\r\n\r\n"))
                return; // answered already
            buffer->append(s->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            buffer->truncate(end + 4);
            requests.append(*buffer);
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray path = first.value(1);
            Answer a = m_answers.value(path, Answer{404, "Not Found", "not here"});
            if (a.silent)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
            out += "Content-Type: " + a.contentType + "\r\n";
            if (a.withLength)
                out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += a.body;
            s->write(out);
            s->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
};

} // namespace kqz::test
