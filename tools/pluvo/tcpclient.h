#pragma once
// A blocking TCP connection with deadlines, for protocols that the program speaks itself (the
// archive engine's FTP client). Nothing here waits without a limit.

#include <QByteArray>
#include <QString>

namespace kqz {

class TcpConnection {
public:
    enum class ConnectResult { Connected, Unresolved, Failed };

    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    // A dotted address or a host name.
    ConnectResult connectTo(const QString &host, int port, int timeoutMs);
    // The same machine as another connection's far end, on another port.
    bool connectToPeerOf(const TcpConnection &other, int port, int timeoutMs);

    bool isOpen() const { return m_fd >= 0; }
    // Sends everything; answers how many bytes went before an error.
    qint64 send(const char *data, qint64 count);
    // Receives until count bytes came, the far end closed or timeoutMs passed since the call.
    qint64 receive(char *data, qint64 count, int timeoutMs);
    // Ends the sending side; the far end sees the end of the data.
    void shutdown();
    void close();

private:
    bool connectAddress(const void *address, unsigned length, int timeoutMs);

    int m_fd = -1;
};

} // namespace kqz
