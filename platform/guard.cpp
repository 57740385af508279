/*
 * Routes exceptions to one replaceable handler. guarded() and notify() both end in
 * reportException(), which stays silent for SilentAbort. It passes any other standard exception to
 * the handler, and wraps unknown ones as a generic Error.
 */
#include "guard.h"

#include "errors.h"
#include "qttexts.h"

#include <QDebug>

namespace kqz {

namespace {
ExceptionHandler &handlerSlot()
{
    // A function-local static exists before its first use, whatever the order of static
    // initialisation.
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
            // An exception from the handler itself is only logged, not raised further.
            try {
                handlerSlot()(sender, ex);
            } catch (...) {
                qWarning() << "exception handler failed for" << ex.what();
            }
        } else {
            qWarning() << "unhandled exception:" << ex.what();
        }
    } catch (...) {
        // With no handler installed, an exception of unknown type is neither reported nor logged.
        if (handlerSlot())
            handlerSlot()(sender, Error(QStringLiteral("Neznana napaka")));
    }
}

namespace {
// Runs before the application object is made.
int &beforeApplication(int &argc)
{
    prepareSloveneSystemLocale();
    return argc;
}
} // namespace

// beforeApplication() runs while the constructor's arguments are evaluated, so the locale is
// prepared before QApplication is built.
GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(beforeApplication(argc), argv) { useSloveneLocale(*this); }

namespace {
int g_escaped = 0;
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The last line of defence: the exception has already unwound through Qt's frames.
        ++g_escaped;
        qWarning("an exception crossed Qt's event code");
        reportException(receiver, std::current_exception());
        // The event counts as not handled.
        return false;
    }
}

int GuardedApplication::escapedExceptions() { return g_escaped; }

} // namespace kqz
