// Views that turn the delete key into commands, select rows on a right
// click, open menus under buttons, and edit with combo boxes.
#include "KitCTestSupport.h"

#include "cells/ButtonlessComboBoxCell.h"
#include "cells/ColorPickerCell.h"
#include "controls/ActionButton.h"
#include "controls/CornerViewPopupButton.h"
#include "support/QVTMBeep.h"
#include "tables/PersistentColumnsOutlineView.h"
#include "tables/PersistentColumnsTableView.h"
#include "tables/PopUpListTableView.h"
#include "tables/QVTComboBoxPopupEditing.h"
#include "tables/QVTComboBoxPopUpOutlineView.h"
#include "tables/QVTComboBoxPopUpTableView.h"
#include "tables/QVTKeyDownOutlineView.h"
#include "tables/QVTKeyDownTableView.h"
#include "tables/ReconcileTransactionsOutlineView.h"
#include "tables/SecurityIndexTableView.h"
#include "tables/UnreconciledTransactionsOutlineView.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends synthetic key, mouse and context-menu events to item views, buttons and cell delegates,
// then checks the selection, commands, menus and model data that result. Small helpers read a
// view's row selection, set it, and send a key press straight to a widget. Where many views or
// inputs share one expectation, a test loops over a table of cases; the fixtures build a fresh
// model and view for each test. The beep hook outlives a test, so code that installs one must
// clear it before the counter it captures goes away. The popup closer has to be armed before the
// event that opens a menu.
QList<int> selectedRows(const QAbstractItemView &view)
{
    QList<int> rows;
    // selectedRows() reports a row only when all its columns are selected, so a half-selected row
    // would be missing from the result.
    for (const QModelIndex &index : view.selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives rows in the order of its selection ranges; sorting lets callers
    // compare with a plain ascending list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Makes the selection exactly the given rows by clearing first and then adding row by row. The
// current index is left alone, so a test that depends on it must set it separately.
void selectRows(QAbstractItemView &view, const QList<int> &rows)
{
    view.selectionModel()->clearSelection();
    // The Rows flag widens the one index in column 0 to its whole row, which selectedRows() needs
    // in models with several columns.
    for (int row : rows)
        view.selectionModel()->select(view.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Pairs a label for failure messages with a factory, so that views of unrelated classes can run
// through one loop. Each call to make builds a new view that uses the given menu.
struct ViewMaker
{
    const char *name;
    std::function<std::unique_ptr<QAbstractItemView>(QMenu *menu)> make;
};

template<typename View>
ViewMaker maker(const char *name)
{
    return {name, [](QMenu *menu) {
                auto view = std::make_unique<View>();
                // setMenu() is called while the concrete type is still known; the base pointer
                // returned below does not offer it.
                view->setMenu(menu);
                return std::unique_ptr<QAbstractItemView>(std::move(view));
            }};
}

// Runs seven view classes through three clicks, 21 combinations, each with its own menu and view
// so that no selection carries over.
TEST(KitRightClick, SelectsTheClickedRowUnlessItIsSelectedThenShowsTheMenu)
{
    const ViewMaker views[] = {
        maker<PersistentColumnsTableView>("persistent table"),
        maker<PersistentColumnsOutlineView>("persistent outline"),
        maker<QVTKeyDownTableView>("key-down table"),
        maker<QVTKeyDownOutlineView>("key-down outline"),
        maker<QVTComboBoxPopUpTableView>("combo-box table"),
        maker<QVTComboBoxPopUpOutlineView>("combo-box outline"),
        maker<ReconcileTransactionsOutlineView>("reconcile outline"),
    };
    struct Click
    {
        const char *name;
        int row; // -1: below the last row
        // The rows expected to be selected after the click, when rows 0 and 1 were selected before
        // it.
        QList<int> selected;
    };
    // Starting from rows 0 and 1, a click on row 1 keeps both, a click on row 2 leaves only row 2,
    // and a click on empty space changes nothing.
    const Click clicks[] = {
        {"on a selected row", 1, {0, 1}},
        {"on an unselected row", 2, {2}},
        {"below the last row", -1, {0, 1}},
    };
    const auto model = kitcColumnsModel({"A", "B"}, 3);
    for (const ViewMaker &kind : views) {
        for (const Click &click : clicks) {
            // Declared before the view, so the view that was given this menu is destroyed first.
            QMenu menu;
            menu.addAction(QStringLiteral("Delete"));
            auto view = kind.make(&menu);
            view->setModel(model.get());
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->resize(300, 300);
            view->show();
            selectRows(*view, {0, 1});
            // For -1 the point lies 5 pixels above the bottom of the viewport, which is under the
            // last of the three rows in a view 300 pixels high. Other rows are hit in the middle
            // of their first cell.
            const QPoint at = click.row < 0 ? QPoint(20, view->viewport()->height() - 5)
                                            : view->visualRect(model->index(click.row, 0)).center();
            KitCPopupCloser closer;
            // If the view runs the menu modally, sendEvent() does not return until the menu
            // closes, so the closer must be armed beforehand.
            closer.closeNextPopup();
            // The event carries the point twice, in viewport and in global coordinates, and goes
            // to the viewport because that is the widget the mouse hits in a scroll area.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
            EXPECT_EQ(selectedRows(*view), click.selected) << kind.name << ", " << click.name;
            // The menu is expected for all three clicks, including the one that hits no row.
            EXPECT_EQ(closer.shown, &menu) << kind.name << ", " << click.name;
        }
    }
}

// Delivers one key press synchronously to the given widget, whether or not it has the focus or is
// even shown. No release follows, so only press handling is exercised.
void pressKey(QWidget &view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&view, &press);
}

struct KeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // True when the key is expected to send a remove command.
    bool deletes;
};

// Both delete keys count, with or without Shift. The letter and Down are the counterexamples, and
// Down also shows that other keys still reach the table.
const KeyCase kKeyCases[] = {
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, true},
    {"Shift-Backspace", Qt::Key_Backspace, Qt::ShiftModifier, true},
    {"Shift-Delete", Qt::Key_Delete, Qt::ShiftModifier, true},
    {"a letter", Qt::Key_A, Qt::NoModifier, false},
    {"Down", Qt::Key_Down, Qt::NoModifier, false},
};

// First sends each key to two kinds of table that share one target, then checks that a table
// without a usable target stays silent.
TEST(KitDeleteKey, TablesSendRemoveToTheirTarget)
{
    const auto model = kitcColumnsModel({"A"}, 3);
    for (const KeyCase &key : kKeyCases) {
        // A new target for each key starts the count at zero. One remove from each of the two
        // tables makes 2 for a deleting key.
        KitCActionTarget target;
        QVTKeyDownTableView keyDown;
        PersistentColumnsTableView persistent;
        for (QTableView *view : {static_cast<QTableView *>(&keyDown), static_cast<QTableView *>(&persistent)}) {
            view->setModel(model.get());
            // Starting on row 0 leaves Down a row to move to, so a current row of 1 proves that
            // the table handled the key itself.
            view->setCurrentIndex(model->index(0, 0));
        }
        keyDown.setKeyDownTarget(&target);
        persistent.setKeyDownTarget(&target);
        pressKey(keyDown, key.key, key.modifiers);
        pressKey(persistent, key.key, key.modifiers);
        EXPECT_EQ(target.removes, key.deletes ? 2 : 0) << key.name;
        // Keys that delete do not reach the table's own handling (Down moves).
        EXPECT_EQ(keyDown.currentIndex().row(), key.key == Qt::Key_Down ? 1 : 0) << key.name;
    }

    // Unlike the outline tested below, the table does not beep when its delete key leads nowhere.
    int beeps = 0;
    qvtmSetBeepHook([&beeps] { ++beeps; });
    // A plain QObject has no remove command, so this covers a target that is set but cannot
    // answer. The null target follows.
    QObject cannotRemove;
    QVTKeyDownTableView view;
    view.setModel(model.get());
    view.setKeyDownTarget(&cannotRemove);
    pressKey(view, Qt::Key_Backspace);
    view.setKeyDownTarget(nullptr);
    pressKey(view, Qt::Key_Delete);
    EXPECT_EQ(beeps, 0);
    // The hook holds a reference to the local counter and must be gone before the test returns.
    qvtmSetBeepHook({});
}

// An outline with four rows: rows 0 to 2 stand for objects that count their deletions, row 3 for a
// plain QObject that cannot be deleted. Beeps are counted through the global hook.
class KeyDownOutline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvtmSetBeepHook([this] { ++beeps; });
        for (int row = 0; row < 3; ++row) {
            auto *item = new QStandardItem(QStringLiteral("Account %1").arg(row));
            // The model stores only a pointer to the object, under the role through which the
            // outline finds what a row stands for. The object itself stays a member of the
            // fixture.
            item->setData(QVariant::fromValue<QObject *>(&deletable[row]), kQVTRepresentedObjectRole);
            model.appendRow(item);
        }
        auto *plainItem = new QStandardItem(QStringLiteral("Plain"));
        plainItem->setData(QVariant::fromValue<QObject *>(&plain), kQVTRepresentedObjectRole);
        model.appendRow(plainItem);
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    // The hook captures the fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { qvtmSetBeepHook({}); }

    // Deletions for rows 0, 1 and 2 in that order; {1, 0, 1} means that rows 0 and 2 were deleted
    // once each.
    QList<int> deletes() const { return {deletable[0].deletes, deletable[1].deletes, deletable[2].deletes}; }

    int beeps = 0;
    // Members are destroyed in reverse order: the view first, then the model, then the objects the
    // model points to. Keep these declarations in this order.
    KitCDeletableItem deletable[3];
    QObject plain;
    QStandardItemModel model;
    QVTKeyDownOutlineView view;
};

// With a target set, the outline sends it a single command and does not touch the selected
// objects.
TEST_F(KeyDownOutline, TargetGetsDeleteObject)
{
    KitCActionTarget target;
    view.setKeyDownTarget(&target);
    selectRows(view, {0});
    pressKey(view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(target.deleteObjects, 1);
    EXPECT_EQ(deletes(), (QList<int>{0, 0, 0}));
}

TEST_F(KeyDownOutline, WithoutTargetSelectedItemsDeleteThemselves)
{
    selectRows(view, {2, 0});
    // NoUpdate moves the current index to row 2 without disturbing the selection of two rows that
    // was just made.
    view.selectionModel()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::NoUpdate);
    pressKey(view, Qt::Key_Backspace);
    EXPECT_EQ(deletes(), (QList<int>{1, 0, 1}));
    EXPECT_TRUE(view.selectedObjectCanDelete());
    EXPECT_EQ(beeps, 0);
}

// Covers both ways to have nothing to delete: an empty selection, and a selected object that
// offers no deletion. The beep count runs on from 1 to 2.
TEST_F(KeyDownOutline, BeepsWhenNothingCanBeDeleted)
{
    pressKey(view, Qt::Key_Delete); // nothing selected
    EXPECT_EQ(beeps, 1);
    selectRows(view, {3});
    view.selectionModel()->setCurrentIndex(model.index(3, 0), QItemSelectionModel::NoUpdate);
    pressKey(view, Qt::Key_Delete);
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(view.selectedObjectCanDelete());
    EXPECT_EQ(deletes(), (QList<int>{0, 0, 0}));
}

TEST(KitSecurityIndexTable, StartsWithoutSelection)
{
    const auto model = kitcColumnsModel({"symbol"}, 3);
    SecurityIndexTableView view;
    view.setModel(model.get());
    // Gives awakeFromNib() a selection and a current index to clear; without this the checks would
    // pass on an untouched table.
    view.selectRow(1);
    view.awakeFromNib();
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(view.currentIndex().isValid());
}

// Presses each button and checks which menu opens, where it opens, and that the button looks
// pressed exactly as long as the menu is up.
TEST(KitMenuButtons, OpenTheirMenuUnderTheLeftEdgeWhilePressed)
{
    QWidget window;
    window.setGeometry(40, 40, 300, 200);
    QMenu own;
    own.addAction(QStringLiteral("Own"));
    QMenu mini;
    mini.addAction(QStringLiteral("Mini"));
    ActionButton action(&window);
    action.setGeometry(30, 20, 60, 24);
    action.setActionMenu(&own);
    CornerViewPopupButton corner(&window);
    corner.setGeometry(120, 20, 16, 16);
    corner.setActionMenu(&own);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Press
    {
        const char *name;
        ActionButton *button;
        QMenu *mini;
        // The press point in the button's own coordinates. It varies between cases to show that
        // the menu's position does not follow the mouse.
        QPoint at;
        QMenu *shown;
    };
    // The corner button falls back to its ordinary menu when the mini menu is null and prefers the
    // mini menu when there is one.
    const Press presses[] = {
        {"action button", &action, nullptr, QPoint(50, 10), &own},
        {"corner without mini menu", &corner, nullptr, QPoint(8, 8), &own},
        {"corner with mini menu", &corner, &mini, QPoint(2, 12), &mini},
    };
    for (const Press &press : presses) {
        corner.setMiniMenu(press.mini);
        KitCPopupCloser closer;
        bool downWhileOpen = false;
        // Fires while mousePress() is still held up by the open menu, and so sees the button in
        // its pressed state. It has to be queued before the press.
        QTimer::singleShot(20, [&] { downWhileOpen = press.button->isDown(); });
        closer.closeNextPopup();
        QTest::mousePress(press.button, Qt::LeftButton, Qt::NoModifier, press.at);
        EXPECT_EQ(closer.shown, press.shown) << press.name;
        // The menu opens 4 pixels below the button at its left edge: (0, 28) for the 24 pixel high
        // action button, (0, 20) for the 16 pixel high corner button.
        EXPECT_EQ(closer.position, press.button->mapToGlobal(QPoint(0, press.button->height() + 4))) << press.name;
        EXPECT_TRUE(downWhileOpen) << press.name;
        EXPECT_FALSE(press.button->isDown()) << press.name;
    }

    action.setEnabled(false);
    KitCPopupCloser closer;
    closer.closeNextPopup();
    QTest::mousePress(&action, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Leaves time for a menu that opens late, so the null check below does not pass merely because
    // it came too early.
    QTest::qWait(80);
    EXPECT_EQ(closer.shown, nullptr);
    EXPECT_FALSE(action.isDown());
}

TEST(KitColorPickerCell, DrawsASwatchAndOpensThePanelOnlyForClicksInside)
{
    QStandardItemModel model(1, 1);
    // The swatch takes its colour from the foreground role, not from the displayed text.
    model.setData(model.index(0, 0), QColor(200, 30, 40), Qt::ForegroundRole);
    QWidget well;
    QWidget *opened = nullptr;
    int opens = 0;
    ColorPickerCell cell;
    cell.setColorWell(&well);
    cell.setColorPanelOpener([&](QWidget *colorWell) {
        opened = colorWell;
        ++opens;
    });

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 20);
    QImage image(40, 20, QImage::Format_ARGB32);
    // The white ground makes the rounding visible: the centre pixel must take the swatch colour
    // while the corner pixel stays white.
    image.fill(Qt::white);
    QPainter painter(&image);
    cell.paint(&painter, option, model.index(0, 0));
    painter.end();
    EXPECT_EQ(image.pixelColor(20, 10), QColor(200, 30, 40));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)); // rounded corner

    // x = 60 lies to the right of the 40 pixel wide cell, so the opener must not run.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(60, 10), QPointF(60, 10), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    cell.editorEvent(&outside, &model, option, model.index(0, 0));
    EXPECT_EQ(opens, 0);
    QMouseEvent inside(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    EXPECT_TRUE(cell.editorEvent(&inside, &model, option, model.index(0, 0)));
    EXPECT_EQ(opens, 1);
    // The opener receives the very well that was set on the cell.
    EXPECT_EQ(opened, &well);
}

// A cell whose value is "detailed" gets no editor at all, while an ordinary category gets a
// frameless, editable combo box holding the two items.
TEST(KitButtonlessComboBoxCell, RefusesEditingTheSplitMarker)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("detailed"));
    model.setData(model.index(1, 0), QStringLiteral("Groceries"));
    ButtonlessComboBoxCell cell;
    cell.setItems({QStringLiteral("Groceries"), QStringLiteral("Rent")});
    QWidget parent;
    EXPECT_EQ(cell.createEditor(&parent, {}, model.index(0, 0)), nullptr);
    auto *editor = qobject_cast<QComboBox *>(cell.createEditor(&parent, {}, model.index(1, 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEditable());
    EXPECT_FALSE(editor->hasFrame());
    EXPECT_EQ(editor->count(), 2);
}

// A table or outline editing categories with a combo box.
class ComboBoxPopupEditing : public ::testing::TestWithParam<int>
{
protected:
    // Parameter 0 builds the table, anything else the outline. The window must be active before a
    // test starts, because the tests check focus and send keys to an open list.
    void SetUp() override
    {
        model = kitcColumnsModel({"category", "memo"}, 2);
        if (GetParam() == 0)
            view = std::make_unique<QVTComboBoxPopUpTableView>();
        else
            view = std::make_unique<QVTComboBoxPopUpOutlineView>();
        cell.setItems({QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Travel")});
        view->setItemDelegateForColumn(0, &cell);
        view->setModel(model.get());
        view->resize(400, 200);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // Opens the editor on the first row's category, its list showing with
    // "Travel" highlighted.
    QComboBox *openListOnTravel()
    {
        view->setCurrentIndex(model->index(0, 0));
        view->edit(model->index(0, 0));
        // The view creates its editors as children of the viewport, so the open one can be found
        // there.
        auto editors = view->viewport()->findChildren<QComboBox *>();
        if (editors.isEmpty())
            return nullptr;
        QComboBox *editor = editors.constFirst();
        editor->showPopup();
        // Moves only the highlight, to row 2 of Food, Rent, Travel. Nothing is chosen yet, and the
        // edit field keeps its old text.
        editor->view()->setCurrentIndex(editor->model()->index(2, 0));
        return editor;
    }

    // Tests visibility and not mere existence, because a view hides a closed editor at once but
    // deletes it later through the event loop.
    bool editorOpen() const
    {
        for (QComboBox *editor : view->viewport()->findChildren<QComboBox *>()) {
            if (editor->isVisible())
                return true;
        }
        return false;
    }

    // The view does not own its delegate. Declared first, the cell is destroyed last and outlives
    // the view that uses it.
    ButtonlessComboBoxCell cell;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QAbstractItemView> view;
};

TEST_P(ComboBoxPopupEditing, ReturnStoresTheHighlightedEntryAndKeepsRowAndFocus)
{
    QComboBox *editor = openListOnTravel();
    ASSERT_NE(editor, nullptr);
    // Proves that highlighting alone did not change the field, so the "Travel" stored below can
    // only have come from the list.
    ASSERT_EQ(editor->currentText(), QStringLiteral("category0")); // the field's own text
    // The key goes to the list, which has the keyboard while it is open, and not to the combo box.
    pressKey(*editor->view(), Qt::Key_Return);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Travel"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editorOpen(); }));
    EXPECT_EQ(view->currentIndex(), model->index(0, 0));
    EXPECT_TRUE(view->hasFocus());
}

TEST_P(ComboBoxPopupEditing, TabStoresTheHighlightedEntryAndMovesOn)
{
    QComboBox *editor = openListOnTravel();
    ASSERT_NE(editor, nullptr);
    pressKey(*editor->view(), Qt::Key_Tab);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Travel"));
    // The next cell as the view orders them: right in a table, down in an outline.
    const QModelIndex next = GetParam() == 0 ? model->index(0, 1) : model->index(1, 0);
    // The move to the next cell may happen only after the event loop has run, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentIndex() == next; }));
    // The next cell's editor is open.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        // In the outline the next editor is another combo box; in the table it is the line edit of
        // the memo column. Searching direct children only keeps out the line edit inside a combo
        // box.
        return editorOpen() || !view->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly).isEmpty();
    }));
}

// "Travel" was highlighted before the list closed, yet the extraction must return false and leave
// the stored category as it was.
TEST_P(ComboBoxPopupEditing, NothingIsTakenFromAClosedList)
{
    QComboBox *editor = openListOnTravel();
    ASSERT_NE(editor, nullptr);
    editor->hidePopup();
    EXPECT_FALSE(QVTComboBoxPopupEditing::extractValueFromComboBoxPopupList(*view, model->index(0, 0)));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("category0"));
}

// Runs every test of the fixture twice, with 0 for the table and 1 for the outline.
INSTANTIATE_TEST_SUITE_P(TableAndOutline, ComboBoxPopupEditing, ::testing::Values(0, 1));

TEST(KitReconcileOutline, ColumnRulesFollowTheColumnsPresent)
{
    // The lists below hold positions in this order: account is 0, type 2, checkNumber 4, date 7
    // and category 8.
    const auto model = kitcColumnsModel({"account", "image", "type", "payee", "checkNumber", "amount", "note", "date",
                                         "category"});
    ReconcileTransactionsOutlineView view;
    view.setModel(model.get());
    view.awakeFromNib();
    EXPECT_EQ(view.nonEditables(), (QList<int>{0})); // no balance column: the list ends there
    EXPECT_EQ(view.canEditLineItemWithoutChildren(), (QList<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(view.canEditLineItemChild(), (QList<int>{3, 5, 8}));
    // The comparison depends on order: date (7) comes before note (6) here, unlike in the lists
    // above.
    EXPECT_EQ(view.canEditLineItemWithChildren(), (QList<int>{2, 3, 4, 5, 7, 6}));

    // The second argument decides for the check number column (4), while payee (3) can be edited
    // even when it is false.
    EXPECT_FALSE(view.canEditColumn(4, false));
    EXPECT_TRUE(view.canEditColumn(4, true));
    EXPECT_TRUE(view.canEditColumn(3, false));

    // In row 0 only account and image are locked; columns 2 to 8 can be edited.
    for (int column = 0; column < model->columnCount(); ++column)
        model->item(0, column)->setEditable(column < 2 ? false : true);
    // Only columns to the right of the current one count. From column 8, the last, there is none,
    // although column 8 itself is editable; from column 7 there is still column 8.
    view.setCurrentIndex(model->index(0, 8));
    EXPECT_FALSE(view.editableColumnAvailable());
    view.setCurrentIndex(model->index(0, 7));
    EXPECT_TRUE(view.editableColumnAvailable());
    for (int column = 8; column >= 0; --column)
        model->item(0, column)->setEditable(false);
    view.setCurrentIndex(model->index(0, 0));
    EXPECT_FALSE(view.editableColumnAvailable());

    // Each class supplies its own default ending for the name. Setting an autosave name, as done
    // below with "Open", replaces that ending.
    EXPECT_EQ(view.persistentColumnsAutosaveName(), QStringLiteral("QVTTableView Persistent Columns Regular Trans"));
    UnreconciledTransactionsOutlineView unreconciled;
    EXPECT_EQ(unreconciled.persistentColumnsAutosaveName(),
              QStringLiteral("QVTTableView Persistent Columns Unreconciled Trans"));
    unreconciled.setAutosaveName(QStringLiteral("Open"));
    EXPECT_EQ(unreconciled.persistentColumnsAutosaveName(), QStringLiteral("QVTTableView Persistent Columns Open"));
}

// The callback must run for Return, Enter, Tab and a click, but not while the arrow keys move
// through the list.
TEST(KitPopUpListTable, ReportsChoicesButNotArrowMoves)
{
    const auto model = kitcColumnsModel({"payee"}, 4);
    PopUpListTableView list;
    list.setModel(model.get());
    list.resize(200, 200);
    list.show();
    QList<int> reported;
    list.setUserSelectedRow([&reported](int row, const QInputEvent &) { reported.append(row); });

    // No row has been selected yet, so this choice is reported as -1.
    pressKey(list, Qt::Key_Return);
    list.selectRow(0);
    pressKey(list, Qt::Key_Down);
    pressKey(list, Qt::Key_Down);
    EXPECT_TRUE(reported == QList<int>{-1});
    pressKey(list, Qt::Key_Return);
    pressKey(list, Qt::Key_Enter);
    pressKey(list, Qt::Key_Tab);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualRect(model->index(3, 0)).center());
    // Two Downs from row 0 led to row 2, which Return, Enter and Tab each report once; the click
    // adds row 3.
    EXPECT_EQ(reported, (QList<int>{-1, 2, 2, 2, 3}));
}

} // namespace
