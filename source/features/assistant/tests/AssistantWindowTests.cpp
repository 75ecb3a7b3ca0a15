/*
 * Exercises the assistant sheet through its public calls: which step is current, what a step is
 * told, how the sheet ends and resizes, when the icon appears and which clients get the completion
 * editor. The sheet tests push their first step while the sheet is still hidden and then open it,
 * so later steps arrive on a visible sheet, where size changes are animated. The sheet owns the
 * steps; the tests keep raw pointers to change a step's answers and read its counters.
 */
#include "QVTAssistantWindowController.h"

#include "completion/QVTAutoCompleteTextFieldCell.h"
#include "completion/QVTAutoCompleteTextView.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A step that records what the sheet tells it.
class RecordingStep : public QVTAssistantViewController
{
public:
    // A default QSize is invalid, so one argument picks the mode: without a size the step shows
    // its main view and button bar, with one it takes the whole sheet.
    explicit RecordingStep(QString name, QSize fullWindowSize = {})
        : m_fullWindowSize(fullWindowSize)
    {
        m_main.setText(name);
        m_bar.setText(name + QStringLiteral(" buttons"));
        m_full.setText(name + QStringLiteral(" (whole sheet)"));
        // A label's size hint follows its text, so it is this minimum, passed up through the
        // layouts, that forces the sheet to at least the given size.
        if (fullWindowSize.isValid())
            m_full.setMinimumSize(fullWindowSize);
    }

    QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) override { return &m_bar; }
    QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) override { return &m_main; }
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override { return &m_full; }
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override
    {
        return m_fullWindowSize.isValid();
    }
    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &) override { ++willLoad; }
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override { ++willRemove; }
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return canCancel; }
    bool viewWantsIconForAssistantWindowController(QVTAssistantWindowController &) override { return wantsIcon; }
    bool commitEditing() override { return canCommit; }
    void discardEditing() override { ++discarded; }

    int willLoad = 0;
    int willRemove = 0;
    int discarded = 0;
    // The sheet asks for these answers whenever it needs them, so a test may change them while the
    // step is on show. The icon answer is first read during the push and has to be set before it.
    bool canCancel = true;
    bool canCommit = true;
    bool wantsIcon = true;

private:
    QSize m_fullWindowSize;
    // The labels are members, yet the sheet's boxes become their parents while shown. The step
    // must therefore be destroyed before those boxes, or Qt would delete the labels as children.
    QLabel m_main;
    QLabel m_bar;
    QLabel m_full;
};

class AssistantWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(900, 700);
        window.show();
        assistant = new QVTAssistantWindowController(&window);
    }
    // Deleting the sheet while the window still lives also takes it off the window's child list,
    // so the window does not delete it again.
    void TearDown() override { delete assistant; }

    // The returned pointer is valid only if the sheet took the step; a refused step is destroyed
    // before this returns.
    RecordingStep *push(const QString &name, QSize fullWindow = {})
    {
        auto step = std::make_unique<RecordingStep>(name, fullWindow);
        RecordingStep *raw = step.get();
        assistant->pushViewController(std::move(step));
        return raw;
    }
    void begin()
    {
        assistant->beginSheetModalForWindow(&window, [this](QVTAssistantWindowController &, qint64 code) {
            endCodes.append(code);
        });
        // Waiting for exposure runs the event loop, so the zero timers that grow and centre the
        // sheet can fire.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(assistant));
    }
    void grab(const QString &name)
    {
        const QString folder = QStringLiteral(MIRVO_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        assistant->grab().save(folder + QStringLiteral("/assistant-") + name + QStringLiteral(".png"));
    }

    QMainWindow window;
    QVTAssistantWindowController *assistant = nullptr;
    QList<qint64> endCodes;
};

TEST_F(AssistantWindowTest, PushAndPopTellTheStepThatIsShownAndKeepTheFirst)
{
    RecordingStep *first = push(QStringLiteral("First"));
    EXPECT_FALSE(assistant->canGoBack());
    begin();
    RecordingStep *second = push(QStringLiteral("Second"));
    EXPECT_TRUE(assistant->canGoBack());
    EXPECT_EQ(first->willLoad, 1);
    EXPECT_EQ(second->willLoad, 1);

    // A step that cannot end its editing keeps the next one out.
    second->canCommit = false;
    // The refused step is already gone, so the result is left unused.
    push(QStringLiteral("Third"));
    EXPECT_EQ(assistant->viewControllers().size(), 2);
    EXPECT_EQ(assistant->currentViewController(), second);
    second->canCommit = true;

    // The removed step is freed on a later turn of the event loop, so its pointer is not used from
    // here on.
    assistant->popViewController();
    EXPECT_EQ(assistant->currentViewController(), first);
    // The call goes to the step that comes back into view, not to the one removed.
    EXPECT_EQ(first->willRemove, 1);
    EXPECT_EQ(first->willLoad, 1) << "a step shown again is not loaded again";
    EXPECT_FALSE(assistant->canGoBack());

    // The only step stays.
    assistant->popViewController();
    EXPECT_EQ(assistant->currentViewController(), first);
    grab(QStringLiteral("sheet"));
}

TEST_F(AssistantWindowTest, CancelEndsOnlyWhenTheStepAllowsItAndDoneEndsWithOne)
{
    RecordingStep *progress = push(QStringLiteral("Progress"));
    progress->canCancel = false;
    begin();
    assistant->cancel();
    // Lets queued events run, so an end that arrived late would show up in the list.
    QTest::qWait(0);
    EXPECT_TRUE(endCodes.isEmpty());
    EXPECT_TRUE(assistant->isVisible());

    progress->canCancel = true;
    assistant->cancel();
    // The callback runs inside cancel(), so the code is there without waiting.
    ASSERT_EQ(endCodes, QList<qint64>{0});
    EXPECT_FALSE(assistant->isVisible());
}

TEST_F(AssistantWindowTest, DoneCallsTheStarterOnceWithOne)
{
    push(QStringLiteral("Finished"));
    begin();
    assistant->done();
    // The sheet marks itself ended at the first finish, so a second one cannot add another 1.
    assistant->done();
    EXPECT_EQ(endCodes, QList<qint64>{1});
}

TEST_F(AssistantWindowTest, FullWindowStepsGiveTheEarlierSizeBack)
{
    push(QStringLiteral("Normal"));
    begin();
    const QSize normal = assistant->size();
    push(QStringLiteral("Review"), QSize(800, 600));
    EXPECT_TRUE(assistant->showingFullWindowView());
    QTRY_VERIFY_WITH_TIMEOUT(assistant->width() >= 800 && assistant->height() >= 600, 10000);
    grab(QStringLiteral("full-window"));
    // The saved size must survive this second full-window step: the sheet goes from its normal
    // size to at least 800 by 600, then 850 by 650, and back to the normal size, not to 800 by
    // 600.
    push(QStringLiteral("Review 2"), QSize(850, 650));
    QTRY_VERIFY_WITH_TIMEOUT(assistant->width() >= 850, 10000);

    push(QStringLiteral("Normal again"));
    EXPECT_FALSE(assistant->showingFullWindowView());
    QTRY_COMPARE_WITH_TIMEOUT(assistant->size(), normal, 10000);
}

TEST_F(AssistantWindowTest, TheIconComesLaterAndGoesAtOnce)
{
    RecordingStep *first = push(QStringLiteral("With icon"));
    begin();
    // The push started a 200 ms timer for the icon, and this check has to come before it fires.
    EXPECT_FALSE(assistant->iconShown()) << "the icon fades in after the step";
    QTRY_VERIFY_WITH_TIMEOUT(assistant->iconShown(), 10000);
    auto step = std::make_unique<RecordingStep>(QStringLiteral("Without icon"));
    step->wantsIcon = false;
    assistant->pushViewController(std::move(step));
    EXPECT_FALSE(assistant->iconShown());
    EXPECT_EQ(first->willLoad, 1);
}

TEST_F(AssistantWindowTest, OnlyCompletingCellsGetTheCompletionEditor)
{
    // Declared before the table, which does not own its delegates or model, so they outlive it.
    QVTAutoCompleteTextFieldCell cell;
    QVTAutoCompleteTextView editor;
    cell.setAutoCompleteTextView(&editor);

    QStandardItemModel model(2, 2);
    QTableView table;
    table.setModel(&model);
    // Only column 1 completes; column 0 falls back to the table's default delegate, which yields
    // no editor.
    table.setItemDelegateForColumn(1, &cell);
    table.setCurrentIndex(model.index(0, 1));
    EXPECT_EQ(QVTAssistantWindowController::windowWillReturnFieldEditor(&table), &editor);
    table.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(QVTAssistantWindowController::windowWillReturnFieldEditor(&table), nullptr);

    QLineEdit field;
    EXPECT_EQ(QVTAssistantWindowController::windowWillReturnFieldEditor(&field), nullptr);
    // Stored as a QObject pointer, the type the lookup reads back before casting it to the cell.
    field.setProperty(QVTAssistantWindowController::kAutoCompleteCellProperty, QVariant::fromValue<QObject *>(&cell));
    EXPECT_EQ(QVTAssistantWindowController::windowWillReturnFieldEditor(&field), &editor);
    EXPECT_EQ(QVTAssistantWindowController::windowWillReturnFieldEditor(nullptr), nullptr);
}

} // namespace
