// Roads through the smaller windows and commands of the main window: the
// Currencies and Tax Codes windows closed by keys (and Tax Codes on a
// 1280 by 800 screen), New Account… and New Report… ending the editing in
// the window first, and Import Settings… answering only for an account.

#include "WalkHarness.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace windowmends {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// The known state opened on a 1280 by 800 screen, with a report beside its accounts.
class SmallWindow
{
public:
    explicit SmallWindow(const QString &road) : walk(road)
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        EXPECT_TRUE(copyPackage(knownStatePackage(), package));
        const QJsonObject added = askProbeAll({QJsonObject{
            {QStringLiteral("op"), QStringLiteral("doc.addReport")}, {QStringLiteral("path"), package},
            {QStringLiteral("name"), QStringLiteral("Spending")}, {QStringLiteral("type"), 1},
            {QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("option"), 12}}});
        EXPECT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Household"));
        if (window) {
            window->setGeometry(0, 0, kScreenWidth, kScreenHeight);
            activate(window);
        }
    }

    static void activate(QWidget *shown)
    {
        shown->activateWindow();
        waitFor([shown] { return QApplication::activeWindow() == shown; }, 2000);
    }

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
};

// A key as a person presses it: to whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(target) << "some window has the keys";
    QTest::keyClick(target, key, modifiers);
    pause(30);
}

QString describe(const QWidget *widget)
{
    return widget ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                    widget->objectName())
                  : QStringLiteral("nothing");
}

QWidget *assistant()
{
    return findWindow(QStringLiteral("#QVTAssistantWindow"));
}

// The field error the register shows over the window, while it shows.
QMessageBox *fieldError(QWidget *window)
{
    for (auto *box : window->findChildren<QMessageBox *>(QStringLiteral("fieldError")))
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace windowmends

using namespace windowmends;

// The Currencies and the Tax Codes windows close with Escape and with
// Ctrl+W while their list has the keys, as every other window does; Tax
// Codes opens whole on a 1280 by 800 screen.
TEST(WalkWindowMendsTest, CurrenciesAndTaxCodesCloseByKeysAndTaxCodesFitsTheScreen)
{
    SmallWindow screen(QStringLiteral("window-mends-close-keys"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    const QRect room(0, 0, windowmends::kScreenWidth, windowmends::kScreenHeight);
    const struct
    {
        const char *command;
        const char *name;
        const char *list;
    } windows[] = {{"Accounts/Currencies…", "#Currencies", "currenciesTable"},
                   {"Accounts/Tax Codes", "#TaxItems", "taxItemsTree"}};
    for (const auto &each : windows) {
        for (const QKeySequence &closing : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(each.command), closing.toString()).toStdString());
            SmallWindow::activate(window);
            ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8(each.command)));
            QPointer<QWidget> shown = waitForWindow(QString::fromLatin1(each.name));
            ASSERT_TRUE(shown) << "the command shows its window";
            SmallWindow::activate(shown);
            auto *list = waitForShownChild<QAbstractItemView>(shown, QString::fromLatin1(each.list));
            ASSERT_TRUE(list);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == list; }, 2000))
                << describe(QApplication::focusWidget()).toStdString();
            if (QString::fromLatin1(each.name) == QStringLiteral("#TaxItems")) {
                const QRect frame = shown->frameGeometry();
                const QRect area = shown->screen()->availableGeometry().intersected(room);
                EXPECT_TRUE(area.contains(frame))
                    << "Tax Codes at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
                // Placed by the application before it showed: a window
                // manager left to place it puts it under the pointer, where
                // its lower part ran off a small screen.
                EXPECT_TRUE(shown->testAttribute(Qt::WA_Moved)) << "Tax Codes is left to the window manager's placing";
            }
            screen.walk.shot(QStringLiteral("open"), shown);
            const QKeyCombination key = closing[0];
            press(key.key(), key.keyboardModifiers());
            EXPECT_TRUE(waitFor([&] { return !shown || !shown->isVisible(); }, 2000)) << "the key closes the window";
            EXPECT_TRUE(window->isVisible()) << "and leaves the document window open";
        }
    }
}

// New Account… and New Report… end the editing in the window first: a date
// the register cannot read stays in its field with the field's sentence,
// and no assistant opens over it; once the field reads, the assistant opens
// and the transaction being edited keeps what was typed.
TEST(WalkWindowMendsTest, NewAccountAndNewReportEndTheRegistersEditingFirst)
{
    SmallWindow screen(QStringLiteral("window-mends-end-editing"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(waitFor([&] { return shownRegister(window) != nullptr; }));
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000)) << "a new transaction";
    pause(100);
    auto *date = waitForShownChild<QLineEdit>(window, QStringLiteral("dateField"));
    ASSERT_TRUE(date);

    for (const char *command : {"Accounts/New Account…", "Reports/New Report…", "toolbar/New Account"}) {
        SCOPED_TRACE(command);
        SmallWindow::activate(window);
        QTest::mouseClick(date, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == date; }, 2000))
            << describe(QApplication::focusWidget()).toStdString();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("31/31/31"));
        const QString where = QString::fromUtf8(command);
        if (where.startsWith(QStringLiteral("toolbar/")))
            ASSERT_TRUE(Walk::clickToolbarButton(window, where.mid(8)));
        else
            ASSERT_TRUE(Walk::chooseMenuItem(window, where));
        QMessageBox *refusal = nullptr;
        ASSERT_TRUE(waitFor([&] { return (refusal = fieldError(window)) != nullptr; }, 3000))
            << "the register says why it cannot take the date";
        EXPECT_TRUE(refusal->text().contains(QStringLiteral("31/31/31"))) << refusal->text().toStdString();
        EXPECT_EQ(assistant(), nullptr) << "no assistant opens over the refused field";
        screen.walk.shot(QStringLiteral("refused"), window);
        QTest::keyClick(refusal, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !fieldError(window) && QApplication::focusWidget() == date; }, 3000))
            << "the field has the keys again: " << describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(date->text(), QStringLiteral("31/31/31")) << "what was typed stays";
        pause(200);
        EXPECT_EQ(assistant(), nullptr);
    }

    // A date the register reads ends its field, and the command goes on.
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("1/2/24"));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/New Account…")));
    QPointer<QWidget> opened = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 5000);
    ASSERT_TRUE(opened) << "the assistant opens once the field is taken";
    EXPECT_EQ(fieldError(window), nullptr);
    EXPECT_NE(QApplication::focusWidget(), date) << "the field's editing ended";
    screen.walk.shot(QStringLiteral("assistant"), opened);
    closeAsCancelled(opened);
    EXPECT_TRUE(waitFor([&] { return !opened || !opened->isVisible(); }, 3000));
    EXPECT_EQ(date->text(), QStringLiteral("1/2/24")) << "the transaction kept the date";
}

// Accounts > Import Settings… opens the chosen account's settings, named
// for it; with a report chosen there is no account to set, and the command
// is disabled rather than doing nothing.
TEST(WalkWindowMendsTest, ImportSettingsOpensTheChosenAccountsSettingsOrIsDisabled)
{
    SmallWindow screen(QStringLiteral("window-mends-import-settings"));
    QMainWindow *window = screen.window;
    ASSERT_TRUE(window);
    QAction *command = Walk::menuBarAction(window, QStringLiteral("Accounts/Import Settings…"));
    ASSERT_TRUE(command);
    QMenu *accounts = Walk::menuBarAction(window, QStringLiteral("Accounts"))->menu();
    ASSERT_TRUE(accounts);

    for (const char *row : {"Checking", "Savings"}) {
        SCOPED_TRACE(row);
        SmallWindow::activate(window);
        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(row)));
        emit accounts->aboutToShow();
        ASSERT_TRUE(command->isEnabled()) << "an account is chosen";
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/Import Settings…")));
        QPointer<QWidget> sheet = waitForWindow(QStringLiteral("#ImportAttributes"), 5000);
        ASSERT_TRUE(sheet) << "the command shows the settings";
        const QString title = QStringLiteral("Importing rules for ") + QString::fromLatin1(row);
        QStringList labels;
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            if (label->isVisible())
                labels.append(label->text());
        EXPECT_TRUE(labels.contains(title)) << "the sheet names the chosen account: "
                                            << labels.join(QStringLiteral(" | ")).toStdString();
        screen.walk.shot(QStringLiteral("settings"), sheet);
        closeAsCancelled(sheet);
        ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->isVisible(); }, 3000));
    }

    SmallWindow::activate(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Spending")));
    emit accounts->aboutToShow();
    EXPECT_FALSE(command->isEnabled()) << "no account is chosen";
    EXPECT_FALSE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/Import Settings…")));
    screen.walk.shot(QStringLiteral("report-chosen"), window);
}
