/*
 * Drives the categories view through its outline, search, edit pane and sheets, and checks the
 * results both on the live document and on a copy read back from disk. The pane edits a
 * scratch-pad copy of the selected category, so the tests compare three states: the fields, the
 * document's object and the saved file. Saving carries the copy's values to the document; a
 * refused or discarded edit puts the document's values back into the pane. Tests that change the
 * document behind the view's back call settle() before they look at the view again.
 */
#include "CategoriesViewTestSupport.h"

#include "QVTCategoryColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The root order is by name, not by creation: the fixture makes Food before Auto. The search
// ignores case, as "N" finds the small n in Dining and Lunch, and it lists hits from different
// levels side by side.
TEST_F(CategoriesViewTest, TheOutlineShowsTheTreeAndASearchShowsMatchesOfAnyDepthAsRoots)
{
    showView();
    EXPECT_EQ(fullNames(controller->visibleTopLevelCategories()), QStringList({"Auto", "Food", "Salary"}));
    const QModelIndex foodRow = model()->indexForCategory(food);
    ASSERT_EQ(model()->rowCount(foodRow), 1);
    // The inner index is Dining, the only child of Food; its first row is Lunch.
    EXPECT_EQ(model()->categoryForIndex(model()->index(0, 0, model()->index(0, 0, foodRow))), lunch);

    controller->setSearchString(QStringLiteral("N"));
    EXPECT_EQ(fullNames(controller->visibleTopLevelCategories()), QStringList({"Food:Dining", "Food:Dining:Lunch"}));
    EXPECT_EQ(model()->rowCount(), 2);
    // Lunch therefore appears twice during the search, as a root of its own and as the child of
    // Dining.
    EXPECT_EQ(model()->rowCount(model()->index(0, 0)), 1) << "a root still shows its children";
    EXPECT_EQ(controller->searchString(), QStringLiteral("N"));

    // An empty search brings back the real top level.
    controller->setSearchString(QString());
    EXPECT_EQ(fullNames(controller->visibleTopLevelCategories()), QStringList({"Auto", "Food", "Salary"}));
}

// With one category selected the pane works on a copy that has the same unique ID but lives in the
// scratch pad's own context. With none or several selected there is no copy, and the name field is
// disabled for several.
TEST_F(CategoriesViewTest, OnlyASingleSelectionCanBeEdited)
{
    showView();
    click(dining);
    QVTCategory *copy = controller->scratchPadCategory();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->managedObjectContext(), controller->scratchPadAccountsPackage()->managedObjectContext());
    EXPECT_EQ(copy->uniqueID(), dining->uniqueID());
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Dining"));
    EXPECT_TRUE(controller->nameField()->isEnabled());

    click(fuel, Qt::ControlModifier);
    // Dining was clicked first, yet Fuel leads the list because Auto's rows stand above Food's.
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({fuel, dining})) << "in outline order";
    EXPECT_EQ(controller->scratchPadCategory(), nullptr);
    EXPECT_FALSE(controller->nameField()->isEnabled());
    EXPECT_FALSE(controller->edited());

    // Save with several selected copies nothing, not even empty values.
    controller->nameField()->setText(QString());
    mirvo::Error error;
    // Having nothing to save counts as success, not as an error.
    EXPECT_TRUE(controller->saveCategory(&error));
    EXPECT_EQ(fuel->name(), QStringLiteral("Fuel"));
    EXPECT_EQ(fuel->fullName(), QStringLiteral("Auto:Fuel"));

    controller->selectCategories({});
    EXPECT_EQ(controller->scratchPadCategory(), nullptr);
    EXPECT_TRUE(controller->selectedCategoryImage().isNull());
}

// Follows one save from the pane to the file: a new name, a colour and a cleared tax flag on Food,
// with the colour checked again two levels further down.
TEST_F(CategoriesViewTest, SavingCopiesThePaneOntoTheDocumentAndHandsTaxFlagAndColourDown)
{
    showView();
    food->setTaxCode(QStringLiteral("N521"));
    food->setTaxable(true);
    // The category starts out taxable with a code, so the click on the box below switches the flag
    // off.
    saveDocument();
    click(food);
    ASSERT_FALSE(controller->buttonView()->isVisible());
    typeName(QStringLiteral("Groceries"));
    EXPECT_TRUE(controller->edited());
    EXPECT_TRUE(controller->buttonView()->isVisible()) << "the strip slides in while edited";
    EXPECT_EQ(food->name(), QStringLiteral("Food")) << "edits stay on the copy until saved";
    controller->colorWell()->chooseColor(QColor(Qt::darkGreen));
    controller->taxableBox()->click();
    EXPECT_FALSE(controller->taxCodePopUp()->isEnabled());
    QTest::qWait(250); // the strip's slide
    saveScreenshot(&window, QStringLiteral("categories"));

    // Clicks the strip's own button, which tests its connection to the save as well.
    controller->buttonView()->findChild<QAbstractButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(controller->edited());
    EXPECT_FALSE(controller->buttonView()->isVisible());
    EXPECT_TRUE(presented.errors.isEmpty());
    EXPECT_TRUE(controller->scratchPadCategory()->taxCode().isEmpty()) << "tax flag off clears the copy's code";

    auto reopened = reopen();
    // Looked up by the new name in the reopened file, so the lookup alone proves that the rename
    // was stored.
    QVTCategory *saved = reopened->categoryForFullName(QStringLiteral("Groceries"));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->taxable());
    EXPECT_TRUE(saved->taxCode().isEmpty());
    EXPECT_EQ(saved->color(), QColor(Qt::darkGreen));
    // Renaming the root changes the full names below it: Food:Dining:Lunch is now found as
    // Groceries:Dining:Lunch.
    QVTCategory *deepest = reopened->categoryForFullName(QStringLiteral("Groceries:Dining:Lunch"));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->color(), QColor(Qt::darkGreen));

    // A later save of the name alone hands the tax flag down again.
    lunch->setTaxable(true);
    saveDocument();
    // The view has to take in the direct change to Lunch before Food is edited again.
    settle();
    click(food);
    typeName(QStringLiteral("Food"));
    controller->save();
    EXPECT_FALSE(reopen()->categoryForFullName(QStringLiteral("Food:Dining:Lunch"))->taxable());
}

// Goes through the three answers in turn. After each one the selection is still the edited
// category, so the click that raised the question is not carried out later.
TEST_F(CategoriesViewTest, ClickingAnotherCategoryWithEditsKeepsTheSelectionAndAsksToSave)
{
    showView();
    click(dining);
    typeName(QStringLiteral("Eating Out"));
    click(fuel);
    // The outline turned down the new selection before the question was even answered.
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({dining}));
    QMessageBox *ask = sheet(QStringLiteral("saveChangesSheet"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), QStringLiteral("Save Changes"));
    EXPECT_EQ(ask->informativeText(), QStringLiteral("Would you like to save the changes to this category?"));
    answer(ask, QStringLiteral("Cancel"));
    EXPECT_TRUE(controller->edited());
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Eating Out"));
    QCoreApplication::processEvents();
    // Selects by keyboard, a route that involves no mouse click but must meet the same refusal.
    outline()->keyboardSearch(QStringLiteral("Salary"));
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({dining})) << "type-to-select asks too";
    answer(sheet(QStringLiteral("saveChangesSheet")), QStringLiteral("Cancel"));

    click(fuel);
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({dining}));
    answer(sheet(QStringLiteral("saveChangesSheet")), QStringLiteral("Discard"));
    EXPECT_FALSE(controller->edited());
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Dining"));
    // With the edits discarded, a second click is needed to get to Fuel, and this one raises no
    // question.
    click(fuel);
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({fuel}));
    EXPECT_EQ(sheet(QStringLiteral("saveChangesSheet")), nullptr);

    typeName(QStringLiteral("Gas"));
    click(salary);
    answer(sheet(QStringLiteral("saveChangesSheet")), QStringLiteral("Save"));
    EXPECT_EQ(reopen()->categoryForFullName(QStringLiteral("Auto:Gas"))->name(), QStringLiteral("Gas"));
    // Save stores the new name but stays on Fuel rather than going on to Salary.
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({fuel}));
}

// Covers both ways of leaving: commitEditing() answers at once with false and raises the sheet,
// while the variant with a completion reports only after the sheet was answered.
TEST_F(CategoriesViewTest, LeavingWithEditsIsRefusedUntilTheQuestionIsAnswered)
{
    showView();
    click(salary);
    EXPECT_TRUE(controller->commitEditing()) << "nothing edited";
    QTest::keyClicks(controller->noteField(), QStringLiteral("monthly"));
    EXPECT_FALSE(controller->commitEditing());
    ASSERT_TRUE(sheet(QStringLiteral("saveChangesSheet")));
    answer(sheet(QStringLiteral("saveChangesSheet")), QStringLiteral("Cancel"));

    // The optional tells "not called yet" apart from "called with false".
    std::optional<bool> committed;
    controller->commitEditingWithCompletion([&](QVTAccountsViewControllerBase *, bool ok) { committed = ok; });
    EXPECT_FALSE(committed.has_value());
    answer(sheet(QStringLiteral("saveChangesSheet")), QStringLiteral("Save"));
    ASSERT_TRUE(committed.has_value());
    EXPECT_TRUE(*committed);
    EXPECT_EQ(reopen()->categoryForFullName(QStringLiteral("Salary"))->note(), QStringLiteral("monthly"));
}

// A sibling called Parking makes the rename to "parking" fail, which also shows that the name
// check ignores case. The colour chosen in the same edit must not reach the document either.
TEST_F(CategoriesViewTest, ARefusedSaveIsPresentedAndLeavesNothingBehindToFailTheNextOne)
{
    showView();
    click(fuel);
    cat("Auto:Parking");
    saveDocument();
    settle();
    typeName(QStringLiteral("parking"));
    controller->colorWell()->chooseColor(QColor(Qt::red));
    controller->save();
    ASSERT_EQ(presented.errors.size(), 1);
    // A refused save resets the pane to the document's values instead of keeping the failed input.
    EXPECT_FALSE(controller->edited());
    EXPECT_EQ(fuel->name(), QStringLiteral("Fuel")) << "the document's category keeps its values";
    EXPECT_FALSE(fuel->color().isValid());
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Fuel"));

    // If the clashing name or the red colour were still waiting somewhere, this valid save could
    // fail too.
    typeName(QStringLiteral("Petrol"));
    mirvo::Error error;
    EXPECT_TRUE(controller->saveCategory(&error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(reopen()->categoryForFullName(QStringLiteral("Auto:Petrol")));
}

// Writing the image waits for the values to be saved, so a refused save leaves no stray file. The
// test takes one image through a refused save, a successful one and a removal.
TEST_F(CategoriesViewTest, AChosenImageIsWrittenOnlyOnceTheValuesWereSaved)
{
    showView();
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString group = package->packageURLForFileName(QString(), QString::fromLatin1(kQVTCategoryImagesGroup), true);
    // Reads the folder anew on each call, so the counts below show its state at that moment.
    auto imageFiles = [&] { return QDir(group).entryList(QDir::Files); };

    click(fuel);
    cat("Auto:Parking");
    saveDocument();
    settle();
    // The name is already taken by the sibling, which makes the save below fail with an image
    // pending.
    typeName(QStringLiteral("Parking"));
    controller->chooseImage(picture);
    EXPECT_TRUE(controller->edited());
    controller->save();
    EXPECT_EQ(presented.errors.size(), 1);
    EXPECT_TRUE(imageFiles().isEmpty()) << "a refused save writes no image";
    EXPECT_TRUE(controller->selectedCategoryImage().isNull());

    controller->chooseImage(picture);
    controller->save();
    // Still the one error from the refused save; the pane had gone back to the name Fuel, so
    // nothing clashes now.
    EXPECT_EQ(presented.errors.size(), 1);
    EXPECT_EQ(imageFiles().size(), 1);
    EXPECT_EQ(reopen()->categoryForFullName(QStringLiteral("Auto:Fuel"))->image().size(), QSize(8, 6));

    // Choosing a null image and saving removes the stored one.
    controller->chooseImage(QImage());
    controller->save();
    EXPECT_TRUE(reopen()->categoryForFullName(QStringLiteral("Auto:Fuel"))->image().isNull());

    controller->selectCategories({fuel, salary});
    controller->chooseImage(picture);
    EXPECT_FALSE(controller->edited()) << "no image for several categories";
}

// Renames, adds and deletes directly on the document, without using the view's commands. The
// outline has to sort again, keep its selection and open rows, and drop a category that is gone.
TEST_F(CategoriesViewTest, ChangesMadeElsewhereShowWithoutAnyActionHere)
{
    showView();
    click(salary);
    salary->setName(QStringLiteral("Wages"));
    cat("Gifts");
    settle();
    // Salary, now Wages, sorts behind the new Gifts.
    EXPECT_EQ(fullNames(controller->visibleTopLevelCategories()), QStringList({"Auto", "Food", "Gifts", "Wages"}));
    EXPECT_EQ(controller->selectedCategories(), QList<QVTCategory *>({salary}));
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Wages")) << "an unedited pane follows the document";
    EXPECT_TRUE(outline()->isExpanded(model()->indexForCategory(food))) << "open rows stay open";

    package->deleteCategory(salary, true, nullptr);
    settle();
    // The deleted category leaves the selection, and its scratch-pad copy goes with it.
    EXPECT_TRUE(controller->selectedCategories().isEmpty());
    EXPECT_EQ(controller->scratchPadCategory(), nullptr);
}

// The child window gets a controller of its own that shares this document's package, so both show
// the same data.
TEST_F(CategoriesViewTest, TheContentViewOpensInAChildWindowOnTheSamePackage)
{
    showView();
    EXPECT_EQ(controller->windowTitleDisplayName(), QStringLiteral("Categories"));
    EXPECT_EQ(controller->childWindowContentId(), QStringLiteral("Categories"));
    std::unique_ptr<QVTAccountsViewControllerBase> child = controller->viewControllerForChildWindow();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->accountsPackage(), package.get());
    EXPECT_TRUE(child->answersSearch());
}

} // namespace
