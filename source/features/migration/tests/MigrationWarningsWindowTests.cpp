// The repair log window: pictures by issue type, the rows in order, the
// save sheet and what it writes, and a failed save that says so.
#include "QVTMigrationWarningsWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The types run 1, 2, 1, 3, so both pictures and the case without one occur. The é in "Café" shows
// whether the log is written as UTF-8, and the quotation marks must come through unchanged.
const QVTMigrationIssues kIssues = {
    QVTMigrationIssue(1, QStringLiteral("Account name changed to \"Cash 1\" (was \"Cash\")")),
    QVTMigrationIssue(2, QStringLiteral("Mirvo estimated the minimum payment for loans, but you should set it according to your loan documents.")),
    QVTMigrationIssue(1, QStringLiteral("Deleted stranded line item from account/category Café. Amount was 12.5.")),
    QVTMigrationIssue(3, QStringLiteral("An issue of an unknown kind")),
};

// The blank line follows the last message too, so the text ends in two line breaks.
QString expectedLog()
{
    QString text;
    for (const QVTMigrationIssue &issue : kIssues)
        text += issue.message() + QStringLiteral("\n\n");
    return text;
}

// Opened without the Text flag, so line endings are compared as they stand in the file. A file
// that cannot be opened gives an empty string, which never equals the expected log.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The folder comes from the environment if set, otherwise from the path built in at compile time,
// and is created when absent. A picture that cannot be saved fails the test but does not end it.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

TEST(MigrationWarningsWindow, PicturesFollowTheIssueType)
{
    const QImage warning(QStringLiteral(":/migration/warning_issue.png"));
    const QImage check(QStringLiteral(":/migration/blue_check.png"));
    // A picture missing from the resources would load as a null image and could then equal a null
    // result of the function, so both must load before anything is compared.
    ASSERT_FALSE(warning.isNull());
    ASSERT_FALSE(check.isNull());
    const struct
    {
        int type;
        QImage image;
    } cases[] = {{2, warning}, {1, check}, {0, QImage()}, {3, QImage()}};
    // Null images compare equal, which is how types 0 and 3 are checked for having no picture.
    for (const auto &c : cases)
        EXPECT_EQ(qvtMigrationIssueImage(QVTMigrationIssue(c.type, QStringLiteral("m"))), c.image) << "type " << c.type;
}

TEST(MigrationWarningsWindow, ListsEveryIssueInOrderWithItsPicture)
{
    QVTMigrationWarningsWindowController controller(kIssues);
    QWidget *window = controller.window();
    EXPECT_EQ(window->objectName(), QStringLiteral("QVTMigrationWarningsWindow"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QListWidget *list = controller.issueList();
    ASSERT_EQ(list->count(), kIssues.size());
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(list->item(i)->text(), kIssues[i].message());
        // The icon must be null exactly when the type is neither 1 nor 2: false for the first
        // three rows, true for the fourth, whose type is 3.
        EXPECT_EQ(list->item(i)->icon().isNull(), kIssues[i].type() != 1 && kIssues[i].type() != 2) << i;
    }
    saveScreenshot(window, QStringLiteral("migration-warnings"));
    controller.ok();
    EXPECT_FALSE(window->isVisible());
}

TEST(MigrationWarningsWindow, TheSaveSheetWritesThePlainLogWhicheverTypeIsChosen)
{
    QTemporaryDir folder;
    QVTMigrationWarningsWindowController controller(kIssues);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));

    // Returns while the sheet is still open, which lets the test reach the panel and work it as a
    // user would.
    controller.save();
    QFileDialog *panel = controller.savePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->nameFilters().size(), 2);
    EXPECT_TRUE(panel->nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.rtf")));
    const QString rtf = folder.filePath(QStringLiteral("log.rtf"));
    panel->selectFile(rtf);
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(panel, "accept");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(rtf), 10000);
    // The name ends in .rtf, yet the content is the same plain text without any RTF markup.
    EXPECT_EQ(readAll(rtf), expectedLog());

    // A cancelled sheet writes nothing.
    const QString cancelled = folder.filePath(QStringLiteral("cancelled.txt"));
    // Goes straight to the end of the sheet with return code 0; no panel is needed, as code and
    // path are both passed in.
    controller.savePanelDidEnd(0, cancelled);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

TEST(MigrationWarningsWindow, AFailedSaveIsShownOnTheWindow)
{
    QTemporaryDir folder;
    QVTMigrationWarningsWindowController controller(kIssues);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    // Must be listening before the save is tried, as a spy records only signals sent after it was
    // made.
    QSignalSpy failed(&controller, &QVTMigrationWarningsWindowController::logSaveFailed);
    // The parent folders do not exist, so the file cannot be created whatever rights the test runs
    // with.
    const QString unwritable = folder.filePath(QStringLiteral("no/such/folder/log.txt"));
    controller.savePanelDidEnd(1, unwritable);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains(unwritable));
    // The alert is looked up after savePanelDidEnd has returned, so it must be a child of the
    // window that stays open without blocking the call.
    auto *alert = controller.window()->findChild<QMessageBox *>(QStringLiteral("saveFailed"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(unwritable));
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

} // namespace
