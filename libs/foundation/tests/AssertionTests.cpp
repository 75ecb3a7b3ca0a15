/*
 * Exercises the assertion handler, the soft checks, the conditional log and debugger detection by
 * triggering them and comparing log lines, alert errors and return values. Two scoped helpers do
 * the observing: one replaces Qt's message handler and collects the log, the other installs an
 * alert presenter that answers at once, so a failed assertion doesn't wait for a user. Both change
 * process-wide state and undo their hold on it in their destructors, so they live inside a single
 * test. Tests that fail assertions through the shared handler use a fixture that skips under a
 * debugger; the others call plain functions or bring their own handler.
 */
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"

#include "defaults/UserDefaults.h"

#include "../../platform/tests/QtTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using mirvo::testing::processEventsUntil;
using Answer = QVTFAssertionHandler::AlertAnswer;
using Action = QVTFAssertionHandler::Action;

namespace {

// Owns copies of its strings, because the context Qt passes to a message handler holds bare
// pointers that are not ours to keep after the call.
struct LoggedLine
{
    QtMsgType type;
    QString category;
    QString text;
};

// Collects what the library writes to the log while it is alive.
class LogCapture
{
public:
    // The pointer is set before the handler goes in, so a message that arrives at once already
    // finds its capture. Captures do not nest: the inner destructor would null s_current and the
    // outer one would collect nothing more.
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Runs in the order of the constructor's risk: Qt's former handler returns first, and only
    // then is the pointer cleared.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // Returns a copy made under the lock, so a test can walk the result while another thread is
    // still logging.
    std::vector<LoggedLine> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Loops over the copy from lines(), so the mutex is already free again while the texts are
    // gathered.
    QStringList texts() const
    {
        QStringList texts;
        for (const LoggedLine &line : lines())
            texts.append(line.text);
        return texts;
    }

private:
    // Static because Qt takes a plain function pointer; s_current leads back to the object. Qt
    // calls it on whichever thread logs, hence the lock. Messages are not passed on to the former
    // handler, so they don't reach the console during a capture.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (LogCapture *capture = s_current) {
            std::lock_guard lock(capture->m_mutex);
            capture->m_lines.push_back({type, QString::fromUtf8(context.category), text});
        }
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<LoggedLine> m_lines;
};

// Records every alert and answers the second button.
class RecordingPresenter
{
public:
    // The lambda keeps a pointer to this object, which therefore has to outlive every alert. Error
    // and thread are stored under one lock, so equal indexes in the two lists belong to the same
    // alert.
    RecordingPresenter()
    {
        QVTFAssertionHandler::setAlertPresenter([this](const mirvo::Error &error) {
            std::lock_guard lock(m_mutex);
            m_errors.push_back(error);
            m_threads.push_back(QThread::currentThread());
            // Called with m_mutex held: a hook that asked for errors() or threads() would
            // deadlock, since the mutex isn't recursive.
            if (m_onAlert)
                m_onAlert();
            return Answer::Continue;
        });
    }
    // Replaces the lambda before the members it uses are destroyed. It installs the
    // non-interactive presenter, not whichever one was there before.
    ~RecordingPresenter() { QVTFAssertionHandler::installNonInteractivePresenter(); }

    // Stores the hook without locking, so it must be set before any thread can fail an assertion.
    void onAlert(std::function<void()> hook) { m_onAlert = std::move(hook); }
    std::vector<mirvo::Error> errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    std::vector<QThread *> threads() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_onAlert;
    std::vector<mirvo::Error> m_errors;
    std::vector<QThread *> m_threads;
};

} // namespace

// Outside the anonymous namespace so the reported names stay plain.
class LedgerChecker
{
public:
    // Being virtual makes the class polymorphic, which C++ requires before an object's runtime
    // type can be found through a base reference. The method test expects the derived class name
    // in the report.
    virtual ~LedgerChecker() = default;
    void checkBalance(int difference)
    {
        // Yields the number of the next line, where the macro stands. Keep the two adjacent: a
        // line put between them would make the expected context wrong by one.
        assertLine = __LINE__ + 1;
        QVTFAssert(difference == 0, QStringLiteral("The ledger is off by %1").arg(difference));
        // Reached after a failure only if the handler returns, so the flag shows that execution
        // continued past the assertion.
        wentOn = true;
    }
    int assertLine = 0;
    bool wentOn = false;
};

// Adds nothing but a different runtime type from the class that defines checkBalance.
class SavingsLedgerChecker : public LedgerChecker
{
};

// A free function has no object to keep the line in, so the test reads it from here.
static int g_functionAssertLine = 0;

// The report is expected to show the parameter types without their names. The condition needs a
// negative first, so the test's call with 1 and 2.5 fails it.
void reconcileRange(int first, double amount)
{
    g_functionAssertLine = __LINE__ + 1;
    QVTFCAssert(first < 0 && amount > 0, "range and amount must be given");
}

namespace {

// For tests that fail assertions through the shared handler. A skip issued in SetUp keeps the test
// body from running at all.
class AssertionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (IsDebugging())
            GTEST_SKIP() << "a debugger is attached: failed assertions stop in it";
    }
};

// A difference of 3 must give one message line, one call stack line, one alert and then a normal
// return to checkBalance.
TEST_F(AssertionTest, MethodAssertionLogsTextsAndStackThenGoesOn)
{
    RecordingPresenter presenter;
    LogCapture capture;
    SavingsLedgerChecker checker;
    checker.checkBalance(3);

    const std::vector<LoggedLine> lines = capture.lines();
    // Stops the test on any other count, because the checks below read indexes 0 and 1 directly.
    ASSERT_EQ(lines.size(), 2u);
    const QString context = QStringLiteral("[SavingsLedgerChecker checkBalance] at AssertionTests.cpp:%1")
                                .arg(checker.assertLine);
    EXPECT_EQ(lines[0].text, QStringLiteral("ASSERTION failure: <The ledger is off by 3> in %1").arg(context));
    EXPECT_EQ(lines[0].category, QStringLiteral("mirvo"));
    EXPECT_FALSE(lines[1].text.isEmpty()) << "the call stack";
    EXPECT_EQ(lines[1].category, QStringLiteral("mirvo"));
    EXPECT_TRUE(checker.wentOn);

    const std::vector<mirvo::Error> errors = presenter.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].domain(), QStringLiteral("QVTFErrorDomain"));
    EXPECT_EQ(errors[0].code(), 1);
    EXPECT_EQ(errors[0].localizedDescription(), QStringLiteral("The following error occurred:"));
    // The alert puts the context after a blank line, whereas the log line wraps the message in
    // angle brackets and adds "in".
    EXPECT_EQ(errors[0].localizedRecoverySuggestion(),
              QStringLiteral("The ledger is off by 3\n\n%1").arg(context));
    // The second button reads Continue here because the fixture has already ruled out a debugger.
    EXPECT_EQ(errors[0].localizedRecoveryOptions(), (QStringList{QStringLiteral("Quit"), QStringLiteral("Continue")}));
    EXPECT_EQ(presenter.threads(), std::vector<QThread *>{QThread::currentThread()});
}

TEST_F(AssertionTest, PassingCheckReportsNothing)
{
    RecordingPresenter presenter;
    LogCapture capture;
    LedgerChecker checker;
    checker.checkBalance(0);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(presenter.errors().empty());
}

// 1 < 0 is false, so the assertion fails before the amount is looked at. The file appears by name
// only, without its directory.
TEST_F(AssertionTest, FunctionAssertionNamesTheSignature)
{
    RecordingPresenter presenter;
    LogCapture capture;
    reconcileRange(1, 2.5);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines()[0].text,
              QStringLiteral("ASSERTION failure: <range and amount must be given> in "
                             "void reconcileRange(int, double) at AssertionTests.cpp:%1")
                  .arg(g_functionAssertLine));
}

TEST(AssertionTexts, ContextLines)
{
    struct Case
    {
        QString expected;
        QString actual;
    };
    const Case cases[] = {
        {QStringLiteral("[QVTAccount setName] at QVTAccount.cpp:12"),
         QVTFAssertionHandler::contextLineForMethod(QStringLiteral("QVTAccount"), QStringLiteral("setName"),
                                                    QStringLiteral("/work/source/model/QVTAccount.cpp"), 12)},
        {QStringLiteral("[(null) run] at Relative.cpp:-1"),
         QVTFAssertionHandler::contextLineForMethod(QStringLiteral("(null)"), QStringLiteral("run"),
                                                    QStringLiteral("Relative.cpp"), -1)},
        {QStringLiteral("void qvtfDispatch_async_continue(dispatch_queue_t, dispatch_block_t, dispatch_block_t) "
                        "at QVTFGCDUtilities:9000000000"),
         QVTFAssertionHandler::contextLineForFunction(
             QStringLiteral("void qvtfDispatch_async_continue(dispatch_queue_t, dispatch_block_t, dispatch_block_t)"),
             QStringLiteral("libs/foundation/source/base/QVTFGCDUtilities"), 9000000000LL)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Calls the handler directly to pass a null object, which has no class to name; the context then
// starts with "(null)".
TEST_F(AssertionTest, NullObjectIsReportedAsNull)
{
    RecordingPresenter presenter;
    LogCapture capture;
    QVTFAssertionHandler::customHandler()->handleFailureInMethod(QStringLiteral("main"), nullptr,
                                                                 QStringLiteral("a/b/Calc.cpp"), 7,
                                                                 QStringLiteral("no package"));
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines()[0].text, QStringLiteral("ASSERTION failure: <no package> in [(null) main] at Calc.cpp:7"));
}

// The debugger state is an argument, so both forms can be checked in any run. Only the second
// button's label depends on it.
TEST(AssertionTexts, AlertErrorOffersDebugOnlyUnderADebugger)
{
    for (const bool debugging : {false, true}) {
        const mirvo::Error error =
            QVTFAssertionHandler::errorWithAssertion(QStringLiteral("text"), QStringLiteral("[A b] at c:1"), debugging);
        EXPECT_EQ(error.domain(), QString::fromLatin1(QVTFErrorDomain));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("The following error occurred:"));
        EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("text\n\n[A b] at c:1"));
        EXPECT_EQ(error.localizedRecoveryOptions(),
                  (QStringList{QStringLiteral("Quit"), debugging ? QStringLiteral("Debug") : QStringLiteral("Continue")}));
    }
}

// The outcome depends on the answer and on the error that was shown: Continue returns to the
// caller for the plain error, but breaks into the debugger for the error built with debugging set.
// Quit ends the process in both cases.
TEST(AssertionTexts, AnswersDecideWhatHappens)
{
    const mirvo::Error plain = QVTFAssertionHandler::errorWithAssertion(QStringLiteral("a"), QStringLiteral("c"), false);
    const mirvo::Error debug = QVTFAssertionHandler::errorWithAssertion(QStringLiteral("a"), QStringLiteral("c"), true);
    struct Case
    {
        Answer answer;
        const mirvo::Error *error;
        Action expected;
    };
    const Case cases[] = {
        {Answer::Quit, &plain, Action::KillProcess},
        {Answer::Quit, &debug, Action::KillProcess},
        {Answer::Continue, &plain, Action::ReturnToCaller},
        {Answer::Continue, &debug, Action::BreakIntoDebugger},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTFAssertionHandler::actionForAnswer(c.answer, *c.error), c.expected);
}

// The number is how many leading frames to drop: four symbols less two leave "2 caller" and "3
// main". When nothing is left the text is empty; Qt treats null and empty strings as equal here.
TEST(AssertionTexts, CallStackLeavesOutTheHandlersOwnFrames)
{
    const QStringList symbols{QStringLiteral("0 capture"), QStringLiteral("1 handleFailure"), QStringLiteral("2 caller"),
                              QStringLiteral("3 main")};
    EXPECT_EQ(QVTFAssertionHandler::callStackText(symbols, 2), QStringLiteral("2 caller\n3 main"));
    EXPECT_EQ(QVTFAssertionHandler::callStackText(symbols.mid(0, 2), 2), QString());
}

TEST_F(AssertionTest, WorkerAssertionBlocksUntilTheMainThreadAnswers)
{
    RecordingPresenter presenter;
    LogCapture capture;
    std::atomic<bool> workerWentOn{false};
    std::atomic<bool> workerBlockedDuringAlert{false};
    presenter.onAlert([&] {
        // Give a worker that did not wait every chance to run ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Sampled while the alert is still open: if the worker had not been held, 20 ms would
        // normally be enough for it to set workerWentOn.
        workerBlockedDuringAlert.store(!workerWentOn.load());
    });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        LedgerChecker checker;
        checker.checkBalance(-1);
        workerWentOn.store(checker.wentOn);
        done.store(true);
    });
    // Keeps the event loop turning so that the worker's alert can run on this thread. Joining
    // first would block it while the worker waits for the answer.
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(workerWentOn.load());
    EXPECT_TRUE(workerBlockedDuringAlert.load());
    EXPECT_EQ(presenter.threads(), std::vector<QThread *>{QCoreApplication::instance()->thread()});
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_TRUE(capture.lines()[0].text.startsWith(QStringLiteral("ASSERTION failure: <The ledger is off by -1> in [LedgerChecker checkBalance]")));
}

// Replaces the reporting step, so a failure causes neither a log line nor an alert. The list has
// no lock: the thread that owns the handler writes it, and the test reads it after joining that
// thread.
class RecordingHandler : public QVTFAssertionHandler
{
public:
    void handleFailure(const QString &assertion, const QString &contextLine) override
    {
        reports.append(assertion + QLatin1Char('|') + contextLine);
    }
    QStringList reports;
};

TEST(AssertionHandler, AThreadKeepsTheHandlerInstalledOnIt)
{
    QVTFAssertionHandler *shared = QVTFAssertionHandler::customHandler();
    QVTFAssertionHandler *sharedElsewhere = nullptr;
    RecordingHandler own;
    QVTFAssertionHandler *seenOnOwnThread = nullptr;
    // Each thread is joined at once, which orders its writes before the reads below and lets plain
    // pointers carry the results.
    std::thread([&] { sharedElsewhere = QVTFAssertionHandler::customHandler(); }).join();
    std::thread([&] {
        QVTFAssertionHandler::setCurrentThreadHandler(&own);
        seenOnOwnThread = QVTFAssertionHandler::customHandler();
        LedgerChecker checker;
        checker.checkBalance(5);
    }).join();
    EXPECT_EQ(shared, sharedElsewhere);
    EXPECT_EQ(seenOnOwnThread, &own);
    EXPECT_EQ(own.reports.size(), 1);
    EXPECT_TRUE(own.reports.value(0).startsWith(QStringLiteral("The ledger is off by 5|[LedgerChecker checkBalance]")));
    // Installing a handler on the other thread must not leak into this one.
    EXPECT_EQ(QVTFAssertionHandler::customHandler(), shared) << "the test thread still has the shared one";
}

// The size is 2, so 2 >= 1 passes without building a message and 2 <= 1 fails and logs. The log
// shows the condition as it is written in the source, so rewording the call changes the expected
// text.
TEST(SoftCheck, LogsTheConditionAndMessageOnlyWhenFalse)
{
    LogCapture capture;
    const std::vector<int> array{1, 2};
    int messagesBuilt = 0;
    auto message = [&] {
        ++messagesBuilt;
        return QStringLiteral("We should have at most one match");
    };
    EXPECT_TRUE(QVTFCheck(array.size() >= 1, message()));
    EXPECT_EQ(messagesBuilt, 0) << "the message is only made for a failure";
    EXPECT_FALSE(QVTFCheck(array.size() <= 1, message()));
    qvtfLogConditionFailed("NO", QStringLiteral("This should not be called on the base class"));

    EXPECT_EQ(capture.texts(), (QStringList{QStringLiteral("Condition Failed: array.size() <= 1 We should have at most one match"),
                                            QStringLiteral("Condition Failed: NO This should not be called on the base class")}));
    EXPECT_EQ(capture.lines()[0].category, QStringLiteral("mirvo"));
}

// The defaults object is shared by the whole process, so the test points it at a temporary file.
// That makes the key absent at first and keeps the writes out of the real file.
TEST(ConditionalLog, WritesOnlyWhenTheNamedDefaultIsOn)
{
    QTemporaryDir dir;
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString previousPath = defaults.persistentDomainPath();
    defaults.setPersistentDomainPath(dir.filePath(QStringLiteral("defaults.ini")));
    LogCapture capture;

    QVTFConditionalLog(QStringLiteral("WebDownloadLog"), QStringLiteral("absent key"));
    defaults.setBool(true, QStringLiteral("WebDownloadLog"));
    QVTFConditionalLog(QStringLiteral("WebDownloadLog"), QStringLiteral("step 1: fetched"));
    defaults.setBool(false, QStringLiteral("WebDownloadLog"));
    QVTFConditionalLog(QStringLiteral("WebDownloadLog"), QStringLiteral("switched off"));
    // Text is accepted as well as a boolean: "YES" turns the log on.
    defaults.setString(QStringLiteral("YES"), QStringLiteral("WebDownloadLog"));
    QVTFConditionalLog(QStringLiteral("WebDownloadLog"), QStringLiteral("text YES"));
    QVTFDebugLog("never %d", 1);

    EXPECT_EQ(capture.texts(), (QStringList{QStringLiteral("step 1: fetched"), QStringLiteral("text YES")}));
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines()[0].type, QtInfoMsg);
    EXPECT_EQ(capture.lines()[0].category, QStringLiteral("mirvo"));
    // Gives the shared object its former path back before the temporary directory is removed at
    // the end of the scope.
    defaults.setPersistentDomainPath(previousPath);
}

// Zero means no tracer and a positive number is the tracer's process id. The result is -1 when the
// field is missing, isn't a number, is negative or only ends another field's name, as in
// XTracerPid. Spaces around the number are accepted, and the last line needs no newline.
TEST(Debugger, TracerPidFromStatusText)
{
    struct Case
    {
        const char *text;
        qint64 expected;
    };
    const Case cases[] = {
        {"Name:\tmirvo\nState:\tS (sleeping)\nTgid:\t411\nPid:\t411\nPPid:\t1\nTracerPid:\t0\nUid:\t0\t0\t0\t0\n", 0},
        {"Name:\tmirvo\nTracerPid:\t2317\nUid:\t0\n", 2317},
        {"TracerPid:   42  ", 42},
        {"Name:\tmirvo\nPid:\t411\n", -1},
        {"TracerPid:\tgdb\n", -1},
        {"TracerPid:\t-5\n", -1},
        {"XTracerPid:\t9\n", -1},
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtfTracerPid(QByteArray(c.text)), c.expected) << c.text;

    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const qint64 tracer = qvtfTracerPid(status.readAll());
    EXPECT_GE(tracer, 0) << "the kernel's own status text has the field";
    // Compares against the live value instead of a fixed one, so the test also holds when it runs
    // under a debugger.
    EXPECT_EQ(IsDebugging(), tracer > 0);
}

} // namespace
