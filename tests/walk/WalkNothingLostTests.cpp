// Nothing lost under faults and long figures: a category save the document
// refuses leaves no Undo step behind; a check layout that cannot be stored
// (the document's store is read-only) keeps the check printing window and
// its edits; New Transaction opens its entry where it is seen (in the
// register from the overview and the cover flow, among the unreconciled rows
// of an unlocked reconcile view) and makes none where it would not show; amounts of twenty digits show whole in the register's
// columns and its PDF, and their balance leaves the source list its width.
// What is saved is read back from the document.

#include "WalkCutTexts.h"
#include "WalkHarness.h"

#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableViewCell.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace walk;

// Named apart: the walk's files are built as one unit.
namespace walklost {

// The message box showing now, or null.
QMessageBox *shownMessage()
{
    for (QWidget *each : shownWindows())
        if (auto *box = qobject_cast<QMessageBox *>(each))
            return box;
    return nullptr;
}

// The one message a step brings up: its text, the box answered with OK.
QString answerTheMessage()
{
    QMessageBox *box = nullptr;
    if (!waitFor([&] { return (box = shownMessage()) != nullptr; }, 8000))
        return QString();
    const QString text = box->text();
    if (!answerMessageBox(box, QStringLiteral("OK")))
        closeAsCancelled(box);
    waitFor([] { return shownMessage() == nullptr; }, 3000);
    return text;
}

// The account's stored check style as the probe reads the saved document;
// -1 when it could not read it.
int storedCheckStyle(const QString &package)
{
    const QJsonObject answer = askProbe({{QStringLiteral("op"), QStringLiteral("check.setup")},
                                         {QStringLiteral("path"), package},
                                         {QStringLiteral("account"), QStringLiteral("Checking")},
                                         {QStringLiteral("steps"), QJsonArray{}}});
    const QJsonObject layout = answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("layoutInfo")).toObject();
    return answer.value(QStringLiteral("ok")).toBool() ? layout.value(QStringLiteral("checkStyle")).toInt(-1) : -1;
}

QString storePath(const QString &package)
{
    return QDir(package).filePath(QStringLiteral("accountsData.mirvo"));
}

QString faultPackage()
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/Checks.mirvo"));
}

} // namespace walklost

// Renaming a category to an account's name is refused; Edit > Undo then
// offers what it offered before, and the document keeps the old name.
TEST(WalkNothingLostTest, ARefusedCategorySaveLeavesNoUndoStep)
{
    using namespace walklost;
    Walk walk(QStringLiteral("lost-category"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Refused.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Refused"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickCategoryRow(window, QStringLiteral("Dining")));
    auto *name = waitForShownChild<QLineEdit>(window, QStringLiteral("nameField"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(waitFor([&] { return name->text() == QStringLiteral("Dining"); }, 3000));
    const QString undoBefore = editMenuItem(window, QStringLiteral("Undo"));

    typeOverAndReturn(name, QStringLiteral("Checking"));
    const QString said = answerTheMessage();
    walk.shot(QStringLiteral("refused"), window);
    EXPECT_FALSE(said.isEmpty()) << "the refusal is said";
    EXPECT_EQ(editMenuItem(window, QStringLiteral("Undo")).toStdString(), undoBefore.toStdString())
        << "a refused save is no step to take back";
    EXPECT_EQ(name->text(), QStringLiteral("Dining"));
    pause(300);
    EXPECT_EQ(shownMessage(), nullptr) << "one sentence for one refusal";

    // The next change is a step of its own, and its Undo puts back Dining's name.
    typeOverAndReturn(name, QStringLiteral("Eating Out"));
    pause(200);
    EXPECT_EQ(editMenuItem(window, QStringLiteral("Undo")), QStringLiteral("Undo Category Change"));
    QStringList categories;
    const auto savedCategories = [&] {
        categories.clear();
        for (const QJsonValue &each : savedTransactions(package))
            for (const QJsonValue &line : each.toObject().value(QStringLiteral("lines")).toArray())
                categories.append(line.toObject().value(QStringLiteral("account")).toString());
        return categories;
    };
    EXPECT_TRUE(waitFor([&] { return savedCategories().contains(QStringLiteral("Eating Out")); }, 8000));
    EXPECT_FALSE(categories.contains(QStringLiteral("Dining")));
    editMenuItem(window, QStringLiteral("Undo"), true);
    EXPECT_TRUE(waitFor([&] { return savedCategories().contains(QStringLiteral("Dining")); }, 8000))
        << "Undo gives the category its name back in the saved document";
}

// The life of the application that meets the read-only store: run without
// the capability to write where the file mode forbids it.
TEST(WalkNothingLostTest, DISABLED_ACheckLayoutThatCannotBeStoredLife)
{
    using namespace walklost;
    Walk walk(QStringLiteral("lost-check-layout"));
    const QString package = faultPackage();
    // Refused as a person's account is, not written through as root writes.
    const int store = ::open(QFile::encodeName(storePath(package)).constData(), O_WRONLY);
    const int refusal = errno;
    if (store >= 0)
        ::close(store);
    ASSERT_LT(store, 0) << "the store may only be read";
    ASSERT_EQ(refusal, EACCES);
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Checks"));
    ASSERT_TRUE(window);
    // It opens to be read, and says so once.
    EXPECT_EQ(answerTheMessage(), QString::fromUtf8("You cannot write to “Checks”, so changes you make cannot be saved."))
        << "the document opens to be read, and names the file, not its folder, as what may not be written";
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/Set Up Check Printing…")));
    auto *checks = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#CheckViewManager")));
    ASSERT_TRUE(checks);
    auto *style = checks->findChild<QComboBox *>(QStringLiteral("checkStyle"));
    ASSERT_TRUE(style);
    ASSERT_TRUE(chooseWithKeys(style, QStringLiteral("Voucher")));
    pause(100);
    walk.shot(QStringLiteral("voucher"), checks);

    // Its Save asks, as every change of a document that cannot be written
    // does, naming the document, not its folder; Cancel takes it back.
    const auto saveAndCancel = [&] {
        QString asked;
        WindowWatch sheet(QStringLiteral("#saveACopySheet"), [&asked](QWidget *shown) {
            auto *box = qobject_cast<QMessageBox *>(shown);
            asked = box->text();
            QTimer::singleShot(50, box, [box] { answerMessageBox(box, QStringLiteral("Cancel")); });
        });
        EXPECT_TRUE(Walk::clickToolbarButton(checks, QStringLiteral("Save")));
        EXPECT_TRUE(waitFor([&] { return sheet.answered(); }, 8000)) << "the Save asks";
        pause(300);
        return asked;
    };
    const QString said = saveAndCancel();
    walk.shot(QStringLiteral("not-stored"), checks);
    EXPECT_EQ(said, QString::fromUtf8("“Checks” can't be changed, because you can't write to it.")) << "the question is asked";
    EXPECT_EQ(shownMessage(), nullptr) << "one question for one Save, no other box";
    ASSERT_TRUE(checks->isVisible()) << "the window stays with its edits";
    EXPECT_EQ(style->currentText(), QStringLiteral("Voucher"));
    EXPECT_EQ(storedCheckStyle(package), 0) << "the document holds no voucher layout";

    // Saved again, it asks again, and still nothing goes.
    EXPECT_EQ(saveAndCancel(), said);
    EXPECT_TRUE(checks->isVisible());
    EXPECT_EQ(style->currentText(), QStringLiteral("Voucher"));
    EXPECT_EQ(shownMessage(), nullptr) << "one question for one Save";
}

TEST(WalkNothingLostTest, ACheckLayoutThatCannotBeStoredKeepsTheWindowAndItsEdits)
{
    using namespace walklost;
    const QString package = faultPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(QFile::setPermissions(storePath(package), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QProcessEnvironment sameHome;
    sameHome.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(
        QStringLiteral("WalkNothingLostTest.DISABLED_ACheckLayoutThatCannotBeStoredLife"),
        withoutFilePermissionOverride(), sameHome))
        << "the life without the file capabilities passed";
}

// A locked reconcile view without a statement shows no new entry: New
// Transaction is disabled there, its "+" beeps, and the document gains no
// transaction.
TEST(WalkNothingLostTest, NewTransactionInAReconcileViewWithoutAStatementMakesNoUnseenTransaction)
{
    using namespace walklost;
    RegisterRoad road(QStringLiteral("lost-reconcile-new"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    const qsizetype before = savedTransactions(road.package).size();
    ASSERT_GT(before, 0);
    QWidget *aspects = waitForShownChild<QWidget>(window, QStringLiteral("aspectButton"));
    ASSERT_TRUE(aspects);
    QAbstractButton *reconcile = nullptr;
    for (auto *button : aspects->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("Reconcile"))
            reconcile = button;
    ASSERT_TRUE(reconcile);
    QTest::mouseClick(reconcile, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownChild(window, QStringLiteral("QVTTransactionReconcileView")) != nullptr
                                     || waitForShownChild<QWidget>(window, QStringLiteral("lockButton"), 100); }));
    pause(200);
    road.walk.shot(QStringLiteral("reconcile"), window);

    EXPECT_FALSE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Transaction")))
        << "New Transaction is disabled where its entry would not show";
    QWidget *buttons = waitForShownChild<QWidget>(window, QStringLiteral("transactionButtonGroup"));
    ASSERT_TRUE(buttons);
    for (auto *button : buttons->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("+"))
            QTest::mouseClick(button, Qt::LeftButton);
    pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 200);
    road.walk.shot(QStringLiteral("no-entry"), window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(300);
    EXPECT_EQ(savedTransactions(road.package).size(), before) << "no empty transaction was saved unseen";

    // A new statement, unlocked: the entry opens in the view's own table,
    // and what is typed there is saved.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/New Statement…")));
    QWidget *sheet = waitForWindow(QStringLiteral("#newStatementSheet"), 5000);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#okButton"), 5000));
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 5000));
    // The new statement comes unlocked; locked, it would not show the entry.
    auto *lock = waitForShownChild<QAbstractButton>(window, QStringLiteral("lockButton"));
    ASSERT_TRUE(lock);
    ASSERT_FALSE(lock->isChecked());
    QTest::mouseClick(lock, Qt::LeftButton);
    pause(200);
    ASSERT_TRUE(lock->isChecked());
    EXPECT_FALSE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Transaction"))) << "locked";
    QTest::mouseClick(lock, Qt::LeftButton);
    pause(200);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Transaction")))
        << "an unlocked statement shows the new entry";
    QLineEdit *payee = road.field("payeeField");
    ASSERT_TRUE(payee);
    QWidget *view = waitForShownChild<QWidget>(window, QStringLiteral("reconcileView"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isAncestorOf(payee)) << "the entry opens in the reconcile view";
    typeOver(payee, QStringLiteral("Bank fee"));
    QLineEdit *debit = road.field("debitField");
    ASSERT_TRUE(debit);
    typeOverAndReturn(debit, QStringLiteral("4.50"));
    pause(200);
    road.walk.shot(QStringLiteral("entered"), window);
    QJsonArray saved;
    EXPECT_TRUE(waitFor([&] { return (saved = savedTransactions(road.package)).size() == before + 1; }, 8000));
    const bool feeSaved = std::any_of(saved.cbegin(), saved.cend(), [](const QJsonValue &each) {
        return each.toObject().value(QStringLiteral("title")).toString() == QStringLiteral("Bank fee");
    });
    EXPECT_TRUE(feeSaved) << "the entry typed in the reconcile view is saved";
}

namespace walklost {

// The segment of the account view's aspect control with that title.
QAbstractButton *aspectSegment(QMainWindow *window, const QString &title)
{
    QWidget *aspects = waitForShownChild<QWidget>(window, QStringLiteral("aspectButton"));
    if (!aspects)
        return nullptr;
    for (auto *button : aspects->findChildren<QAbstractButton *>())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The "+" of the account view's button bar.
QAbstractButton *newTransactionButton(QMainWindow *window)
{
    QWidget *buttons = waitForShownChild<QWidget>(window, QStringLiteral("transactionButtonGroup"));
    if (!buttons)
        return nullptr;
    for (auto *button : buttons->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("+"))
            return button;
    return nullptr;
}

// New Transaction by one of its three roads.
bool askForANewTransaction(QMainWindow *window, const QString &road)
{
    if (road == QStringLiteral("menu"))
        return Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Transaction"));
    if (road == QStringLiteral("keys")) {
        pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 200);
        return true;
    }
    QAbstractButton *plus = newTransactionButton(window);
    if (!plus)
        return false;
    QTest::mouseClick(plus, Qt::LeftButton);
    pause(200);
    return true;
}

int untitledTransactions(const QJsonArray &saved)
{
    return int(std::count_if(saved.cbegin(), saved.cend(), [](const QJsonValue &each) {
        return each.toObject().value(QStringLiteral("title")).toString().isEmpty();
    }));
}

} // namespace walklost

// The overview and the cover flow edit nothing: New Transaction, by its
// button, its keys and its menu item, shows the register with the new entry
// open there, where it is typed; Escape takes it back, and the saved
// document holds no transaction more than before, none empty.
TEST(WalkNothingLostTest, NewTransactionFromTheOverviewOrTheCoverFlowOpensTheEntryInTheRegister)
{
    using namespace walklost;
    RegisterRoad road(QStringLiteral("lost-aspect-new"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    const QJsonArray before = savedTransactions(road.package);
    ASSERT_GT(before.size(), 0);
    const int rows = road.table->model()->rowCount();
    const struct
    {
        const char *aspect;
        const char *road;
    } cases[] = {{"Overview", "+"}, {"Overview", "keys"}, {"Overview", "menu"},
                 {"Cover Flow", "+"}, {"Cover Flow", "keys"}, {"Cover Flow", "menu"}};
    for (const auto &each : cases) {
        const QString aspect = QString::fromLatin1(each.aspect);
        SCOPED_TRACE(std::string(each.aspect) + " by " + each.road);
        QAbstractButton *segment = aspectSegment(window, aspect);
        ASSERT_TRUE(segment);
        QTest::mouseClick(segment, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shownRegister(window) == nullptr; }, 5000)) << "the register gives way";
        pause(200);
        road.walk.shot(aspect, window);
        ASSERT_TRUE(askForANewTransaction(window, QString::fromLatin1(each.road)));
        QTableView *table = nullptr;
        ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }, 5000)) << "the register shows";
        EXPECT_TRUE(aspectSegment(window, QStringLiteral("Register"))->isChecked());
        ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == rows + 1; }, 5000)) << "a row for the entry";
        QLineEdit *payee = road.field("payeeField");
        ASSERT_TRUE(payee);
        ASSERT_TRUE(waitFor([&] { return focused() && focused()->objectName() == QStringLiteral("dateField"); }, 3000))
            << "the entry is open, its date ready: " << describeWidget(focused());
        typeOver(payee, QStringLiteral("Corner"));
        pause(100);
        EXPECT_EQ(payee->text().toStdString(), "Corner") << "typing goes into the entry";
        road.walk.shot(QStringLiteral("entry"), window);
        for (int i = 0; i < 3 && table->model()->rowCount() != rows; ++i)
            pressKey(Qt::Key_Escape, Qt::NoModifier, 150);
        EXPECT_EQ(table->model()->rowCount(), rows) << "Escape takes the entry back";
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
        pause(300);
        const QJsonArray saved = savedTransactions(road.package);
        EXPECT_EQ(saved.size(), before.size()) << "nothing is left behind";
        EXPECT_EQ(untitledTransactions(saved), untitledTransactions(before)) << "no empty transaction is saved";
    }
}

// Unlocked without a statement, the reconcile view lists every line item
// that belongs to no statement: New Transaction is offered there, and its
// entry opens among those rows; what is typed is saved, and an entry left
// with Escape leaves nothing.
TEST(WalkNothingLostTest, NewTransactionInAnUnlockedReconcileViewWithoutAStatementOpensAmongTheUnreconciledRows)
{
    using namespace walklost;
    RegisterRoad road(QStringLiteral("lost-reconcile-unlocked"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    const qsizetype before = savedTransactions(road.package).size();
    QAbstractButton *reconcile = aspectSegment(window, QStringLiteral("Reconcile"));
    ASSERT_TRUE(reconcile);
    QTest::mouseClick(reconcile, Qt::LeftButton);
    auto *lock = waitForShownChild<QAbstractButton>(window, QStringLiteral("lockButton"));
    ASSERT_TRUE(lock);
    ASSERT_TRUE(lock->isChecked()) << "the view starts locked";
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !lock->isChecked(); }, 3000));
    QWidget *view = waitForShownChild<QWidget>(window, QStringLiteral("reconcileView"));
    ASSERT_TRUE(view);
    QTableView *table = nullptr;
    for (auto *each : view->findChildren<QTableView *>())
        if (each->isVisible() && each->model() && each->model()->rowCount() > 0)
            table = each;
    ASSERT_TRUE(table) << "the unreconciled rows show";
    const int rows = table->model()->rowCount();
    road.walk.shot(QStringLiteral("unlocked"), window);

    // Typed and entered.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Transaction")))
        << "New Transaction is offered where its entry shows";
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == rows + 1; }, 5000)) << "the entry is among the rows";
    QLineEdit *payee = road.field("payeeField");
    ASSERT_TRUE(payee);
    EXPECT_TRUE(view->isAncestorOf(payee)) << "the entry opens in the reconcile view";
    typeOver(payee, QStringLiteral("Bank fee"));
    QLineEdit *debit = road.field("debitField");
    ASSERT_TRUE(debit);
    typeOverAndReturn(debit, QStringLiteral("4.50"));
    pause(200);
    road.walk.shot(QStringLiteral("entered"), window);
    EXPECT_EQ(table->model()->rowCount(), rows + 1) << "the entered row stays among the unreconciled ones";
    QJsonArray saved;
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    EXPECT_TRUE(waitFor([&] { return (saved = savedTransactions(road.package)).size() == before + 1; }, 8000));
    const bool feeSaved = std::any_of(saved.cbegin(), saved.cend(), [](const QJsonValue &each) {
        return each.toObject().value(QStringLiteral("title")).toString() == QStringLiteral("Bank fee");
    });
    EXPECT_TRUE(feeSaved) << "the entry typed in the reconcile view is saved";

    // Left with Escape: nothing stays.
    ASSERT_TRUE(askForANewTransaction(window, QStringLiteral("+")));
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == rows + 2; }, 5000));
    for (int i = 0; i < 3 && table->model()->rowCount() != rows + 1; ++i)
        pressKey(Qt::Key_Escape, Qt::NoModifier, 150);
    EXPECT_EQ(table->model()->rowCount(), rows + 1);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(300);
    EXPECT_EQ(savedTransactions(road.package).size(), before + 1) << "an entry left with Escape is not saved";

    // Locked again, the view shows no entry of its own: none is offered.
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return lock->isChecked(); }, 3000));
    EXPECT_FALSE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/New Transaction"))) << "locked";
}

namespace walklost {

// Accounts > New Account…: an investment account of that name, not at a
// financial institution, with the opening balance as of the date typed.
bool makeAnInvestmentAccount(Walk &walk, QMainWindow *window, const QString &name, const QString &balance,
                             const QString &date)
{
    if (!Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")))
        return false;
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    auto *field = assistant ? waitForShownChild<QLineEdit>(assistant, QStringLiteral("accountName")) : nullptr;
    auto *types = assistant ? waitForShownChild<QComboBox>(assistant, QStringLiteral("accountTypePopup")) : nullptr;
    if (!field || !types || types->findData(4) < 0)
        return false;
    typeOver(field, name);
    types->setFocus(Qt::TabFocusReason);
    while (types->currentIndex() < types->findData(4))
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > types->findData(4))
        QTest::keyClick(types, Qt::Key_Up);
    bool balanced = false;
    bool done = false;
    waitFor([&] {
        if (!assistant || !assistant->isVisible())
            return true;
        auto *next = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("continueButton")));
        if (next && next->text() == QStringLiteral("Done")) {
            walk.shot(QStringLiteral("assistant-done"), assistant);
            QTest::mouseClick(next, Qt::LeftButton);
            done = true;
            return true;
        }
        if (clickButton(assistant, QStringLiteral("#notAtFIButton")))
            return false;
        if (auto *amount = qobject_cast<QLineEdit *>(shownChild(assistant, QStringLiteral("balanceTextField")));
            amount && !balanced) {
            // Typed into the window in front, as a person types.
            assistant->activateWindow();
            waitFor([&] { return QApplication::activeWindow() == assistant->window(); }, 2000);
            typeOver(amount, balance);
            if (auto *asOf = qobject_cast<QLineEdit *>(shownChild(assistant, QStringLiteral("dateField"))))
                typeOver(asOf, date);
            balanced = true;
            walk.shot(QStringLiteral("assistant-balance"), assistant);
            if (next && next->isEnabled()) {
                QTest::mouseClick(next, Qt::LeftButton);
                pause(300);
                walk.shot(QStringLiteral("assistant-after-balance"), assistant);
                return false;
            }
        }
        if (next && next->isEnabled()) {
            QTest::mouseClick(next, Qt::LeftButton);
            pause(200);
        }
        return false;
    }, 30000);
    return done && balanced && waitFor([&] { return !assistant || !assistant->isVisible(); }, 5000);
}

// Answers the new-security sheet, when it shows, with the name.
void answerANewSecuritySheet(QMainWindow *window, const QString &name)
{
    QWidget *sheet = nullptr;
    if (!waitFor([&] {
            for (QWidget *each : visibleWindows())
                if (each != window && each->findChild<QLineEdit *>(QStringLiteral("symbolField")))
                    sheet = each;
            return sheet != nullptr;
        }, 1500))
        return;
    auto *nameField = sheet->findChild<QLineEdit *>(QStringLiteral("nameField"));
    if (nameField)
        typeOver(nameField, name);
    QTest::keyClick(nameField ? static_cast<QWidget *>(nameField) : sheet, Qt::Key_Return);
    waitFor([&] { return !sheet->isVisible(); }, 3000);
    pause(100);
}

// A trade typed into a new entry of the register shown: its date, type,
// security, shares in or out and price, then Return.
bool typeATrade(RegisterRoad &road, const QString &date, const QString &type, const QString &shares, const QString &price)
{
    if (!Walk::chooseMenuItem(road.window, QStringLiteral("Transactions/New Transaction"))) {
        ADD_FAILURE() << "no New Transaction";
        return false;
    }
    QLineEdit *dateField = road.field("dateField");
    if (!dateField)
        return false;
    typeOver(dateField, date);
    auto *types = waitForShownChild<QComboBox>(road.window, QStringLiteral("transactionTypePopUp"));
    if (types && types->currentText() != type && types->findText(type) >= 0) {
        // Chosen from its list, as a person clicks it.
        types->showPopup();
        QAbstractItemView *list = types->view();
        waitFor([&] { return list->isVisible(); }, 2000);
        const QModelIndex item = list->model()->index(types->findText(type), types->modelColumn(), list->rootIndex());
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        waitFor([&] { return !list->isVisible(); }, 2000);
        pause(100);
    }
    if (!types || types->currentText() != type) {
        QStringList offered;
        for (int i = 0; types && i < types->count(); ++i)
            offered.append(types->itemText(i));
        ADD_FAILURE() << "no type " << type.toStdString() << " in " << offered.join(QStringLiteral(", ")).toStdString();
        return false;
    }
    pause(100);
    QLineEdit *security = road.field("securitySymbolField");
    if (!security)
        return false;
    typeOver(security, QStringLiteral("ZETA"));
    pressKey(Qt::Key_Tab, Qt::NoModifier, 100);
    answerANewSecuritySheet(road.window, QStringLiteral("Zeta Werke"));
    QLineEdit *count = road.field(type == QStringLiteral("Sell") ? "securitySharesOutField" : "securitySharesInField");
    QLineEdit *each = road.field("securityPriceField");
    if (!count || !each) {
        ADD_FAILURE() << "no shares or price field";
        return false;
    }
    typeOver(count, shares);
    typeOverAndReturn(each, price);
    pause(300);
    return true;
}

} // namespace walklost

// An investment account opened with a balance as of a day, then a buy and
// a sell typed for that day: the opening balance comes first in the day, so
// the running balance never goes below zero on the way, in the register's
// rows and in the saved line items.
TEST(WalkNothingLostTest, AnOpeningBalanceComesFirstInItsDaySoTheBalanceNeverDipsOnTheWay)
{
    using namespace walklost;
    RegisterRoad road(QStringLiteral("lost-day-order"));
    ASSERT_TRUE(road.open());
    QMainWindow *window = road.window;
    ASSERT_TRUE(makeAnInvestmentAccount(road.walk, window, QStringLiteral("Trading"), QStringLiteral("500"),
                                        QStringLiteral("2026-03-02")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) && table->model()->rowCount() == 1; }, 8000))
        << "the new account's register shows its opening balance";
    ASSERT_TRUE(typeATrade(road, QStringLiteral("3/2/26"), QStringLiteral("Buy"), QStringLiteral("10"), QStringLiteral("25")));
    ASSERT_TRUE(typeATrade(road, QStringLiteral("3/2/26"), QStringLiteral("Sell"), QStringLiteral("4"), QStringLiteral("30")));
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 3; }, 5000));
    pressKey(Qt::Key_Escape, Qt::NoModifier, 200);
    road.walk.shot(QStringLiteral("register"), window);

    // The rows as they are drawn: payee and balance, in the register's order.
    auto *model = qobject_cast<QVTTransactionTableModel *>(table->model());
    auto *cell = qobject_cast<QVTTransactionTableViewCell *>(table->itemDelegateForColumn(QVTTransactionTableModel::LineItemColumn));
    ASSERT_TRUE(model && cell);
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVTLineItem *lineItem = model->lineItemAt(row);
        ASSERT_TRUE(lineItem);
        const QRect rect = table->visualRect(model->index(row, QVTTransactionTableModel::LineItemColumn));
        const QVTRegisterRowPlan plan = cell->rowPlan(QRectF(rect), *lineItem, false);
        const QVTRegisterRowText *balance = plan.text(QVTRegisterRowField::Balance);
        // The figure without its currency sign and spacing.
        shown.append(balance ? QString(balance->text).remove(QRegularExpression(QStringLiteral("[^0-9.,-]")))
                             : QStringLiteral("no balance"));
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("500.00"), QStringLiteral("250.00"), QStringLiteral("370.00")}))
        << shown.join(QStringLiteral(" | ")).toStdString();

    // What the document holds.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(300);
    const QJsonObject saved = askProbe({{QStringLiteral("op"), QStringLiteral("doc.register")},
                                        {QStringLiteral("path"), road.package},
                                        {QStringLiteral("account"), QStringLiteral("Trading")}});
    QStringList rows;
    for (const QJsonValue &each : saved.value(QStringLiteral("result")).toArray())
        rows.append(each[QStringLiteral("date")].toString().left(10) + QLatin1Char(' ') + each[QStringLiteral("amount")].toString()
                    + QLatin1Char(' ') + each[QStringLiteral("runningBalance")].toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2026-03-02 500 500"), QStringLiteral("2026-03-02 -250 250"),
                                 QStringLiteral("2026-03-02 120 370")}))
        << rows.join(QStringLiteral(" | ")).toStdString();
}

namespace walklost {

// Twenty digits with cents, and their negative.
constexpr auto kLong = "12345678901234567890.12";

QJsonObject longTransaction(const char *date, const char *payee, const QString &amount, const char *category)
{
    const QString negated = amount.startsWith(QLatin1Char('-')) ? amount.mid(1) : QLatin1Char('-') + amount;
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("doc.addTransaction")},
                       {QStringLiteral("date"), QString::fromLatin1(date)},
                       {QStringLiteral("title"), QString::fromLatin1(payee)},
                       {QStringLiteral("currency"), QStringLiteral("USD")},
                       {QStringLiteral("lines"),
                        QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Checking")},
                                               {QStringLiteral("amount"), amount}},
                                   QJsonObject{{QStringLiteral("account"), QString::fromLatin1(category)},
                                               {QStringLiteral("amount"), negated}}}}};
}

// The width of the pane of the source list and the summary under it.
int sourceListPaneWidth(QMainWindow *window)
{
    const auto *split = qobject_cast<QSplitter *>(window->centralWidget());
    return split ? split->sizes().value(0) : -1;
}

// The digits a text shows.
int digitsIn(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }));
}

} // namespace walklost

// A deposit of twenty digits, its withdrawal and another: the amounts and
// the running balances, above and below zero, fit their columns whole, the
// register's PDF holds them whole, and the long balance leaves the source
// list the width it has in the document without them.
TEST(WalkNothingLostTest, TwentyDigitAmountsShowWholeInTheRegisterItsPDFAndTheSourceList)
{
    using namespace walklost;
    const QString plain = QDir(homePath()).filePath(QStringLiteral("Documents/Plain.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), plain));
    RegisterRoad road(QStringLiteral("lost-long-amounts"));
    const QString amount = QString::fromLatin1(kLong);
    ASSERT_TRUE(road.open(QStringLiteral("Checking"), [&](const QString &package) {
        QList<QJsonObject> requests;
        for (QJsonObject each : {longTransaction("2026-12-20", "Windfall of the century, paid out by the lottery of the whole wide world", amount, "Salary"),
                                 longTransaction("2026-12-21", "Gave it all back", QLatin1Char('-') + amount, "Dining"),
                                 longTransaction("2026-12-22", "Gave it once more", QLatin1Char('-') + amount, "Dining")}) {
            each.insert(QStringLiteral("path"), package);
            requests.append(each);
        }
        return askProbeAll(requests).value(QStringLiteral("ok")).toBool();
    }));
    QMainWindow *window = road.window;
    QTableView *table = road.table;
    auto *model = qobject_cast<QVTTransactionTableModel *>(table->model());
    ASSERT_TRUE(model);
    auto *cell = qobject_cast<QVTTransactionTableViewCell *>(table->itemDelegateForColumn(QVTTransactionTableModel::LineItemColumn));
    ASSERT_TRUE(cell);
    pause(300);

    // Each long row's amount and balance against the room its column gives.
    int rowsSeen = 0;
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVTLineItem *lineItem = model->lineItemAt(row);
        const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
        if (!transaction || !transaction->title().startsWith(QStringLiteral("Windfall"))
            && !transaction->title().startsWith(QStringLiteral("Gave it")))
            continue;
        ++rowsSeen;
        table->scrollTo(model->index(row, QVTTransactionTableModel::LineItemColumn));
        const QRect rect = table->visualRect(model->index(row, QVTTransactionTableModel::LineItemColumn));
        const QVTRegisterRowPlan plan = cell->rowPlan(QRectF(rect), *lineItem, false);
        for (const QVTRegisterRowField field : {QVTRegisterRowField::Debit, QVTRegisterRowField::Credit, QVTRegisterRowField::Balance}) {
            const QVTRegisterRowText *text = plan.text(field);
            if (!text || text->text.isEmpty())
                continue;
            shown.append(text->text);
            const double needed = QFontMetricsF(QVTTransactionTableViewCell::fontForRowText(text->font)).horizontalAdvance(text->text);
            EXPECT_LE(needed, text->rect.width())
                << transaction->title().toStdString() << ": \"" << text->text.toStdString() << "\" needs " << needed
                << " of " << text->rect.width();
        }
        const QVTRegisterRowText *payee = plan.text(QVTRegisterRowField::Payee);
        ASSERT_TRUE(payee);
        EXPECT_GT(payee->rect.width(), 40) << "the payee keeps room to be read";
    }
    road.walk.shot(QStringLiteral("register"), window);
    EXPECT_EQ(rowsSeen, 3);
    // The long figures as the rows show them: the amount three times, a
    // balance above and one below zero.
    QStringList longTexts;
    for (const QString &text : std::as_const(shown))
        if (digitsIn(text) >= 20)
            longTexts.append(text);
    const QString described = shown.join(QStringLiteral(" | "));
    EXPECT_EQ(longTexts.count(longTexts.value(0)), 3) << described.toStdString();
    EXPECT_TRUE(longTexts.value(0).contains(QString::fromLatin1(kLong).right(5))) << described.toStdString();
    EXPECT_TRUE(std::any_of(longTexts.cbegin(), longTexts.cend(), [](const QString &t) { return t.startsWith(QLatin1Char('-')); }))
        << "a balance below zero: " << described.toStdString();
    EXPECT_EQ(longTexts.size(), 5) << described.toStdString();

    // File > Export as PDF…: the register's pages, read with pdftotext.
    const QString pdf = QDir(homePath()).filePath(QStringLiteral("Documents/Long register.pdf"));
    WindowWatch save(QStringLiteral("Export as PDF"), [&](QWidget *shown) {
        if (auto *dialog = qobject_cast<QFileDialog *>(shown))
            typePathAndReturn(dialog, pdf);
    });
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("File/Export as PDF…")));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(pdf) && QFileInfo(pdf).size() > 0; }, 15000)) << "the PDF is written";
    // Beside the screenshots, to look at.
    const QString kept = QStringLiteral(MIRVO_SCREENSHOT_DIR "/walk-lost-long-amounts.pdf");
    QFile::remove(kept);
    QFile::copy(pdf, kept);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    // Spaces as pdftotext writes them, whatever kind the figure holds.
    const auto plainSpaces = [](QString text) { return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' ')); };
    const QString pages = plainSpaces(QString::fromUtf8(text.readAllStandardOutput()));
    for (const QString &figure : std::as_const(longTexts))
        EXPECT_TRUE(pages.contains(plainSpaces(figure))) << "\"" << figure.toStdString() << "\" whole in the PDF";
    EXPECT_FALSE(pages.contains(QRegularExpression(QStringLiteral("12345678[0-9]*\u2026"))))
        << "no long figure cut";

    // The source list: as wide as in the document without long balances;
    // the summary under it cuts the long totals and tells them whole.
    const int withLongBalances = sourceListPaneWidth(window);
    road.walk.shot(QStringLiteral("source-list"), window);
    auto *liabilities = window->findChild<QLabel *>(QStringLiteral("totalLiabilitiesField"));
    ASSERT_TRUE(liabilities);
    EXPECT_GE(digitsIn(liabilities->text()), 20) << liabilities->text().toStdString();
    const QList<CutText> cut = cutTexts(liabilities->parentWidget());
    for (const CutText &each : cut)
        ADD_FAILURE() << each.described().toStdString();
    WindowWatch open(QStringLiteral("Open"), [&](QWidget *shown) {
        if (auto *dialog = qobject_cast<QFileDialog *>(shown))
            typePathAndReturn(dialog, plain);
    });
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("File/Open…")));
    QMainWindow *usual = road.walk.waitForDocumentWindow(QStringLiteral("Plain"), 15000);
    ASSERT_TRUE(usual);
    pause(300);
    road.walk.shot(QStringLiteral("usual-source-list"), usual);
    EXPECT_GT(withLongBalances, 0);
    EXPECT_EQ(withLongBalances, sourceListPaneWidth(usual)) << "the long balance widens no pane";
}
