/*
 * Gives editor tests a real saved document, a visible main window, a recording delegate and a way
 * to press buttons in alerts that block the test. EditorDocumentTest builds and saves the document
 * in SetUp, so a test starts with no unsaved changes, and its delegate saves the same package
 * again on a committed outcome. The reopen method then reads the file into a separate package to
 * check what reached the disk. Call answerNextAlert before the step that raises the alert, since a
 * modal loop keeps the test from going on.
 */
#pragma once

// Documents on disk, a main window, and answers to alerts for the editor and sheet tests.
#include "PackageTestSupport.h"

#include "QVTMainSourceListItemEditorWindowController.h"

#include "decimal/Decimal.h"
#include "popup/QVTMPopupWindow.h"
#include "predicate/Predicate.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

// GoogleTest finds PrintTo through the namespace of the argument, so the overloads for Qt types
// stand in the global namespace and those for mirvo types in mirvo; moved elsewhere, they would no
// longer be picked up.
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '{' << value.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace mirvo {
inline void PrintTo(const Decimal &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const Predicate &value, std::ostream *os)
{
    *os << value.predicateFormat().toStdString();
}
} // namespace mirvo

inline mirvo::Decimal D(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

inline mirvo::Predicate P(const char *format, const QVariantList &arguments = {})
{
    return mirvo::Predicate::parse(QString::fromUtf8(format), arguments);
}

// Saves what the widget shows for a person to look at: into
// MIRVO_SCREENSHOT_DIR when set, else into the build's screenshots folder.
inline void saveEditorScreenshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    // A pop-up is grabbed once its opening animation is over.
    if (auto *popup = qobject_cast<QVTMPopupWindow *>(widget)) {
        EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isAnimating(); }, 3000));
    }
    // Deferred layouts and row rebuilds first.
    QTest::qWait(50);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// What an alert showed, and which button the test pressed.
struct AlertRecord
{
    // Stays false when no visible box was met, which is how tests assert that no alert came.
    bool shown = false;
    QString text;
    QString informativeText;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
    // Deleting through a QPointer does nothing if the timer has already gone; otherwise the end of
    // the record also ends the polling.
    QPointer<QTimer> timer;
    ~AlertRecord() { delete timer.data(); }
};

// Presses the button titled `button` of the next message box that shows
// (also inside a modal loop), while the record lives, for at most two seconds.
inline std::shared_ptr<AlertRecord> answerNextAlert(const QString &button)
{
    auto record = std::make_shared<AlertRecord>();
    record->timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The handler holds the record weakly: a shared pointer there would keep the record alive
    // through its own timer, and dropping the caller's copy would no longer stop the watch.
    std::weak_ptr<AlertRecord> weak = record;
    QTimer *timer = record->timer;
    // A timer is used because the alert may run its own event loop inside the call under test;
    // timeouts still arrive there while the test function itself is blocked.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, weak, button] {
        const std::shared_ptr<AlertRecord> record = weak.lock();
        if (!record || clock->elapsed() > 2000) {
            timer->stop();
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            record->shown = true;
            record->text = box->text();
            record->informativeText = box->informativeText();
            record->modality = box->windowModality();
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *each : box->buttons()) {
                record->buttons.append(each->text());
                if (each->text() == button)
                    chosen = each;
            }
            if (chosen) {
                // Stopped before the click, because the click can close the box and run further
                // code, and one press is wanted.
                timer->stop();
                chosen->click();
                return;
            }
        }
    });
    timer->start(5);
    return record;
}

// The visible message box whose parent is `window`, if any.
inline QMessageBox *alertSheetOn(QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// Records what an editor tells its delegate; saves the main package on a
// commit, as the source list does.
class RecordingEditorDelegate : public QVTMainSourceListItemEditorDelegate
{
public:
    QStringList calls;
    QList<bool> outcomes;
    QVTPrimaryAccount *lastAccount = nullptr;
    bool windowVisibleAtOutcome = false;
    bool allowClose = true;
    // Has the delegate delete the editor on closing; the test must then give up its own ownership.
    bool releaseOnClose = false;
    QVTAccountsPackage *packageToSave = nullptr;

    bool mainSourceListItemEditorWindowWillClose(QVTMainSourceListItemEditorWindowController *) override
    {
        calls.append(QStringLiteral("willClose"));
        return allowClose;
    }
    void mainSourceListItemEditorWindowDidClose(QVTMainSourceListItemEditorWindowController *editor) override
    {
        calls.append(QStringLiteral("didClose"));
        // Uses deleteLater rather than delete, because the editor is still running this call and
        // may report its outcome afterwards.
        if (releaseOnClose)
            editor->deleteLater();
    }
    void mainSourceListItemEditorDidBeginEditng(QVTMainSourceListItemEditorWindowController *) override
    {
        calls.append(QStringLiteral("didBegin"));
    }
    void mainSourceListItemEditorDidEndEditng(QVTMainSourceListItemEditorWindowController *) override
    {
        calls.append(QStringLiteral("didEnd"));
    }
    void primaryAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor,
                                                        bool committed, QVTPrimaryAccount *account) override
    {
        outcome(editor, committed, account);
    }
    void groupAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor,
                                                      bool committed, QVTGroupAccount *account) override
    {
        outcome(editor, committed, account);
    }
    void smartAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor,
                                                      bool committed, QVTSmartAccount *account) override
    {
        outcome(editor, committed, account);
    }

private:
    // The three commit callbacks meet here. Group and smart accounts are passed as
    // QVTPrimaryAccount, so lastAccount can be compared with either of them too.
    void outcome(QVTMainSourceListItemEditorWindowController *editor, bool committed, QVTPrimaryAccount *account)
    {
        calls.append(QStringLiteral("outcome"));
        outcomes.append(committed);
        lastAccount = account;
        // Taken during the callback, because afterwards a test could not tell whether the window
        // closed before or after the report.
        windowVisibleAtOutcome = editor->isWindowVisible();
        if (committed && packageToSave) {
            mirvo::Error error;
            EXPECT_TRUE(packageToSave->save(&error)) << error.localizedDescription().toStdString();
        }
    }
};

// A saved document in a temporary folder with two accounts in dollars, a
// group, a smart account and two levels of categories; user defaults in
// the same folder; a main window to attach editors and sheets to.
class EditorDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests need not check
        // the pointers asserted below again.
        ASSERT_TRUE(m_dir.isValid());
        // Set before the package is made, so that settings opened from here on in the default
        // format go to the temporary folder and not to the user's own.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("defaults")));
        package = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(package->writeToURL(documentPath(), &error)) << error.localizedDescription().toStdString();
        ASSERT_TRUE(package->setupDefaultTransactionTypes(&error));
        usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                         &error);
        ASSERT_TRUE(usd);
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
        savings = package->insertNewPrimaryAccount(QStringLiteral("Savings"), 1, usd, &error);
        ASSERT_TRUE(checking && savings);
        group = package->insertNewGroupAccount(QStringLiteral("Banks"), &error);
        ASSERT_TRUE(group);
        dining = package->insertNewCategoryWithFullName(QStringLiteral("Food:Dining"), true, true, &error);
        groceries = package->insertNewCategoryWithFullName(QStringLiteral("Food:Groceries"), true, true, &error);
        salary = package->insertNewCategoryWithFullName(QStringLiteral("Salary"), false, true, &error);
        ASSERT_TRUE(dining && groceries && salary);
        // Comes after the categories, since its condition holds the id of `dining`.
        smart = package->insertNewSmartAccount(
            QStringLiteral("Eating Out"),
            P("ANY transaction.lineItems.account.uniqueID == %@", {dining->uniqueID()}), &error);
        ASSERT_TRUE(smart);
        // Leaves the context without pending changes; tests rely on this when they check
        // hasChanges after a cancel.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

        mainWindow = std::make_unique<QWidget>();
        mainWindow->setWindowTitle(QStringLiteral("Editors"));
        mainWindow->resize(900, 640);
        mainWindow->move(40, 40);
        mainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
        delegate.packageToSave = package.get();
    }

    void TearDown() override
    {
        mainWindow.reset();
        QApplication::processEvents();
    }

    QString documentPath() const { return m_dir.filePath(QStringLiteral("Editors.mirvo")); }

    // The document as saved, opened afresh.
    std::shared_ptr<QVTAccountsPackage> reopen()
    {
        // A second package with its own objects: look accounts up by uniqueID rather than
        // comparing pointers, and hold the returned pointer while using them.
        auto reopened = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error))
            << error.localizedDescription().toStdString();
        return reopened;
    }

    // Declared first, so it is destroyed last and the folder outlives the package whose file lies
    // in it.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> package;
    // These plain pointers own nothing: the package holds the objects, and they are not to be used
    // after it is gone.
    QVTCurrency *usd = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTGroupAccount *group = nullptr;
    QVTSmartAccount *smart = nullptr;
    QVTCategory *dining = nullptr;
    QVTCategory *groceries = nullptr;
    QVTCategory *salary = nullptr;
    std::unique_ptr<QWidget> mainWindow;
    RecordingEditorDelegate delegate;
};
