// A report made in a German run of a household kept in US dollars: the New
// Report assistant proposes the document's currency, not the interface
// language's, so the report is in dollars and converts nothing at a made-up
// rate of one.

#include "WalkGermanReader.h"
#include "WalkHarness.h"
#include "WalkReportPages.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTReportMultiPageView.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace reportcurrency {

// Gives the package only when exactly one document is open. None or several both give null, so the
// caller's assertion stops the case instead of checking the wrong book.
QVTAccountsPackage *openBook()
{
    const QList<AccountsDocument *> documents = CVLDocumentController::sharedDocumentController().documents();
    return documents.size() == 1 ? documents.first()->accountsPackage() : nullptr;
}

// The document's report of that name, or null.
QVTReport *reportNamed(QVTAccountsPackage *book, const QString &name)
{
    for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*book)->orderedReports())
        if (report->name() == name)
            return report;
    return nullptr;
}

// Returns void because the ASSERT macros leave the function with a plain return; the first one
// that fails skips all later steps.
void makeAReportByKeysInGerman()
{
    // Checked before anything is opened: under another system language the currency check would
    // prove nothing about a German run.
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "the case runs in a German locale";
    walk::Walk walk(QStringLiteral("report-currency-de"));
    // The walk opens a copy, so the report it saves does not end up in the known-state package.
    const QString package = QDir(walk::homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(walk::copyPackage(walk::knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    walk::pause(300);

    ASSERT_TRUE(walk::chooseCommand(window, QStringLiteral("makeNewReport:")));
    // The QPointer turns null if the assistant is deleted on closing, which the checks after the
    // name step rely on.
    const QPointer<QWidget> assistant = walk::waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    auto *types = walk::waitForShownChild<QComboBox>(assistant, QStringLiteral("typePopUpButton"));
    ASSERT_TRUE(types);
    types->setFocus();
    walk::pause(100);
    // Return through every step, taking what each proposes, up to the name step.
    QComboBox *currency = nullptr;
    // Stops as soon as the currency popup shows. If it appears after the third Return, no fourth
    // is sent, which could leave the step before its proposal is read.
    for (int page = 1; page <= 8 && !currency; ++page) {
        walk::pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        currency = walk::waitForShownChild<QComboBox>(assistant, QStringLiteral("currencyPopup"), 300);
    }
    ASSERT_TRUE(currency) << "Return reaches the name step";
    walk.shot(QStringLiteral("name-step"), assistant);
    EXPECT_EQ(currency->currentData().toString(), QStringLiteral("USD"))
        << "proposed: " << currency->currentText().toStdString();
    auto *name = qobject_cast<QLineEdit *>(walk::shownChild(assistant, QStringLiteral("reportName")));
    ASSERT_TRUE(name);
    name->setFocus();
    // With everything selected, typing replaces any proposed name. Otherwise the two could run
    // together and the exact match in reportNamed would fail.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Dollarbericht"));
    // The pointer is tested before isVisible because a Return may already have closed and deleted
    // the window.
    for (int page = 1; page <= 3 && assistant && assistant->isVisible(); ++page)
        walk::pressKey(Qt::Key_Return, Qt::NoModifier, 400);
    ASSERT_TRUE(walk::waitFor([&] { return !assistant || !assistant->isVisible(); })) << "Return finishes the assistant";

    QVTAccountsPackage *book = openBook();
    ASSERT_TRUE(book);
    QVTReport *report = reportNamed(book, QStringLiteral("Dollarbericht"));
    ASSERT_TRUE(report) << "the assistant saved the report";
    // Finding the report by name is not enough; one still marked as inserted fails here.
    EXPECT_FALSE(report->isInserted()) << "the report is saved";
    ASSERT_TRUE(report->currency());
    EXPECT_EQ(report->currency()->code(), QStringLiteral("USD"));

    ASSERT_TRUE(laidOutPages(window)) << "the report shows its pages";
    walk.shot(QStringLiteral("report"), window);
    const QStringList lines =
        exportedLines(window, QDir(walk::homePath()).filePath(QStringLiteral("dollar-report.pdf")));
    // An empty export would let both checks for unwanted text below pass without proving anything.
    ASSERT_FALSE(lines.isEmpty()) << "the report exported as PDF holds text";
    // Joined with spaces so that a phrase split over two lines, "ohne" and then "Wechselkurs", is
    // still found.
    const QString all = lines.join(QLatin1Char(' '));
    // Both wordings are searched, so an untranslated English notice in the German run is caught
    // too.
    EXPECT_FALSE(all.contains(QStringLiteral("ohne Wechselkurs")) || all.contains(QStringLiteral("without an exchange rate")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("€"))) << all.toStdString();
}

} // namespace reportcurrency

// The DISABLED_ prefix keeps googletest from running this in an ordinary pass; the test below
// starts it by its full name.
TEST(WalkReportCurrencyTest, DISABLED_AReportMadeByKeysInGerman)
{
    reportcurrency::makeAReportByKeysInGerman();
}

TEST(WalkReportCurrencyTest, AGermanRunsReportOfADollarHouseholdIsInDollars)
{
    // The system locale belongs to the whole process, so the German case gets its own and only its
    // success or failure comes back.
    EXPECT_TRUE(walk::runCaseInAProcessOfItsOwn(QStringLiteral("WalkReportCurrencyTest.DISABLED_AReportMadeByKeysInGerman"),
                                                walk::germanSession()))
        << "the report was not in the document's currency (above)";
}
