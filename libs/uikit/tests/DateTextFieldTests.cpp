// The date field: stepping by keys, the calendar pop-up and writing the
// date to a real stored object.
#include "controls/QVTDateTextField.h"
#include "popup/QVTMPopupWindow.h"

#include "UiKitTestSupport.h"

#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString kDueDate = QStringLiteral("dueDate");

// A reminder refuses due dates before 2000.
class DateFieldTestReminder : public mirvo::ManagedObject
{
public:
    // Refuses by returning false with the error filled in. 1 January 2000 itself passes and 31
    // December 1999 does not. A value without a date is refused too, as Qt orders an invalid QDate
    // before the valid ones.
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override
    {
        if (key == kDueDate && value.toDateTime().date() < QDate(2000, 1, 1)) {
            mirvo::setError(error, mirvo::Error(QStringLiteral("Test"), 1, QStringLiteral("Too early")));
            return false;
        }
        return true;
    }
};

// A fixed time in UTC lets whole date-times be compared for equality, whatever time zone the
// machine is in.
QDateTime noon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// ISO dates, so the texts do not depend on the machine's locale.
QVTDateTextField::Formatter isoFormatter()
{
    // Anything that is not a date-time, such as the null value of an empty field, is formatted as
    // empty text.
    QVTDateTextField::Formatter formatter;
    formatter.format = [](const QVariant &value) {
        return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date().toString(Qt::ISODate) : QString();
    };
    // Text that is no ISO date gives a null QVariant, which the field takes as no date. A good one
    // gets noon UTC, so that it equals what noon() builds.
    formatter.parse = [](const QString &text) {
        const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
        return date.isValid() ? QVariant(QDateTime(date, QTime(12, 0), QTimeZone::utc())) : QVariant();
    };
    return formatter;
}

// Shows a window with a date field bound to a reminder in a real store, and a plain line edit to
// move the focus to. Each test starts with that window active, the field focused and no date set.
class DateTextField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The order matters: the model is completed and finalized first, the coordinator is built
        // on it and opens the store, and only then can a context create the reminder.
        auto model = std::make_shared<mirvo::ObjectModel>();
        model->setVersionName(QStringLiteral("date-field-test"));
        model->addEntity(QStringLiteral("Reminder")).addAttribute(kDueDate, mirvo::AttributeType::Date);
        // Makes the context create the test's own class for this entity, so that its validation
        // runs when the field writes a date.
        model->registerClass(QStringLiteral("Reminder"), [] { return std::make_unique<DateFieldTestReminder>(); });
        mirvo::Error error;
        ASSERT_TRUE(model->finalize(&error)) << error.localizedDescription().toStdString();
        coordinator = std::make_shared<mirvo::PersistentStoreCoordinator>(model);
        ASSERT_TRUE(coordinator->addPersistentStore(dir.filePath(QStringLiteral("reminders.mirvo")), &error));
        context = std::make_unique<mirvo::ManagedObjectContext>(coordinator);
        reminder = context->insertNewObject(QStringLiteral("Reminder"));
        ASSERT_NE(reminder, nullptr);

        window.resize(260, 80);
        auto *layout = new QVBoxLayout(&window);
        field = new QVTDateTextField;
        field->setFormatter(isoFormatter());
        field->setCalendar(mirvo::Calendar(QTimeZone::utc()));
        field->setValueBinding(reminder, kDueDate);
        // Refusals are collected in a list, so a test can count them and read their texts.
        field->setErrorPresenter([this](const mirvo::Error &error) { presented.append(error); });
        layout->addWidget(field);
        other = new QLineEdit;
        layout->addWidget(other);
        window.move(40, 40);
        window.show();
        window.activateWindow();
        // The window system activates a window in its own time, and the focus follows only then,
        // so both are waited for before a key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    }

    // No date reads as an invalid QDateTime here; a test that must tell the two apart asks
    // dateValue() itself.
    QDateTime fieldDate() const { return field->dateValue().value_or(QDateTime()); }
    QDateTime storedDate() const { return reminder->valueForKey(kDueDate).toDateTime(); }

    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the context and the coordinator have let go of the store.
    QTemporaryDir dir;
    std::shared_ptr<mirvo::PersistentStoreCoordinator> coordinator;
    std::unique_ptr<mirvo::ManagedObjectContext> context;
    // Made by the context, so it is a plain pointer that must not be used once the context is
    // gone.
    mirvo::ManagedObject *reminder = nullptr;
    QWidget window;
    // Belongs to the window through its layout. A test that deletes it sets this to null.
    QVTDateTextField *field = nullptr;
    QLineEdit *other = nullptr;
    QList<mirvo::Error> presented;
};

} // namespace

// A bracket is a command, not text: it moves the date by a day, is written to the reminder at once
// and leaves the whole new text selected. The same holds whether it is typed or pasted.
TEST_F(DateTextField, BracketsStepADaySelectTheTextAndNeverShow)
{
    struct Case
    {
        const char *name;
        QString typed;
        bool pasted;
        int days;
    };
    // A pasted text makes one step however long it is: "x]" goes one day forward and its "x" is
    // dropped, and "][" goes one day back instead of cancelling out.
    const Case cases[] = {
        {"close bracket", QStringLiteral("]"), false, 1},
        {"open bracket", QStringLiteral("["), false, -1},
        {"pasted close bracket", QStringLiteral("x]"), true, 1},
        {"both brackets step back", QStringLiteral("]["), true, -1},
    };
    for (const Case &c : cases) {
        // Each case starts again from 10 March, so the steps do not add up across the table.
        field->setDateVaule(noon(2024, 3, 10));
        if (c.pasted) {
            QApplication::clipboard()->setText(c.typed);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(field, c.typed);
        }
        EXPECT_EQ(fieldDate(), noon(2024, 3, 10).addDays(c.days)) << c.name;
        EXPECT_EQ(field->text(), noon(2024, 3, 10).addDays(c.days).date().toString(Qt::ISODate)) << c.name;
        EXPECT_EQ(field->selectedText(), field->text()) << c.name;
        EXPECT_EQ(storedDate(), fieldDate()) << c.name;
    }
    // A paste from the field's menu (no key press) is refused the same way.
    field->setDateVaule(noon(2024, 3, 10));
    QApplication::clipboard()->setText(QStringLiteral("]"));
    // With the caret at the end nothing is selected, so a bracket let through would stay visible
    // behind the date.
    field->setCursorPosition(field->text().size());
    QMetaObject::invokeMethod(field, "paste");
    EXPECT_EQ(fieldDate(), noon(2024, 3, 11));
    EXPECT_FALSE(field->text().contains(QLatin1Char(']')));

    // Other characters are typed as usual.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_TRUE(field->text().endsWith(QLatin1Char('x')));
}

// An empty field counts from the current day, so the first closing bracket gives tomorrow, in the
// field and in the reminder.
TEST_F(DateTextField, SteppingWithNoDateStartsFromToday)
{
    ASSERT_FALSE(field->dateValue().has_value());
    QTest::keyClicks(field, QStringLiteral("]"));
    ASSERT_TRUE(field->dateValue().has_value());
    EXPECT_EQ(fieldDate().date(), QDate::currentDate().addDays(1));
    EXPECT_EQ(storedDate().date(), QDate::currentDate().addDays(1));
}

// The arrow keys change their meaning with the calendar. While it is closed, Up or Down only opens
// it and Left and Right move the caret; while it is open, Up and Down step seven days and Left and
// Right one.
TEST_F(DateTextField, UpOpensTheCalendarThenArrowsStepWeeksAndDays)
{
    field->setDateVaule(noon(2024, 3, 10));
    field->setCursorPosition(5);

    // Closed: left and right move the caret, the date stays.
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_EQ(fieldDate(), noon(2024, 3, 10));

    QTest::keyClick(field, Qt::Key_Up);
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    EXPECT_EQ(fieldDate(), noon(2024, 3, 10));
    EXPECT_EQ(field->datePicker()->selectedDate(), QDate(2024, 3, 10));
    saveScreenshot(field->popupWindow(), QStringLiteral("date-field-calendar"));

    struct Step
    {
        Qt::Key key;
        QDate expected;
    };
    // From 10 March the day runs 3, 10, 17, 16, 17, 18. After each key the field, the calendar and
    // the reminder must agree.
    const Step steps[] = {{Qt::Key_Up, QDate(2024, 3, 3)},   {Qt::Key_Down, QDate(2024, 3, 10)},
                          {Qt::Key_Down, QDate(2024, 3, 17)}, {Qt::Key_Left, QDate(2024, 3, 16)},
                          {Qt::Key_Right, QDate(2024, 3, 17)}, {Qt::Key_Right, QDate(2024, 3, 18)}};
    for (const Step &step : steps) {
        QTest::keyClick(field, step.key);
        EXPECT_EQ(fieldDate().date(), step.expected) << step.key;
        EXPECT_EQ(field->datePicker()->selectedDate(), step.expected) << step.key;
        EXPECT_EQ(storedDate().date(), step.expected) << step.key;
    }
    EXPECT_TRUE(field->isPopupDatePickerShowing());
    // The focus never goes to the calendar: the field receives the arrow keys and moves the
    // calendar itself.
    EXPECT_TRUE(field->hasFocus());

    // Escape closes it; a second Escape is the field's usual one.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isPopupDatePickerShowing());
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(field->isPopupDatePickerShowing());
    // Down opens the calendar as Up does, and the key that opens it makes no step, so the 18th
    // stays.
    EXPECT_EQ(fieldDate().date(), QDate(2024, 3, 18));
}

// A clicked day is taken at once, by the field and the reminder, while the calendar stays for a
// moment so that the choice can be seen. That delayed close belongs to the calendar it was started
// for and must not close one opened later.
TEST_F(DateTextField, ClickedDayIsTakenAndClosesAfterAMomentUnlessReopened)
{
    field->setDateVaule(noon(2024, 3, 10));
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    // The field keeps the keyboard while the calendar shows.
    QTest::qWait(50);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &window);
    // Timed from before the click that starts the delay; a coarse timer
    // may fire up to 5 % early, so 190 ms of the 200.
    QElapsedTimer clock;
    clock.start();
    // Sends the calendar's own signal, so the test does not depend on where a day's cell is drawn.
    Q_EMIT field->datePicker()->clicked(QDate(2024, 3, 21));
    EXPECT_EQ(fieldDate(), noon(2024, 3, 21));
    EXPECT_EQ(storedDate(), noon(2024, 3, 21));
    EXPECT_TRUE(field->isPopupDatePickerShowing());
    EXPECT_TRUE(field->hasPendingHide());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isPopupDatePickerShowing(); }, 2000));
    EXPECT_GE(clock.elapsed(), 190);

    // Closed and opened again before the delayed close: the new one stays.
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    Q_EMIT field->datePicker()->clicked(QDate(2024, 3, 22));
    field->hidePopupDatePicker();
    field->showPopupDatePicker();
    EXPECT_FALSE(field->hasPendingHide());
    // Longer than the 200 ms delay, so a close left over from the click would have happened by the
    // end of the wait.
    QTest::qWait(300);
    EXPECT_TRUE(field->isPopupDatePickerShowing());
    EXPECT_EQ(field->datePicker()->selectedDate(), QDate(2024, 3, 22));
}

// A date set by the program moves the open calendar but is not treated as a choice: no close is
// scheduled and the reminder stays empty. Only the person's own steps, clicks and edits are
// written by themselves.
TEST_F(DateTextField, SettingTheValueMovesAnOpenCalendarWithoutTakingIt)
{
    field->setDateVaule(noon(2024, 3, 10));
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    field->setDateVaule(noon(2025, 7, 4));
    EXPECT_EQ(field->datePicker()->selectedDate(), QDate(2025, 7, 4));
    EXPECT_FALSE(field->hasPendingHide());
    EXPECT_TRUE(reminder->valueForKey(kDueDate).isNull());
}

TEST_F(DateTextField, CalendarOpensBelowOrAboveNearTheScreensBottom)
{
    field->setDateVaule(noon(2024, 3, 10));
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    // Attached half way along the bottom edge, or along the top one.
    EXPECT_EQ(field->popupAttachmentPoint(false), QPointF(field->width() / 2.0, field->height()));
    EXPECT_EQ(field->popupAttachmentPoint(true), QPointF(field->width() / 2.0, 0));
    const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    EXPECT_EQ(field->popupWindow()->side(), QVTMPositionBottom);
    // QRect::bottom() is the last row inside the rectangle (top 100 and height 24 give 123), so
    // the comparison lets the pop-up share that one row with the field.
    EXPECT_GE(field->popupWindow()->geometry().top(), fieldOnScreen.bottom());
    field->hidePopupDatePicker();

    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.left() + 40, screen.bottom() - window.height() - 10);
    // The window manager moves the window in its own time and not always to the pixel, so ten
    // pixels are allowed. With the screen's bottom at 1079 and a window 80 high, 989 is asked for
    // and anything above 979 will do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.y() > screen.bottom() - window.height() - 20; }));
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    const QRect movedField(field->mapToGlobal(QPoint(0, 0)), field->size());
    // Below the field there is no longer room for the calendar, so it must change sides and still
    // lie whole in the screen's free area.
    EXPECT_EQ(field->popupWindow()->side(), QVTMPositionTop);
    EXPECT_LE(field->popupWindow()->geometry().bottom(), movedField.top());
    EXPECT_TRUE(screen.contains(field->popupWindow()->geometry()));
}

// The field checks whether it is still wholly visible when it is painted, and closes its calendar
// if not. repaint() paints at once, so the result can be read on the next line.
TEST_F(DateTextField, ScrolledPartlyOutOfViewTheCalendarCloses)
{
    QWidget scrolling;
    scrolling.resize(240, 60);
    auto *area = new QScrollArea(&scrolling);
    area->setGeometry(0, 0, 240, 60);
    auto *content = new QWidget;
    // Far taller than the 60 pixel view, so that there is something to scroll.
    content->resize(220, 400);
    auto *inner = new QVTDateTextField(content);
    inner->setFormatter(isoFormatter());
    inner->setGeometry(10, 20, 150, 24);
    area->setWidget(content);
    scrolling.show();
    scrolling.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scrolling));
    inner->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inner->hasFocus(); }));
    inner->setDateVaule(noon(2024, 3, 10));
    inner->showPopupDatePicker();
    ASSERT_TRUE(inner->isPopupDatePickerShowing());

    // Wholly visible: a redraw keeps it open.
    inner->repaint();
    EXPECT_TRUE(inner->isPopupDatePickerShowing());

    // The field covers rows 20 to 43 of the content; scrolled by 30 it begins at -10, so its top
    // ten rows are cut off. Being partly hidden is enough to close the calendar.
    area->verticalScrollBar()->setValue(30);
    inner->repaint();
    EXPECT_FALSE(inner->isPopupDatePickerShowing());
}

TEST_F(DateTextField, RefusedDateKeepsTheModelAndShowsTheError)
{
    field->setDateVaule(noon(2000, 1, 1));
    // Setting the date does not write it, so the earliest day allowed is sent to the reminder by
    // hand, as the value that must survive the refusal.
    field->updateBoundObjects();
    ASSERT_EQ(storedDate(), noon(2000, 1, 1));
    QTest::keyClicks(field, QStringLiteral("["));
    // The field keeps showing the refused day, so from here on it differs from the reminder.
    EXPECT_EQ(fieldDate(), noon(1999, 12, 31));
    EXPECT_EQ(storedDate(), noon(2000, 1, 1));
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented.first().localizedDescription(), QStringLiteral("Too early"));

    // Unbound, nothing is written and nothing shown.
    field->setValueBinding(nullptr, QString());
    QTest::keyClicks(field, QStringLiteral("]"));
    EXPECT_EQ(storedDate(), noon(2000, 1, 1));
    EXPECT_EQ(presented.size(), 1);
}

// Leaving the field reads its text as a date and closes the calendar; aborting the edit throws the
// text away. The same word "soon" is used for both, to show the difference.
TEST_F(DateTextField, EndOfEditingTakesTheTypedTextAndClosesTheCalendar)
{
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2023-11-05"));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }));
    EXPECT_FALSE(field->isPopupDatePickerShowing());
    EXPECT_FALSE(field->isEditingDate());
    EXPECT_EQ(fieldDate().date(), QDate(2023, 11, 5));

    // Text that is no date is no date.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("soon"));
    field->abortEditing();
    // The aborted text was never parsed, so the date of the last finished edit is still there.
    EXPECT_EQ(fieldDate().date(), QDate(2023, 11, 5));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("soon"));
    // This time the edit ends normally: "soon" is parsed, gives no date, and so clears the one
    // that was set.
    field->clearFocus();
    EXPECT_FALSE(field->dateValue().has_value());
}

// The calendar is a window of its own, so it has to be shown to go away with its field. QPointer
// turns null once the pop-up is destroyed.
TEST_F(DateTextField, TheCalendarGoesWithItsFieldOrItsWindow)
{
    field->setDateVaule(noon(2024, 3, 10));
    field->showPopupDatePicker();
    ASSERT_TRUE(field->isPopupDatePickerShowing());
    QPointer<QVTMPopupWindow> popup = field->popupWindow();
    delete field;
    // A deleted child takes itself out of its parent, so the window will not delete the field
    // again; only this pointer has to be cleared.
    field = nullptr;
    // The pop-up may be destroyed a little later, from the event loop, so this is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }));

    // A whole window closing with its calendar open.
    auto doomed = std::make_unique<QWidget>();
    auto *inner = new QVTDateTextField(doomed.get());
    doomed->show();
    doomed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(doomed.get()));
    inner->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inner->hasFocus(); }));
    inner->showPopupDatePicker();
    ASSERT_TRUE(inner->isPopupDatePickerShowing());
    popup = inner->popupWindow();
    doomed.reset();
    // Checked without a wait: when the whole window is destroyed, the calendar must be gone by the
    // time that call returns.
    EXPECT_TRUE(popup.isNull());
}
