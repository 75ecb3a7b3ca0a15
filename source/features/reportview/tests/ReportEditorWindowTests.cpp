// The report editor window: which reports get which window, its checked
// lists following the session, and Save writing the document's report.
#include "ReportViewTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTReportEditorSession.h"
#include "QVTReportEditorWindowController.h"
#include "controls/QVTDateTextField.h"
#include "popup/QVTMPopupWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace mirvo;

namespace {

// Adds to the document fixture what each of these tests starts from: a saved package with an
// editor open on one of its reports, and a lookup for rows of the window's trees.
class ReportEditorWindowTest : public ReportDocumentTest
{
protected:
    // Saves the package first, so that changes found later come from the editor and not from
    // adding the report. The window is asked for before the scratch pad is set up. A report type
    // without an editor gives null, which is handed back for the caller to check.
    std::unique_ptr<QVTReportEditorWindowController> open(QVTReport *report)
    {
        Error error;
        EXPECT_TRUE(package->save(&error));
        auto editor = QVTReportEditorWindowController::editorForReport(report, package);
        if (editor) {
            editor->window();
            editor->setupScratchPadForReport(report);
        }
        return editor;
    }
    // Searches all levels of the tree, since a child such as Fruit would not be found among the
    // top rows alone. The match is on the whole text, the first hit wins, and no hit gives null.
    static QTreeWidgetItem *item(QTreeWidget *tree, const QString &name)
    {
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(ReportEditorWindowTest, EachTypeGetsItsWindow)
{
    EXPECT_TRUE(open(addReport(1))->showsCategories());
    EXPECT_FALSE(open(addReport(3))->showsCategories());
    // Type 7 has no editor, so open skips the window setup and returns the null pointer.
    EXPECT_EQ(open(addReport(7)), nullptr);
    auto portfolio = open(addReport(12));
    auto *scheduled = portfolio->window()->findChild<QCheckBox *>(QStringLiteral("includeScheduledTransactions"));
    ASSERT_NE(scheduled, nullptr);
    EXPECT_FALSE(scheduled->isEnabled());
}

TEST_F(ReportEditorWindowTest, CheckingAParentInTheTreeChecksAndDisablesItsChildren)
{
    QVTReport *report = addReport(1);
    report->setCategoryFilterOption(1);
    auto editor = open(report);
    auto *tree = editor->window()->findChild<QTreeWidget *>(QStringLiteral("categoryListView"));
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *food = item(tree, QStringLiteral("Food"));
    QTreeWidgetItem *fruit = item(tree, QStringLiteral("Fruit"));
    ASSERT_TRUE(food && fruit);
    food->setCheckState(0, Qt::Checked);
    EXPECT_EQ(fruit->checkState(0), Qt::Checked);
    EXPECT_TRUE(fruit->isDisabled());
    EXPECT_TRUE(editor->edited());
    // The parent has to be unchecked first: while it is checked the child is disabled and takes
    // its state from the parent. After that the child's own state drives the parent, to partly
    // checked and back to unchecked.
    food->setCheckState(0, Qt::Unchecked);
    fruit->setCheckState(0, Qt::Checked);
    EXPECT_EQ(food->checkState(0), Qt::PartiallyChecked);
    fruit->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(food->checkState(0), Qt::Unchecked);

    editor->window()->resize(460, 680);
    editor->window()->show();
    saveScreenshot(editor->window(), QStringLiteral("report-editor"));
}

TEST_F(ReportEditorWindowTest, SaveWritesTheNameIntoTheDocumentsReport)
{
    QVTReport *report = addReport(3);
    auto editor = open(report);
    auto *name = editor->window()->findChild<QLineEdit *>(QStringLiteral("nameField"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Report 3"));
    // Selecting the old text makes the typing replace it; without this the name would keep "Report
    // 3" beside the typed word.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Worth"));
    EXPECT_TRUE(editor->edited());
    // Typing marks the editor as edited but leaves the report alone until save is called.
    EXPECT_EQ(report->name(), QStringLiteral("Report 3"));
    editor->save();
    EXPECT_EQ(report->name(), QStringLiteral("Worth"));
    // No changes left in the context means that save went through to the package, not just as far
    // as the report object.
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(ReportEditorWindowTest, ACustomRangeUpToADateTakesTheDateTypedInItsField)
{
    QVTReport *report = addReport(3);
    auto editor = open(report);
    QWidget *window = editor->window();
    window->show();
    window->activateWindow();
    // A widget can hold keyboard focus only in an active window, and the typing below depends on
    // that focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *dates = window->findChild<QComboBox *>(QStringLiteral("datePopup"));
    auto *until = window->findChild<QComboBox *>(QStringLiteral("untilDatePopup"));
    auto *field = window->findChild<QVTDateTextField *>(QStringLiteral("untilDateField"));
    ASSERT_TRUE(dates && until && field);
    // The entry is looked up by the value it carries, 13, which need not be its position in the
    // list.
    dates->setCurrentIndex(dates->findData(13));
    // Qt emits activated when a user picks an entry, not when code sets the index, so the signal
    // is sent by hand to run what a real choice would run.
    Q_EMIT dates->activated(dates->currentIndex());
    EXPECT_FALSE(field->isVisible()) << "up to today needs no date";
    until->setCurrentIndex(until->findData(1));
    Q_EMIT until->activated(until->currentIndex());
    ASSERT_TRUE(field->isVisible());
    // A date typed in full writes it when the typing ends.
    const QDate chosen(2025, 3, 14);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    field->selectAll();
    // Types 2025-03-14 in ISO form, which does not depend on the locale's order of day and month.
    QTest::keyClicks(field, chosen.toString(Qt::ISODate));
    // Tab ends the typing (Return would press Save).
    QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
    saveScreenshot(window, QStringLiteral("report-editor-until-date"));
    editor->save();
    EXPECT_EQ(report->semanticDateOption(), 13);
    ASSERT_TRUE(report->date().isValid());
    // Compared as a local calendar day, so a moment stored in another time zone still has to fall
    // on the day that was typed.
    EXPECT_EQ(report->date().toLocalTime().date(), chosen);
    // Opened again, the field shows it.
    auto again = open(report);
    auto *shown = again->window()->findChild<QVTDateTextField *>(QStringLiteral("untilDateField"));
    ASSERT_NE(shown, nullptr);
    // The field may hold no date, so this is checked before the value is read.
    ASSERT_TRUE(shown->dateValue());
    EXPECT_EQ(shown->dateValue()->toLocalTime().date(), chosen);
}

} // namespace
