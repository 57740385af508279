#include "guard.h"

#include "errors.h"

#include <QDebug>

namespace kqz {

namespace {
ExceptionHandler &handlerSlot()
{
    static ExceptionHandler handler;
    return handler;
}
} // namespace

void setExceptionHandler(ExceptionHandler handler) { handlerSlot() = std::move(handler); }

void reportException(QObject *sender, std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const SilentAbort &) {
        // quiet by design
    } catch (const std::exception &ex) {
        if (handlerSlot()) {
            try {
                handlerSlot()(sender, ex);
            } catch (...) {
                qWarning() << "exception handler failed for" << ex.what();
            }
        } else {
            qWarning() << "unhandled exception:" << ex.what();
        }
    } catch (...) {
        if (handlerSlot())
            handlerSlot()(sender, Error(QStringLiteral("Neznana napaka")));
    }
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(receiver, std::current_exception());
        return false;
    }
}

} // namespace kqz
