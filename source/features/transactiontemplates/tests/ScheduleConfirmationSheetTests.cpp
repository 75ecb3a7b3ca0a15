// The confirmation sheet as a window, offscreen: its rows in the register
// table, the buttons that post, skip and print, the filter and closing.
#include "TemplateCoreTestSupport.h"

#include "QVTScheduledTransactionsConfirmationWindowController.h"
#include "QVTCheckLayoutStore.h"
#include "QVTCheckPrintingSetup.h"
#include "QVTPrintOperation.h"
#include "QVTUserInteraction.h"
#include "QVTTransactionTableViewController.h"

#include "base/QVTFCalendarInterval.h"
#include "defaults/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// Prints into a PDF instead of asking for a printer, and counts beeps.
class CheckPrintingInteraction : public QVTUserInteraction
{
public:
    // Installs itself as the current interaction for as long as it lives. The destructor puts back
    // null, not an earlier object, so two of these must not overlap.
    explicit CheckPrintingInteraction(QString path) : pdf(std::move(path)) { QVTUserInteraction::setCurrent(this); }
    ~CheckPrintingInteraction() override { QVTUserInteraction::setCurrent(nullptr); }
    void runPrintOperation(QVTPrintOperation &operation, QWidget *) override
    {
        // Leaves before the writer exists, so a cancelled panel creates no PDF and keeps printed
        // as it was.
        if (cancelPanel)
            return; // the person cancelled the print panel
        QPdfWriter writer(pdf);
        // At 72 dots per inch one device unit equals one PDF point.
        writer.setResolution(72);
        mirvo::Error error;
        // A run that reports failure adds nothing, so a test that expects printed to be 1 also
        // checks that the run succeeded.
        printed += operation.runOnDevice(writer, &error) ? 1 : 0;
    }
    void beep() override { ++beeps; }
    QString pdf;
    int printed = 0;
    int beeps = 0;
    bool cancelPanel = false;
};

using Sheet = QVTScheduledTransactionsConfirmationWindowController;

// Two monthly schedules under a clock fixed at 15 April 2025. Landlord starts on 10 February and
// so has three due dates, 10 February, 10 March and 10 April; Gym starts on 1 May, after the
// clock, and shows up once the filter lists everything. The sheet is already open when a test body
// starts.
class ScheduleConfirmationSheet : public TemplateCoreTest
{
protected:
    void SetUp() override
    {
        TemplateCoreTest::SetUp();
        // The defaults live in the fixture's own temporary folder, so the filter one test stores
        // cannot reach the next.
        defaults = std::make_unique<mirvo::UserDefaults>(m_folder.filePath(QStringLiteral("defaults.ini")));
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        // Has to come before the calls to monthly(), which put this category into the template's
        // line.
        rent = category(QStringLiteral("Rent"));
        landlord = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 2, 10, 0));
        gym = monthly(QStringLiteral("Gym"), "-30", savings, dayAt(2025, 5, 1, 0));
        mirvo::Error error;
        // Saved before the sheet is made, so it opens over stored templates. If this fails, gtest
        // skips the test body but still runs TearDown, where resetting the empty sheet pointer
        // does nothing.
        ASSERT_TRUE(package->save(&error));
        parent.resize(900, 600);
        parent.show();
        sheet = std::make_unique<Sheet>(package, *defaults);
        // The clock is set before the sheet begins; otherwise the due rows would depend on the day
        // the test runs.
        sheet->setClock([] { return dayAt(2025, 4, 15); });
        sheet->beginSheet(&parent);
    }
    void TearDown() override
    {
        // The sheet was built on the package and the defaults, so it goes before the base fixture
        // is torn down.
        sheet.reset();
        TemplateCoreTest::TearDown();
    }

    // Memorizes a template with one line in the rent category and hangs an endless schedule on it
    // that repeats every month from the given date. Nothing is saved here; SetUp saves once both
    // schedules exist.
    QVTScheduleMatchTemplate *monthly(const QString &title, const char *amount, QVTPrimaryAccount *a, const QDateTime &next)
    {
        QVTTransactionTemplate *t = memorize(title, amount);
        giveLines(t, {{rent, nullptr}});
        QVTScheduleMatchTemplate *s = schedule(t, a, next);
        s->setRepeatInterval(QVTFCalendarIntervalMonth);
        s->setRepeatMultiplier(1);
        s->setUnlimitedRepeat(true);
        s->setHasReminderNotification(true);
        return s;
    }

    // Sorted, so the comparisons do not depend on the order of the table. Duplicates stay in the
    // list, and a date shown twice would fail a test.
    QList<QDate> shownDates() const
    {
        QList<QDate> dates;
        // The day is taken in UTC, which keeps the time zone of the machine from shifting it.
        for (const QVTLineItem *row : sheet->transactionTableViewController()->arrangedLineItems())
            dates.append(row->transaction()->date().toUTC().date());
        std::sort(dates.begin(), dates.end());
        return dates;
    }
    // Gives the first row on that day, or null if there is none. The fixture's dates all differ,
    // so a day names one row.
    QVTLineItem *rowDated(const QDate &date) const
    {
        for (QVTLineItem *row : sheet->transactionTableViewController()->arrangedLineItems())
            if (row->transaction()->date().toUTC().date() == date)
                return row;
        return nullptr;
    }
    void click(const char *name) const
    {
        auto *button = sheet->findChild<QAbstractButton *>(QString::fromLatin1(name));
        // A fatal failure in a helper returns from the helper alone: the test that called it runs
        // on, with the button's name in the log.
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets work the click has queued run before the caller looks at the result.
        QApplication::processEvents();
    }
    QImage saveScreenshot(const QString &name) const
    {
        // Gives the sheet a moment to paint before it is grabbed.
        QTest::qWait(30);
        QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
        const QImage image = sheet->grab().toImage();
        EXPECT_TRUE(image.save(QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
        return image;
    }
    // Dark (text) pixels in a band of the image, in the sheet's coordinates.
    static int darkPixels(const QImage &image, const QRect &band)
    {
        int dark = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <=. A band from 200 with height 70 covers 200 to 269. Points outside the image are
        // skipped.
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (image.valid(x, y) && qGray(image.pixel(x, y)) < 100)
                    ++dark;
        return dark;
    }

    std::unique_ptr<mirvo::UserDefaults> defaults;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *rent = nullptr;
    QVTScheduleMatchTemplate *landlord = nullptr;
    QVTScheduleMatchTemplate *gym = nullptr;
    QMainWindow parent;
    // Declared after parent, which is its Qt parent: members are destroyed in reverse order, so
    // the sheet is gone before the window deletes its remaining children.
    std::unique_ptr<Sheet> sheet;

private:
    QTemporaryDir m_folder;
};

QDate day(int month, int d)
{
    return QDate(2025, month, d);
}

TEST_F(ScheduleConfirmationSheet, OpensWindowModalWithTheDueRowsAndPostsTheSelectedOne)
{
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &parent);
    EXPECT_TRUE(sheet->findChild<QToolButton *>(QStringLiteral("dueOnlySegment"))->isChecked());
    EXPECT_EQ(shownDates(), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10)}));
    const QImage image = saveScreenshot(QStringLiteral("schedule-confirmation"));
    // Each row draws its payee; below the last row the table is empty.
    QVTTransactionTableViewController *table = sheet->transactionTableViewController();
    const QWidget *view = table->view();
    const QPoint origin = view->mapTo(sheet.get(), QPoint(0, 0));
    // The band covers 30 to 150 pixels below the table's top. The limit is a rough one, so the
    // exact shapes of the letters do not matter.
    EXPECT_GT(darkPixels(image, QRect(origin.x(), origin.y() + 30, view->width(), 120)), 200);
    // Keeps the two bands apart. At a height of 301 the empty band would start at 211, well below
    // the 150 where the first one ends.
    ASSERT_GT(view->height(), 300);
    EXPECT_EQ(darkPixels(image, QRect(origin.x() + 30, origin.y() + view->height() - 90, view->width() - 60, 70)), 0);

    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({rowDated(day(3, 10))}));
    click("postButton");
    ASSERT_EQ(checking->orderedLineItems().size(), 1);
    // The posted transaction carries the date of its row, not the clock's 15 April.
    EXPECT_EQ(checking->orderedLineItems().first()->transaction()->date(), dayAt(2025, 3, 10, 0));
    // The schedule moves to the date after the posted one although 10 February is still open; that
    // earlier row stays in the table to be dealt with.
    EXPECT_EQ(landlord->nextDate(), dayAt(2025, 4, 10, 0));
    EXPECT_EQ(shownDates(), (QList<QDate>{day(2, 10), day(4, 10)}));

    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({rowDated(day(4, 10))}));
    click("skipButton");
    EXPECT_EQ(landlord->nextDate(), dayAt(2025, 5, 10, 0));
    // Skipping moves the schedule on to 10 May but adds no transaction to the account.
    EXPECT_EQ(checking->orderedLineItems().size(), 1);
    // The new next date, 10 May, lies after the clock, so the due filter does not bring in a row
    // for it.
    EXPECT_EQ(shownDates(), QList<QDate>{day(2, 10)});
}

TEST_F(ScheduleConfirmationSheet, TheFilterListsEveryScheduleAndPrintingTwoAccountsIsRefused)
{
    click("allScheduledSegment");
    EXPECT_FALSE(sheet->onlyShowOverdue());
    // Gym's 1 May joins the due rows. Landlord gets no row for 10 May, so the wider filter does
    // not list its dates after the clock.
    EXPECT_EQ(shownDates(), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10), day(5, 1)}));
    EXPECT_EQ(defaults->integerForKey(QString::fromLatin1(kScheduledTransactionsConfirmFilterKey)), 1);

    // The April row belongs to Checking and the May row to Savings, which is what makes the
    // selection unprintable.
    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({rowDated(day(4, 10)), rowDated(day(5, 1))}));
    click("printCheckButton");
    ASSERT_TRUE(sheet->alert());
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("Multiple Accounts Selected"));
    EXPECT_EQ(sheet->alert()->informativeText(),
              QStringLiteral("Please select transaction that belong to the same account for printing checks."));
    // Closed here so that the check for an alert further down meets the new question and not this
    // one.
    sheet->alert()->close();

    // An account without a check layout only beeps.
    QTemporaryDir folder;
    CheckPrintingInteraction interaction(folder.filePath(QStringLiteral("checks.pdf")));
    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({rowDated(day(2, 10)), rowDated(day(3, 10))}));
    click("printCheckButton");
    EXPECT_EQ(interaction.beeps, 1);
    EXPECT_FALSE(QFile::exists(interaction.pdf));

    // With the account's layout the checks are printed, then posting is offered.
    QVTCheckPrintingSetup layout;
    layout.setCheckStyle(CheckLayout::Voucher);
    mirvo::Error error;
    ASSERT_TRUE(QVTCheckLayoutStore::storeLayout(checking, layout.checkLayoutInfo(), &error));
    // The selection made above has to outlive this save, because the next click prints without
    // selecting again.
    ASSERT_TRUE(package->save(&error));
    click("printCheckButton");
    ASSERT_EQ(interaction.printed, 1);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(interaction.pdf);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 2); // one voucher a page
    EXPECT_TRUE(pdf->page(0)->text(QRectF()).contains(QStringLiteral("Landlord")));
    ASSERT_TRUE(sheet->alert());
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("Post Selected Transactions"));
    QAbstractButton *post = nullptr;
    for (QAbstractButton *b : sheet->alert()->buttons())
        if (b->text() == QLatin1String("Post"))
            post = b;
    // post stays null if no button carries the label, and the click below needs a real one.
    ASSERT_TRUE(post);
    QTest::mouseClick(post, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(checking->orderedLineItems().size(), 2);
    // Both rows are posted, and the schedule stands at the date after the later of them: 10 March
    // leads to 10 April.
    EXPECT_EQ(landlord->nextDate(), dayAt(2025, 4, 10, 0));
}

TEST_F(ScheduleConfirmationSheet, ACancelledPrintPanelOffersNoPosting)
{
    QVTCheckPrintingSetup layout;
    layout.setCheckStyle(CheckLayout::Voucher);
    mirvo::Error error;
    // The layout is needed even though the panel is cancelled: without one the button would beep
    // before it got to printing.
    ASSERT_TRUE(QVTCheckLayoutStore::storeLayout(checking, layout.checkLayoutInfo(), &error));
    ASSERT_TRUE(package->save(&error));
    QTemporaryDir folder;
    CheckPrintingInteraction interaction(folder.filePath(QStringLiteral("checks.pdf")));
    interaction.cancelPanel = true;
    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({rowDated(day(2, 10)), rowDated(day(3, 10))}));
    click("printCheckButton");
    EXPECT_FALSE(sheet->alert()) << "nothing was printed, so nothing is offered for posting";
    EXPECT_EQ(interaction.printed, 0);
    EXPECT_EQ(checking->orderedLineItems().size(), 0);
    // A cancelled print leaves the schedule at its first date, so the same rows can be printed
    // again.
    EXPECT_EQ(landlord->nextDate(), dayAt(2025, 2, 10, 0));

    // Printed the next time, the question comes.
    interaction.cancelPanel = false;
    // No new selection is made, so this also shows that cancelling keeps the selected rows.
    click("printCheckButton");
    EXPECT_EQ(interaction.printed, 1);
    ASSERT_TRUE(sheet->alert());
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("Post Selected Transactions"));
}

TEST_F(ScheduleConfirmationSheet, DoneSavesAndEndsTheSheet)
{
    click("doneButton");
    EXPECT_FALSE(sheet->isSheetOpen());
    EXPECT_FALSE(sheet->isVisible());
    // Looks at the document after the sheet has ended: closing must leave no pending changes
    // behind.
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

} // namespace

// The template saved elsewhere while the sheet is up: its rows show it as
// saved, and Post pays it so; the sheet's own posting leaves the other
// rows where they are; a row the person changed keeps the change.
TEST_F(ScheduleConfirmationSheet, ASaveElsewhereShowsTheSavedTemplateAndPostPaysIt)
{
    ASSERT_EQ(shownDates(), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10)}));
    QVTTransactionTemplate *rentTemplate = landlord->transactionTemplate();
    rentTemplate->setTitle(QStringLiteral("Landlord Ltd"));
    rentTemplate->setAmount(D("-950"));
    mirvo::Error error;
    // The save is what tells the sheet about the new title and amount. The dates must come out the
    // same, since the schedule itself was not touched.
    ASSERT_TRUE(package->save(&error));
    ASSERT_EQ(shownDates(), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10)}));
    // The loop would pass on an empty table; the check of the three dates just above rules that
    // out.
    for (const QVTLineItem *row : sheet->transactionTableViewController()->arrangedLineItems()) {
        EXPECT_EQ(row->transaction()->title(), QStringLiteral("Landlord Ltd"));
        EXPECT_EQ(row->transactionAmount(), D("-950"));
    }

    // Kept as a pointer because the end of the test asks for the same row object, not just an
    // equal one.
    QVTLineItem *changed = rowDated(day(4, 10));
    ASSERT_TRUE(sheet->confirmation().setAmountOfLineItem(changed, D("-10"), &error));
    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({rowDated(day(2, 10))}));
    click("postButton");
    ASSERT_EQ(checking->orderedLineItems().size(), 1);
    const QVTLineItem *posted = checking->orderedLineItems().first();
    EXPECT_EQ(posted->transaction()->title(), QStringLiteral("Landlord Ltd"));
    EXPECT_EQ(posted->transactionAmount(), D("-950"));
    EXPECT_EQ(shownDates(), (QList<QDate>{day(3, 10), day(4, 10)})) << "the sheet's own save rebuilds nothing";

    // Changes the template once more after the person's edit, so that this save gives the sheet a
    // reason to refresh its rows.
    rentTemplate->setNote(QStringLiteral("April"));
    ASSERT_TRUE(package->save(&error));
    EXPECT_EQ(rowDated(day(4, 10)), changed) << "the person's row stays theirs";
    // The edited amount wins over the template's -950.
    EXPECT_EQ(changed->transactionAmount(), D("-10"));
}
