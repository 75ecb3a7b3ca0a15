// The template windows joined: the template editor's schedule button and the
// schedule editor, a document that opens with due reminders and its
// confirmation sheet, and the template view following postings. Real
// documents on disk, the calendar store in a temporary folder, offscreen.
#include "TemplateCoreTestSupport.h"

#include "QVTLoanDetails.h"
#include "QVTScheduleMatchTemplateEditorWindowController.h"
#include "QVTScheduledTransactionsConfirmationWindowController.h"
#include "QVTTransactionTableViewController.h"
#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"
#include "QVTTransactionTemplateViewController.h"

#include "DocumentTestSupport.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTPasswordSheets.h"

#include "base/QVTFCalendarInterval.h"
#include "calendarstore/CalendarStore.h"
#include "popup/QVTMPopupWindow.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

using Sheet = QVTScheduledTransactionsConfirmationWindowController;

// Schedules and transactions keep their days at midnight UTC.
QDateTime midnightDaysFromNow(int days)
{
    return QDateTime(QDate::currentDate().addDays(days), QTime(0, 0), QTimeZone::utc());
}

// The schedule button's title: the next date, then an ellipsis, as a
// button that opens a window reads.
QString scheduleTitle(const QDateTime &date)
{
    return QLocale().toString(date.date(), QLocale::ShortFormat) + QChar(0x2026);
}

void saveWiringScreenshot(QWidget *widget, const QString &name)
{
    QTest::qWait(30);
    QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
    EXPECT_TRUE(widget->grab().save(QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
}

// The document window with its sheet hanging from the top edge, as a person
// sees them (offscreen, the sheet is a window of its own).
void saveSheetOnWindowScreenshot(QWidget *window, QWidget *sheet, const QString &name)
{
    QTest::qWait(30);
    const QPixmap under = window->grab();
    const QPixmap over = sheet->grab();
    QImage image(std::max(under.width(), over.width()), std::max(under.height(), over.height()), QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, under);
    painter.drawPixmap((image.width() - over.width()) / 2, 0, over);
    painter.end();
    QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
}

// A document with a reminder schedule due since last month, a schedule
// without reminder due last week, and a memorized payee without schedule;
// the calendar store in a temporary folder.
class TemplateWiringTest : public TemplateCoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_calendars.isValid());
        m_savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
        qputenv("MIRVO_CALENDAR_STORE", m_calendars.path().toLocal8Bit());
        ASSERT_TRUE(mirvo::CalendarStore(m_calendars.path()).makeCalendar(QStringLiteral("Bills"), nullptr));
        TemplateCoreTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        rentCategory = category(QStringLiteral("Rent"));
        rent = memorize(QStringLiteral("Rent"), "-900");
        giveLines(rent, {{rentCategory, nullptr}});
        rentSchedule = monthly(rent, checking, midnightDaysFromNow(-40), true);
        gym = memorize(QStringLiteral("Gym"), "-30");
        giveLines(gym, {{rentCategory, nullptr}});
        gymSchedule = monthly(gym, savings, midnightDaysFromNow(-7), false);
        memorize(QStringLiteral("Coffee"), "-4");
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    void TearDown() override
    {
        view.reset();
        if (m_savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", m_savedRoot);
    }

    QVTScheduleMatchTemplate *monthly(QVTTransactionTemplate *t, QVTPrimaryAccount *a, const QDateTime &next, bool reminder)
    {
        QVTScheduleMatchTemplate *s = schedule(t, a, next);
        s->setRepeatInterval(QVTFCalendarIntervalMonth);
        s->setRepeatMultiplier(1);
        s->setUnlimitedRepeat(true);
        s->setHasReminderNotification(reminder);
        return s;
    }

    QVTTransactionTemplateView &openView(QVTAccountsPackage *over, qint32 style)
    {
        view = std::make_unique<QVTTransactionTemplateView>(over, style);
        view->resize(700, 420);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    QVTTransactionTemplateEditorController &editor() { return view->table().editor(); }
    void clickRowOf(const QVTTransactionTemplate *t)
    {
        QVTTransactionTemplateTableView &table = view->table();
        const qsizetype row = table.rows().arrangedTemplates().indexOf(t);
        ASSERT_GE(row, 0);
        QTest::mouseClick(table.body(), Qt::LeftButton, Qt::NoModifier, table.rowRect(row).center().toPoint());
    }

    QImage renderRowOf(const QVTTransactionTemplate *t)
    {
        QVTTransactionTemplateTableView &table = view->table();
        const qsizetype row = table.rows().arrangedTemplates().indexOf(t);
        EXPECT_GE(row, 0);
        QImage image(table.body()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        table.body()->render(&image);
        return image.copy(table.rowRect(row).toAlignedRect());
    }

    // Opens the document on disk as the application does, the fixture's
    // own package let go first so only the document holds the file.
    AccountsDocument *openDocument()
    {
        const QString path = documentPath();
        package.reset();
        context = nullptr;
        mirvo::Error error;
        AccountsDocument *document =
            CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        return document;
    }
    static QVTScheduleMatchTemplate *scheduleTitled(QVTAccountsPackage *in, const QString &title)
    {
        auto *feature = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*in);
        for (QVTScheduleMatchTemplate *s : feature->orderedScheduledMatchTemplates())
            if (s->transactionTemplate() && s->transactionTemplate()->title() == title)
                return s;
        return nullptr;
    }
    static QList<QDate> sheetDates(Sheet *sheet)
    {
        QList<QDate> dates;
        for (const QVTLineItem *row : sheet->transactionTableViewController()->arrangedLineItems())
            dates.append(row->transaction()->date().toUTC().date());
        std::sort(dates.begin(), dates.end());
        return dates;
    }
    static QVTLineItem *sheetRowDated(Sheet *sheet, const QDate &date)
    {
        for (QVTLineItem *row : sheet->transactionTableViewController()->arrangedLineItems())
            if (row->transaction()->date().toUTC().date() == date)
                return row;
        return nullptr;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *rentCategory = nullptr;
    QVTTransactionTemplate *rent = nullptr;
    QVTTransactionTemplate *gym = nullptr;
    QVTScheduleMatchTemplate *rentSchedule = nullptr;
    QVTScheduleMatchTemplate *gymSchedule = nullptr;
    std::unique_ptr<QVTTransactionTemplateView> view;

private:
    QTemporaryDir m_calendars;
    QByteArray m_savedRoot;
};

// A template that pays into a loan account keeps its schedules as the loan
// set them: its schedule button shows the refusal instead of the editor.
TEST_F(TemplateWiringTest, AProtectedTemplatesScheduleButtonShowsTheRefusalAndOpensNothing)
{
    QVTPrimaryAccount *car = account(QStringLiteral("Car Loan"), QVTLoanDetails::kLoanAccountType);
    mirvo::Error error;
    ASSERT_TRUE(QVTLoanDetails::insertNewLoanDetailsForAccount(car, context, &error));
    QVTTransactionTemplate *payment = memorize(QStringLiteral("Car payment"), "-300");
    giveLines(payment, {{car, nullptr}});
    schedule(payment, checking, midnightDaysFromNow(10));
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    openView(package.get(), 0);
    QList<mirvo::Error> refusals;
    QObject::connect(&editor(), &QVTTransactionTemplateEditorController::changeRefused, view.get(),
            [&](const mirvo::Error &refusal) { refusals.append(refusal); });
    clickRowOf(payment);
    ASSERT_EQ(editor().transactionTemplate(), payment);
    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    EXPECT_FALSE(editor().scheduleWindowController());
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_FALSE(refusals.first().isNull());
    EXPECT_FALSE(editor().hasUnsavedEdits()) << "the button starts no editing";

    // An ordinary template's button still opens its editor.
    clickRowOf(gym);
    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    EXPECT_TRUE(editor().scheduleWindowController());
    EXPECT_EQ(refusals.size(), 1);
}

// Choosing another row closes an unedited schedule editor; an edited one
// asks its own question and keeps the row (here: Cancel).
TEST_F(TemplateWiringTest, AnotherRowClosesAnUneditedScheduleEditorAndAnEditedOneAsksFirst)
{
    openView(package.get(), 0);
    clickRowOf(gym);
    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    QPointer<QVTScheduleMatchTemplateEditorWindowController> window = editor().scheduleWindowController();
    ASSERT_TRUE(window);
    clickRowOf(rent);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor().transactionTemplate(), rent);
    EXPECT_FALSE(editor().scheduleWindowController());
    EXPECT_FALSE(window) << "the unedited window is let go";

    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    window = editor().scheduleWindowController();
    ASSERT_TRUE(window);
    window->setEdited(true);
    EXPECT_TRUE(editor().hasUnsavedEdits());
    QString asked;
    QTimer::singleShot(0, [&asked] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!question)
            return;
        asked = question->text();
        for (QAbstractButton *button : question->buttons())
            if (question->buttonRole(button) == QMessageBox::RejectRole)
                button->click();
    });
    clickRowOf(gym);
    EXPECT_FALSE(asked.isEmpty()) << "the edited window asks";
    EXPECT_EQ(editor().transactionTemplate(), rent) << "the row stays while the window keeps its edits";
    EXPECT_TRUE(window);
    EXPECT_EQ(editor().scheduleWindowController(), window.data());
}

TEST_F(TemplateWiringTest, TheScheduleButtonOpensTheScheduleEditorOfTheRowsTemplateAndASaveShowsInTheRow)
{
    openView(package.get(), 0);
    // The gym row as painted while the editor lies over another row.
    QVTTransactionTemplate *coffee = view->table().rows().arrangedTemplates().value(0);
    ASSERT_TRUE(coffee && coffee != gym);
    clickRowOf(coffee);
    const QImage rowBefore = renderRowOf(gym);
    clickRowOf(gym);
    ASSERT_EQ(editor().transactionTemplate(), gym);
    EXPECT_EQ(editor().view()->scheduleButton->text(), scheduleTitle(gymSchedule->nextDate()));
    // Something typed into the template, not yet saved.
    ASSERT_TRUE(editor().session().setNote(QStringLiteral("typed"), nullptr));
    ASSERT_TRUE(editor().hasUnsavedEdits());

    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    QPointer<QVTScheduleMatchTemplateEditorWindowController> window = editor().scheduleWindowController();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindowVisible());
    EXPECT_EQ(window->session().transactionTemplate(), gym);
    EXPECT_EQ(window->session().scheduleMatchTemplates(), gym->orderedScheduleMatchTemplates());
    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    EXPECT_EQ(editor().scheduleWindowController(), window.data());  // one at a time

    // As opened from the button, before any change.
    QVTMPopupWindow *popup = window->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isAnimating(); }, 3000));
    saveWiringScreenshot(popup, QStringLiteral("template-view-schedule-editor"));
    const QDateTime moved = midnightDaysFromNow(20);
    mirvo::Error error;
    ASSERT_TRUE(window->session().setNextDate(0, moved, &error)) << error.localizedDescription().toStdString();
    // The boxes offer the scratch pad's accounts.
    QVTPrimaryAccount *scratchChecking = nullptr;
    for (QVTPrimaryAccount *each : window->session().scratchPadAccountsPackage()->orderedActiveSourceAccounts())
        if (each->fullyQualifiedDisplayName() == checking->fullyQualifiedDisplayName())
            scratchChecking = each;
    ASSERT_TRUE(window->session().setAccount(0, scratchChecking, &error)) << error.localizedDescription().toStdString();
    window->setEdited(true);
    window->save();
    EXPECT_EQ(editor().scheduleWindowController(), nullptr);
    QTest::qWait(20);
    EXPECT_TRUE(window.isNull());  // released after its report

    EXPECT_EQ(gymSchedule->nextDate(), moved);
    EXPECT_EQ(gymSchedule->account(), checking);
    // The editor over the row shows the new date at once; what was typed
    // went into the template with the schedules, and is saved with them.
    EXPECT_EQ(editor().view()->scheduleButton->text(), scheduleTitle(moved));
    EXPECT_FALSE(editor().hasUnsavedEdits());
    EXPECT_EQ(editor().transactionTemplate(), gym);
    EXPECT_EQ(gym->note(), QStringLiteral("typed"));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    // The row itself, once the editor moves on, draws the new date and account.
    clickRowOf(coffee);
    ASSERT_EQ(editor().transactionTemplate(), coffee);
    EXPECT_NE(renderRowOf(gym), rowBefore);
}

// An amount typed that is no amount stops the schedule's Save: the refusal
// is told, the window stays open and edited, and neither the schedules nor
// the template change in the document.
TEST_F(TemplateWiringTest, ATypedTextTheTemplateRefusesKeepsTheScheduleEditorOpenWithNothingWritten)
{
    openView(package.get(), 0);
    QList<mirvo::Error> refusals;
    QObject::connect(&editor(), &QVTTransactionTemplateEditorController::changeRefused, view.get(),
                     [&](const mirvo::Error &refusal) { refusals.append(refusal); });
    clickRowOf(gym);
    ASSERT_EQ(editor().transactionTemplate(), gym);
    ASSERT_TRUE(editor().session().setNote(QStringLiteral("typed"), nullptr));
    // Typed and ended: refused, the text kept for the person to correct.
    QLineEdit *amount = editor().view()->debitAmountField;
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("abc"));
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(editor().refusalAlert());
    editor().refusalAlert()->accept();
    ASSERT_EQ(amount->text(), QStringLiteral("abc"));
    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    QPointer<QVTScheduleMatchTemplateEditorWindowController> window = editor().scheduleWindowController();
    ASSERT_TRUE(window);
    const qsizetype told = refusals.size();
    const QDateTime was = gymSchedule->nextDate();
    mirvo::Error error;
    ASSERT_TRUE(window->session().setNextDate(0, midnightDaysFromNow(20), &error)) << error.localizedDescription().toStdString();
    window->setEdited(true);
    window->save();
    ASSERT_GT(refusals.size(), told);
    EXPECT_FALSE(refusals.last().isNull()) << "the refusal says why";
    EXPECT_EQ(editor().scheduleWindowController(), window.data());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->edited());
    EXPECT_EQ(gymSchedule->nextDate(), was);
    EXPECT_TRUE(gym->note().isEmpty());
    EXPECT_EQ(gym->amount(), mirvo::Decimal(-30));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    if (QMessageBox *alert = editor().refusalAlert())
        alert->close();

    // Corrected, the same Save writes both.
    amount->setText(QStringLiteral("35"));
    window->save();
    EXPECT_EQ(editor().scheduleWindowController(), nullptr);
    EXPECT_EQ(gymSchedule->nextDate(), midnightDaysFromNow(20));
    EXPECT_EQ(gym->note(), QStringLiteral("typed"));
    EXPECT_EQ(gym->amount(), mirvo::Decimal(-35));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(TemplateWiringTest, CancellingTheScheduleEditorChangesNothingAndTheViewCanShowATemplatesSchedules)
{
    openView(package.get(), 1);
    const QDateTime before = rentSchedule->nextDate();
    // The main window's request for a template's schedules.
    ASSERT_TRUE(view->selectTransactionTemplate(rent, true));
    QPointer<QVTScheduleMatchTemplateEditorWindowController> window = editor().scheduleWindowController();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->session().transactionTemplate(), rent);
    mirvo::Error error;
    ASSERT_TRUE(window->session().setNextDate(0, midnightDaysFromNow(90), &error));
    window->cancel();
    EXPECT_EQ(editor().scheduleWindowController(), nullptr);
    EXPECT_EQ(rentSchedule->nextDate(), before);
    EXPECT_EQ(editor().view()->scheduleButton->text(), scheduleTitle(before));

    // Without the request the window stays shut; a template not listed is refused.
    ASSERT_TRUE(view->selectTransactionTemplate(gym, false));
    EXPECT_EQ(editor().scheduleWindowController(), nullptr);
    QTest::mouseClick(editor().view()->scheduleButton, Qt::LeftButton);
    ASSERT_TRUE(editor().scheduleWindowController());
    EXPECT_EQ(editor().scheduleWindowController()->session().transactionTemplate(), gym);
    editor().scheduleWindowController()->cancel();

    // The main window's content controller passes the request to its view.
    QVTTransactionTemplateViewController content(1);
    content.setAccountsPackage(package);
    content.view()->resize(700, 420);
    content.view()->show();
    ASSERT_TRUE(content.selectTransactionTemplate(rent, true));
    QVTTransactionTemplateEditorController &contentEditor = content.templateView()->table().editor();
    ASSERT_TRUE(contentEditor.scheduleWindowController());
    EXPECT_EQ(contentEditor.scheduleWindowController()->session().transactionTemplate(), rent);
    contentEditor.scheduleWindowController()->cancel();
    EXPECT_FALSE(content.selectTransactionTemplate(nullptr, true));
}

TEST_F(TemplateWiringTest, OpeningADocumentWithADueReminderShowsTheSheetAndPostingMovesTheSchedule)
{
    TempHome home;
    ScriptedInteraction interaction;
    Sheet::installInDocuments();
    const QDateTime due = rentSchedule->nextDate();  // the fixture's objects go with its package
    AccountsDocument *document = openDocument();
    ASSERT_TRUE(document);
    ASSERT_TRUE(waitFor([&] { return Sheet::sheetForDocument(document) && Sheet::sheetForDocument(document)->isVisible(); }));
    QPointer<Sheet> sheet = Sheet::sheetForDocument(document);
    QWidget *window = document->mainAccountsWindowController()->window();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window);

    QVTAccountsPackage *opened = document->accountsPackage();
    // The schedule without reminder was posted by the open-time pass and kept.
    QVTScheduleMatchTemplate *gymOpened = scheduleTitled(opened, QStringLiteral("Gym"));
    QVTScheduleMatchTemplate *rentOpened = scheduleTitled(opened, QStringLiteral("Rent"));
    ASSERT_TRUE(gymOpened && rentOpened);
    EXPECT_GT(gymOpened->nextDate(), QDateTime::currentDateTime());
    const QDateTime before = rentOpened->nextDate();
    EXPECT_EQ(before, due);
    // Its two due months, the next one not yet due is also offered.
    const QList<QDate> offered = sheetDates(sheet);
    ASSERT_GE(offered.size(), 2);
    const QDate first = offered.at(0), second = offered.at(1);
    EXPECT_GT(first.daysTo(second), 26);
    EXPECT_LT(first.daysTo(second), 33);
    QVTPrimaryAccount *rentAccount = rentOpened->account();
    ASSERT_TRUE(rentAccount);
    EXPECT_TRUE(rentAccount->orderedLineItems().isEmpty());

    // A view of the scheduled templates open beside the sheet follows the posting.
    openView(opened, 1);
    ASSERT_TRUE(view->selectTransactionTemplate(rentOpened->transactionTemplate(), false));
    EXPECT_EQ(editor().view()->scheduleButton->text(), scheduleTitle(rentOpened->nextDate()));

    // Half a word in the editor, not yet entered: the change under it keeps it.
    editor().view()->memoField->setText(QStringLiteral("half typ"));
    ASSERT_TRUE(sheet->transactionTableViewController()->selectLineItems({sheetRowDated(sheet, first)}));
    saveSheetOnWindowScreenshot(window, sheet, QStringLiteral("document-schedule-confirmation"));
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("postButton")), Qt::LeftButton);
    EXPECT_GT(rentOpened->nextDate(), before);
    ASSERT_EQ(rentAccount->orderedLineItems().size(), 1);
    EXPECT_EQ(rentAccount->orderedLineItems().first()->transaction()->date().toUTC().date(), first);
    EXPECT_FALSE(sheetDates(sheet).contains(first));
    ASSERT_TRUE(waitFor([&] { return editor().view()->scheduleButton->text() == scheduleTitle(rentOpened->nextDate()); }, 2000));
    EXPECT_EQ(editor().view()->memoField->text(), QStringLiteral("half typ"));

    // The menu command brings the same sheet forward rather than a second one.
    EXPECT_TRUE(document->validateAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:"), false));
    document->performAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:"), nullptr);
    EXPECT_EQ(Sheet::sheetForDocument(document), sheet.data());

    // Done saves and lets the sheet go.
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("doneButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }, 2000));
    EXPECT_EQ(Sheet::sheetForDocument(document), nullptr);
    EXPECT_TRUE(interaction.errors.empty());
    EXPECT_FALSE(opened->managedObjectContext()->hasChanges());

    // On demand again: a new sheet offers the moved schedule.
    document->performAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:"), nullptr);
    ASSERT_TRUE(Sheet::sheetForDocument(document));
    EXPECT_EQ(sheetDates(Sheet::sheetForDocument(document)).value(0), second);
    view.reset();
    AccountsDocument::setShowScheduledTransactionsConfirmationHandler({});
}

TEST_F(TemplateWiringTest, ADocumentWithoutDueRemindersOpensWithoutTheSheetAndTheCommandNeedsTheFeature)
{
    TempHome home;
    ScriptedInteraction interaction;
    Sheet::installInDocuments();
    rentSchedule->setNextDate(midnightDaysFromNow(10));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    int checks = 0;
    auto connection = QObject::connect(&CVLDocumentController::sharedDocumentController(),
                                       &CVLDocumentController::documentAdded, [&](AccountsDocument *d) {
        QObject::connect(d, &AccountsDocument::scheduledTransactionsChecked, [&] { ++checks; });
    });
    AccountsDocument *document = openDocument();
    QObject::disconnect(connection);
    ASSERT_TRUE(document);
    ASSERT_TRUE(waitFor([&] { return checks == 1; }, 3000));
    EXPECT_EQ(Sheet::sheetForDocument(document), nullptr);
    EXPECT_TRUE(document->respondsToAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:")));
    EXPECT_TRUE(document->validateAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:"), false));
    AccountsDocument::setShowScheduledTransactionsConfirmationHandler({});
    EXPECT_FALSE(document->respondsToAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:")));
}

TEST(TemplateWiringLockedDocument, TheCommandIsOffAndNoSheetShowsWhileTheDocumentWaitsForItsPassword)
{
    TempHome home;
    ScriptedInteraction interaction;
    Sheet::installInDocuments();
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Locked.mirvo")), QStringLiteral("secret"));
    QVTEnterPasswordWindowController *passwordSheet = nullptr;
    auto connection = QObject::connect(&CVLDocumentController::sharedDocumentController(),
                                       &CVLDocumentController::documentAdded, [&](AccountsDocument *d) {
        QObject::connect(d, &AccountsDocument::passwordSheetShown,
                         [&](QVTEnterPasswordWindowController *s) { passwordSheet = s; });
    });
    mirvo::Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    QObject::disconnect(connection);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    ASSERT_TRUE(waitFor([&] { return passwordSheet != nullptr; }));
    EXPECT_FALSE(document->isLoaded());
    EXPECT_FALSE(document->validateAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:"), false));
    document->performAction(QStringLiteral("showScheduledTransactionsConfirmationWindow:"), nullptr);
    document->checkScheduledTransactions();
    EXPECT_EQ(Sheet::sheetForDocument(document), nullptr);
    AccountsDocument::setShowScheduledTransactionsConfirmationHandler({});
}

} // namespace
