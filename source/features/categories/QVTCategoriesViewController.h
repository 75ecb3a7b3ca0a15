#pragma once

#include "QVTAccountsViewControllerBase.h"
#include "QVTCategoryBudgetUse.h"
#include "QVTCategoryColorWell.h"
#include "QVTCategoryOutlineModel.h"
#include "QVTCategoryOutlineView.h"
#include "NewCategoryController.h"
#include "TaxItemsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QVTCategory;

// The content view of the document's category tree: an outline of the
// categories, a detail pane that edits the one selected category, a strip
// with Save and Cancel that slides into the button bar while the pane holds
// edits, and a search that shows the matches of any depth as roots. The
// pane edits a copy in a scratch-pad package of its own; Save copies the
// values onto the document's category and saves the document.
//
// Structural commands work on the outline's selection in outline order:
// dragging categories under another parent, combining them into the last
// selected one, and deleting them (asking first when a budget uses one,
// and offering to move their transactions elsewhere).
class QVTCategoriesViewController : public QObject,
                                    public QVTAccountsViewControllerBase,
                                    public NewCategoryControllerDelegate
{
    Q_OBJECT

public:
    QVTCategoriesViewController();
    ~QVTCategoriesViewController() override;

    // Content-view operations
    QString windowTitleDisplayName() const override;
    QString childWindowContentId() const override { return QStringLiteral("Categories"); }
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;
    bool answersSearch() const override { return true; }
    QString searchString() const override { return m_searchString.value_or(QString()); }
    // An empty text ends the search.
    void setSearchString(const QString &text) override;
    void releaseViews() override;

    // A refused commit (edits pending) asks "Save Changes" in a sheet; the
    // asynchronous form reports the answer: Save (when the save succeeds)
    // and Discard commit, Cancel does not.
    bool commitEditing() override;
    void discardEditing() override;
    void commitEditingWithCompletion(
        const std::function<void(QVTAccountsViewControllerBase *controller, bool committed)> &didCommit) override;

    // The package the view shows and its own scratch pad (made when the
    // document's package is first used here).
    QVTAccountsPackage *scratchPadAccountsPackage();
    // The roots of the outline.
    const QList<QVTCategory *> &visibleTopLevelCategories() const;
    void updateVisibleTopLevelCategories();

    // The selection, in outline order.
    QList<QVTCategory *> selectedCategories() const;
    void selectCategories(const QList<QVTCategory *> &categories);
    // The copy the pane edits; null unless exactly one category is selected.
    QVTCategory *scratchPadCategory() const { return m_scratchPadCategory; }
    QImage selectedCategoryImage() const { return m_selectedCategoryImage; }
    void setSelectedCategoryImage(const QImage &image);
    // What the image well does with a chosen image (null: cleared): shows
    // it and marks the pane edited. The file is written by the next save.
    void chooseImage(const QImage &image);

    bool edited() const { return m_edited; }
    void setEdited(bool edited);

    // Commands
    void save();
    // Copies the pane onto the selected category and saves the document.
    // A refused save puts the category's earlier values back.
    bool saveCategory(mirvo::Error *error);
    void cancel();
    void makeNewCategory();
    void makeNewChildCategory();
    void showTaxCodes();
    void removeColors();
    void combine();
    void deleteCategory();

    // What "is this category on a budget" asks; the budget items of the
    // document by default.
    void setCategoryBudgetTest(QVTCategoryBudgetTest test) { m_budgetTest = std::move(test); }
    bool categoryInUseByBudget(const QVTCategory *category) const;

    // A drop of categories on a parent (null: the top level): each moves
    // when the model allows it, each refusal is presented. Nothing is saved.
    bool acceptDrop(const QList<QVTCategory *> &categories, QVTCategory *parent);

    // The responder chain's actions ("combine:", "deleteCategory:", ...).
    bool respondsToAction(const QString &action) const;
    bool validateAction(const QString &action) const;
    void performAction(const QString &action);

    // The parts, for the window and for tests.
    QVTCategoryOutlineView *categoryOutlineView() const { return m_outlineView; }
    QVTCategoryOutlineModel *categoryOutlineModel() const { return m_outlineModel; }
    QWidget *buttonView() const { return m_buttonView; }
    QLineEdit *nameField() const { return m_nameField; }
    QPlainTextEdit *noteField() const { return m_noteField; }
    QCheckBox *taxableBox() const { return m_taxableBox; }
    QComboBox *debitPopUp() const { return m_debitPopUp; }
    QComboBox *taxCodePopUp() const { return m_taxCodePopUp; }
    QVTCategoryColorWell *colorWell() const { return m_colorWell; }
    QLabel *imageWell() const { return m_imageWell; }
    NewCategoryController *newCategoryController() const { return m_newCategoryController; }
    TaxItemsController *taxItemsController() const { return m_taxItemsController; }

    void newCategorySheetDidEnd(NewCategoryController *sheet, QVTCategory *category) override;

protected:
    QWidget *makeView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *makeButtonBarView() override;

private:
    // The document's package, once its scratch pad and observer are set up.
    QVTAccountsPackage *boundPackage();
    void bindAccountsPackage();
    void unbindAccountsPackage();
    void scheduleUpdate();
    void outlineViewSelectionDidChange();
    // Keeps the outline at least as wide as its columns' titles and names.
    void keepRoomForNames();
    bool selectionShouldChange();
    void loadDetailPane();
    void valueChanged();
    void animateButtonViewIn();
    void animateButtonViewOut();
    void placeButtonView();
    void showSaveChangesSheet(std::function<void(bool committed)> done);
    void continueDelete(const QList<QVTCategory *> &selection);
    void doDelete(class QVTCategoryDeletionPlan &plan);
    void chooseImageFile();
    void presentError(const mirvo::Error &error);
    QWidget *sheetWindow();
    QVTCategory *lastSelectedCategory() const;

    // The package whose scratch pad and list observer are held.
    std::shared_ptr<QVTAccountsPackage> m_boundPackage;
    std::shared_ptr<QVTAccountsPackage> m_scratchPadAccountsPackage;
    int m_listObserver = 0;
    bool m_updatePending = false;

    std::optional<QString> m_searchString;
    QList<QVTCategory *> m_visibleTopLevelCategories;
    QVTCategory *m_scratchPadCategory = nullptr;
    QImage m_selectedCategoryImage;
    bool m_imageChanged = false;
    bool m_edited = false;
    bool m_canChangeSelection = true;
    bool m_restoringSelection = false;
    bool m_loadingPane = false;
    QVTCategoryBudgetTest m_budgetTest;

    QPointer<QVTCategoryOutlineView> m_outlineView;
    QPointer<QVTCategoryOutlineModel> m_outlineModel;
    QPointer<QWidget> m_detailPane;
    QPointer<QLineEdit> m_nameField;
    QPointer<QPlainTextEdit> m_noteField;
    QPointer<QCheckBox> m_taxableBox;
    QPointer<QComboBox> m_debitPopUp;
    QPointer<QComboBox> m_taxCodePopUp;
    QPointer<QVTCategoryColorWell> m_colorWell;
    QPointer<QLabel> m_imageWell;
    QPointer<QWidget> m_buttonView;
    QPointer<QMessageBox> m_saveChangesSheet;
    QPointer<NewCategoryController> m_newCategoryController;
    QPointer<TaxItemsController> m_taxItemsController;
};
