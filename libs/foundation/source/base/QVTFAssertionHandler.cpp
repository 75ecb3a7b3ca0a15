/*
 * Turns a failed check into log lines and then into a debugger stop or an alert. The entry points
 * build a context line and meet in handleFailure(), which logs the text and the stack and asks the
 * kernel's status file whether a tracer is attached. Without one it builds an error and has the
 * main thread present it, and the answer is mapped to an action that ends the process, traps or
 * returns. The current handler is kept per thread, while the alert presenter is shared by the
 * whole process behind a mutex.
 */
#include "base/QVTFAssertionHandler.h"

#include "base/QVTFLogging.h"
#include "runloop/ThreadCalls.h"

#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// A deeper stack loses its outermost frames; the ones nearest the failure are kept.
constexpr int kMaxStackFrames = 128;
// The two innermost frames belong to the handler itself.
constexpr int kHandlerFrames = 2;

// Starts null on each thread and owns nothing, so an installed handler must outlive its use on
// that thread.
thread_local QVTFAssertionHandler *t_installedHandler = nullptr;

std::mutex &presenterMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The slot is made on first use. Hold presenterMutex() for as long as the returned reference is
// read or written.
QVTFAssertionHandler::AlertPresenter &presenterSlot()
{
    static QVTFAssertionHandler::AlertPresenter presenter;
    return presenter;
}

QString lastPathComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Captures the symbols of the calling thread's stack, innermost first.
__attribute__((noinline)) QStringList captureCallStack()
{
    void *frames[kMaxStackFrames];
    const int count = backtrace(frames, kMaxStackFrames);
    if (count <= 0)
        return {};
    // backtrace_symbols() returns one allocated block holding both the pointers and the texts, so
    // a single free releases it all. The texts have to be copied into the list before that
    // happens.
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return {};
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols.get()[i]));
    return lines;
}

void breakIntoDebugger()
{
    // Only with a tracer attached: without one the trap would end the process.
    if (IsDebugging())
        raise(SIGTRAP);
}

} // namespace

// "TracerPid:\t1234" gives 1234 and "TracerPid:\t0" gives 0, which is how the kernel says that
// nobody traces the process. A missing line, a negative number or text that is no number gives -1,
// so callers test for a value above 0.
qint64 qvtfTracerPid(const QByteArray &procStatusText)
{
    const QList<QByteArray> lines = procStatusText.split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("TracerPid:"))
            continue;
        bool ok = false;
        const qint64 pid = line.mid(int(sizeof("TracerPid:") - 1)).trimmed().toLongLong(&ok);
        return ok && pid >= 0 ? pid : -1;
    }
    return -1;
}

bool IsDebugging()
{
    // If the status file can't be opened, the process counts as not being debugged and failures
    // take the alert path.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The file is a few kilobytes; never read more than a bounded amount.
    return qvtfTracerPid(status.read(64 * 1024)) > 0;
}

void QVTFDebugger()
{
}

QString qvtfClassName(const std::type_info &type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromUtf8(type.name());
}

QVTFAssertionHandler::~QVTFAssertionHandler() = default;

QVTFAssertionHandler *QVTFAssertionHandler::customHandler()
{
    // Threads without a handler of their own all get the same shared object. After
    // setCurrentThreadHandler(nullptr) the next call here installs it again.
    if (!t_installedHandler) {
        // Made on first use and kept for the life of the process.
        static QVTFAssertionHandler *shared = new QVTFAssertionHandler;
        t_installedHandler = shared;
    }
    return t_installedHandler;
}

void QVTFAssertionHandler::setCurrentThreadHandler(QVTFAssertionHandler *handler)
{
    t_installedHandler = handler;
}

// A literal nullptr gives the template overload no type to deduce, so it needs this overload,
// which reports the class as "(null)".
void QVTFAssertionHandler::handleFailureInMethod(const QString &method, std::nullptr_t, const QString &file,
                                                 qint64 line, const QString &description)
{
    handleFailure(description, contextLineForMethod(QStringLiteral("(null)"), method, file, line));
}

void QVTFAssertionHandler::handleFailureInFunction(const QString &function, const QString &file, qint64 line,
                                                   const QString &description)
{
    handleFailure(description, contextLineForFunction(function, file, line));
}

void QVTFAssertionHandler::handleFailure(const QString &assertion, const QString &contextLine)
{
    // Both texts go into one arg() call, so a "%2" inside the assertion text is not taken for a
    // placeholder.
    qCWarning(qvtfLogCategory).noquote()
        << QStringLiteral("ASSERTION failure: <%1> in %2").arg(assertion, contextLine);

    // captureCallStack() is never inlined, so it and this function make up the kHandlerFrames
    // skipped below. Moving the capture into another helper would change that count.
    const QStringList stack = captureCallStack();
    if (!stack.isEmpty())
        qCWarning(qvtfLogCategory).noquote() << callStackText(stack, kHandlerFrames);

    // Once the debugger resumes the process, control goes back to the asserting code and no alert
    // is shown.
    if (IsDebugging()) {
        breakIntoDebugger();
        return;
    }

    // The lambda holds this local error by reference, which works only because the call waits for
    // it to finish.
    const mirvo::Error error = errorWithAssertion(assertion, contextLine);
    // Workers block here until the main thread has had the answer.
    mirvo::performOnMainThread([this, &error] { presentModalAlert(error); }, true);
}

mirvo::Error QVTFAssertionHandler::errorWithAssertion(const QString &assertion, const QString &context) const
{
    // The tracer is looked up afresh here. handleFailure() has already returned if it found one,
    // so its alerts normally offer "Continue".
    return errorWithAssertion(assertion, context, IsDebugging());
}

mirvo::Error QVTFAssertionHandler::errorWithAssertion(const QString &assertion, const QString &context,
                                                      bool debugging)
{
    QVariantMap userInfo;
    userInfo.insert(QLatin1String(mirvo::kLocalizedDescriptionKey), QStringLiteral("The following error occurred:"));
    userInfo.insert(QLatin1String(mirvo::kLocalizedRecoverySuggestionErrorKey),
                    QStringLiteral("%1\n\n%2").arg(assertion, context));
    userInfo.insert(QLatin1String(mirvo::kLocalizedRecoveryOptionsErrorKey),
                    QStringList{QStringLiteral("Quit"),
                                debugging ? QStringLiteral("Debug") : QStringLiteral("Continue")});
    return mirvo::Error(QString::fromLatin1(QVTFErrorDomain), 1, userInfo);
}

void QVTFAssertionHandler::presentModalAlert(const mirvo::Error &error)
{
    // The presenter is copied under the lock and called after its release. A modal alert can stay
    // open for long, and a presenter that called setAlertPresenter() with the lock held would
    // deadlock.
    AlertPresenter presenter;
    {
        std::lock_guard lock(presenterMutex());
        presenter = presenterSlot();
    }
    const AlertAnswer answer = presenter ? presenter(error) : AlertAnswer::Continue;
    switch (actionForAnswer(answer, error)) {
    case Action::KillProcess:
        // Nothing is saved or cleaned up: the user chose to stop here.
        kill(getpid(), SIGKILL);
        break;
    case Action::BreakIntoDebugger:
        // Checks for the tracer again, so if the debugger has detached meanwhile this does nothing
        // and the caller goes on.
        breakIntoDebugger();
        break;
    case Action::ReturnToCaller:
        break;
    }
}

QVTFAssertionHandler::Action QVTFAssertionHandler::actionForAnswer(AlertAnswer answer, const mirvo::Error &error)
{
    if (answer == AlertAnswer::Quit)
        return Action::KillProcess;
    const QStringList options = error.localizedRecoveryOptions();
    // The second button's label decides the action: the options "Quit" and "Debug" with the answer
    // Continue give BreakIntoDebugger. The text must therefore match the one errorWithAssertion()
    // writes; changing or translating it in one place only would turn "Debug" into a plain return.
    if (options.size() > 1 && options.at(1) == QStringLiteral("Debug"))
        return Action::BreakIntoDebugger;
    return Action::ReturnToCaller;
}

// An empty function removes the presenter, and alerts are then answered with Continue.
void QVTFAssertionHandler::setAlertPresenter(AlertPresenter presenter)
{
    std::lock_guard lock(presenterMutex());
    presenterSlot() = std::move(presenter);
}

void QVTFAssertionHandler::installNonInteractivePresenter()
{
    setAlertPresenter([](const mirvo::Error &error) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("%1 %2").arg(error.localizedDescription(), error.localizedRecoverySuggestion());
        return AlertAnswer::Continue;
    });
}

QString QVTFAssertionHandler::contextLineForMethod(const QString &className, const QString &method,
                                                   const QString &file, qint64 line)
{
    return QStringLiteral("[%1 %2] at %3:%4").arg(className, method, lastPathComponent(file)).arg(line);
}

QString QVTFAssertionHandler::contextLineForFunction(const QString &function, const QString &file, qint64 line)
{
    return QStringLiteral("%1 at %2:%3").arg(function, lastPathComponent(file)).arg(line);
}

QString QVTFAssertionHandler::callStackText(const QStringList &symbols, int skip)
{
    // A negative skip counts as 0, and one past the end gives an empty text. With five symbols and
    // a skip of 2, the last three remain.
    return symbols.mid(qMax(0, skip)).join(QLatin1Char('\n'));
}
