/*
 * Uses a non-blocking POSIX socket in a blocking way: each call loops over connect, send or recv
 * and, when the socket would block, waits in poll for at most its time limit. connectTo resolves a
 * name and tries its addresses in turn with the time left; connectToPeerOf reuses the far end of
 * an open connection with another port. Both drop any socket held before, and connectAddress
 * stores a new descriptor only once it is connected. m_fd of -1 means no connection.
 */
#include "tcpclient.h"

#include <QElapsedTimer>

#ifdef _WIN32
#error "TcpConnection: the Windows socket layer is not written yet"
#endif

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kqz {

namespace {

// Waits for the socket; false on timeout or error.
bool waitFor(int fd, short events, int timeoutMs)
{
    // A wait cut off by a signal starts again with the whole timeout; a timeout (0) or an error
    // gives false.
    pollfd p{fd, events, 0};
    int rc;
    do
        rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Time left of a deadline, never below zero: 5000 ms with 5200 elapsed gives 0, so poll returns at
// once.
int remaining(const QElapsedTimer &t, int timeoutMs) { return std::max<int>(0, timeoutMs - int(t.elapsed())); }

} // namespace

TcpConnection::~TcpConnection() { close(); }

bool TcpConnection::connectAddress(const void *address, unsigned length, int timeoutMs)
{
    const auto *sa = static_cast<const sockaddr *>(address);
    // Non-blocking so that connect can be bounded by poll; close-on-exec keeps the socket out of
    // child processes.
    const int fd = ::socket(sa->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    int rc = ::connect(fd, sa, socklen_t(length));
    if (rc < 0 && errno == EINPROGRESS) {
        int error = 0;
        socklen_t size = sizeof error;
        // A connect in progress makes the socket writable when it ends; SO_ERROR then says whether
        // it succeeded (0).
        rc = waitFor(fd, POLLOUT, timeoutMs) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
    }
    if (rc < 0) {
        ::close(fd);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Whatever socket is still held is closed only after the new one is connected.
    close();
    m_fd = fd;
    return true;
}

TcpConnection::ConnectResult TcpConnection::connectTo(const QString &host, int port, int timeoutMs)
{
    close();
    if (port <= 0 || port > 65535 || host.isEmpty())
        return ConnectResult::Unresolved;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    // A name that does not resolve, like a port outside 1 to 65535 or an empty host, gives
    // Unresolved, not Failed.
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list) != 0 || !list)
        return ConnectResult::Unresolved;
    QElapsedTimer t;
    t.start();
    bool connected = false;
    // Addresses are tried in the resolver's order under one deadline, so a late one may get 0 ms.
    for (addrinfo *a = list; a && !connected; a = a->ai_next)
        connected = connectAddress(a->ai_addr, unsigned(a->ai_addrlen), remaining(t, timeoutMs));
    ::freeaddrinfo(list);
    return connected ? ConnectResult::Connected : ConnectResult::Failed;
}

bool TcpConnection::connectToPeerOf(const TcpConnection &other, int port, int timeoutMs)
{
    close();
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (other.m_fd < 0 || port <= 0 || port > 65535 || ::getpeername(other.m_fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return false;
    // Only the port changes; the family decides which structure holds it.
    if (peer.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in &>(peer).sin_port = htons(quint16(port));
    else if (peer.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6 &>(peer).sin6_port = htons(quint16(port));
    else
        return false;
    return connectAddress(&peer, length, timeoutMs);
}

qint64 TcpConnection::send(const char *data, qint64 count)
{
    qint64 sent = 0;
    while (m_fd >= 0 && sent < count) {
        // With MSG_NOSIGNAL a closed peer gives an error instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, data + sent, size_t(count - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A peer that takes nothing for a minute is gone.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLOUT, 60000))
            continue;
        break;
    }
    return sent;
}

qint64 TcpConnection::receive(char *data, qint64 count, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    qint64 got = 0;
    while (m_fd >= 0 && got < count) {
        const ssize_t n = ::recv(m_fd, data + got, size_t(count - got), 0);
        if (n > 0) {
            got += n;
            continue;
        }
        if (n == 0)
            break;   // the far end closed
        if (errno == EINTR)
            continue;
        // The deadline runs from the start of the call, not from each wait.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLIN, remaining(t, timeoutMs)))
            continue;
        break;
    }
    return got;
}

void TcpConnection::shutdown()
{
    // Only the sending direction ends; the descriptor stays open for receiving the far end's
    // answer.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

void TcpConnection::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kqz
