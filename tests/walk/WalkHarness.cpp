/*
 * Drives the application inside the test process, with synthetic mouse and key events, and checks
 * what it saved by asking a separate probe program for JSON. Walk owns the running application;
 * the free functions find visible widgets, click and type on them, and wait. Waiting goes through
 * waitFor and pause, which keep the event loop running, so timers can answer a dialog or menu
 * while the call that opened it is still blocked. A road copies the known package to the home
 * directory first, then starts the Walk on that copy, then looks for its window and tables.
 */
#include "WalkHarness.h"

#include "ProbeClient.h"

#include "AppController.h"
#include "CVLDocumentController.h"
#include "AccountsDocument.h"
#include "MirvoApplication.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTSingleInstance.h"
#include "QVTTransactionTemplateView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDateTime>
#include <QDir>
#include <QTableView>
#include <QToolTip>
#include <QHelpEvent>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace walk {

namespace {

// Removes each ampersand, so "&File" becomes "File", and an escaped "&&" vanishes as well. Texts
// handed in for comparison must therefore be written without ampersands.
QString withoutMnemonic(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// Holds the one translation hook as a function-local static, which starts out empty. Calling an
// empty std::function throws, so actionNamed tests it before the call.
std::function<QStringList(const QString &)> &translationsOfItems()
{
    static std::function<QStringList(const QString &)> translations;
    return translations;
}

// Goes through the actions in menu order and returns the first whose shown text, object name or
// translated text matches. Order outranks the kind of match: an early action that fits a
// translation wins over a later one that fits the text itself. Without a match the result is null,
// which callers have to check.
QAction *actionNamed(const QList<QAction *> &actions, const QString &text)
{
    const QStringList translated = translationsOfItems() ? translationsOfItems()(text) : QStringList();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        const QString shown = withoutMnemonic(action->text());
        if (shown == text || action->objectName() == text)
            return action;
        for (const QString &other : translated) {
            if (shown == withoutMnemonic(other))
                return action;
        }
    }
    return nullptr;
}

// A title that starts with '#' is compared with the whole object name, so "#QVTAssistantWindow"
// needs an exact match. Otherwise a part of the window title is enough, or, for a message box, a
// part of its message. An empty title therefore matches whatever window comes first.
bool windowMatches(QWidget *window, const QString &title)
{
    if (title.startsWith(QLatin1Char('#')))
        return window->objectName() == title.mid(1);
    if (auto *box = qobject_cast<QMessageBox *>(window); box && box->text().contains(title))
        return true;
    return window->windowTitle().contains(title);
}

void closeMenus()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            menu->close();
    }
}

} // namespace

// The hook stays for the rest of the process and replaces an earlier one. An empty function
// switches translated matching off again.
void matchMenuItemsAlsoBy(std::function<QStringList(const QString &)> translations)
{
    translationsOfItems() = std::move(translations);
}

QString homePath()
{
    return QDir::homePath();
}

QString knownStatePackage()
{
    return QStringLiteral(MIRVO_WALK_KNOWN_STATE "/Household.mirvo");
}

QString householdQif()
{
    return QStringLiteral(MIRVO_WALK_KNOWN_STATE "/household.qif");
}

QString householdExpectedJson()
{
    return QStringLiteral(MIRVO_WALK_KNOWN_STATE "/expected.json");
}

// Makes the target an exact copy by deleting what was there first; QFile::copy does not overwrite,
// so leftovers would make it fail. Files are found recursively, hidden ones included, and their
// folders are made on the way, so an empty folder in the source is not carried over. After a
// failed copy the target is left half filled.
bool copyPackage(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// Sends a list of one request and takes the first answer. When there is none, value(0) gives an
// empty object, so a check of "ok" reads false.
QJsonObject askProbe(const QJsonObject &request)
{
    return testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {request}).value(0);
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The keys go to the widget with the focus, or to the active window when nothing has it. With
// neither, the case is marked as failed but goes on, since ADD_FAILURE does not leave the test.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, int pauseMs)
{
    QWidget *target = focused() ? focused() : QApplication::activeWindow();
    if (!target) {
        ADD_FAILURE() << "no window has the keys";
        return;
    }
    QTest::keyClick(target, key, modifiers);
    pause(pauseMs);
}

std::string describeWidget(const QWidget *widget)
{
    if (!widget)
        return "nothing";
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName()).toStdString();
}

// Finds a column by the identifier its header carries under Qt::UserRole, not by the shown title,
// so the lookup does not depend on the language or the column order. The result is -1 when no
// header carries it.
int detailsColumn(QTableView *table, const char *identifier)
{
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(identifier))
            return c;
    return -1;
}

QWidget *newCategorySheet()
{
    for (QWidget *each : visibleWindows())
        if (each->windowTitle() == QStringLiteral("New Category"))
            return each;
    return nullptr;
}

// Has the probe write a budget into the package, with the same period number for the budget and
// its items. The start is the first day of the current month: run on 17 May 2024, it sends
// 2024-05-01. Amounts travel as strings, and sourceAccounts is sent as a JSON null rather than
// left out. The whole answer is returned, so the caller can check "ok".
QJsonObject makeMonthlyBudget(const QString &package, const QString &name, const QList<BudgetEnvelope> &envelopes)
{
    QJsonArray items;
    for (const BudgetEnvelope &each : envelopes)
        items.append(QJsonObject{{QStringLiteral("account"), QString::fromLatin1(each.account)},
                                 {QStringLiteral("expense"), each.expense},
                                 {QStringLiteral("paymentAmount"), QString::fromLatin1(each.payment)},
                                 {QStringLiteral("itemPeriod"), 2},
                                 {QStringLiteral("itemFrequency"), 1},
                                 {QStringLiteral("paymentIntervalDue"), 0},
                                 {QStringLiteral("accumulatesBalance"), false},
                                 {QStringLiteral("openingBalance"), QStringLiteral("0")}});
    const QDate today = QDate::currentDate();
    return askProbe({{QStringLiteral("op"), QStringLiteral("budget.create")},
                     {QStringLiteral("path"), package},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("period"), 2},
                     {QStringLiteral("startDate"), QDate(today.year(), today.month(), 1).toString(Qt::ISODate)},
                     {QStringLiteral("sourceAccounts"), QJsonValue()},
                     {QStringLiteral("items"), items},
                     {QStringLiteral("cashFlows"), QJsonArray{}}});
}

// Asks with the local time of this moment, without a zone. Only the "result" part comes back, so a
// failed request looks like an empty object.
QJsonObject budgetPeriodNow(const QString &package, const QString &name)
{
    const QJsonObject answer =
        askProbe({{QStringLiteral("op"), QStringLiteral("budget.period")},
                  {QStringLiteral("path"), package},
                  {QStringLiteral("budget"), name},
                  {QStringLiteral("now"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}});
    return answer.value(QStringLiteral("result")).toObject();
}

// The row is scrolled into view first, because a click only reaches what lies inside the viewport.
// The height comes from the cell in column 1, but the click goes to the middle of the viewport's
// width, whatever column is there. A row without a valid rectangle gives false and no click.
bool clickRegisterRow(QTableView *table, int row)
{
    table->scrollTo(table->model()->index(row, 0));
    pause(50);
    const QRect rect = table->visualRect(table->model()->index(row, 1));
    if (!rect.isValid())
        return false;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(table->viewport()->width() / 2, rect.center().y()));
    pause(100);
    return true;
}

// A table counts once it is visible and has at least one row, so an empty one ends in null after
// five seconds. If several qualify, the last one found is returned.
QTableView *shownDetailsTable(QMainWindow *window)
{
    QTableView *table = nullptr;
    waitFor([&] {
        for (auto *each : window->findChildren<QTableView *>(QStringLiteral("detailsTable")))
            if (each->isVisible() && each->model() && each->model()->rowCount() > 0)
                table = each;
        return table != nullptr;
    }, 5000);
    return table;
}

// Recognises the editor by a visible child named calendarCheckBox in a visible top-level widget,
// and returns the window that holds it. The pointer is cleared at the start of each round, so a
// box found earlier is not carried over.
QWidget *waitForScheduleEditor()
{
    QWidget *box = nullptr;
    waitFor([&] {
        box = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QWidget *found = top->isVisible() ? shownChild(top, QStringLiteral("calendarCheckBox")) : nullptr)
                box = found;
        return box != nullptr;
    });
    return box ? box->window() : nullptr;
}

// Calls look with false for the new transaction, then with true once its splits are open. If no
// details button is visible the second call is left out and the result is still true, so a caller
// that needs the splits has to note the calls itself.
bool lookAtANewTransactionAndItsSplits(QMainWindow *window, const std::function<void(bool splits)> &look)
{
    if (!clickButtonWhenReady(window, QStringLiteral("+"), 5000))
        return false;
    pause(300);
    look(false);
    for (auto *details : window->findChildren<QToolButton *>(QStringLiteral("detailsButton"))) {
        if (details->isVisible()) {
            QTest::mouseClick(details, Qt::LeftButton);
            pause(300);
            look(true);
            break;
        }
    }
    // Escape goes only to a focus inside this window; if the focus has moved to another window,
    // that window is not sent the key.
    if (QWidget *focus = QApplication::focusWidget(); focus && window->isAncestorOf(focus))
        QTest::keyClick(focus, Qt::Key_Escape);
    pause(100);
    return true;
}

bool isWindowOfItsOwn(QWidget *widget)
{
    return widget->isWindow() && widget->isVisible() && !qobject_cast<QMenu *>(widget)
           && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup;
}

// Windows are gathered from the top-level widgets and from their children, and the set keeps one
// entry for a window reached both ways. The result is a snapshot of pointers, good for comparing
// but not for use after the windows may have been deleted.
QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (isWindowOfItsOwn(top))
            windows.insert(top);
        for (QWidget *child : top->findChildren<QWidget *>())
            if (isWindowOfItsOwn(child))
                windows.insert(child);
    }
    return windows;
}

// Compares the windows shown before and after, and gives the first new one to look. A timer does
// the watching because open may itself run a dialog's event loop and not return until look has
// closed the dialog. If open returns false, so does this, even when a window was seen.
bool lookAtTheWindowOpenedBy(const std::function<bool()> &open, const std::function<void(QWidget *)> &look)
{
    const QSet<QWidget *> before = shownWindows();
    bool done = false;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done)
            return;
        for (QWidget *window : shownWindows()) {
            if (before.contains(window))
                continue;
            // Marked and stopped before the pause: the pause runs the event loop, and another tick
            // would otherwise call look a second time.
            done = true;
            watch.stop();
            pause(150);
            look(window);
            return;
        }
    });
    watch.start();
    if (!open())
        return false;
    waitFor([&] { return done; }, 8000);
    pause(50);
    return done;
}

// The text must match the button exactly, ampersand included, unlike in clickButton.
bool answerMessageBox(QMessageBox *box, const QString &button)
{
    for (QAbstractButton *each : box->buttons())
        if (each->text() == button) {
            QTest::mouseClick(each, Qt::LeftButton);
            pause(150);
            return true;
        }
    return false;
}

QJsonArray savedTransactions(const QString &package)
{
    const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
    return dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("transactions")).toArray();
}

// Builds one "date title amount" string for each line booked on Checking, so a transaction with
// two such lines gives two entries. They are sorted, which lets two packages be compared without
// regard to the order in which their transactions are stored.
QStringList savedCheckingLines(const QString &package)
{
    QStringList lines;
    for (const QJsonValue &each : savedTransactions(package)) {
        const QJsonObject transaction = each.toObject();
        for (const QJsonValue &line : transaction.value(QStringLiteral("lines")).toArray())
            if (line.toObject().value(QStringLiteral("account")).toString() == QStringLiteral("Checking"))
                lines.append(transaction.value(QStringLiteral("date")).toString() + QLatin1Char(' ')
                             + transaction.value(QStringLiteral("title")).toString() + QLatin1Char(' ')
                             + line.toObject().value(QStringLiteral("amount")).toString());
    }
    lines.sort();
    return lines;
}

// Sends the requests in one probe run and folds the answers into one: the first that is not ok, or
// else the last. Too few or too many answers give an empty object, which also reads as not ok, so
// one check of "ok" covers the lot.
QJsonObject askProbeAll(const QList<QJsonObject> &requests)
{
    const QList<QJsonObject> answers = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), requests);
    for (const QJsonObject &answer : answers)
        if (!answer.value(QStringLiteral("ok")).toBool())
            return answer;
    return answers.size() == requests.size() ? answers.value(answers.size() - 1) : QJsonObject();
}

// Returns the sheet only together with a visible table of exactly the given number of rows; more
// rows do not count. On failure both the result and *table are null. The timeout covers the wait
// for the sheet, and the wait for the rows comes on top of it.
QWidget *confirmationSheetListing(int rows, QTableView **table, int timeoutMs)
{
    QWidget *sheet = waitForWindow(QStringLiteral("#QVTScheduledTransactionsConfirmationWindow"), timeoutMs);
    *table = nullptr;
    if (!sheet)
        return nullptr;
    waitFor([&] {
        for (QTableView *each : sheet->findChildren<QTableView *>())
            if (each->isVisible() && each->model() && each->model()->rowCount() == rows)
                *table = each;
        return *table != nullptr;
    });
    return *table ? sheet : nullptr;
}

// The optional look runs between the selection and the button, while the sheet is still open and
// shows the row selected. The button is found by object name, since '#' is put in front of it.
bool clickFirstRowThenButton(QWidget *sheet, QTableView *table, const char *button, const std::function<void()> &look)
{
    // Away from the row's cleared box, in its upper line.
    const QRect row = table->visualRect(table->model()->index(0, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      QPoint(table->viewport()->width() / 2, row.top() + row.height() / 4));
    pause(100);
    if (look)
        look();
    return clickButtonWhenReady(sheet, QStringLiteral("#") + QString::fromLatin1(button));
}

// Takes the first schedule of the first template with that title. A missing template, or one
// without schedules, gives an empty object, because reading past the end of a QJsonArray yields an
// undefined value rather than a crash.
QJsonObject savedSchedule(const QString &package, const QString &title)
{
    const QJsonObject listed = askProbe({{QStringLiteral("op"), QStringLiteral("doc.templates")}, {QStringLiteral("path"), package}});
    for (const QJsonValue &each : listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
        if (each.toObject().value(QStringLiteral("title")).toString() == title)
            return each.toObject().value(QStringLiteral("schedules")).toArray().at(0).toObject();
    return {};
}

// The first ten characters are the date part of an ISO timestamp: "2024-05-01T00:00:00" is cut to
// "2024-05-01". With no saved schedule the text is empty and the date invalid.
QDate savedNextDate(const QString &package, const QString &title)
{
    return QDate::fromString(savedSchedule(package, title).value(QStringLiteral("nextDate")).toString().left(10), Qt::ISODate);
}

bool runCaseInAProcessOfItsOwn(const QString &disabledCase, const QProcessEnvironment &environment, int timeoutMs)
{
    return runCaseInAProcessOfItsOwn(disabledCase, {}, environment, timeoutMs);
}

// Runs this same test binary again with a filter for the one case; the second switch is needed
// because a case marked as disabled is skipped otherwise. The given variables are laid over the
// system's, so the rest of the session carries over. True means that the child ended by itself, in
// time, with exit code 0. A child still running at the timeout is killed when the QProcess is
// destroyed.
bool runCaseInAProcessOfItsOwn(const QString &disabledCase, const QStringList &wrapper,
                               const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess run;
    QProcessEnvironment whole = QProcessEnvironment::systemEnvironment();
    whole.insert(environment);
    run.setProcessEnvironment(whole);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    // The wrapper comes first, so its first word becomes the program and this binary one of its
    // arguments. With {"unshare", "--mount", "--"}, unshare is started with "--mount", "--", the
    // binary and the two switches. With an empty wrapper the binary itself is started.
    QStringList command = wrapper;
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + disabledCase
            << QStringLiteral("--gtest_also_run_disabled_tests");
    run.start(command.takeFirst(), command);
    return run.waitForFinished(timeoutMs) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

// Root passes file permission checks through these two capabilities, so a case about an unreadable
// or read-only file would prove nothing. Dropping them from the bounding set as well keeps root
// from regaining them when the program is executed. Other users need no wrapper and get an empty
// list, which starts the binary directly. The closing "--" ends setpriv's own options.
QStringList withoutFilePermissionOverride()
{
    if (::geteuid() != 0)
        return {};
    const QString capabilities = QStringLiteral("-dac_override,-dac_read_search");
    return {QStringLiteral("setpriv"), QStringLiteral("--inh-caps=") + capabilities,
            QStringLiteral("--bounding-set=") + capabilities, QStringLiteral("--")};
}

// Tries the wrapper on the command "true" first, since a system may forbid such namespaces. No
// value means it cannot be done here, which differs from an empty list, meaning no wrapper.
// Private propagation keeps mounts made inside from showing outside.
std::optional<QStringList> inAMountNamespaceOfItsOwn()
{
    // Root makes one as it is; another user as the root of a user namespace of its own.
    QStringList wrapper{QStringLiteral("unshare")};
    if (::geteuid() != 0)
        wrapper << QStringLiteral("--map-root-user");
    wrapper << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
            << QStringLiteral("--");
    QProcess tryIt;
    // mid(1) makes a copy, so "true" is added to the trial's arguments and not to the wrapper that
    // is returned.
    tryIt.start(wrapper.first(), wrapper.mid(1) << QStringLiteral("true"));
    if (!tryIt.waitForFinished(10000) || tryIt.exitStatus() != QProcess::NormalExit || tryIt.exitCode() != 0)
        return std::nullopt;
    return wrapper;
}

// LC_ALL outranks the other locale variables, and LANGUAGE outranks them for gettext's choice of
// messages, so both are set; a value left over from the session could otherwise win. Holds just
// these four, meant to be laid over a full environment.
QProcessEnvironment germanSession()
{
    QProcessEnvironment german;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        german.insert(QString::fromLatin1(name), QStringLiteral("de_DE.UTF-8"));
    german.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    return german;
}

// Ending a dialog can delete it, so the pointer is guarded and checked again before it is used. A
// plain window has no result to set and is closed instead. Waits at most two seconds and does not
// report whether the window went away.
void closeAsCancelled(QWidget *window)
{
    const QPointer<QWidget> alive(window);
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->done(QDialog::Rejected);
    if (alive && alive->isVisible())
        alive->close();
    waitFor([&] { return !alive || !alive->isVisible(); }, 2000);
}

// Several children may share a name, for instance on pages of which one is in front; the first
// visible one is returned, or null.
QWidget *shownChild(QWidget *in, const QString &name)
{
    for (QWidget *each : in->findChildren<QWidget *>(name))
        if (each->isVisible())
            return each;
    return nullptr;
}

// Sends the help event straight to the widget, without moving a mouse or waiting for the hover
// delay. The point is in the widget's own coordinates, so for a table's cell the viewport has to
// be passed. An empty string means that no tip is showing.
QString shownToolTipAt(QWidget *widget, const QPoint &point)
{
    QToolTip::hideText();
    pause(20);
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &help);
    pause(20);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QTableView *shownRegister(QWidget *window)
{
    for (auto *table : window->findChildren<QTableView *>(QStringLiteral("lineItemTableView")))
        if (table->isVisible())
            return table;
    return nullptr;
}

// Tests the condition before the first wait, so something already true costs no time and even a
// timeout of 0 gets one test. Between tests the event loop runs for 10 ms, which lets the
// application work; a condition can therefore find widgets gone that it saw the round before. The
// timeout is looked at between tests, so a slow condition can overrun it.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Runs the event loop rather than sleeping, so windows can open, close or be deleted during a
// pause. Guard pointers that are used after it.
void pause(int ms)
{
    QTest::qWait(ms);
}

// The order matters: the modal window comes first, then the active one, then the rest, each once.
// shot photographs the first entry, and findWindow prefers earlier ones when several titles match.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    if (QWidget *front = QApplication::activeModalWidget())
        windows.append(front);
    if (QWidget *active = QApplication::activeWindow(); active && !windows.contains(active))
        windows.append(active);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && !qobject_cast<QMenu *>(widget) && !windows.contains(widget)
            && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
            windows.append(widget);
    }
    return windows;
}

QWidget *findWindow(const QString &title)
{
    for (QWidget *window : visibleWindows()) {
        if (windowMatches(window, title))
            return window;
    }
    // Sheets are window-modal dialogs parented to their window.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QWidget *child : top->findChildren<QWidget *>()) {
            if (child->isWindow() && child->isVisible() && windowMatches(child, title))
                return child;
        }
    }
    return nullptr;
}

// Looks again in every round instead of keeping an early result, and returns null when the time is
// up.
QWidget *waitForWindow(const QString &title, int timeoutMs)
{
    QWidget *found = nullptr;
    waitFor([&] { return (found = findWindow(title)) != nullptr; }, timeoutMs);
    return found;
}

// Shared between the watch and a running timeout. The watch holds the lasting reference, so
// destroying it ends the timer too.
struct WindowWatch::State
{
    QTimer timer;
    bool answered = false;
};

WindowWatch::WindowWatch(const QString &title, std::function<void(QWidget *)> answer)
    : m_state(std::make_shared<State>())
{
    // The timer's connection owns the lambda, and the state owns the timer. A strong reference in
    // the lambda would close that circle, and the state would outlive its watch with the timer
    // still running.
    std::weak_ptr<State> weak = m_state;
    m_state->timer.setInterval(20);
    QObject::connect(&m_state->timer, &QTimer::timeout, [weak, title, answer = std::move(answer)] {
        auto state = weak.lock();
        if (!state || state->answered)
            return;
        QWidget *window = findWindow(title);
        if (!window)
            return;
        // Set before answer is called: answer may click and wait, which runs the event loop, and
        // the window must not be answered twice. The locked reference keeps the state alive
        // meanwhile, even if the watch itself is destroyed. So answered() means that the answer
        // has begun, not that it has finished.
        state->answered = true;
        state->timer.stop();
        answer(window);
    });
    m_state->timer.start();
}

WindowWatch::~WindowWatch() = default;

bool WindowWatch::answered() const
{
    return m_state->answered;
}

// Registers this object for both web schemes, so links opened through QDesktopServices reach its
// "open" slot by name and no browser starts. Renaming the slot would break this without a compile
// error, since the name is a string.
DesktopUrlRecorder::DesktopUrlRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

// The handlers hold a pointer to this object and must be gone before it is.
DesktopUrlRecorder::~DesktopUrlRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// Finds a button by shown text, or by object name after '#', and clicks it as a person would.
// Hidden matches are passed over, but the first visible one decides: if it is disabled or not
// wholly inside its window, the result is false and later matches are not tried. False also means
// that nothing was clicked.
bool clickButton(QWidget *window, const QString &text)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const bool named = text.startsWith(QLatin1Char('#')) ? button->objectName() == text.mid(1)
                                                             : withoutMnemonic(button->text()) == text;
        if (!named || !button->isVisible())
            continue;
        if (!button->isEnabled())
            return false;
        // A person clicks what is drawn: not a button laid out beyond its
        // window (a layout still settling).
        const QRect shown(button->mapTo(button->window(), QPoint(0, 0)), button->size());
        if (shown.isEmpty() || !button->window()->rect().contains(shown))
            return false;
        // A radio button or check box takes clicks on its box and label,
        // which are on its left however wide its row is.
        const bool boxed = qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
        // A null point makes QTest click the centre. A check box 400 wide and 20 high is clicked
        // at (8, 10) instead; one only 10 wide at (5, 10).
        QTest::mouseClick(button, Qt::LeftButton, {},
                          boxed ? QPoint(qMin(8, button->width() / 2), button->height() / 2) : QPoint());
        return true;
    }
    return false;
}

// Repeating is harmless because a failed attempt clicks nothing, and the first click ends the
// wait. The window may be deleted while waiting; the guarded pointer then makes the remaining
// rounds fail instead of touching it.
bool clickButtonWhenReady(QWidget *window, const QString &text, int timeoutMs)
{
    const QPointer<QWidget> alive(window);
    return waitFor([&] { return alive && clickButton(alive, text); }, timeoutMs);
}

// Needs Qt's own file dialog, whose name field is called fileNameEdit; a dialog without that field
// is left open and untouched. The old name is selected first, so the typed path replaces it rather
// than being added to it.
void typePathAndReturn(QFileDialog *dialog, const QString &path)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!field)
        return;
    // The dialog in front takes the keys.
    dialog->activateWindow();
    waitFor([dialog] { return QApplication::activeWindow() == dialog; }, 2000);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, path);
    // The completer's list takes Return while it shows; a person who typed
    // the whole path dismisses it with Escape first.
    if (QCompleter *completer = field->completer(); completer && completer->popup() && completer->popup()->isVisible())
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Return);
}

namespace {

// The dialog's list or its detail view, whichever shows.
QAbstractItemView *shownFileList(QFileDialog *dialog)
{
    for (const char *name : {"listView", "treeView"}) {
        if (auto *view = dialog->findChild<QAbstractItemView *>(QString::fromLatin1(name)); view && view->isVisible())
            return view;
    }
    return nullptr;
}

} // namespace

// Gives the viewport, since that is where an item view takes its mouse events and what the points
// from fileDialogRow refer to.
QWidget *fileDialogList(QFileDialog *dialog)
{
    QAbstractItemView *list = shownFileList(dialog);
    return list ? list->viewport() : nullptr;
}

// Qt's file system model reads folders in the background, so a row may appear late and is awaited
// for five seconds. The name must equal the shown text. The point is in viewport coordinates and
// is taken after scrolling, as scrolling moves the row; (-1, -1) means not found.
QPoint fileDialogRow(QFileDialog *dialog, const QString &name)
{
    QAbstractItemView *list = shownFileList(dialog);
    if (!list)
        return {-1, -1};
    QModelIndex found;
    waitFor([&] {
        QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            if (index.data().toString() == name) {
                found = index;
                return true;
            }
        }
        return false;
    }, 5000);
    if (!found.isValid())
        return {-1, -1};
    list->scrollTo(found);
    return list->visualRect(found).center();
}

// --- the application -------------------------------------------------------------

Walk::Walk(const QString &road) : m_road(road)
{
}

// The application was built on a reference to m_instance, so it is ended here by hand while the
// instance still exists. Open menus are closed before that.
Walk::~Walk()
{
    closeMenus();
    m_application.reset();
}

// The instance must exist before the application, which is given a reference to it. Call this
// before using what reads m_application.
void Walk::start(const QStringList &files)
{
    // No session bus in a walk: the process runs on its own, as without a desktop.
    m_instance = std::make_unique<QVTSingleInstance>(QDBusConnection(QStringLiteral("walk-without-bus")));
    m_instance->registerOrForward(files);
    m_application = std::make_unique<MirvoApplication>(*m_instance, files);
    // A modal window nothing answers would stop the walk for good: after a
    // while it fails the case, is photographed and closed.
    m_strayModals.setInterval(500);
    // Measures how long the same modal window has stayed in front; a change of window, or none at
    // all, starts the time anew. The timer also fires inside a dialog's own event loop, which is
    // what lets it end a dialog that blocks the test. It looks every 500 ms, so a window may stay
    // about that much longer than kStrayModalMs.
    QObject::connect(&m_strayModals, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != m_modal) {
            m_modal = modal;
            m_modalSince.start();
            return;
        }
        if (!modal || m_modalSince.elapsed() < kStrayModalMs)
            return;
        auto *box = qobject_cast<QMessageBox *>(modal);
        ADD_FAILURE() << "an unanswered window: \"" << modal->windowTitle().toStdString() << "\" "
                      << (box ? box->text().toStdString() : modal->objectName().toStdString());
        shot(QStringLiteral("unanswered"), modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        // Forgetting the window makes the next tick treat whatever is modal then as new, with its
        // full time to be answered.
        m_modal = nullptr;
    });
    m_strayModals.start();
    QObject::connect(m_application->controller(), &AppController::willTerminate, [this] { m_quit = true; });
    pause(50);
}

// Follows the documents' own order. A document without a window controller, or whose window is no
// QMainWindow, is left out, while a hidden window is included; waitForDocumentWindow filters
// those.
QList<QMainWindow *> Walk::documentWindows() const
{
    QList<QMainWindow *> windows;
    for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents()) {
        if (QVTMainAccountsWindowController *controller = document->mainAccountsWindowController()) {
            if (auto *window = qobject_cast<QMainWindow *>(controller->window()))
                windows.append(window);
        }
    }
    return windows;
}

QMainWindow *Walk::waitForDocumentWindow(const QString &titleContains, int timeoutMs) const
{
    QMainWindow *found = nullptr;
    waitFor([&] {
        for (QMainWindow *window : documentWindows()) {
            if (window->isVisible() && window->windowTitle().contains(titleContains)) {
                found = window;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return found;
}

// Follows a path such as "File/Export/QIF" through the actions without opening a menu, to look at
// an item's state. Items that a menu adds only when it is about to show may therefore be absent.
// Null means that some part was not found.
QAction *Walk::menuBarAction(QMainWindow *window, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QList<QAction *> actions = window->menuBar()->actions();
    QAction *action = nullptr;
    for (const QString &part : parts) {
        action = actionNamed(actions, part);
        if (!action)
            return nullptr;
        if (action->menu())
            actions = action->menu()->actions();
    }
    return action;
}

// Opens the menus with mouse clicks, one level for each part of the path, so it also proves that
// they can be reached. The last part has to be a plain item: a path that is just "File", or that
// ends at a submenu, opens the menus, closes them and returns false. A disabled or hidden item
// gives false too.
bool Walk::chooseMenuItem(QMainWindow *window, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenuBar *bar = window->menuBar();
    // A person's menus are those of the window in front.
    window->activateWindow();
    waitFor([window] { return QApplication::activeWindow() == window; }, 1000);
    if (qEnvironmentVariableIsSet("MIRVO_WALK_TRACE"))
        qWarning() << "walk:" << path << "active" << QApplication::activeWindow() << "focus" << QApplication::focusWidget();
    QAction *top = actionNamed(bar->actions(), parts.first());
    if (!top || !top->menu())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu *menu = top->menu();
    if (!waitFor([menu] { return menu->isVisible(); }, 2000)) {
        if (qEnvironmentVariableIsSet("MIRVO_WALK_TRACE"))
            qWarning() << "walk:" << path << "menu did not open";
        return false;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QAction *item = actionNamed(menu->actions(), parts.at(i));
        if (!item || !item->isEnabled() || !item->isVisible()) {
            if (qEnvironmentVariableIsSet("MIRVO_WALK_TRACE"))
                qWarning() << "walk:" << path << "item" << parts.at(i) << (item ? "disabled" : "missing") << menu->isVisible();
            closeMenus();
            return false;
        }
        // With "File/Export/QIF", Export is clicked here and its submenu becomes the menu searched
        // for QIF in the next round. The wait is needed because an item's place can only be
        // clicked once its menu is shown.
        if (item->menu()) {
            QTest::mouseMove(menu, menu->actionGeometry(item).center());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            QMenu *submenu = item->menu();
            if (!waitFor([submenu] { return submenu->isVisible(); }, 2000)) {
                closeMenus();
                return false;
            }
            menu = submenu;
            continue;
        }
        if (i != parts.size() - 1)
            return false;
        QTest::mouseMove(menu, menu->actionGeometry(item).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        closeMenus();
        return true;
    }
    closeMenus();
    return false;
}

// For a menu that is already open, such as a context menu handed to act; it handles one level. The
// menus are closed on failure as well, so that a menu run with its own event loop lets go.
bool Walk::clickMenuItem(QMenu *menu, const QString &text)
{
    QAction *item = actionNamed(menu->actions(), text);
    if (!item || !item->isEnabled()) {
        closeMenus();
        return false;
    }
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    closeMenus();
    return true;
}

// The first action that matches by text or object name decides. One whose button is disabled, or
// hidden because the toolbar is too narrow, gives false rather than a click on nothing.
bool Walk::clickToolbarButton(QMainWindow *window, const QString &text)
{
    for (QToolBar *toolbar : window->findChildren<QToolBar *>()) {
        for (QAction *action : toolbar->actions()) {
            if (withoutMnemonic(action->text()) != text && action->objectName() != text)
                continue;
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
            if (!button || !button->isEnabled() || !button->isVisible())
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

QTreeView *Walk::sourceList(QMainWindow *window)
{
    return window->findChild<QTreeView *>(QStringLiteral("accountSelectionListView"));
}

namespace {

// Searches depth first through column 0: a row's children come before its next sibling. With equal
// names, the one nearest the top of the fully opened tree wins.
QModelIndex rowShowing(QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString() == text)
            return index;
        if (const QModelIndex found = rowShowing(model, text, index); found.isValid())
            return found;
    }
    return {};
}

// scrollTo also opens collapsed parents, so a nested row gets a real rectangle before its centre
// is taken. The point is in viewport coordinates; (-1, -1) means there is no such row.
QPoint pointOfRow(QTreeView *view, const QString &text)
{
    const QModelIndex index = rowShowing(view->model(), text);
    if (!index.isValid())
        return {-1, -1};
    view->scrollTo(index);
    return view->visualRect(index).center();
}

} // namespace

bool Walk::clickSourceListRow(QMainWindow *window, const QString &text)
{
    // A person's click lands in the window it brings to the front.
    window->activateWindow();
    waitFor([window] { return QApplication::activeWindow() == window; }, 1000);
    QTreeView *view = sourceList(window);
    if (!view)
        return false;
    const QPoint point = pointOfRow(view, text);
    if (point.x() < 0)
        return false;
    // A click on the selected row would start renaming it: a person clicks
    // only to change the selection.
    const QModelIndex index = view->indexAt(point);
    if (view->selectionModel()->isSelected(index) && view->currentIndex() == index) {
        view->setFocus(Qt::MouseFocusReason);
        return true;
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    pause(30);
    return true;
}

// Clicks the row first, as a menu may depend on the selection, then sends the context menu event
// itself. Both happen inside withMenuShownBy, because the handler may run the menu and return only
// once it is closed.
bool Walk::withContextMenuAt(QWidget *viewport, const QPoint &point, const std::function<void(QMenu *)> &act)
{
    return withMenuShownBy(
        [&] {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
            QApplication::sendEvent(viewport, &event);
        },
        act);
}

bool Walk::withSourceListContextMenu(QMainWindow *window, const QString &row, const std::function<void(QMenu *)> &act)
{
    QTreeView *view = sourceList(window);
    if (!view)
        return false;
    const QPoint point = pointOfRow(view, row);
    return point.x() >= 0 && withContextMenuAt(view->viewport(), point, act);
}

// Photographs the given window, or the one in front. The step number rises with each picture and
// is padded to two digits, so files sort in the order of the walk: the third picture of road
// "budget" at step "currency" is walk-budget-03-currency.png. Without a window, neither a file nor
// a number is used up.
void Walk::shot(const QString &step, QWidget *window)
{
    if (!window) {
        const QList<QWidget *> windows = visibleWindows();
        window = windows.isEmpty() ? nullptr : windows.first();
    }
    if (!window)
        return;
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    const QString name = QStringLiteral("walk-%1-%2-%3.png").arg(m_road).arg(++m_step, 2, 10, QLatin1Char('0')).arg(step);
    window->grab().save(QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name));
}

// Adds the report through the probe before the application opens the package, so the application
// loads it from the file. The checks are EXPECT because gtest's ASSERT returns from the function,
// which a constructor does not allow. A failed setup therefore carries on, and window can be null;
// tests have to check it.
SmallScreen::SmallScreen(const QString &road) : walk(road)
{
    package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    EXPECT_TRUE(copyPackage(knownStatePackage(), package));
    const QJsonObject added = askProbeAll({QJsonObject{
        {QStringLiteral("op"), QStringLiteral("doc.addReport")}, {QStringLiteral("path"), package},
        {QStringLiteral("name"), QStringLiteral("Spending")}, {QStringLiteral("type"), 1},
        {QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("option"), 12}}});
    EXPECT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    window = openOnSmallScreen(walk, package);
}

void SmallScreen::activate(QWidget *shown)
{
    shown->activateWindow();
    waitFor([shown] { return QApplication::activeWindow() == shown; }, 2000);
}


// Starts the walk, so it is for a Walk not yet started. The window is placed at the origin, so
// that its size alone decides what fits the small screen. Null means that no window with that
// title showed in time.
QMainWindow *openOnSmallScreen(Walk &walk, const QString &package, const QString &title)
{
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(title);
    if (window) {
        window->setGeometry(0, 0, kSmallScreenWidth, kSmallScreenHeight);
        SmallScreen::activate(window);
    }
    return window;
}

// A field with the key "op" would replace the operation, and a repeated key keeps its last value.
QJsonObject probeRequest(const char *op, std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    QJsonObject made{{QStringLiteral("op"), QString::fromLatin1(op)}};
    for (const auto &[key, value] : fields)
        made.insert(key, value);
    return made;
}

// "to" and "ref" are left out, not sent empty, when there is nothing to say; ref may be null.
QJsonObject legacyObject(const char *entity, const QJsonObject &values, const QJsonObject &to, const char *ref)
{
    QJsonObject made{{QStringLiteral("entity"), QString::fromLatin1(entity)}, {QStringLiteral("values"), values}};
    if (!to.isEmpty())
        made.insert(QStringLiteral("to"), to);
    if (ref)
        made.insert(QStringLiteral("ref"), QString::fromLatin1(ref));
    return made;
}

// Typing over the selection replaces the old text. An empty text sends no keys and so leaves the
// field as it was instead of clearing it.
void typeOver(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    pause(50);
}

// Edits a field of a saved transaction, where the first key can bring up a warning. For "Rent" it
// types "R", answers the warning with Edit, then types "ent". If no warning comes within two
// seconds it goes on typing. True says that the field was found, not that the text arrived.
bool typeIntoSavedField(QWidget *window, const QString &name, const QString &text)
{
    QLineEdit *line = waitForShownChild<QLineEdit>(window, name);
    if (!line || text.isEmpty())
        return false;
    QTest::mouseClick(line, Qt::LeftButton);
    pause(30);
    line->selectAll();
    QTest::keyClicks(line, text.left(1));
    // The warning shows once the keys rest.
    QMessageBox *warning = nullptr;
    waitFor([&] {
        for (QWidget *each : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(each);
                box && box->isVisible() && box->objectName() == QStringLiteral("beginEditingWarning"))
                warning = box;
        return warning != nullptr;
    }, 2000);
    if (warning)
        for (QAbstractButton *button : warning->buttons())
            if (button->text() == QStringLiteral("Edit"))
                QTest::mouseClick(button, Qt::LeftButton);
    pause(150);
    for (const QChar c : text.mid(1)) {
        // The field is looked up anew for each character, so typing goes on in the right widget if
        // the form is rebuilt while it is being edited.
        QTest::keyClicks(waitForShownChild<QLineEdit>(window, name), QString(c));
        pause(5);
    }
    return true;
}

void typeOverAndReturn(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    pause(50);
}

void typeOverAndTab(QLineEdit *field, const QString &text)
{
    // A click into a window brings it to the front on a desktop (the
    // offscreen platform does not): only then does Tab move the keys.
    field->window()->activateWindow();
    waitFor([field] { return QApplication::activeWindow() == field->window(); }, 2000);
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    pause(50);
}

// Home gives a known start, then Down is pressed until the text shows: for the third entry, twice.
// The count of entries bounds the loop, so a combo that ignores the keys ends in false instead of
// looping for ever. Going by keys raises the signals of a person's choice, which setting the index
// in code would not all do.
bool chooseWithKeys(QComboBox *combo, const QString &text)
{
    if (!combo || combo->findText(text) < 0)
        return false;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int step = 0; step < combo->count() && combo->currentText() != text; ++step)
        QTest::keyClick(combo, Qt::Key_Down);
    return combo->currentText() == text;
}

// Reads the Edit menu by opening it, and chooses the item if asked. The first item that starts
// with verb decides: with "Undo", an enabled "&Undo Typing" gives "Undo Typing". A disabled or
// missing item gives an empty string, and a menu that cannot be opened gives a text in angle
// brackets, so the two cases stay apart.
QString editMenuItem(QMainWindow *window, const QString &verb, bool choose)
{
    QMenuBar *bar = window->menuBar();
    QAction *edit = nullptr;
    for (QAction *action : bar->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Edit"))
            edit = action;
    if (!edit || !edit->menu())
        return QStringLiteral("<no Edit menu>");
    QMenu *menu = edit->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
    if (!waitFor([&] { return menu->isVisible(); }, 2000))
        return QStringLiteral("<Edit menu not shown>");
    QString title;
    QAction *item = nullptr;
    for (QAction *action : menu->actions()) {
        const QString text = action->text().remove(QLatin1Char('&'));
        if (text.startsWith(verb)) {
            item = action;
            title = action->isEnabled() ? text : QString();
            break;
        }
    }
    if (choose && item && item->isEnabled()) {
        QTest::mouseMove(menu, menu->actionGeometry(item).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    } else {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    waitFor([&] { return !menu->isVisible(); }, 2000);
    // The offscreen platform leaves the window inactive once its menu
    // closed; a person's window manager makes it active again.
    window->activateWindow();
    pause(choose ? 300 : 50);
    return title;
}

// Waits for a menu with a timer, because open may run the menu and not return until it is closed;
// act is then called from inside open. In that case act has to close the menu, or open never
// returns. A menu that was already showing would be taken for the new one, so close others first.
bool withMenuShownBy(const std::function<void()> &open, const std::function<void(QMenu *)> &act)
{
    QPointer<QMenu> shown;
    bool acted = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(widget);
            if (!menu || !menu->isVisible() || shown)
                continue;
            shown = menu;
            // Stopped before act runs, since act may wait and so let further ticks through.
            watch.stop();
            act(menu);
            acted = true;
            return;
        }
    });
    watch.start();
    open();
    waitFor([&] { return acted; }, 2000);
    watch.stop();
    return acted;
}

// Searches the outline at all depths for an exact name. The match is asked for one hit at most, so
// a size of 1 simply means found, and with equal names the first is taken. It is asked anew in
// each round, as the model may still be filling. Returns the outline for further use, or null.
QTreeView *clickCategoryRow(QMainWindow *window, const QString &name)
{
    if (!Walk::clickSourceListRow(window, QStringLiteral("Categories")))
        return nullptr;
    QSplitter *split = nullptr;
    if (!waitFor([&] {
            split = window->findChild<QSplitter *>(QStringLiteral("categoriesSplitView"));
            return split && split->isVisible();
        }))
        return nullptr;
    auto *outline = qobject_cast<QTreeView *>(split->widget(0));
    if (!outline)
        return nullptr;
    QModelIndexList found;
    waitFor([&] {
        found = outline->model()->match(outline->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                        Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1;
    }, 3000);
    if (found.size() != 1)
        return nullptr;
    outline->scrollTo(found.first());
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(found.first()).center());
    pause(100);
    return outline;
}

QVTTransactionTemplateView *shownTemplateView(QMainWindow *window)
{
    QVTTransactionTemplateView *templates = nullptr;
    waitFor([&] {
        for (auto *each : window->findChildren<QVTTransactionTemplateView *>())
            if (each->isVisible())
                templates = each;
        return templates != nullptr;
    });
    return templates;
}

// The interval is picked by position, the third entry, and its text is then looked up and chosen
// with the keys. Reordering that list would change what this schedules.
bool scheduleMonthlyFromChecking(QWidget *schedules)
{
    if (!chooseWithKeys(qobject_cast<QComboBox *>(shownChild(schedules, QStringLiteral("accountPopUp"))),
                        QStringLiteral("Checking")))
        return false;
    auto *interval = qobject_cast<QComboBox *>(shownChild(schedules, QStringLiteral("intervalPopUp")));
    return interval && chooseWithKeys(interval, interval->itemText(2));
}

// Clicks until the button's image name is the cleared one, but at most twice, so a button starting
// two states away still gets there. The button is returned whatever its final state; null means
// that it never showed.
QAbstractButton *clickClearedBoxUntilCleared(QWidget *window)
{
    auto *cleared = waitForShownChild<QAbstractButton>(window, QStringLiteral("clearedButton"));
    if (!cleared)
        return nullptr;
    for (int click = 0; click < 2 && cleared->property("imageName").toString() != QStringLiteral("line_item_cleared.png");
         ++click) {
        QTest::mouseClick(cleared, Qt::LeftButton);
        pause(200);
    }
    return cleared;
}

// Prefers the continue button, and tries the other texts in their order only when that one is
// hidden or disabled. After the first successful click the rest are skipped, so one call moves the
// assistant one step.
bool continueAssistant(QWidget *assistant, const QStringList &otherwise)
{
    auto *next = assistant->findChild<QAbstractButton *>(QStringLiteral("continueButton"));
    if (next && next->isVisible() && next->isEnabled()) {
        QTest::mouseClick(next, Qt::LeftButton);
        return true;
    }
    bool clicked = false;
    for (const QString &text : otherwise)
        clicked = clicked || clickButton(assistant, text);
    return clicked;
}

// Presses Continue on page after page until Done can be clicked or the assistant has closed by
// itself. The text is checked because the same button can carry another label, which must not be
// pressed here. A minute is allowed for the whole way, and a picture is taken before each
// Continue.
bool continueAssistantToDone(Walk &walk, QWidget *assistant)
{
    return waitFor([&] {
        if (!assistant->isVisible())
            return true;
        if (clickButton(assistant, QStringLiteral("Done")))
            return true;
        if (auto *next = assistant->findChild<QAbstractButton *>(QStringLiteral("continueButton"));
            next && next->isVisible() && next->isEnabled() && next->text() == QStringLiteral("Continue")) {
            walk.shot(QStringLiteral("step"), assistant);
            QTest::mouseClick(next, Qt::LeftButton);
        }
        return false;
    }, 60000);
}

// A failed ASSERT leaves just this function, so the caller has to check for a fatal failure before
// going on. With an empty qif, the import page is skipped and the categories page is handled
// instead.
void makeDocumentInTheAssistant(Walk &walk, const QString &option, const QString &qif, const QString &saved)
{
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant) << "the first start shows the new-document assistant";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    ASSERT_TRUE(clickButtonWhenReady(assistant, option));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    pause(300);
    if (!qif.isEmpty()) {
        // Set up before the button is clicked, because the dialog may run its own event loop and
        // block the click until it is answered.
        WindowWatch choose(QStringLiteral("Choose File"), [&qif](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), qif);
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Choose File...")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        pause(50);
    }
    {
        WindowWatch save(QStringLiteral("Save New Document"), [&saved](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), saved);
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    walk.shot(QStringLiteral("currency"), assistant);
    if (auto *home = assistant->findChild<QCheckBox *>(QStringLiteral("makeHomeCategories")); home && qif.isEmpty()) {
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return home->isVisible(); }));
        // The box is cleared if it comes ticked, so the new document does not depend on its
        // default.
        if (home->isChecked())
            QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(8, home->height() / 2));
        walk.shot(QStringLiteral("categories"), assistant);
    }
    ASSERT_TRUE(continueAssistantToDone(walk, assistant));
}

// prepare runs after the copy and before the application opens the package, which is the time to
// change the file through the probe; it may be empty. On false, the members may be partly set:
// window can be valid while table is null.
bool RegisterRoad::open(const QString &account, const std::function<bool(const QString &)> &prepare)
{
    package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    if (!copyPackage(knownStatePackage(), package) || (prepare && !prepare(package)))
        return false;
    window = openOnSmallScreen(walk, package);
    if (!window)
        return false;
    if (!Walk::clickSourceListRow(window, account))
        return false;
    return waitFor([&] { return (table = shownRegister(window)) != nullptr; });
}

QLineEdit *RegisterRoad::field(const char *name)
{
    return waitForShownChild<QLineEdit>(window, QString::fromLatin1(name));
}

} // namespace walk
