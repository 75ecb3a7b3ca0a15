// The new-report assistant sheet: its pages follow the steps, Back returns,
// and Done hands over the report made.
#include "ReportViewTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTAssistantWindowController.h"
#include "QVTNewReportAssistantStepViewController.h"
#include "controls/QVTDateTextField.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace mirvo;

namespace {

// Each test opens the sheet itself and drives it through its buttons. The report made arrives
// through the callback, so a null pointer in its field means that the assistant has not handed
// anything over.
class NewReportAssistantWindowTest : public ReportDocumentTest
{
protected:
    QVTNewReportAssistantStepViewController *current() const
    {
        // Null when the page shown is not a step of the report assistant.
        return dynamic_cast<QVTNewReportAssistantStepViewController *>(sheet->currentViewController());
    }
    QPushButton *button(const char *name) const
    {
        return sheet->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Several pages of the sheet can hold a button of the same name, so the visible one is
    // pressed. A failed assertion here returns only from this helper, and the test itself goes on.
    // Events are processed afterwards so that the new step is in place for the next line.
    void click(const char *name)
    {
        QPushButton *found = nullptr;
        for (QPushButton *candidate : sheet->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (candidate->isVisible())
                found = candidate;
        ASSERT_NE(found, nullptr) << name;
        found->click();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QVTAssistantWindowController *sheet = nullptr;
    QVTReport *made = nullptr;
};

TEST_F(NewReportAssistantWindowTest, TheStepsOfANetWorthReportAndDone)
{
    window.resize(900, 700);
    window.show();
    sheet = qvtBeginNewReportAssistant(&window, package, [this](QVTReport *report) { made = report; });
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Type);
    auto *types = sheet->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
    ASSERT_NE(types, nullptr);
    // Selected by the type number stored with the entry, so the test does not depend on the order
    // or the wording of the list.
    types->setCurrentIndex(types->findData(3));
    QCoreApplication::processEvents();
    saveScreenshot(sheet, QStringLiteral("report-assistant"));

    click("nextButton");
    EXPECT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Sources);
    // Back from Sources returns to Type, which is why the next two clicks pass Sources again
    // before they reach DateRange.
    click("backButton");
    EXPECT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Type);
    click("nextButton");
    click("nextButton");
    EXPECT_EQ(current()->step(), QVTNewReportAssistantSession::Step::DateRange);
    click("nextButton");
    ASSERT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Name);
    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("reportName"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("My Worth"));
    // QLineEdit::setText() does not emit textEdited, which is reserved for a user's edits, so the
    // signal is sent by hand to make the assistant take the name.
    Q_EMIT name->textEdited(name->text());
    click("nextButton");
    ASSERT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Finished);
    click("doneButton");
    QCoreApplication::processEvents();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), QStringLiteral("My Worth"));
    EXPECT_EQ(made->reportType(), 3);
}

} // namespace

namespace {

TEST_F(NewReportAssistantWindowTest, ATaxReportsCategoriesStepOpensOnItsRule)
{
    window.resize(900, 700);
    window.show();
    // No callback is needed, because this test leaves the sheet with cancel() and never presses
    // Done.
    sheet = qvtBeginNewReportAssistant(&window, package, nullptr);
    auto *types = sheet->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(types->findData(9));
    click("nextButton");
    // For type 9 the second step forward from Type leads to Categories, where the net worth report
    // goes on to DateRange.
    click("nextButton");
    ASSERT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Categories);
    auto *rules = sheet->findChild<QVTMRuleEditor *>(QStringLiteral("categorySmartCriteriaPredicateEditor"));
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->isVisible());
    // The editor has to be filled before anyone touches it: the step opens with the rule that
    // picks taxable categories.
    EXPECT_EQ(rules->predicate().predicateFormat(), QStringLiteral("taxable == 1"));
    sheet->cancel();
    QCoreApplication::processEvents();
}

TEST_F(NewReportAssistantWindowTest, ACustomRangeUpToADateTakesTheDateTypedInItsField)
{
    window.resize(900, 700);
    window.show();
    sheet = qvtBeginNewReportAssistant(&window, package, [this](QVTReport *report) { made = report; });
    ASSERT_NE(sheet, nullptr);
    // The date is typed with key events further down, which need a field with focus in an active
    // window.
    sheet->activateWindow();
    auto *types = sheet->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(types->findData(3));
    click("nextButton");
    click("nextButton");
    ASSERT_EQ(current()->step(), QVTNewReportAssistantSession::Step::DateRange);
    auto *dates = sheet->findChild<QComboBox *>(QStringLiteral("datePopup"));
    ASSERT_NE(dates, nullptr);
    dates->setCurrentIndex(dates->findData(13));
    // Setting the index from code does not emit activated, which QComboBox sends only for a user's
    // choice, so it is emitted here. The value 13 is the date option expected on the finished
    // report.
    Q_EMIT dates->activated(dates->currentIndex());
    QVTDateTextField *field = nullptr;
    QComboBox *until = nullptr;
    // The box is recognised by its contents: visible, with an entry of value 1 that reads "up to a
    // date". findData() returns -1 when there is no such entry, so that is tested before the text
    // is read.
    for (QComboBox *box : sheet->findChildren<QComboBox *>())
        if (box->isVisible() && box->findData(1) >= 0 && box->itemText(box->findData(1)) == QStringLiteral("up to a date"))
            until = box;
    ASSERT_NE(until, nullptr);
    until->setCurrentIndex(until->findData(1));
    Q_EMIT until->activated(until->currentIndex());
    // Searched only after the choice above, because the field has to be visible and appears as a
    // result of it.
    for (QVTDateTextField *candidate : sheet->findChildren<QVTDateTextField *>(QStringLiteral("untilDateField")))
        if (candidate->isVisible())
            field = candidate;
    ASSERT_NE(field, nullptr) << "up to a date shows no date field";
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    field->setFocus();
    // Focus can arrive late, and keys sent before it does might not be handled as typing in the
    // field.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    // Selects the date already shown, so that the typed one replaces it instead of being inserted
    // into it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2025-03-14"));
    // A click on Continue, as a person makes it, ends the typing first.
    QPushButton *next = nullptr;
    for (QPushButton *candidate : sheet->findChildren<QPushButton *>(QStringLiteral("nextButton")))
        if (candidate->isVisible())
            next = candidate;
    ASSERT_NE(next, nullptr);
    // A simulated mouse press can move the focus out of the date field, whereas
    // QPushButton::click(), used by the click() helper, leaves the focus where it is.
    QTest::mouseClick(next, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Name);
    click("nextButton");
    click("doneButton");
    QCoreApplication::processEvents();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->semanticDateOption(), 13);
    ASSERT_TRUE(made->date().isValid());
    // Compared as a local calendar day, since the same instant read in UTC could fall on the day
    // before or after.
    EXPECT_EQ(made->date().toLocalTime().date(), QDate(2025, 3, 14));
}

TEST_F(NewReportAssistantWindowTest, ATaxReportMadeThroughTheStepsListsOnlyTheTaxableCategories)
{
    // Rent is the only category marked taxable; Food and Fruit stay unmarked and must not turn up
    // in the list below.
    rent->setTaxable(true);
    window.resize(900, 700);
    window.show();
    sheet = qvtBeginNewReportAssistant(&window, package, [this](QVTReport *report) { made = report; });
    auto *types = sheet->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(types->findData(9));
    // Presses on through whatever steps the type has. The bound of eight ends the loop if a step
    // refuses to advance, and the assertion after it then fails.
    for (int step = 0; step < 8 && current()->step() != QVTNewReportAssistantSession::Step::Finished; ++step)
        click("nextButton");
    ASSERT_EQ(current()->step(), QVTNewReportAssistantSession::Step::Finished);
    click("doneButton");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->reportType(), 9);
    QStringList rows;
    for (QVTAccount *account : made->destinationAccounts())
        rows.append(account->fullName());
    // Comparing the whole list shows that Rent is present and also that no other category came
    // along.
    EXPECT_EQ(rows, QStringList{QStringLiteral("Rent")});
}

} // namespace
