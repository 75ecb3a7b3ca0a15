/*
 * Drives the export assistant through its real window, step by step, from the choice of type to
 * the written file. The fixture saves a small book, fixes the clock and opens the assistant on a
 * main window; a test fetches the current step by its class, works its controls and calls next or
 * goBack. The save panel, the question about missing rates and the error display are replaced by
 * functions, so no dialog waits for a person. These replacements and the clock are static and are
 * taken out again after each test. The last test compares the window's file with one made through
 * the probe.
 */
#include "ExportTestBook.h"

#include "QVTAssistantWindowController.h"
#include "QVTExportAccountSelectionViewController.h"
#include "QVTExportAssistant.h"
#include "QVTExportCategorySelectionViewController.h"
#include "QVTExportChooseSaveLocationViewController.h"
#include "QVTExportDateSelectionViewController.h"
#include "QVTExportStartEndDateSelectionViewController.h"
#include "QVTExportTypeViewController.h"
#include "ProbeRequest.h"

#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObjectContext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Saves a picture into the folder named by the environment, or into the one set at build time.
// Pending events are handled first so that the picture shows the step after its layout and
// repainting.
void grabScreenshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Polls up to 600 times with 50 ms between, about 30 seconds, and returns at once when the
// condition holds. QTest::qWait keeps the event loop running, which is what lets queued work
// finish; a plain sleep would block it. The last evaluation decides the result.
bool waitUntil(const std::function<bool()> &condition)
{
    for (int i = 0; i < 600 && !condition(); ++i)
        QTest::qWait(50);
    return condition();
}

// Each test starts with a saved book and the assistant open on its first step.
class ExportAssistantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(book.ok);
        // Noon of the day in the document's zone: the steps show days as the user sees them.
        const QTimeZone zone = book.package->packageCalendar().timeZone();
        const auto day = [zone](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), zone); };
        const QDateTime now = day(2025, 4, 1);
        // Captured by value, since the static clock outlives this function. The day fixes the
        // default end of the date range and the tax years on offer.
        QVTExportViewControllerBase::setClock([now] { return now; });
        book.book(day(2024, 3, 1), QStringLiteral("Employer"), {{book.checking, "2000"}, {book.salary, "-2000"}});
        book.book(day(2024, 3, 2), QStringLiteral("Lunch"), {{book.checking, "-12.50"}, {book.dining, "12.50"}});
        // The earliest entry, which sets the start of the default range. It is in euros and no
        // rate is booked, so a TXF export of 2023 has to ask while one of 2024 does not.
        book.book(day(2023, 6, 1), QStringLiteral("Bonus"), {{book.euros, "100"}, {book.salary, "-100"}}, nullptr, book.eur);
        mirvo::Error error;
        // Saved for two reasons: the tests can show later that exporting leaves no unsaved
        // changes, and the probe opens the document from disk.
        ASSERT_TRUE(book.package->save(&error));
        window.resize(900, 640);
        window.show();
        assistant = qvtBeginExportAssistant(&window, book.package.get());
        ASSERT_TRUE(assistant);
    }
    // The replacements capture local variables of the test by reference, so they must be gone
    // before another test could call them. The assistant may have closed itself after a successful
    // export, hence the check, and the events are handled while the window still exists.
    void TearDown() override
    {
        QVTExportViewControllerBase::setClock(nullptr);
        QVTExportChooseSaveLocationViewController::setSavePanel(nullptr);
        QVTExportChooseSaveLocationViewController::setMissingRatesQuestion(nullptr);
        QVTExportChooseSaveLocationViewController::setErrorPresenter(nullptr);
        if (assistant)
            assistant->cancel();
        QCoreApplication::processEvents();
    }

    // Gives null when the assistant is gone or shows a step of another class, so an ASSERT on the
    // result also checks which step has been reached.
    template <typename Step>
    Step *current() const
    {
        return assistant ? dynamic_cast<Step *>(assistant->currentViewController()) : nullptr;
    }
    QString path(const char *name) const { return QDir(book.folder()).filePath(QLatin1String(name)); }

    // Members are destroyed in reverse order, so the window goes before the book whose package the
    // assistant was opened on.
    ExportTestBook book;
    QMainWindow window;
    // Becomes null by itself when the assistant is deleted, which the tests use to recognise that
    // it has closed.
    QPointer<QVTAssistantWindowController> assistant;
};

} // namespace

TEST_F(ExportAssistantTest, QIFRoadFromTypeToFile)
{
    auto *type = current<QVTExportTypeViewController>();
    ASSERT_TRUE(type);
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_EQ(assistant->windowModality(), Qt::WindowModal);
    auto *description = type->view()->findChild<QLabel *>(QStringLiteral("exportInfoField"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->text(), QStringLiteral("Commonly used to transfer financial information between financial apps."));
    grabScreenshot(assistant, QStringLiteral("export-type"));
    type->next();

    auto *dates = current<QVTExportStartEndDateSelectionViewController>();
    ASSERT_TRUE(dates);
    // The range runs from the day of the earliest entry to the day of the fixed clock.
    EXPECT_EQ(dates->startDateControl()->date(), QDate(2023, 6, 1));
    EXPECT_EQ(dates->endDateControl()->date(), QDate(2025, 4, 1));
    grabScreenshot(assistant, QStringLiteral("export-dates"));
    dates->next();

    auto *accounts = current<QVTExportAccountSelectionViewController>();
    ASSERT_TRUE(accounts);
    QTableWidget *table = accounts->accountsController();
    ASSERT_EQ(table->rowCount(), 4);
    // Rows are sorted by name. Three accounts are in dollars and ticked; the euro account in row 2
    // is neither ticked nor enabled, as this QIF export does not mix currencies.
    const QStringList order{"Brokerage", "Checking", "Euros", "Savings"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(table->item(row, 1)->text(), order.at(row));
        const bool euro = row == 2;
        EXPECT_EQ(table->item(row, 0)->checkState(), euro ? Qt::Unchecked : Qt::Checked) << row;
        EXPECT_EQ(bool(table->item(row, 0)->flags() & Qt::ItemIsEnabled), !euro) << row;
    }
    // Unticking by the box: the row's account leaves the list.
    table->item(3, 0)->setCheckState(Qt::Unchecked);
    // Waits instead of checking at once, so the change may reach the list on a later turn of the
    // event loop.
    ASSERT_TRUE(waitUntil([&] { return !accounts->exportInfo()->exportAccounts().contains(book.savings); }));
    grabScreenshot(assistant, QStringLiteral("export-accounts"));

    // With nothing ticked there is nothing to export.
    for (QVTPrimaryAccount *account : {book.brokerage, book.checking})
        accounts->setAccountTicked(account, false);
    EXPECT_FALSE(accounts->continueButton()->isEnabled());
    accounts->next();
    // Calling next directly bypasses the disabled button, and the step must still refuse to move
    // on.
    EXPECT_EQ(current<QVTExportAccountSelectionViewController>(), accounts);
    accounts->setAccountTicked(book.checking, true);
    EXPECT_TRUE(accounts->continueButton()->isEnabled());

    // Back and forward: preselected afresh, no account twice.
    accounts->goBack();
    ASSERT_TRUE(current<QVTExportStartEndDateSelectionViewController>());
    current<QVTExportStartEndDateSelectionViewController>()->next();
    accounts = current<QVTExportAccountSelectionViewController>();
    ASSERT_TRUE(accounts);
    // Checking was left ticked, and entering the step again adds Brokerage and Savings. That makes
    // three, with Checking counted once and Euros still left out.
    EXPECT_EQ(accounts->exportInfo()->exportAccounts().size(), 3);
    EXPECT_EQ(accounts->exportInfo()->exportAccounts().count(book.checking), 1);
    accounts->next();

    auto *save = current<QVTExportChooseSaveLocationViewController>();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->allowedFileType(), QStringLiteral("qif"));
    grabScreenshot(assistant, QStringLiteral("export-save"));
    QString offered;
    // An empty path stands for a cancelled panel. The file type is recorded to show what the step
    // asks for.
    QVTExportChooseSaveLocationViewController::setSavePanel([&offered](QWidget *, const QString &fileType, const QString &) {
        offered = fileType;
        return QString();
    });
    save->next();
    EXPECT_EQ(offered, QStringLiteral("qif"));
    EXPECT_EQ(current<QVTExportChooseSaveLocationViewController>(), save); // cancelled: still here
    EXPECT_TRUE(assistant->isVisible());

    const QString target = path("Books.qif");
    // Replacing the panel is enough to try again from the same step.
    QVTExportChooseSaveLocationViewController::setSavePanel([&target](QWidget *, const QString &, const QString &) { return target; });
    save->next();
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // In the order the accounts were ticked: Checking again first, then the preselection's.
    EXPECT_TRUE(text.startsWith("!Option:AutoSwitch\n!Account\nNChecking\n")) << text.constData();
    // Brokerage follows the end of the entry before it, so it is in the file but not first.
    EXPECT_TRUE(text.contains("^\nNBrokerage\n"));
    EXPECT_TRUE(text.contains("D3/2/24\nPLunch\n")) << text.constData();
    EXPECT_FALSE(text.contains("NEuros"));
    // The assistant may be hidden or already deleted at this point; either counts as closed.
    EXPECT_TRUE(waitUntil([&] { return !assistant || !assistant->isVisible(); }));
    EXPECT_FALSE(book.context->hasChanges());
}

// Goes forward with 2024, then back to 2023, the year with the euro entry, and saves twice: once
// refusing to go on without the rate and once agreeing.
TEST_F(ExportAssistantTest, TXFRoadAsksBeforeConvertingWithoutARate)
{
    auto *type = current<QVTExportTypeViewController>();
    ASSERT_TRUE(type);
    auto *txf = type->view()->findChild<QRadioButton *>(QStringLiteral("txfButton"));
    ASSERT_TRUE(txf);
    txf->click();
    EXPECT_EQ(type->exportInfo()->exportType(), QVTExportInfo::TXF);
    EXPECT_EQ(type->view()->findChild<QLabel *>(QStringLiteral("exportInfoField"))->text(),
              QStringLiteral("Used to transfer tax-related information to programs like TurboTax(c)."));
    type->next();

    auto *year = current<QVTExportDateSelectionViewController>();
    ASSERT_TRUE(year);
    QComboBox *years = year->taxYearPopup();
    ASSERT_EQ(years->count(), 2); // 1 June 2023 to 1 April 2025: one whole year, plus one
    EXPECT_EQ(years->itemText(0), QStringLiteral("2023"));
    // The popup keeps the year as a number beside its text.
    EXPECT_EQ(years->itemData(1).toInt(), 2024);
    years->setCurrentIndex(1);
    grabScreenshot(assistant, QStringLiteral("export-tax-year"));
    year->next();
    // The chosen year becomes the first instant of 1 January in the calendar of the document, not
    // in that of the machine.
    EXPECT_EQ(year->exportInfo()->startDate(), book.package->packageCalendar().dateFromComponents([] {
        mirvo::DateComponents c;
        c.year = 2024;
        c.month = 1;
        c.day = 1;
        return c;
    }()));

    auto *accounts = current<QVTExportAccountSelectionViewController>();
    ASSERT_TRUE(accounts);
    // Unlike the QIF steps, this one accepts several currencies, so the euro row is ticked and
    // enabled as well.
    EXPECT_TRUE(accounts->allowMultiCurrencies());
    for (int row = 0; row < accounts->accountsController()->rowCount(); ++row) {
        EXPECT_EQ(accounts->accountsController()->item(row, 0)->checkState(), Qt::Checked);
        EXPECT_TRUE(accounts->accountsController()->item(row, 0)->flags() & Qt::ItemIsEnabled);
    }
    accounts->next();

    auto *categories = current<QVTExportCategorySelectionViewController>();
    ASSERT_TRUE(categories);
    QTableWidget *table = categories->categoriesArrayController();
    // Food and Dining have no tax code and are not offered.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Charity"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Salary"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("521"));
    grabScreenshot(assistant, QStringLiteral("export-categories"));
    categories->next();

    auto *save = current<QVTExportChooseSaveLocationViewController>();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->allowedFileType(), QStringLiteral("txf"));
    const QString target = path("Tax.txf");
    QVTExportChooseSaveLocationViewController::setSavePanel([&target](QWidget *, const QString &, const QString &) { return target; });
    // The euro bonus is in 2023: 2024 converts nothing. Choose 2023 instead.
    save->goBack();
    current<QVTExportCategorySelectionViewController>()->goBack();
    current<QVTExportAccountSelectionViewController>()->goBack();
    year = current<QVTExportDateSelectionViewController>();
    ASSERT_TRUE(year);
    year->taxYearPopup()->setCurrentIndex(0);
    year->next();
    current<QVTExportAccountSelectionViewController>()->next();
    current<QVTExportCategorySelectionViewController>()->next();
    // Fetched again after the second walk; the save panel set above still applies because it
    // belongs to the class.
    save = current<QVTExportChooseSaveLocationViewController>();
    ASSERT_TRUE(save);

    QStringList asked;
    // The question reads this through a reference, so the one replacement answers no first and yes
    // later.
    bool exportAnyway = false;
    QVTExportChooseSaveLocationViewController::setMissingRatesQuestion([&](QWidget *, const QString &pairs) {
        asked.append(pairs);
        return exportAnyway;
    });
    save->next();
    EXPECT_EQ(asked, QStringList{QStringLiteral("EUR to USD")});
    // A refusal writes no file and keeps the assistant on this step, ready for another attempt.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(current<QVTExportChooseSaveLocationViewController>(), save);

    exportAnyway = true;
    save->next();
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // With no rate the 100 euros are taken as 100 dollars in the summary record.
    EXPECT_TRUE(written.readAll().contains("TS\nN521\nC1\nL1\n$100\n^\n"));
    EXPECT_TRUE(waitUntil([&] { return !assistant || !assistant->isVisible(); }));
    EXPECT_FALSE(book.context->hasChanges());
}

TEST_F(ExportAssistantTest, AFailedWriteIsShownAndTheStepStays)
{
    current<QVTExportTypeViewController>()->next();
    current<QVTExportStartEndDateSelectionViewController>()->next();
    current<QVTExportAccountSelectionViewController>()->next();
    auto *save = current<QVTExportChooseSaveLocationViewController>();
    ASSERT_TRUE(save);
    // The name chosen for the file belongs to a folder, which makes the write fail without
    // depending on permissions.
    const QString folder = path("a folder.qif");
    ASSERT_TRUE(QDir().mkdir(folder));
    QVTExportChooseSaveLocationViewController::setSavePanel([&folder](QWidget *, const QString &, const QString &) { return folder; });
    QStringList shown;
    QVTExportChooseSaveLocationViewController::setErrorPresenter(
        [&shown](QWidget *, const mirvo::Error &error) { shown.append(error.localizedDescription()); });
    save->next();
    // Exactly one message is shown, and it names the target so that the user can tell which file
    // was meant.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QLatin1String("a folder.qif")));
    EXPECT_EQ(current<QVTExportChooseSaveLocationViewController>(), save);
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_EQ(QDir(book.folder()).entryList(QDir::Files), QStringList()); // nothing left beside it
}

TEST_F(ExportAssistantTest, TXFCategoryStepWithoutTaxCodesSaysTheFileHoldsNoCategoryRecords)
{
    // The sentence shows only where the table is empty.
    auto toCategories = [this] {
        // Run twice, first with tax codes and then without, so that both passes reach the category
        // step the same way.
        auto *type = current<QVTExportTypeViewController>();
        type->view()->findChild<QRadioButton *>(QStringLiteral("txfButton"))->click();
        type->next();
        current<QVTExportDateSelectionViewController>()->taxYearPopup()->setCurrentIndex(1); // 2024: no euros to convert
        current<QVTExportDateSelectionViewController>()->next();
        current<QVTExportAccountSelectionViewController>()->next();
        return current<QVTExportCategorySelectionViewController>();
    };
    auto *listed = toCategories();
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->emptyNote());
    // Asks whether the note would show if its view did, which does not depend on the state of the
    // window around it.
    EXPECT_FALSE(listed->emptyNote()->isVisibleTo(listed->view()));
    // Closed before the codes are removed, so that the second assistant builds its category list
    // from the changed book.
    assistant->cancel();
    QCoreApplication::processEvents();

    book.salary->setTaxCode(QString());
    book.charity->setTaxCode(QString());
    // Stored in the fixture's member, which lets current and TearDown work with the new assistant.
    assistant = qvtBeginExportAssistant(&window, book.package.get());
    ASSERT_TRUE(assistant);
    auto *categories = toCategories();
    ASSERT_TRUE(categories);
    EXPECT_EQ(categories->categoriesArrayController()->rowCount(), 0);
    QLabel *note = categories->emptyNote();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(categories->view()));
    EXPECT_EQ(note->text(), QStringLiteral("No category has a tax code, so the file will hold no category records; "
                                           "give a category a tax code in its editor to export it."));
    grabScreenshot(assistant, QStringLiteral("export-categories-none"));
    // An empty table does not block the way here, unlike an empty account list in the QIF export.
    categories->next();

    auto *save = current<QVTExportChooseSaveLocationViewController>();
    ASSERT_TRUE(save);
    const QString target = path("NoCategories.txf");
    QVTExportChooseSaveLocationViewController::setSavePanel([&target](QWidget *, const QString &, const QString &) { return target; });
    save->next();
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The header alone: no category, so no detail or summary record.
    EXPECT_TRUE(text.startsWith("V041\n")) << text.constData();
    EXPECT_FALSE(text.contains("\nTD\n")) << text.constData();
    EXPECT_FALSE(text.contains("\nTS\n")) << text.constData();
}

namespace {

// Returns an empty array when the file cannot be opened. Callers have to rule that out before
// comparing, since two missing files would look equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The harness's QIF export takes the account step's rules: a euro account
// ticked after a dollar one is a disabled row, so neither road exports it.
TEST_F(ExportAssistantTest, TheHarnessQIFExportTicksAccountsAsTheAccountStepDoes)
{
    auto *type = current<QVTExportTypeViewController>();
    ASSERT_TRUE(type);
    type->next();
    auto *dates = current<QVTExportStartEndDateSelectionViewController>();
    ASSERT_TRUE(dates);
    // Read from the controls, so the probe is given the very range the window uses.
    const QDate start = dates->startDateControl()->date();
    const QDate through = dates->endDateControl()->date();
    dates->next();
    auto *accounts = current<QVTExportAccountSelectionViewController>();
    ASSERT_TRUE(accounts);
    // Clears the preselection first: which rows are enabled depends on what is ticked, and
    // Checking has to be the first account chosen.
    for (QVTPrimaryAccount *account : {book.brokerage, book.checking, book.euros, book.savings})
        accounts->setAccountTicked(account, false);
    EXPECT_TRUE(accounts->setAccountTicked(book.checking, true));
    // The return value tells whether the tick was taken. With a dollar account ticked, the euro
    // account is refused.
    EXPECT_FALSE(accounts->setAccountTicked(book.euros, true)); // shown disabled
    accounts->next();
    const QString byWindow = path("window.qif");
    QVTExportChooseSaveLocationViewController::setSavePanel([&byWindow](QWidget *, const QString &, const QString &) { return byWindow; });
    current<QVTExportChooseSaveLocationViewController>()->next();
    const QByteArray windowText = fileBytes(byWindow);
    // Guards the comparison at the end against passing on two empty results.
    ASSERT_FALSE(windowText.isEmpty());
    EXPECT_FALSE(windowText.contains("NEuros"));

    const QString byProbe = path("probe.qif");
    // The window treats its end date as a day that is included, while the probe takes an exclusive
    // end, so one day is added: through 1 April 2025 is sent as 2025-04-02. The accounts are named
    // in the order they were ticked above.
    const QJsonObject answer = askProbe(QJsonObject{
        {QStringLiteral("op"), QStringLiteral("export.qif")},
        {QStringLiteral("path"), QDir(book.folder()).filePath(QStringLiteral("Export.mirvodoc"))},
        {QStringLiteral("password"), QJsonValue()},
        {QStringLiteral("accounts"), QJsonArray{QStringLiteral("Checking"), QStringLiteral("Euros")}},
        {QStringLiteral("start"), start.toString(Qt::ISODate)},
        {QStringLiteral("end"), through.addDays(1).toString(Qt::ISODate)},
        {QStringLiteral("out"), byProbe},
        {QStringLiteral("locale"), QStringLiteral("en_US")},
        {QStringLiteral("timeZone"), QString::fromUtf8(book.package->packageCalendar().timeZone().id())}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    // The probe does not fail over the euro account; it reports it as refused and exports the
    // rest.
    EXPECT_EQ(answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("refused")).toArray(),
              QJsonArray{QStringLiteral("Euros")});
    // Both ways must give the same bytes, which covers order, dates and number format at once.
    EXPECT_EQ(fileBytes(byProbe), windowText);
}
