#pragma once
// One guard through which every handler runs: Qt lets no exception cross its event loop, so
// exceptions are caught here and handed to the application-wide handler. A silent abort ends
// the handler without a word.
//
// Where the guard stands: at the receiver. No exception may unwind through Qt's own frames,
// and a signal's dispatch (QMetaObject::activate) is one of them, as is an event's. So
//  - every slot, lambda or handler connected to a signal runs its work inside guarded() (or
//    is connected through a helper that does, such as ConnectGuarded for actions) unless it
//    cannot raise; a sender never wraps `emit` in guarded() to catch what its receivers raise;
//  - every event handler (focusOutEvent, keyPressEvent ...) that calls code which may raise
//    runs it inside guarded();
//  - where a caller must learn that a receiver failed (the dataset's update-record, whose
//    refused value must stop the post), it calls the receivers itself through our own
//    interface instead of emitting a signal: see DataSet::updateRecord and RecordControl.

#include <QApplication>
#include <exception>
#include <functional>

class QObject;

namespace kqz {

using ExceptionHandler = std::function<void(QObject *sender, const std::exception &e)>;

void setExceptionHandler(ExceptionHandler handler);
// Reports the exception in flight (call from a catch block) through the installed handler.
void reportException(QObject *sender, std::exception_ptr e);

template <typename F>
bool guarded(QObject *sender, F &&f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportException(sender, std::current_exception());
        return false;
    }
}

// Runs `body`, then `restore`, also when `body` raised; never from a destructor, so a restore
// that raises cannot end the program. When both raise, the restore's error is reported through
// the handler and the body's error goes on; when only the restore raises, its error goes on.
template <typename Body, typename Restore>
void withRestore(Body &&body, Restore &&restore)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        try {
            restore();
        } catch (...) {
            reportException(nullptr, std::current_exception());
        }
        std::rethrow_exception(first);
    }
    restore();
}

// The application object: every event and every slot called from it runs inside the guard. It
// speaks Slovene whatever the system's locale (see qttexts.h).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // How many exceptions reached notify() past every handler's own guard (none should).
    static int escapedExceptions();
};

} // namespace kqz
