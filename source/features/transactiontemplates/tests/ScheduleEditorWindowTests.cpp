// The schedule editor's window offscreen, on a real document with a
// calendar store in a temporary folder.
#include "QVTScheduleBox.h"
#include "QVTScheduleMatchTemplateCollectionViewItem.h"
#include "controls/QVTDateTextField.h"
#include "QVTScheduleMatchTemplateEditorWindowController.h"

#include "LedgerTestSupport.h"

#include "calendarstore/CalendarStore.h"
#include "popup/QVTMPopupWindow.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records how the editor ended. Each callback appends one entry, so a list of exactly one true
// means a single save and a second callback would fail the comparison.
class RecordingScheduleEditorDelegate : public QVTScheduleMatchTemplateEditorDelegate
{
public:
    void scheduleMatchTemplateEditorController(QVTScheduleMatchTemplateEditorWindowController *, bool didCommit,
                                               const QList<QVTScheduleWrapper> &schedules) override
    {
        outcomes.append(didCommit);
        boxes = schedules.size();
    }
    QList<bool> outcomes;
    // A value no count can have, which tells a delegate that was not called from one that was
    // handed an empty list.
    qsizetype boxes = -1;
};

// Presses `button` on the next message box that shows, also inside its
// modal loop, and keeps its informative text.
struct ScheduleAlertAnswer
{
    // Has to be created before the call that may open the box: a modal box blocks the caller, and
    // the timer is what still runs inside its event loop. The button is matched by its exact text.
    explicit ScheduleAlertAnswer(const QString &button)
    {
        // The timer is both sender and context, so the connection ends with it and the captured
        // this is not used after the struct is gone.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, button] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                for (QAbstractButton *each : box->buttons())
                    if (each->text() == button) {
                        // Read before the click, since the click may close the box and take its
                        // text away.
                        informativeText = box->informativeText();
                        shown = true;
                        // Stopped before the click, so one box is answered and a second one would
                        // stay unanswered.
                        timer.stop();
                        each->click();
                        // Leaves both loops at once; after the click the windows and buttons they
                        // walk over may no longer be there.
                        return;
                    }
            }
        });
        timer.start(20);
    }
    QTimer timer;
    bool shown = false;
    QString informativeText;
};

// A real document with two accounts and the template Rent, plus a calendar store in a temporary
// folder that the environment variable points to. A test adds its schedules first and then calls
// open(), which saves them and shows the editor.
class ScheduleEditorWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_TRUE(m_calendars.isValid());
        // Remembered before it is overwritten, so that TearDown can put the caller's setting back.
        m_savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
        qputenv("MIRVO_CALENDAR_STORE", m_calendars.path().toLocal8Bit());
        // The calendar has to exist before the editor opens, because the tests expect its name in
        // the box's calendar menu.
        ASSERT_TRUE(store().makeCalendar(QStringLiteral("Bills"), nullptr));
        checking = account(QStringLiteral("Checking"));
        account(QStringLiteral("Savings"));
        templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
        rent = templates->insertNewTemplateForMatch(nullptr);
        rent->setTitle(QStringLiteral("Rent"));
        parent.resize(1000, 700);
        parent.show();
    }
    void TearDown() override
    {
        // The editor works on the package and the parent window, so it is released before the base
        // fixture goes.
        editor.reset();
        // A variable that was not set reads as a null array. It is removed again instead of being
        // left behind as an empty value.
        if (m_savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", m_savedRoot);
        LedgerTest::TearDown();
    }
    // Makes a new store object on the same folder at each call, so a test reads the events through
    // an object the editor has not used.
    mirvo::CalendarStore store() const { return mirvo::CalendarStore(m_calendars.path()); }

    // Adds a schedule for Rent on Checking and leaves the repeat settings at their defaults. It is
    // not saved here, and must be added before open(), which hands the editor the list as it
    // stands then.
    QVTScheduleMatchTemplate *schedule(const QDateTime &date)
    {
        QVTScheduleMatchTemplate *s = templates->insertNewScheduleMatchTemplate(checking);
        s->setTransactionTemplate(rent);
        s->setNextDate(date);
        return s;
    }
    QVTScheduleMatchTemplateEditorWindowController &open()
    {
        mirvo::Error error;
        // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return
        // void.
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        editor = std::make_unique<QVTScheduleMatchTemplateEditorWindowController>(package);
        // Set before the window shows, so that no outcome can be missed.
        editor->setDelegate(&delegate);
        // For a template without schedules this list is empty, and the editor then starts with one
        // box of its own.
        editor->setScheduleMatchTemplates(rent->orderedScheduleMatchTemplates());
        editor->setTransactionTemplate(rent);
        editor->showAccountEditorForWindow(&parent, QPointF(200, 200));
        EXPECT_TRUE(editor->isWindowVisible());
        return *editor;
    }
    QImage grab(const QString &name)
    {
        QVTMPopupWindow *window = editor->window();
        // Waits up to three seconds for the popup to come to rest; a grab during the animation
        // would catch it half way. The short wait after it leaves time for painting.
        QTest::qWaitFor([window] { return !window->isAnimating(); }, 3000);
        QTest::qWait(30);
        const QImage image = window->grab().toImage();
        QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
        EXPECT_TRUE(image.save(QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
        return image;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTTransactionTemplateFeaturePackage *templates = nullptr;
    QVTTransactionTemplate *rent = nullptr;
    QMainWindow parent;
    RecordingScheduleEditorDelegate delegate;
    // Declared after delegate and parent, so it is destroyed before them and does not outlive the
    // objects it was given.
    std::unique_ptr<QVTScheduleMatchTemplateEditorWindowController> editor;

private:
    QTemporaryDir m_calendars;
    QByteArray m_savedRoot;
};

TEST_F(ScheduleEditorWindowTest, OpensOneBoxOfFixedSizeForATemplateWithoutSchedules)
{
    open();
    ASSERT_EQ(editor->itemViews().size(), 1);
    QVTScheduleMatchTemplateCollectionViewItem *box = editor->itemViews().first();
    EXPECT_EQ(box->size(), QSize(kQVTScheduleBoxWidth, kQVTScheduleBoxHeight));
    // The plain figures are checked next to the constants, so a change of the constants does not
    // go by unnoticed.
    EXPECT_EQ(box->size(), QSize(204, 264));
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(box->accountPopUp()->currentText(), QStringLiteral("Savings"));
    EXPECT_EQ(box->calendarPopUp()->currentText(), QStringLiteral("Bills"));
    EXPECT_FALSE(box->calendarCheckBox()->isChecked());
    // The box stands for a schedule that is not stored yet, so the editor counts as edited before
    // anything is touched.
    EXPECT_TRUE(editor->edited());
    EXPECT_TRUE(editor->deleteButton()->isEnabled());

    const QImage image = grab(QStringLiteral("schedule-editor"));
    // The selected box is outlined in the selection colour around its edge.
    const QPoint origin = box->mapTo(editor->window(), QPoint(0, 0)) * image.devicePixelRatio();
    const QColor highlight = box->palette().color(QPalette::Highlight);
    // Samples the middle of the top edge, at 102, 1 inside the box.
    const QColor edge = image.pixelColor(origin + QPoint(kQVTScheduleBoxWidth / 2, 1));
    // The differences of the three channels are added up and may reach 59, which leaves room for a
    // blended outline.
    EXPECT_LT(std::abs(edge.red() - highlight.red()) + std::abs(edge.green() - highlight.green())
                  + std::abs(edge.blue() - highlight.blue()),
              60);
    // Inside, the box's own grey.
    const QColor inside = image.pixelColor(origin + QPoint(kQVTScheduleBoxWidth - 6, kQVTScheduleBoxHeight - 6));
    EXPECT_NEAR(inside.red(), 230, 3);

    editor->cancel();
    EXPECT_EQ(delegate.outcomes, QList<bool>{false});
    EXPECT_FALSE(editor->isWindowVisible());
    // The box that was offered is dropped with the window: cancelling stores no schedule.
    EXPECT_TRUE(rent->orderedScheduleMatchTemplates().isEmpty());
}

TEST_F(ScheduleEditorWindowTest, ControlsEditTheBoxAndSaveWritesItWithItsEvent)
{
    // With a stored schedule the box mirrors saved data, so the editor starts unedited, unlike the
    // test above.
    schedule(dayAt(2025, 6, 10));
    open();
    ASSERT_EQ(editor->itemViews().size(), 1);
    EXPECT_FALSE(editor->edited());
    QVTScheduleMatchTemplateCollectionViewItem *box = editor->itemViews().first();
    box->multiplierField()->setValue(3);
    EXPECT_TRUE(editor->edited());
    // The count field is enabled once the schedule is no longer endless, and the 5 set next is
    // what the save stores as the number of posts.
    box->unlimitedCheckBox()->setChecked(false);
    EXPECT_TRUE(box->countField()->isEnabled());
    box->countField()->setValue(5);
    box->calendarCheckBox()->setChecked(true);

    // A second box, added and taken away again.
    QTest::mouseClick(editor->window()->findChild<QPushButton *>(QStringLiteral("addScheduleButton")), Qt::LeftButton);
    ASSERT_EQ(editor->itemViews().size(), 2);
    // The added box becomes the selected one. The delete button then removes it and not the first
    // box, whose edits the save below relies on.
    EXPECT_EQ(editor->selectionIndex(), 1);
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(editor->itemViews().size(), 1);

    editor->save();
    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    // The delegate gets the one remaining box; the added and deleted one leaves no trace.
    EXPECT_EQ(delegate.boxes, 1);
    EXPECT_FALSE(editor->isWindowVisible());
    const QList<QVTScheduleMatchTemplate *> stored = rent->orderedScheduleMatchTemplates();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->repeatMultiplier(), 3u);
    EXPECT_FALSE(stored.first()->unlimitedRepeat());
    EXPECT_EQ(stored.first()->numberOfPosts(), 5u);
    // Ticking the calendar box made the save create an event. The schedule refers to it, and the
    // store holds exactly one.
    ASSERT_TRUE(stored.first()->calEvent());
    EXPECT_EQ(store().eventsInCalendar(QStringLiteral("Bills")).size(), 1);
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(ScheduleEditorWindowTest, TheNextDateIsTheKitsDateFieldAndKeepsTheTimeOfDay)
{
    schedule(dayAt(2025, 6, 10));
    // The time of day is read in the package's time zone before the editor opens, to be compared
    // with the saved time in the same zone at the end.
    const QTime posting = rent->orderedScheduleMatchTemplates().first()->nextDate().toTimeZone(
        package->packageCalendar().timeZone()).time();
    open();
    QVTScheduleMatchTemplateCollectionViewItem *box = editor->itemViews().first();
    QVTDateTextField *next = box->dateField();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->dateValue());
    EXPECT_EQ(next->dateValue()->date(), QDate(2025, 6, 10));
    EXPECT_FALSE(editor->edited());

    // A date typed and taken as the field is left, then a day forward
    // with "]". The click selects the box, which may lay the boxes out anew.
    next->window()->activateWindow();
    // A widget gets keyboard focus only in an active window, so the focus checks below would fail
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(next->window()));
    QTest::mouseClick(next, Qt::LeftButton);
    // Fetched again because the click may have replaced the box, and the old pointer must not be
    // used after that.
    next = editor->itemViews().first()->dateField();
    next->setFocus();
    ASSERT_TRUE(next->hasFocus());
    // Selects the old date so that typing replaces it instead of adding to it.
    next->selectAll();
    // The text comes from the field's own formatter, so the test does not assume a date format.
    // Noon keeps the day clear of midnight.
    QTest::keyClicks(next, QVTDateTextField::defaultFormatter(next->calendar()).format(QDateTime(QDate(2025, 7, 1), QTime(12, 0))));
    // Leaving it for the next control takes the typed date.
    QSpinBox *every = editor->itemViews().first()->multiplierField();
    every->setFocus();
    ASSERT_TRUE(every->hasFocus());
    ASSERT_TRUE(next->dateValue());
    EXPECT_EQ(next->dateValue()->date(), QDate(2025, 7, 1));
    EXPECT_TRUE(editor->edited());
    // The key goes straight to the date field although the focus is on the next control. It moves
    // 1 July to 2 July.
    QTest::keyClicks(next, QStringLiteral("]"));
    EXPECT_EQ(next->dateValue()->date(), QDate(2025, 7, 2));

    editor->save();
    const QList<QVTScheduleMatchTemplate *> stored = rent->orderedScheduleMatchTemplates();
    ASSERT_EQ(stored.size(), 1);
    const QDateTime saved = stored.first()->nextDate().toTimeZone(package->packageCalendar().timeZone());
    EXPECT_EQ(saved.date(), QDate(2025, 7, 2));
    EXPECT_EQ(saved.time(), posting) << "the day changes, the time of day the schedule posts at stays";
}

// Deleting the only box once left the window unedited, and the host closed
// it without asking.
TEST_F(ScheduleEditorWindowTest, DeletingTheOnlyBoxMarksTheWindowEditedAndSaveDeletesTheSchedule)
{
    schedule(dayAt(2025, 6, 10));
    open();
    EXPECT_FALSE(editor->edited());
    editor->deleteSchedule();
    EXPECT_TRUE(editor->itemViews().isEmpty());
    // With no box left there is no selection, which is also why the delete button is disabled.
    EXPECT_EQ(editor->selectionIndex(), -1);
    EXPECT_FALSE(editor->deleteButton()->isEnabled());
    EXPECT_TRUE(editor->edited());
    // The host asks instead of closing; answered Save, the schedule goes.
    ScheduleAlertAnswer alert(QStringLiteral("Save"));
    // False tells the host that the window has not closed yet, as the question is still to be
    // answered.
    EXPECT_FALSE(editor->commitEditing());
    QTest::qWaitFor([&alert] { return alert.shown; }, 2000);
    // shown is set just before the click, so a little more time is given for the answer to reach
    // the delegate.
    QTest::qWait(20);
    EXPECT_TRUE(alert.shown);
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Would you like to save the changes to the scheduling of this transaction?"));
    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    EXPECT_FALSE(editor->isWindowVisible());
    // The editor had no box left to write, so the save must have removed the stored schedule.
    EXPECT_TRUE(rent->orderedScheduleMatchTemplates().isEmpty());
}

// A box draws its title on a tab that ends after the title, or on a bar
// across the whole top when asked; the rest is its background grey.
TEST(ScheduleBoxTest, TitleTabOrFullBarOverTheBackground)
{
    QVTScheduleBox box;
    box.setTitle(QStringLiteral("Rent"));
    box.resize(kQVTScheduleBoxWidth, kQVTScheduleBoxHeight);
    const QRectF title = box.titleRect();
    const int barY = int(title.center().y());
    // A point 40 pixels beyond the end of the title, level with its middle. It is background while
    // the title has a tab and bar once the bar is full, so one spot tells the two apart.
    const int pastTab = int(title.right()) + 40;
    const QColor grey = QColor(Qt::gray);

    const QImage tab = box.grab().toImage();
    EXPECT_EQ(tab.pixelColor(kQVTScheduleBoxWidth / 2, kQVTScheduleBoxHeight - 1), grey); // the border
    EXPECT_NEAR(tab.pixelColor(pastTab, barY).red(), 230, 3);                            // beside the tab
    EXPECT_NEAR(tab.pixelColor(kQVTScheduleBoxWidth / 2, kQVTScheduleBoxHeight / 2).red(), 230, 3);
    // The tab itself: white title text on grey somewhere along its middle.
    bool sawTitle = false, sawBar = false;
    // Scans one row of pixels through the title. Where the letters fall depends on the font, so
    // one hit of each colour is enough.
    for (int x = int(title.left()); x < int(title.right()); ++x) {
        const QColor c = tab.pixelColor(x, barY);
        // Neither the background, at about 230, nor the grey of the tab gets above 240, so such a
        // pixel belongs to the white text.
        sawTitle |= c.red() > 240;
        // Qt::gray has a red value of 160, so 153 to 167 count as the tab; the background at 230
        // is far outside.
        sawBar |= std::abs(c.red() - grey.red()) < 8;
    }
    EXPECT_TRUE(sawTitle);
    EXPECT_TRUE(sawBar);

    box.setDrawsFullTitleBar(true);
    const QImage bar = box.grab().toImage();
    // The pixel that was about 230 beside the tab must now be within 7 of the grey's 160.
    EXPECT_LT(std::abs(bar.pixelColor(pastTab, barY).red() - grey.red()), 8);
}

} // namespace
