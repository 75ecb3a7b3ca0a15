#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <typeinfo>

inline constexpr auto QVTFErrorDomain = "QVTFErrorDomain";

// Whether a debugger traces this process, and the tracer's id as the
// kernel's status text gives it (-1 when the text has none).
bool IsDebugging();
qint64 qvtfTracerPid(const QByteArray &procStatusText);

// Does nothing; a place for a breakpoint.
void QVTFDebugger();

// The name of a dynamic type as the assertion log shows it.
QString qvtfClassName(const std::type_info &type);

// Every failed assertion reports here: it logs the failure and the call
// stack, then stops in the debugger when one is attached, or shows the
// alert on the main thread (blocking the asserting thread until it is
// answered). Quit ends the process at once; the other button returns to the
// asserting code, which carries on after the check. Nothing throws.
//
// The library links no widgets, so the alert itself is a presenter the
// application installs; without one the answer is to go on.
class QVTFAssertionHandler
{
public:
    enum class AlertAnswer { Quit, Continue };
    enum class Action { KillProcess, BreakIntoDebugger, ReturnToCaller };
    using AlertPresenter = std::function<AlertAnswer(const mirvo::Error &)>;

    QVTFAssertionHandler() = default;
    virtual ~QVTFAssertionHandler();

    // The calling thread's handler: one installed earlier on the thread is
    // kept; otherwise the shared handler is installed and returned.
    static QVTFAssertionHandler *customHandler();
    // Installs a handler for the calling thread (not owned; null clears).
    static void setCurrentThreadHandler(QVTFAssertionHandler *handler);

    // `method` is the failing method's name, `object` the object it ran on.
    template <typename T>
    void handleFailureInMethod(const QString &method, const T *object, const QString &file, qint64 line,
                               const QString &description)
    {
        const QString className = object ? qvtfClassName(typeid(*object)) : QStringLiteral("(null)");
        handleFailure(description, contextLineForMethod(className, method, file, line));
    }
    void handleFailureInMethod(const QString &method, std::nullptr_t, const QString &file, qint64 line,
                               const QString &description);
    // `function` is the function's name with its signature.
    void handleFailureInFunction(const QString &function, const QString &file, qint64 line,
                                 const QString &description);

    // Logs, then breaks or presents the alert as described above.
    virtual void handleFailure(const QString &assertion, const QString &contextLine);

    mirvo::Error errorWithAssertion(const QString &assertion, const QString &context) const;
    static mirvo::Error errorWithAssertion(const QString &assertion, const QString &context, bool debugging);

    // Shows the alert and acts on the answer. Runs on the main thread.
    void presentModalAlert(const mirvo::Error &error);
    static Action actionForAnswer(AlertAnswer answer, const mirvo::Error &error);

    static void setAlertPresenter(AlertPresenter presenter);
    // For programs without a window: the alert's texts go to the log and
    // the answer is always to go on.
    static void installNonInteractivePresenter();

    // "[%@ %@] at %@:%d" and "%@ at %@:%d", with the file's last component.
    static QString contextLineForMethod(const QString &className, const QString &method, const QString &file,
                                        qint64 line);
    static QString contextLineForFunction(const QString &function, const QString &file, qint64 line);
    // The call stack as logged: the symbols without the first `skip`.
    static QString callStackText(const QStringList &symbols, int skip);
};

// Asserts inside a member function (reports the method and `this`) and in
// a plain function (reports its signature). On failure the handler runs and
// the code goes on after the check.
#define QVTFAssert(condition, description)                                                          \
    do {                                                                                            \
        if (!static_cast<bool>(condition))                                                          \
            QVTFAssertionHandler::customHandler()->handleFailureInMethod(                           \
                QString::fromUtf8(__func__), this, QString::fromUtf8(__FILE__), __LINE__, (description)); \
    } while (false)

#define QVTFCAssert(condition, description)                                                        \
    do {                                                                                           \
        if (!static_cast<bool>(condition))                                                         \
            QVTFAssertionHandler::customHandler()->handleFailureInFunction(                        \
                QString::fromUtf8(Q_FUNC_INFO), QString::fromUtf8(__FILE__), __LINE__, (description)); \
    } while (false)
