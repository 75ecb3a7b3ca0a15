/*
 * Exercises the commands that restructure the tree: drag and drop, combining, deleting, removing
 * colours and creating categories. Most tests select categories, run a command, answer whatever
 * sheet appears and then compare the reopened file with the expected full names. The commands work
 * on the selection in outline order, which decides the target of a combine and the order of the
 * budget questions. The fixture's tree has six categories, so the expected counts start from six.
 */
#include "CategoriesViewTestSupport.h"

#include "QVTDeleteCategoryOptionsWindowController.h"
#include "QVTResponder.h"
#include "NewCategoryController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QMimeData>

namespace {

// Adds drag and drop without a mouse: the model packs the rows and takes them back through its own
// MIME functions.
class CategoryCommandsViewTest : public CategoriesViewTest
{
protected:
    // What dragging the categories' rows puts on the pasteboard.
    std::unique_ptr<QMimeData> dragData(const QList<QVTCategory *> &categories)
    {
        // The data is packed in the order given here, which need not be the outline's order.
        QModelIndexList rows;
        for (const QVTCategory *category : categories)
            rows.append(model()->indexForCategory(category));
        return std::unique_ptr<QMimeData>(model()->mimeData(rows));
    }

    // Row -1 means a drop on the item itself, not between its children. A null `onto` stands for
    // the empty space below the rows, which is the top level.
    bool drop(const QList<QVTCategory *> &categories, const QVTCategory *onto)
    {
        const auto data = dragData(categories);
        return data && model()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, model()->indexForCategory(onto));
    }

    // Finds the options sheet by its type; null means that no such sheet is showing, which some
    // tests expect.
    QVTDeleteCategoryOptionsWindowController *optionsSheet() const
    {
        for (auto *sheet : window.findChildren<QVTDeleteCategoryOptionsWindowController *>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
};

// Both the category itself and a grandchild are tried, as either would turn the branch into a
// loop. The same error code is expected for the two cases.
TEST_F(CategoryCommandsViewTest, ADropOnItselfOrADescendantShowsTheModelsErrorAndMovesNothing)
{
    showView();
    EXPECT_FALSE(drop({food}, food));
    EXPECT_FALSE(drop({food}, lunch));
    ASSERT_EQ(presented.errors.size(), 2);
    EXPECT_EQ(presented.errors.at(0).code(), 3);
    EXPECT_EQ(presented.errors.at(1).code(), 3);
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Food:Dining:Lunch"));
}

TEST_F(CategoryCommandsViewTest, ADropOnEmptySpaceGoesTopLevelAndOfTwoTheClashingOneStays)
{
    showView();
    // Creates a top-level Fuel next to the existing Auto:Fuel; it causes no trouble until the
    // other one is dropped at the top level.
    cat("Fuel");
    settle();
    EXPECT_TRUE(drop({lunch}, nullptr));
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Lunch"));
    // Two categories with different parents move in one drop.
    EXPECT_TRUE(drop({fuel, dining}, salary));
    EXPECT_EQ(dining->fullName(), QStringLiteral("Salary:Dining"));
    EXPECT_EQ(fuel->fullName(), QStringLiteral("Salary:Fuel"));
    EXPECT_TRUE(presented.errors.isEmpty());
    settle();
    // Fuel now sits under Salary, and moving it up would put two categories of that name side by
    // side. The code differs from the one for a drop onto a descendant.
    EXPECT_FALSE(drop({fuel}, nullptr)) << "a top-level Fuel exists";
    ASSERT_EQ(presented.errors.size(), 1);
    EXPECT_EQ(presented.errors.first().code(), 2);
    saveDocument();
    EXPECT_EQ(allFullNames(*reopen()), QStringList({"Auto", "Food", "Fuel", "Lunch", "Salary", "Salary:Dining",
                                                   "Salary:Fuel"}));
}

// Checks the origin of a drag twice: through validateDrop() with an explicit source, then through
// real events sent to the viewport.
TEST_F(CategoryCommandsViewTest, OnlyCategoriesDraggedInThisOutlineAreTaken)
{
    showView();
    const auto data = dragData({dining});
    ASSERT_TRUE(data);
    EXPECT_EQ(outline()->validateDrop(data.get(), outline()), Qt::MoveAction);
    EXPECT_EQ(outline()->validateDrop(data.get(), nullptr), Qt::IgnoreAction) << "another application";
    QTreeView other;
    EXPECT_EQ(outline()->validateDrop(data.get(), &other), Qt::IgnoreAction) << "another outline";
    QMimeData text;
    text.setText(QStringLiteral("Dining"));
    EXPECT_EQ(outline()->validateDrop(&text, outline()), Qt::IgnoreAction);

    // A drag from outside this outline is refused by the view itself.
    const QPoint onFood = outline()->visualRect(model()->indexForCategory(food)).center();
    // An event built by hand belongs to no running drag, so it carries no source widget, just as a
    // drag from another application would.
    QDragMoveEvent move(onFood, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(outline()->viewport(), &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent dropEvent(QPointF(onFood), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(outline()->viewport(), &dropEvent);
    // Had the drop been taken, Dining would have been moved or reported; its path is unchanged.
    EXPECT_EQ(dining->fullName(), QStringLiteral("Food:Dining"));

    // Ids that name no category of this document are skipped.
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(kCategoryIdPasteBoardMimeType), QByteArray("not an archive"));
    // Data of the right type but with unreadable content yields no categories, so the drop reports
    // that it did nothing.
    EXPECT_FALSE(model()->dropMimeData(&foreign, Qt::MoveAction, -1, 0, QModelIndex()));
    EXPECT_EQ(model()->mimeData({}), nullptr) << "nothing to drag";
}

// The target is the last category in outline order, not in the order of selection: Dining stands
// above Salary, so Salary survives although it is named first below.
TEST_F(CategoryCommandsViewTest, CombiningTheSelectionBooksOntoTheLastAndCombiningOneOnlyRenames)
{
    book(checking, dayAt(2026, 2, 1), "-10", dining);
    book(checking, dayAt(2026, 2, 2), "-15", salary);
    saveDocument();
    showView();
    controller->selectCategories({salary, dining});
    controller->combine();
    // The save is made here because combining leaves it to the caller.
    saveDocument();
    auto reopened = reopen();
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel", "Food", "Lunch", "Salary - combined"}))
        << "Dining went into Salary, its child to the top level";
    // One line item was its own and one came from Dining.
    EXPECT_EQ(reopened->categoryForFullName(QStringLiteral("Salary - combined"))->orderedLineItems().size(), 2);

    settle();
    controller->selectCategories({fuel});
    // With one category there is nothing to merge, so just the suffix is added and the parent
    // stays.
    controller->combine();
    EXPECT_EQ(fuel->fullName(), QStringLiteral("Auto:Fuel - combined"));
}

// Deleting Food takes Dining and Lunch along, which leaves three of the six. This differs from
// combining, where the children of a merged category survive at the top level.
TEST_F(CategoryCommandsViewTest, DeletingWithoutLineItemsOrBudgetsHappensAtOnceAndIsSaved)
{
    showView();
    controller->selectCategories({food});
    controller->deleteCategory();
    EXPECT_EQ(optionsSheet(), nullptr);
    EXPECT_EQ(sheet(QStringLiteral("categoryInUseByBudgetAlert")), nullptr);
    EXPECT_EQ(allFullNames(*reopen()), QStringList({"Auto", "Auto:Fuel", "Salary"}));
}

TEST_F(CategoryCommandsViewTest, ABudgetedCategoryAsksFirstAndOkRemovesItsBudgetItems)
{
    // Makes the budget item before the view is shown, so that the warning has something to find.
    budget(dining);
    saveDocument();
    showView();
    controller->selectCategories({dining});
    controller->deleteCategory();
    QMessageBox *alert = sheet(QStringLiteral("categoryInUseByBudgetAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Category In Use By Budget"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("One or more of the selected categories appears on a budget.  "
                                                       "Deleting these categories will remove them from your budgets."));
    answer(alert, QStringLiteral("Cancel"));
    // Cancel leaves the file as it was, with all six categories.
    EXPECT_EQ(allFullNames(*reopen()).size(), 6);

    controller->deleteCategory();
    answer(sheet(QStringLiteral("categoryInUseByBudgetAlert")), QStringLiteral("OK"));
    auto reopened = reopen();
    // Dining is gone together with its child Lunch, so four remain.
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel", "Food", "Salary"}));
    EXPECT_EQ(budgetItemCount(*reopened), 0);
}

// Replaces the budget lookup with a function that records its calls. Fuel comes before Salary in
// the outline and answers true, so Salary is never asked.
TEST_F(CategoryCommandsViewTest, TheBudgetTestCanBeHandedIn)
{
    showView();
    QList<const QVTCategory *> asked;
    controller->setCategoryBudgetTest([&](const QVTCategory *category) {
        asked.append(category);
        return category == fuel;
    });
    controller->selectCategories({salary, fuel});
    controller->deleteCategory();
    EXPECT_EQ(asked, QList<const QVTCategory *>({fuel})) << "the first budgeted one settles it";
    EXPECT_TRUE(sheet(QStringLiteral("categoryInUseByBudgetAlert")));
}

// Books one line item on the selected root and one two levels below it, so the result shows
// whether the whole branch is moved or just the root's own entries.
TEST_F(CategoryCommandsViewTest, TheOptionsSheetMovesTheTransactionsOfTheDescendantsToo)
{
    book(checking, dayAt(2026, 2, 1), "-10", food);
    book(checking, dayAt(2026, 2, 2), "-20", lunch);
    saveDocument();
    showView();
    controller->selectCategories({food});
    controller->deleteCategory();
    QVTDeleteCategoryOptionsWindowController *options = optionsSheet();
    ASSERT_TRUE(options);
    // Categories about to be deleted are no valid target: six less Food, Dining and Lunch leaves
    // these three.
    EXPECT_EQ(fullNames(options->categories()), QStringList({"Auto", "Auto:Fuel", "Salary"}));
    // Salary, here the last of the three, is preselected; the test picks another below to show
    // that the choice counts.
    EXPECT_EQ(options->transferCategory(), salary);
    EXPECT_TRUE(options->moveTransactionsOnDelete());

    options->cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(allFullNames(*reopen()).size(), 6) << "cancel changes nothing";

    controller->deleteCategory();
    // The pointer is fetched again because the second command raises its own sheet.
    options = optionsSheet();
    ASSERT_TRUE(options);
    options->setTransferCategory(fuel);
    options->findChild<QAbstractButton *>(QStringLiteral("deleteButton"))->click();
    QCoreApplication::processEvents();
    auto reopened = reopen();
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel", "Salary"}));
    // Both entries arrived, the one from Food and the one from Lunch.
    EXPECT_EQ(reopened->categoryForFullName(QStringLiteral("Auto:Fuel"))->orderedLineItems().size(), 2);
    EXPECT_TRUE(reopened->orderedUncategoirzedLineItems().isEmpty());
}

// The selection covers every branch and names Lunch as well as its ancestor Food, so the overlap
// must do no harm. With no category left as a target, moving is off and the entry outlives its
// category without one.
TEST_F(CategoryCommandsViewTest, DeletingEveryCategoryOffersNoTargetAndLeavesTheLineItemsUncategorised)
{
    book(checking, dayAt(2026, 2, 1), "-10", lunch);
    saveDocument();
    showView();
    controller->selectCategories({food, auto_, salary, lunch});
    controller->deleteCategory();
    QVTDeleteCategoryOptionsWindowController *options = optionsSheet();
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->categories().isEmpty());
    EXPECT_FALSE(options->moveTransactionsOnDelete());
    options->deleteCategory();
    QCoreApplication::processEvents();
    auto reopened = reopen();
    EXPECT_TRUE(allFullNames(*reopened).isEmpty());
    EXPECT_EQ(reopened->orderedUncategoirzedLineItems().size(), 1);
}

TEST_F(CategoryCommandsViewTest, RemovingColoursClearsTheSubtreeAndPresentsAFailedSave)
{
    // Sets a colour on Food alone, while Salary outside the branch serves as the control.
    food->setColor(QColor(Qt::red));
    salary->setColor(QColor(Qt::blue));
    saveDocument();
    showView();
    controller->selectCategories({food});
    controller->removeColors();
    EXPECT_TRUE(presented.errors.isEmpty());
    {
        auto reopened = reopen();
        // An invalid colour means that none is set. Reading it from the reopened file shows that
        // the command saved by itself.
        EXPECT_FALSE(reopened->categoryForFullName(QStringLiteral("Food:Dining:Lunch"))->color().isValid());
        EXPECT_EQ(reopened->categoryForFullName(QStringLiteral("Salary"))->color(), QColor(Qt::blue));
    }

    // A sibling renamed to a taken name makes the document's save fail.
    fuel->setName(QStringLiteral("Food"));
    // The setter does not check names, unlike the validation that precedes it when categories are
    // moved, so the clash with the top-level Food first shows up at the save.
    fuel->setParentCategory(nullptr);
    controller->selectCategories({salary});
    controller->removeColors();
    EXPECT_EQ(presented.errors.size(), 1);
}

// The child command takes its parent from the selection, or the top level when nothing is
// selected. Each sheet is ended before the next is opened, and its controller is released once
// events have run.
TEST_F(CategoryCommandsViewTest, NewCategorySheetsGetTheirParentFromTheSelection)
{
    showView();
    controller->makeNewChildCategory();
    ASSERT_TRUE(controller->newCategoryController());
    EXPECT_EQ(controller->newCategoryController()->parentCategory(), nullptr) << "nothing selected: top level";
    controller->newCategoryController()->endSheet(QVTSheetController::kCancelTag);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->newCategoryController(), nullptr) << "each sheet is dropped after use";

    controller->selectCategories({dining});
    controller->makeNewChildCategory();
    NewCategoryController *sheetController = controller->newCategoryController();
    ASSERT_TRUE(sheetController);
    EXPECT_EQ(sheetController->parentCategory(), dining);
    sheetController->nameField()->setText(QStringLiteral("Dinner"));
    sheetController->endSheet(QVTSheetController::kOKTag);
    // The new category has to reach the outline model before its index can be looked up.
    settle();
    EXPECT_TRUE(model()->indexForCategory(package->categoryForFullName(QStringLiteral("Food:Dining:Dinner"))).isValid());

    // This command offers the top level, whereas the child command above took Dining as the
    // parent.
    controller->makeNewCategory();
    ASSERT_TRUE(controller->newCategoryController());
    EXPECT_EQ(controller->newCategoryController()->parentCategory(), nullptr);
}

// Menu commands reach the view by their action names. Responding to a name and being able to run
// it now are separate questions, so both are tested.
TEST_F(CategoryCommandsViewTest, CommandsTravelTheResponderChain)
{
    showView();
    QWidget *view = controller->view();
    auto *responder = dynamic_cast<QVTResponder *>(view);
    ASSERT_TRUE(responder);
    EXPECT_TRUE(responder->respondsToAction(QStringLiteral("combine:")));
    EXPECT_FALSE(responder->respondsToAction(QStringLiteral("copy:")));
    EXPECT_FALSE(responder->validateAction(QStringLiteral("deleteCategory:"), false)) << "nothing selected";
    controller->selectCategories({salary});
    EXPECT_TRUE(responder->validateAction(QStringLiteral("deleteCategory:"), false));
    // The action is known but not available, since nothing has been edited.
    EXPECT_FALSE(responder->validateAction(QStringLiteral("save:"), false));
    responder->performAction(QStringLiteral("deleteCategory:"), nullptr);
    // Salary has neither line items nor budget entries, so it is deleted without a question: six
    // less one.
    EXPECT_EQ(allFullNames(*reopen()).size(), 5);
}

} // namespace
