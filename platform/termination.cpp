/*
 * Hands SIGTERM to a stored function on the event-loop thread. The signal handler only writes one
 * byte to a non-blocking socket pair, and a QSocketNotifier on the read end drains it and calls
 * the function. Windows only stores the function.
 */
#include "termination.h"

#include <QCoreApplication>

#ifndef Q_OS_WIN
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}

#ifndef Q_OS_WIN

// The signal handler may only write a byte; the loop reads it and does the work.
int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int)
{
    // write may change errno, so it is put back for the interrupted code.
    const int saved = errno;
    const char c = 1;
    // Non-blocking: when the buffer is full the write fails instead of hanging, and a byte already
    // waiting still wakes the loop.
    const ssize_t n = ::write(g_pipe[1], &c, 1);
    (void)n;
    errno = saved;
}

#endif

} // namespace

void installTerminationRequestHandler(std::function<void()> onRequest)
{
    handler() = std::move(onRequest);
#ifndef Q_OS_WIN
    // A later call only replaces the function.
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buf[16];
        // Drains every pending byte, so several signals give one call.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        if (handler())
            handler()();
    });
    struct sigaction sa = {};
    sa.sa_handler = &onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
#endif
}

} // namespace kqz
