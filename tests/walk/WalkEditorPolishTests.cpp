// The register's in-place editor on the household book, as a person meets
// it: a long category cut with an ellipsis and whole in its tool tip, and
// the splits opened on the last row shown whole.

#include "WalkHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace editorpolishwalk {

// The household book opened and Checking's register shown.
struct Road
{
    explicit Road(const QString &name) : walk(name) { }

    bool open()
    {
        package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
        if (!copyPackage(knownStatePackage(), package))
            return false;
        walk.start({package});
        window = walk.waitForDocumentWindow(QStringLiteral("Household"));
        if (!window || !Walk::clickSourceListRow(window, QStringLiteral("Checking")))
            return false;
        if (!waitFor([&] { return shownRegister(window) != nullptr; }))
            return false;
        table = shownRegister(window);
        // Settled first: opening may post scheduled transactions that came due.
        int settled = -1;
        waitFor([&] {
            const int now = table->model()->rowCount();
            const bool same = now == settled;
            settled = now;
            pause(300);
            return same;
        }, 10000);
        return table->model()->rowCount() > 0;
    }

    // Drags the scroll bar to its end and clicks the last row, as a person does.
    bool clickLastRow()
    {
        QScrollBar *bar = table->verticalScrollBar();
        bar->setValue(bar->maximum());
        pause(100);
        const int last = table->model()->rowCount() - 1;
        const QRect rect = table->visualRect(table->model()->index(last, 1));
        if (!rect.isValid() || rect.bottom() > table->viewport()->height())
            return false;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(table->viewport()->width() / 2, rect.center().y()));
        pause(200);
        return table->currentIndex().row() == last;
    }

    // Whether the editor shows its Save button, as it does while editing.
    static bool editing(QWidget *window)
    {
        for (auto *save : window->findChildren<QAbstractButton *>(QStringLiteral("saveButton")))
            if (save->isVisible())
                return true;
        return false;
    }

    Walk walk;
    QString package;
    QMainWindow *window = nullptr;
    QTableView *table = nullptr;
};

} // namespace editorpolishwalk

using namespace editorpolishwalk;

// The last row's splits opened by the editor's split button, then by its
// keys: the register scrolls so that the whole editor shows, the split
// table's bottom strip with it, within the register's edge.
TEST(WalkEditorPolishTest, TheSplitsOpenedOnTheLastRowShowWholeInTheRegister)
{
    Road road(QStringLiteral("editor-splits-last-row"));
    ASSERT_TRUE(road.open());
    QWidget *viewport = road.table->viewport();

    const struct
    {
        const char *name;
        void (*open)(QWidget *editor, QToolButton *button);
    } roads[] = {
        {"the split button", [](QWidget *, QToolButton *button) { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Ctrl+Shift+S", [](QWidget *editor, QToolButton *) {
             QLineEdit *payee = editor->findChild<QLineEdit *>(QStringLiteral("payeeField"));
             QTest::mouseClick(payee, Qt::LeftButton);
             pause(50);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    for (const auto &opening : roads) {
        SCOPED_TRACE(opening.name);
        ASSERT_TRUE(road.clickLastRow());
        auto *button = waitForShownChild<QToolButton>(road.window, QStringLiteral("detailsButton"));
        ASSERT_TRUE(button);
        QWidget *editor = button->parentWidget();
        ASSERT_FALSE(button->isChecked());
        const int closedHeight = editor->height();
        opening.open(editor, button);
        pause(300);
        QWidget *frame = waitForShownChild<QWidget>(road.window, QStringLiteral("detailsTableFrame"));
        ASSERT_TRUE(frame) << "the splits did not open";
        ASSERT_GT(editor->height(), closedHeight);
        road.walk.shot(QStringLiteral("splits-last-row"), road.window);

        const QRect shownEditor(editor->mapTo(viewport, QPoint(0, 0)), editor->size());
        const QRect shownFrame(frame->mapTo(viewport, QPoint(0, 0)), frame->size());
        EXPECT_GE(shownEditor.top(), 0);
        EXPECT_LE(shownEditor.bottom(), viewport->rect().bottom()) << "the editor runs below the register's edge";
        EXPECT_LE(shownFrame.bottom(), shownEditor.bottom()) << "the split table runs below the editor";
        EXPECT_LE(shownFrame.bottom(), viewport->rect().bottom()) << "the split table's bottom strip is cut";

        // Closed again by its button, for the next road.
        QTest::mouseClick(button, Qt::LeftButton);
        pause(200);
        EXPECT_FALSE(frame->isVisible());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, 5));
        pause(200);
    }
}

// A category too long for its field, shown on a row not typed in, is cut
// with an ellipsis and shows whole in its tool tip.
TEST(WalkEditorPolishTest, ALongCategoryShowsWholeInItsToolTip)
{
    Road road(QStringLiteral("editor-long-category"));
    ASSERT_TRUE(road.open());
    QLineEdit *category = nullptr;
    QString whole;
    // The first row of the register whose category is too long for its field.
    for (int row = 0; row < road.table->model()->rowCount() && whole.isEmpty(); ++row) {
        road.table->scrollTo(road.table->model()->index(row, 1));
        pause(30);
        const QRect rect = road.table->visualRect(road.table->model()->index(row, 1));
        QTest::mouseClick(road.table->viewport(), Qt::LeftButton, {}, QPoint(road.table->viewport()->width() / 2, rect.center().y()));
        pause(60);
        category = waitForShownChild<QLineEdit>(road.window, QStringLiteral("categoryField"));
        ASSERT_TRUE(category);
        if (category->fontMetrics().horizontalAdvance(category->text()) > category->width())
            whole = category->text();
    }
    ASSERT_FALSE(whole.isEmpty()) << "the book has no category too long for its field";
    road.table->setFocus();
    pause(50);
    ASSERT_FALSE(category->hasFocus());
    road.walk.shot(QStringLiteral("long-category"), road.window);
    EXPECT_EQ(shownToolTipAt(category, category->rect().center()).toStdString(), whole.toStdString());
    // Shown cut, its beginning stays in view: a longer name with the same
    // beginning looks the same, cut at the same place. (Set for the picture
    // only: no keys typed, no edit begun.)
    const QImage cut = category->grab().toImage();
    category->setText(whole + QStringLiteral(" and More"));
    pause(30);
    EXPECT_EQ(category->grab().toImage(), cut) << "the name's end shows, not its beginning";
    EXPECT_FALSE(Road::editing(road.window));
    category->setText(whole);
}
