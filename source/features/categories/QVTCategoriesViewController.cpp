/*
 * Runs the category outline, the detail pane beside it and the button bar, and carries out their
 * commands. A single selected category gets a counterpart in a scratch-pad package; pane edits
 * change that copy and raise the edited flag, and saving applies the copy to the document's
 * category as one undo step. The outline is rebuilt from the package after its list of categories
 * is dropped, with expansion and selection carried over. While edits are pending, a selection
 * change is refused and a save question is shown instead. Commands arrive from buttons or as
 * action strings.
 */
#include "QVTCategoriesViewController.h"

#include "QVTCategoriesView.h"
#include "QVTCategoryColorWell.h"
#include "QVTCategoryDeletionPlan.h"
#include "QVTCategoryEditing.h"
#include "QVTCategoryOutlineContent.h"
#include "QVTCategoryOutlineModel.h"
#include "QVTCategoryOutlineView.h"
#include "QVTCategoryTreeEditing.h"
#include "QVTDeleteCategoryOptionsWindowController.h"
#include "QVTSheetMessageBox.h"
#include "QVTUserInteraction.h"
#include "TaxItemsController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTUndoStepName.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include "tables/QVTColumnRoom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Reads the literal as UTF-8, so that titles with characters such as the ellipsis in "Tax Codes…"
// reach the lookup intact.
QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Row numbers from the top, so that indexes sort in outline order.
QList<int> pathOf(QModelIndex index)
{
    QList<int> path;
    // Climbs to the root and puts each row in front: the third child of the second top-level row
    // gives [1, 2], which sorts after its parent [1] and before the next top-level row [2].
    for (; index.isValid(); index = index.parent())
        path.prepend(index.row());
    return path;
}

// Tells whether a category can no longer be selected. The null test has to come first because the
// others call the object.
bool isGone(const QVTCategory *category)
{
    return !category || category->isDeleted() || category->isInvalid() || !category->managedObjectContext();
}

// Flattens the tree depth first, a parent before its children. The code goes in as item data,
// which is what loadDetailPane searches for and what the pop-up's handler writes to the copy.
void addTaxItems(QComboBox *popUp, const std::vector<std::unique_ptr<CVLTaxItem>> &items)
{
    for (const auto &item : items) {
        // An item without a code gets no entry of its own, but its children are still added.
        if (!item->code.isEmpty())
            popUp->addItem(QStringLiteral("%1 – %2").arg(item->code, item->displayName()), item->code);
        addTaxItems(popUp, item->children);
    }
}

constexpr int kButtonBarHeight = 30;

} // namespace

QVTCategoriesViewController::QVTCategoriesViewController()
{
    // The default test looks the package up at the time of the call, so a package set later is
    // used. Without a package no category counts as budgeted.
    m_budgetTest = [this](const QVTCategory *category) {
        QVTAccountsPackage *package = accountsPackage();
        return package && qvtCategoryAppearsOnBudget(*package, category);
    };
}

QVTCategoriesViewController::~QVTCategoriesViewController()
{
    // Deleting a null pointer does nothing, so a window that was not opened needs no test.
    delete m_newCategoryController.data();
    delete m_taxItemsController.data();
    // The views go first, while the package whose raw pointer the outline model was given is still
    // held.
    QVTCategoriesViewController::releaseViews();
    unbindAccountsPackage();
}

// --- the package --------------------------------------------------------------

QVTAccountsPackage *QVTCategoriesViewController::boundPackage()
{
    // Binding on demand picks up a package set since the last call, so callers get the current one
    // or null.
    bindAccountsPackage();
    return m_boundPackage.get();
}

void QVTCategoriesViewController::bindAccountsPackage()
{
    // With the package unchanged, the observer, the scratch pad and the copy being edited stay as
    // they are; this lets the call be repeated freely before the package is used.
    if (m_boundPackage == accountsPackageShared())
        return;
    unbindAccountsPackage();
    m_boundPackage = accountsPackageShared();
    // A package without a context stays bound but gets no scratch pad and no observer, so no
    // category can be edited in the pane.
    if (!m_boundPackage || !m_boundPackage->managedObjectContext())
        return;
    m_scratchPadAccountsPackage = m_boundPackage->makeScratchPadAccountsPackage();
    // Every insertion, deletion, rename or move of a category, here or in
    // another window, drops this list.
    m_listObserver = m_boundPackage->addListObserver([this](const QString &list) {
        if (list == QStringLiteral("orderedActiveDestinationAccounts"))
            scheduleUpdate();
    });
    // Before makeView has run there is no model; makeView then hands it the package itself.
    if (m_outlineModel)
        m_outlineModel->setAccountsPackage(m_boundPackage.get());
}

void QVTCategoriesViewController::unbindAccountsPackage()
{
    // The observer's lambda captures this controller, so it is removed while the package is still
    // held.
    if (m_boundPackage && m_listObserver)
        m_boundPackage->removeListObserver(m_listObserver);
    // Zero stands for no observer, so a second call removes nothing.
    m_listObserver = 0;
    // The copy comes from the scratch-pad package, so the pointer is cleared before that package
    // is let go.
    m_scratchPadCategory = nullptr;
    m_scratchPadAccountsPackage.reset();
    m_boundPackage.reset();
}

QVTAccountsPackage *QVTCategoriesViewController::scratchPadAccountsPackage()
{
    // Binds first, so that the scratch pad belongs to the package now set and not to an earlier
    // one.
    bindAccountsPackage();
    return m_scratchPadAccountsPackage.get();
}

void QVTCategoriesViewController::scheduleUpdate()
{
    // The list is dropped in the middle of a change: rebuild once it is
    // over, once for all the changes of this pass.
    if (m_updatePending)
        return;
    m_updatePending = true;
    // With this controller as context, the timer's function does not run once the controller is
    // destroyed. The flag is cleared before the rebuild, so a list dropped during it schedules
    // another pass.
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateVisibleTopLevelCategories();
    });
}

// --- content-view operations ----------------------------------------------------

QString QVTCategoriesViewController::windowTitleDisplayName() const
{
    return text("Categories");
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTCategoriesViewController::viewControllerForChildWindow() const
{
    // The child window gets a controller of its own on the same package: the document is shared,
    // while selection, search and pending edits are separate.
    auto controller = std::make_unique<QVTCategoriesViewController>();
    controller->setAccountsPackage(accountsPackageShared());
    return controller;
}

void QVTCategoriesViewController::setSearchString(const QString &searchText)
{
    // An empty search is stored as nullopt, so that clearing the search field means no search
    // rather than a search for an empty string.
    m_searchString = searchText.isEmpty() ? std::nullopt : std::optional<QString>(searchText);
    updateVisibleTopLevelCategories();
}

void QVTCategoriesViewController::releaseViews()
{
    // An open save question goes first, since its answer would work on the views released below.
    delete m_saveChangesSheet.data();
    // The callback captures this controller and can put up the save question, so it is taken away
    // before the outline is torn down.
    if (m_outlineView)
        m_outlineView->setSelectionShouldChange(nullptr);
    QVTAccountsViewControllerBase::releaseViews();
}

// --- the views ------------------------------------------------------------------

QWidget *QVTCategoriesViewController::makeView()
{
    // Has to come before the model is made, which is handed the bound package below.
    bindAccountsPackage();
    auto *root = new QVTCategoriesView(this);
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("categoriesSplitView"));
    rootLayout->addWidget(splitter);

    m_outlineModel = new QVTCategoryOutlineModel(root);
    m_outlineModel->setAccountsPackage(m_boundPackage.get());
    // The result of acceptDrop goes back to the model: true when at least one category moved.
    m_outlineModel->setDropHandler(
        [this](const QList<QVTCategory *> &categories, QVTCategory *parent) { return acceptDrop(categories, parent); });
    m_outlineView = new QVTCategoryOutlineView;
    m_outlineView->setModel(m_outlineModel);
    m_outlineView->header()->setStretchLastSection(false);
    // The names take the spare width, while the other two columns fit their contents.
    m_outlineView->header()->setSectionResizeMode(QVTCategoryOutlineModel::NameColumn, QHeaderView::Stretch);
    m_outlineView->header()->setSectionResizeMode(QVTCategoryOutlineModel::KindColumn, QHeaderView::ResizeToContents);
    m_outlineView->header()->setSectionResizeMode(QVTCategoryOutlineModel::TaxColumn, QHeaderView::ResizeToContents);
    // The splitter never squeezes the names below their width: the widest
    // shown name with its indentation, and the other columns' own.
    connect(m_outlineModel, &QAbstractItemModel::modelReset, this, [this] { keepRoomForNames(); });
    connect(m_outlineModel, &QAbstractItemModel::layoutChanged, this, [this] { keepRoomForNames(); });
    connect(m_outlineModel, &QAbstractItemModel::rowsInserted, this, [this] { keepRoomForNames(); });
    connect(m_outlineModel, &QAbstractItemModel::dataChanged, this, [this] { keepRoomForNames(); });
    connect(m_outlineView, &QTreeView::expanded, this, [this] { keepRoomForNames(); });
    // The signals above report later changes only, so the first width is set by hand.
    keepRoomForNames();
    m_outlineView->setSelectionShouldChange([this] { return selectionShouldChange(); });
    // The selection model exists only after setModel, so this connection has to follow it. Setting
    // another model would bring a new selection model, and this connection would have to be made
    // again.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { outlineViewSelectionDidChange(); });
    splitter->addWidget(m_outlineView);

    m_detailPane = new QWidget;
    m_detailPane->setObjectName(QStringLiteral("categoryDetailPane"));
    auto *form = new QFormLayout(m_detailPane);
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    form->addRow(text("Name:"), m_nameField);
    m_debitPopUp = new QComboBox;
    m_debitPopUp->setObjectName(QStringLiteral("debitPopUp"));
    // The order counts: index 0 is income and index 1 is expense. The handler below stores debit
    // as index == 1, and loadDetailPane turns debit back into index 1.
    m_debitPopUp->addItem(text("Income"));
    m_debitPopUp->addItem(text("Expense"));
    form->addRow(text("Type:"), m_debitPopUp);
    m_taxableBox = new QCheckBox(text("Tax related"));
    m_taxableBox->setObjectName(QStringLiteral("taxableBox"));
    form->addRow(QString(), m_taxableBox);
    auto *taxRow = new QHBoxLayout;
    m_taxCodePopUp = new QComboBox;
    m_taxCodePopUp->setObjectName(QStringLiteral("taxCodePopUp"));
    // Carries an empty code, the value loadDetailPane looks for when no category is being edited,
    // so the pop-up then shows this entry.
    m_taxCodePopUp->addItem(text("None"), QString());
    {
        // The items are needed just to fill the pop-up, which keeps its own strings, so they may
        // go at the end of this block.
        std::vector<std::unique_ptr<CVLTaxItem>> items;
        for (const QVariant &entry : TaxItemsController::standardTaxItems()) {
            auto item = std::make_unique<CVLTaxItem>();
            item->setValuesFromDefaultTaxItemDictionary(entry.toMap());
            items.push_back(std::move(item));
        }
        addTaxItems(m_taxCodePopUp, items);
    }
    m_taxCodePopUp->setMaximumWidth(260);
    auto *taxCodesButton = new QPushButton(text("Tax Codes…"));
    taxCodesButton->setObjectName(QStringLiteral("taxCodesButton"));
    taxRow->addWidget(m_taxCodePopUp, 1);
    taxRow->addWidget(taxCodesButton);
    form->addRow(text("Tax Code:"), taxRow);
    auto *colorRow = new QHBoxLayout;
    m_colorWell = new QVTCategoryColorWell;
    auto *noColorButton = new QPushButton(text("No Color"));
    noColorButton->setObjectName(QStringLiteral("noColorButton"));
    colorRow->addWidget(m_colorWell);
    colorRow->addWidget(noColorButton);
    colorRow->addStretch();
    form->addRow(text("Color:"), colorRow);
    auto *imageRow = new QHBoxLayout;
    m_imageWell = new QLabel;
    m_imageWell->setObjectName(QStringLiteral("imageWell"));
    m_imageWell->setFixedSize(48, 48);
    m_imageWell->setFrameShape(QFrame::StyledPanel);
    m_imageWell->setAlignment(Qt::AlignCenter);
    auto *chooseImageButton = new QPushButton(text("Choose…"));
    chooseImageButton->setObjectName(QStringLiteral("chooseImageButton"));
    auto *clearImageButton = new QPushButton(text("Clear"));
    clearImageButton->setObjectName(QStringLiteral("clearImageButton"));
    imageRow->addWidget(m_imageWell);
    imageRow->addWidget(chooseImageButton);
    imageRow->addWidget(clearImageButton);
    imageRow->addStretch();
    form->addRow(text("Image:"), imageRow);
    m_noteField = new QPlainTextEdit;
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setFixedHeight(80);
    // Tab moves on, as in every other field; the note takes no tab characters.
    m_noteField->setTabChangesFocus(true);
    form->addRow(text("Note:"), m_noteField);
    splitter->addWidget(m_detailPane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    // Each edit goes to the scratch-pad copy at once and marks the pane edited.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &name) {
        // textEdited fires for typing but not for setText, so loading the pane does not come
        // through here.
        if (m_scratchPadCategory)
            m_scratchPadCategory->setName(name);
        valueChanged();
    });
    // Return in the name ends the edit as the Save button does.
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] {
        // Return in a pane without pending edits starts no save.
        if (m_edited)
            save();
    });
    connect(m_noteField, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited, textChanged also fires when loadDetailPane sets the text; without
        // this test the loaded note would be written straight back to the copy.
        if (m_loadingPane)
            return;
        if (m_scratchPadCategory)
            m_scratchPadCategory->setNote(m_noteField->toPlainText());
        valueChanged();
    });
    // clicked here, and activated on the pop-ups below, are not fired by setChecked or
    // setCurrentIndex, so these handlers need no loading test of their own.
    connect(m_taxableBox, &QCheckBox::clicked, this, [this](bool taxable) {
        if (m_scratchPadCategory)
            m_scratchPadCategory->setTaxable(taxable);
        // Keeps the pop-up in step with the box at once; loadDetailPane applies the same rule when
        // it fills the pane.
        m_taxCodePopUp->setEnabled(taxable);
        valueChanged();
    });
    connect(m_debitPopUp, &QComboBox::activated, this, [this](int index) {
        if (m_scratchPadCategory)
            m_scratchPadCategory->setDebit(index == 1);
        valueChanged();
    });
    connect(m_taxCodePopUp, &QComboBox::activated, this, [this](int index) {
        // The item data is the bare code, whereas the shown text also holds the item's name.
        if (m_scratchPadCategory)
            m_scratchPadCategory->setTaxCode(m_taxCodePopUp->itemData(index).toString());
        valueChanged();
    });
    connect(m_colorWell, &QVTCategoryColorWell::colorChosen, this, [this](const QColor &color) {
        if (m_scratchPadCategory)
            m_scratchPadCategory->setColor(color);
        valueChanged();
    });
    // An invalid QColor stands for no color, here as in removeColors.
    connect(noColorButton, &QPushButton::clicked, this, [this] { m_colorWell->chooseColor(QColor()); });
    connect(chooseImageButton, &QPushButton::clicked, this, &QVTCategoriesViewController::chooseImageFile);
    // A null image stands for no image and takes the same path as a chosen file, so clearing also
    // counts as an edit.
    connect(clearImageButton, &QPushButton::clicked, this, [this] { chooseImage(QImage()); });
    connect(taxCodesButton, &QPushButton::clicked, this, &QVTCategoriesViewController::showTaxCodes);

    m_canChangeSelection = true;
    // The outline is filled only now that model, view and pane all exist. The call after it loads
    // the pane and ends the edited state even where the update left that out because edits were
    // pending.
    updateVisibleTopLevelCategories();
    outlineViewSelectionDidChange();
    return root;
}

QWidget *QVTCategoriesViewController::makeButtonBarView()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("categoriesButtonBar"));
    bar->setFixedHeight(kButtonBarHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    // A click runs the method directly, without asking validateAction, so removeColors, combine
    // and deleteCategory test for an empty selection themselves.
    auto addButton = [this, layout](const char *objectName, const char *title, const char *tip, void (QVTCategoriesViewController::*command)()) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(objectName));
        button->setText(text(title));
        button->setToolTip(text(tip));
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, command);
    };
    addButton("newCategoryButton", "+", "New Category", &QVTCategoriesViewController::makeNewCategory);
    addButton("newChildCategoryButton", "New Child", "New Child Category", &QVTCategoriesViewController::makeNewChildCategory);
    addButton("deleteCategoryButton", "−", "Delete Category", &QVTCategoriesViewController::deleteCategory);
    addButton("combineButton", "Combine", "Combine Categories", &QVTCategoriesViewController::combine);
    addButton("removeColorsButton", "Remove Colors", "Remove Colors", &QVTCategoriesViewController::removeColors);
    layout->addStretch();

    // The strip is no part of the layout: it slides in over the bar's right end.
    m_buttonView = new QWidget(bar);
    m_buttonView->setObjectName(QStringLiteral("buttonView"));
    m_buttonView->setAutoFillBackground(true);
    auto *strip = new QHBoxLayout(m_buttonView);
    strip->setContentsMargins(4, 1, 4, 1);
    auto *cancelButton = new QPushButton(text("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *saveButton = new QPushButton(text("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    strip->addWidget(cancelButton);
    strip->addWidget(saveButton);
    connect(cancelButton, &QPushButton::clicked, this, &QVTCategoriesViewController::cancel);
    connect(saveButton, &QPushButton::clicked, this, &QVTCategoriesViewController::save);
    // The bar may be made after an edit has begun, so the strip starts in the state that matches
    // the flag instead of waiting for the next change of it.
    m_buttonView->setVisible(m_edited);
    // As no layout moves the strip, the bar's resizes have to reach eventFilter.
    bar->installEventFilter(this);
    return bar;
}

bool QVTCategoriesViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_buttonView && watched == m_buttonView->parent() && event->type() == QEvent::Resize && m_edited)
        placeButtonView();
    // The base filter returns false, so the bar still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void QVTCategoriesViewController::placeButtonView()
{
    QWidget *bar = buttonBarView();
    m_buttonView->adjustSize();
    // Jumps to the place that animateButtonViewIn slides to, flush with the bar's right end.
    m_buttonView->setGeometry(bar->width() - m_buttonView->width(), 0, m_buttonView->width(), bar->height());
}

void QVTCategoriesViewController::animateButtonViewIn()
{
    QWidget *bar = buttonBarView();
    // The strip exists only after makeButtonBarView has run; until then the edited flag is kept
    // without anything to show.
    if (!m_buttonView)
        return;
    m_buttonView->adjustSize();
    const int width = m_buttonView->width();
    // Starts just past the right edge, where the bar clips it, and slides left by its own width:
    // in a bar 600 wide, a strip of 150 goes from x = 600 to x = 450.
    m_buttonView->setGeometry(bar->width(), 0, width, bar->height());
    m_buttonView->show();
    m_buttonView->raise();
    // No start value is set, so the slide begins where the strip now stands. The animation is a
    // child of the strip and goes with it if the views are released halfway.
    auto *slide = new QPropertyAnimation(m_buttonView, "pos", m_buttonView);
    slide->setDuration(150);
    slide->setEndValue(QPoint(bar->width() - width, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVTCategoriesViewController::animateButtonViewOut()
{
    // There is no slide on the way out; the strip disappears at once.
    if (m_buttonView)
        m_buttonView->hide();
}

// --- outline content and selection ---------------------------------------------------

const QList<QVTCategory *> &QVTCategoriesViewController::visibleTopLevelCategories() const
{
    return m_visibleTopLevelCategories;
}

void QVTCategoriesViewController::updateVisibleTopLevelCategories()
{
    QVTAccountsPackage *package = boundPackage();
    // Without a package or its context the outline becomes empty.
    m_visibleTopLevelCategories = package && package->managedObjectContext()
                                      ? QVTCategoryOutlineContent::visibleTopLevelCategories(*package, m_searchString)
                                      : QList<QVTCategory *>();
    // The list is kept current even before the views exist; the steps below need them.
    if (!m_outlineModel || !m_outlineView)
        return;
    // The rebuilt outline shows the same rows open and selected where it can.
    const QList<QVTCategory *> selected = selectedCategories();
    // Categories are remembered instead of indexes, because resetting the model makes its indexes
    // invalid.
    QSet<const QVTCategory *> expanded;
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_outlineModel->rowCount(parent); ++row) {
            const QModelIndex index = m_outlineModel->index(row, 0, parent);
            // Goes down only into open rows, so a row left open beneath a closed one is not
            // remembered.
            if (m_outlineView->isExpanded(index)) {
                expanded.insert(m_outlineModel->categoryForIndex(index));
                collect(index);
            }
        }
    };
    collect(QModelIndex());

    // The reset and the reselection fire selection signals. Without the flag they would reach
    // outlineViewSelectionDidChange, which resets the copy and ends the edited state, and a
    // rebuild would lose what the user is typing.
    m_restoringSelection = true;
    m_outlineModel->setRootCategories(m_visibleTopLevelCategories);
    std::function<void(const QModelIndex &)> expand = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_outlineModel->rowCount(parent); ++row) {
            const QModelIndex index = m_outlineModel->index(row, 0, parent);
            // The remembered pointers are only compared here, so a category that has gone is
            // simply not found. A row is opened before its children are visited.
            if (expanded.contains(m_outlineModel->categoryForIndex(index))) {
                m_outlineView->expand(index);
                expand(index);
            }
        }
    };
    if (!expanded.isEmpty())
        expand(QModelIndex());
    QList<QVTCategory *> kept;
    for (QVTCategory *category : selected) {
        if (!isGone(category))
            kept.append(category);
    }
    // Rows hidden by a search are skipped in this call, so the selection is read back below
    // instead of being compared with kept. With A and B selected and B filtered out, A alone stays
    // selected and its values are loaded.
    selectCategories(kept);
    // Has to be off before the check below, or the call there would return at once.
    m_restoringSelection = false;

    // A selection that lost a category is a new selection; an unchanged one
    // without edits shows the document's values afresh.
    if (selectedCategories() != selected || !m_edited)
        outlineViewSelectionDidChange();
}

QList<QVTCategory *> QVTCategoriesViewController::selectedCategories() const
{
    if (!m_outlineView || !m_outlineView->selectionModel())
        return {};
    QModelIndexList rows = m_outlineView->selectionModel()->selectedRows(0);
    // The selection model promises no order. Sorting by path puts the rows in outline order, which
    // lastSelectedCategory relies on when it takes the last one.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return pathOf(a) < pathOf(b); });
    QList<QVTCategory *> categories;
    for (const QModelIndex &index : std::as_const(rows)) {
        QVTCategory *category = m_outlineModel->categoryForIndex(index);
        // If two rows give the same category it is listed once, at the upper row's place.
        if (category && !categories.contains(category))
            categories.append(category);
    }
    return categories;
}

void QVTCategoriesViewController::selectCategories(const QList<QVTCategory *> &categories)
{
    if (!m_outlineView || !m_outlineView->selectionModel())
        return;
    QItemSelection selection;
    QModelIndex last;
    for (const QVTCategory *category : categories) {
        const QModelIndex index = m_outlineModel->indexForCategory(category);
        // A category without a row, such as one the search hides, is left out of the selection.
        if (!index.isValid())
            continue;
        // Opens the ancestors, since a row beneath a closed one could not be seen.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            m_outlineView->expand(parent);
        // The range runs to the last column because selectedRows, which selectedCategories uses,
        // reports a row only when all its columns are selected.
        selection.select(index, index.siblingAtColumn(QVTCategoryOutlineModel::ColumnCount - 1));
        last = index;
    }
    // Replaces the old selection in a single call, so an empty list clears it and no state in
    // between is signalled.
    m_outlineView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row for the keyboard without touching the selection just made.
    if (last.isValid())
        m_outlineView->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
}

QVTCategory *QVTCategoriesViewController::lastSelectedCategory() const
{
    // Outline order decides, so this is the lowest selected row and not the one clicked last.
    const QList<QVTCategory *> selected = selectedCategories();
    return selected.isEmpty() ? nullptr : selected.last();
}

void QVTCategoriesViewController::keepRoomForNames()
{
    // With a frame of 2 and columns needing 180, 60 and 50, the outline gets a minimum width of
    // 292.
    int needed = QVTColumnRoom::frameWidth(*m_outlineView);
    for (int column = 0; column < m_outlineModel->columnCount(); ++column)
        needed += QVTColumnRoom::neededWidth(*m_outlineView, *m_outlineView->header(), column);
    m_outlineView->setMinimumWidth(needed);
}

void QVTCategoriesViewController::outlineViewSelectionDidChange()
{
    // The rebuild makes this call itself once the selection is back in place, if it is needed.
    if (m_restoringSelection)
        return;
    const QList<QVTCategory *> selected = selectedCategories();
    // Just one category can be edited at a time; with none or several selected the copy is null
    // and the pane is emptied and disabled.
    QVTCategory *only = selected.size() == 1 ? selected.first() : nullptr;
    QVTAccountsPackage *scratchPad = scratchPadAccountsPackage();
    m_scratchPadCategory = only && scratchPad ? dynamic_cast<QVTCategory *>(scratchPad->objectForForeignObject(only))
                                              : nullptr;
    // The copy shows the document's values, unsaved ones included.
    if (m_scratchPadCategory)
        QVTCategoryEditing::resetScratchPadCategory(*m_scratchPadCategory, *only);
    // The image is kept beside the copy, with a changed flag of its own, because saveCategory
    // writes it in a separate step after the other values.
    m_selectedCategoryImage = m_scratchPadCategory ? only->image() : QImage();
    m_imageChanged = false;
    // The pane is about to show the document's values, so whatever was pending ends here. That is
    // why selectionShouldChange has to hold the change back earlier.
    setEdited(false);
    loadDetailPane();
}

bool QVTCategoriesViewController::selectionShouldChange()
{
    if (m_canChangeSelection && m_edited) {
        // While edited this asks whether to save and refuses.
        m_canChangeSelection = commitEditing();
        // The refusal lasts until control is back in the event loop, so further asks within the
        // same event get false without another question. The next attempt then asks anew. The
        // refused row is not selected after the answer; the user picks it again.
        if (!m_canChangeSelection)
            QTimer::singleShot(0, this, [this] { m_canChangeSelection = true; });
    }
    return m_canChangeSelection;
}

void QVTCategoriesViewController::loadDetailPane()
{
    if (!m_detailPane)
        return;
    // Filling the note field fires textChanged; the flag makes its handler and valueChanged ignore
    // that, so loading does not count as editing.
    m_loadingPane = true;
    QVTCategory *copy = m_scratchPadCategory;
    m_detailPane->setEnabled(copy != nullptr);
    m_nameField->setText(copy ? copy->name() : QString());
    m_noteField->setPlainText(copy ? copy->note() : QString());
    m_taxableBox->setChecked(copy && copy->taxable());
    m_debitPopUp->setCurrentIndex(copy && copy->debit() ? 1 : 0);
    const QString taxCode = copy ? copy->taxCode() : QString();
    int taxIndex = m_taxCodePopUp->findData(taxCode);
    if (taxIndex < 0) {
        // A code outside the standard list still shows as it is.
        m_taxCodePopUp->addItem(taxCode, taxCode);
        // The new entry is the last one: if the pop-up now holds 41 entries, its index is 40. It
        // stays in the list, so a later lookup of the same code finds it.
        taxIndex = m_taxCodePopUp->count() - 1;
    }
    m_taxCodePopUp->setCurrentIndex(taxIndex);
    m_taxCodePopUp->setEnabled(copy && copy->taxable());
    m_colorWell->setColor(copy ? copy->color() : QColor());
    // The image is fitted into 44 by 44, the 48-pixel well less 4 each way, with its proportions
    // kept: 200 by 100 becomes 44 by 22. A null image gives an empty pixmap, which clears the
    // well.
    m_imageWell->setPixmap(m_selectedCategoryImage.isNull()
                               ? QPixmap()
                               : QPixmap::fromImage(m_selectedCategoryImage.scaled(
                                     m_imageWell->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_loadingPane = false;
}

void QVTCategoriesViewController::setSelectedCategoryImage(const QImage &image)
{
    // Does not mark the pane edited; chooseImage does that. The reload keeps what was typed, since
    // the copy already holds it.
    m_selectedCategoryImage = image;
    m_imageChanged = true;
    loadDetailPane();
}

void QVTCategoriesViewController::chooseImageFile()
{
    if (!m_scratchPadCategory)
        return;
    const QString path = QFileDialog::getOpenFileName(sheetWindow(), text("Choose Image"), QString(),
                                                      text("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"));
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    // The file is decoded here, so one that can't be read as an image is refused with a beep
    // before anything changes.
    const QImage image = reader.read();
    if (image.isNull()) {
        QVTUserInteraction::current().beep();
        return;
    }
    chooseImage(image);
}

void QVTCategoriesViewController::chooseImage(const QImage &image)
{
    // Only the one selected category can be edited.
    if (!m_scratchPadCategory)
        return;
    setSelectedCategoryImage(image);
    valueChanged();
}

void QVTCategoriesViewController::valueChanged()
{
    // Only the one selected category can be edited.
    if (m_loadingPane || !m_scratchPadCategory)
        return;
    setEdited(true);
}

void QVTCategoriesViewController::setEdited(bool edited)
{
    // Only a real change of state moves the strip, so it slides in at the first keystroke and
    // stays put for those that follow.
    if (edited == m_edited)
        return;
    m_edited = edited;
    if (edited)
        animateButtonViewIn();
    else
        animateButtonViewOut();
}

// --- saving and the editor protocol ---------------------------------------------------

void QVTCategoriesViewController::save()
{
    // Ends typing in a field; its text is already on the copy.
    if (isViewLoaded() && view()->focusWidget())
        view()->setFocus();
    mirvo::Error error;
    // When the values are refused, saveCategory has already put the old ones back, so just the
    // message is left to show.
    if (!saveCategory(&error))
        presentError(error);
}

bool QVTCategoriesViewController::saveCategory(mirvo::Error *error)
{
    // The edited state ends whatever the outcome: after a refusal the pane shows the restored
    // values, so nothing is pending then either. An update set off by the save also finds no edits
    // and loads the pane afresh.
    setEdited(false);
    const QList<QVTCategory *> selected = selectedCategories();
    QVTAccountsPackage *package = boundPackage();
    QVTCategory *category = selected.size() == 1 ? selected.first() : nullptr;
    if (!category || !m_scratchPadCategory || !package)
        return true; // nothing was edited
    // Has to be taken before the changes are applied, as it supplies the values that restore()
    // puts back after a refusal.
    const QVTCategorySubtreeValues before(*category);
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    // The change is a step of its own, so that a refused save takes it back
    // whole and leaves nothing for Undo.
    mirvo::UndoManager *undo = context ? context->undoManager() : nullptr;
    // The group opened here is closed on both ways out: reverted after a refusal, ended after a
    // successful save.
    if (undo)
        undo->beginUndoGrouping();
    // Until this call the pane's edits existed on the copy alone and had not touched the
    // document's category.
    QVTCategoryEditing::applyChanges(*category, *m_scratchPadCategory);
    qvtNameUndoStep(context, "Category Change");
    if (!package->save(error)) {
        // The refused values must not stay behind to fail the next save.
        if (undo)
            undo->revertOpenGroup();
        {
            // Undo registration is paused while the old values are set again, so that restoring
            // them is not itself recorded. The pending changes are processed inside the block,
            // before the pause ends with it.
            const mirvo::UndoRegistrationPause quiet(undo);
            before.restore();
            if (context)
                context->processPendingChanges();
        }
        // Brings the copy and the image back in line with the category; otherwise the pane would
        // go on showing the refused values.
        QVTCategoryEditing::resetScratchPadCategory(*m_scratchPadCategory, *category);
        m_selectedCategoryImage = category->image();
        m_imageChanged = false;
        loadDetailPane();
        return false;
    }
    if (undo)
        undo->endUndoGrouping();
    bool saved = true;
    if (m_imageChanged) {
        // The image file is written at once, so only after the values passed.
        m_imageChanged = false;
        // If setting the image fails, the second save is skipped and the error is the one from
        // setImage. The values saved above are not taken back in either case.
        saved = category->setImage(m_selectedCategoryImage, category->name(), error) && package->save(error);
        // Read back from the category, so the pane shows the image it now has, also when the new
        // one was refused.
        m_selectedCategoryImage = category->image();
    }
    loadDetailPane();
    return saved;
}

void QVTCategoriesViewController::cancel()
{
    // Ends typing in a field, as save does, before the old values are loaded into it.
    if (isViewLoaded() && view()->focusWidget())
        view()->setFocus();
    discardEditing();
}

void QVTCategoriesViewController::discardEditing()
{
    setEdited(false);
    // A copy exists only while a single category is selected, so with edits pending the last
    // selected category is the one being edited.
    QVTCategory *category = lastSelectedCategory();
    if (category && m_scratchPadCategory)
        QVTCategoryEditing::resetScratchPadCategory(*m_scratchPadCategory, *category);
    // Without a copy the pane shows no category, so it gets no image either.
    m_selectedCategoryImage = category && m_scratchPadCategory ? category->image() : QImage();
    m_imageChanged = false;
    loadDetailPane();
}

bool QVTCategoriesViewController::commitEditing()
{
    if (!m_edited)
        return true;
    // False here means "not yet" and not "failed": the sheet is just opened, and its answer comes
    // after this method has returned.
    showSaveChangesSheet(nullptr);
    return false;
}

void QVTCategoriesViewController::commitEditingWithCompletion(
    const std::function<void(QVTAccountsViewControllerBase *, bool)> &didCommit)
{
    // With nothing pending the caller hears yes before this method returns; otherwise the answer
    // comes when the sheet closes.
    if (!m_edited) {
        if (didCommit)
            didCommit(this, true);
        return;
    }
    if (m_saveChangesSheet) {
        // One question at a time; this caller is refused.
        if (didCommit)
            didCommit(this, false);
        return;
    }
    // The callback is captured by copy, because the caller's reference may no longer be valid when
    // the question is answered.
    showSaveChangesSheet([this, didCommit](bool committed) {
        if (didCommit)
            didCommit(this, committed);
    });
}

void QVTCategoriesViewController::showSaveChangesSheet(std::function<void(bool)> done)
{
    // A second request adds no sheet and its callback is not called, which is why
    // commitEditingWithCompletion answers that case before coming here.
    if (m_saveChangesSheet)
        return;
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning, text("Save Changes"),
                                 text("Would you like to save the changes to this category?"));
    box->setObjectName(QStringLiteral("saveChangesSheet"));
    QPushButton *saveButton = box->addButton(text("Save"), QMessageBox::AcceptRole);
    QPushButton *discardButton = box->addButton(text("Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box->addButton(text("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(saveButton);
    // Escape counts as Cancel: the edits stay pending and the caller is told false.
    box->setEscapeButton(cancelButton);
    // Remembered so that a second question is not opened and so that releaseViews can remove the
    // sheet.
    m_saveChangesSheet = box;
    QPointer<QVTCategoriesViewController> self(this);
    connect(box, &QMessageBox::finished, this, [self, box, saveButton, discardButton, done] {
        if (!self)
            return;
        QAbstractButton *clicked = box->clickedButton();
        bool committed = false;
        if (clicked == saveButton) {
            mirvo::Error error;
            // Calls saveCategory instead of save, because the outcome has to be passed on to the
            // caller.
            committed = self->saveCategory(&error);
            if (!committed)
                self->presentError(error);
        } else if (clicked == discardButton) {
            self->discardEditing();
            // Discarding counts as committed too: nothing is pending any more, so the caller may
            // go on.
            committed = true;
        }
        if (done)
            done(committed);
    });
    box->open();
}

// --- commands ---------------------------------------------------------------------------

void QVTCategoriesViewController::makeNewCategory()
{
    // Made when none is around; a command repeated while the sheet is still open reuses the
    // existing one.
    if (!m_newCategoryController) {
        m_newCategoryController = new NewCategoryController;
        m_newCategoryController->setAccountsPackage(accountsPackageShared());
    }
    // Set on each run, because a controller still around may hold the parent from a New Child
    // command.
    m_newCategoryController->setParentCategory(nullptr);
    m_newCategoryController->runAsSheetOnWindow(sheetWindow(), this);
}

void QVTCategoriesViewController::makeNewChildCategory()
{
    if (!m_newCategoryController) {
        m_newCategoryController = new NewCategoryController;
        m_newCategoryController->setAccountsPackage(accountsPackageShared());
    }
    // With several categories selected, the lowest row becomes the parent; with none, the parent
    // is null as in makeNewCategory.
    m_newCategoryController->setParentCategory(lastSelectedCategory());
    m_newCategoryController->runAsSheetOnWindow(sheetWindow(), this);
}

void QVTCategoriesViewController::newCategorySheetDidEnd(NewCategoryController *sheet, QVTCategory *)
{
    // A new sheet for every command; the outline shows the new category
    // through the document's change.
    if (sheet == m_newCategoryController)
        m_newCategoryController = nullptr;
    // Deletion waits for the event loop, so the sheet outlives the call that reported its end.
    sheet->deleteLater();
}

void QVTCategoriesViewController::showTaxCodes()
{
    // Made on first use and shown again afterwards, so the signal is connected once for a window
    // and a chosen code is handled once.
    if (!m_taxItemsController) {
        m_taxItemsController = new TaxItemsController;
        m_taxItemsController->setObjectName(QStringLiteral("taxItemsWindow"));
        connect(m_taxItemsController, &TaxItemsController::taxCodeChosen, this, [this](const QString &code) {
            // A code picked while no category is being edited, or one that is not tax related, is
            // ignored, in keeping with the disabled pop-up.
            if (!m_scratchPadCategory || !m_scratchPadCategory->taxable())
                return;
            m_scratchPadCategory->setTaxCode(code);
            // Loading shows the new code and adds an entry where the pop-up lacks it. The edit is
            // marked afterwards, as valueChanged ignores calls made during loading.
            loadDetailPane();
            valueChanged();
        });
    }
    m_taxItemsController->show();
    m_taxItemsController->raise();
    m_taxItemsController->activateWindow();
}

void QVTCategoriesViewController::removeColors()
{
    QVTAccountsPackage *package = boundPackage();
    const QList<QVTCategory *> selected = selectedCategories();
    if (!package || selected.isEmpty())
        return;
    // Works on the document's categories directly, not through the scratch-pad copy, so several
    // can be changed at once.
    for (QVTCategory *category : selected)
        category->setColor(QColor());
    qvtNameUndoStep(package->managedObjectContext(), selected.size() == 1 ? "Remove Color" : "Remove Colors");
    mirvo::Error error;
    if (!package->save(&error))
        presentError(error);
    // The selection has not changed, but the copy still holds the old color, so it is set from the
    // document's category again.
    outlineViewSelectionDidChange();
}

void QVTCategoriesViewController::combine()
{
    QVTAccountsPackage *package = boundPackage();
    const QList<QVTCategory *> selected = selectedCategories();
    if (!package || selected.isEmpty())
        return;
    // The categories are passed in outline order, from the top row down.
    QVTCategoryTreeEditing::combineCategories(*package, selected);
    qvtNameUndoStep(package->managedObjectContext(), "Combine Categories");
}

bool QVTCategoriesViewController::categoryInUseByBudget(const QVTCategory *category) const
{
    // Without a test, no category counts as in use and deletion goes on without the budget
    // warning.
    return m_budgetTest && m_budgetTest(category);
}

void QVTCategoriesViewController::deleteCategory()
{
    const QList<QVTCategory *> selection = selectedCategories();
    if (selection.isEmpty() || !boundPackage())
        return;
    // One budgeted category is enough to bring up the warning for the whole selection.
    const bool budgeted = std::any_of(selection.cbegin(), selection.cend(),
                                      [this](const QVTCategory *category) { return categoryInUseByBudget(category); });
    if (!budgeted) {
        continueDelete(selection);
        return;
    }
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Critical, text("Category In Use By Budget"),
                                 text("One or more of the selected categories appears on a budget.  Deleting these "
                                      "categories will remove them from your budgets."));
    box->setObjectName(QStringLiteral("categoryInUseByBudgetAlert"));
    QPushButton *cancelButton = box->addButton(text("Cancel"), QMessageBox::RejectRole);
    QPushButton *okButton = box->addButton(text("OK"), QMessageBox::AcceptRole);
    // Cancel is the answer to both Return and Escape, so deleting takes a deliberate choice of OK.
    box->setDefaultButton(cancelButton);
    box->setEscapeButton(cancelButton);
    QPointer<QVTCategoriesViewController> self(this);
    // The selection is captured by value, so OK applies to the categories the question was about
    // even if other rows have been selected since.
    connect(box, &QMessageBox::finished, this, [self, box, okButton, selection] {
        if (self && box->clickedButton() == okButton)
            self->continueDelete(selection);
    });
    box->open();
}

void QVTCategoriesViewController::continueDelete(const QList<QVTCategory *> &selection)
{
    QVTAccountsPackage *package = boundPackage();
    if (!package)
        return;
    // Shared, because the sheet's callback needs the plan after this method has returned.
    auto plan = std::make_shared<QVTCategoryDeletionPlan>(*package, selection);
    // Without line items there is nothing to move elsewhere, so no options are asked for.
    if (!plan->hasLineItems()) {
        doDelete(*plan);
        return;
    }
    auto *sheet = new QVTDeleteCategoryOptionsWindowController;
    const QList<QVTCategory *> targets = plan->transferCategories();
    sheet->setCategories(targets);
    // Moving is preset only when there is a category to move to, and the last of the targets is
    // then proposed.
    sheet->setMoveTransactionsOnDelete(!targets.isEmpty());
    if (!targets.isEmpty())
        sheet->setTransferCategory(targets.last());
    QPointer<QVTCategoriesViewController> self(this);
    sheet->beginSheetModalForWindow(sheetWindow(), [self, plan](QVTDeleteCategoryOptionsWindowController *options,
                                                                int returnCode, QVTCategory *transferCategory) {
        // Only return code 1 goes ahead; with any other the plan is dropped and nothing is
        // deleted.
        if (!self || returnCode != 1)
            return;
        // The move comes before doDelete, so the line items have their new category by the time
        // the old ones are deleted. Without a chosen target the move is skipped.
        if (options->moveTransactionsOnDelete() && transferCategory)
            plan->moveLineItemsTo(transferCategory);
        self->doDelete(*plan);
    });
}

void QVTCategoriesViewController::doDelete(QVTCategoryDeletionPlan &plan)
{
    // Read before the deletion, so the step's name rests on the selection as it was.
    const bool several = plan.selection().size() > 1;
    plan.deleteCategories();
    qvtNameUndoStep(boundPackage()->managedObjectContext(), several ? "Delete Categories" : "Delete Category");
    mirvo::Error error;
    if (!boundPackage()->save(&error))
        presentError(error);
}

bool QVTCategoriesViewController::acceptDrop(const QList<QVTCategory *> &categories, QVTCategory *parent)
{
    // A drop can succeed in part: if two of three categories move and one is refused, the step is
    // named "Move Categories", one error is shown and the drop still counts as accepted.
    QList<mirvo::Error> refusals;
    const int moved = QVTCategoryTreeEditing::moveCategoriesToParent(categories, parent, &refusals);
    if (moved > 0 && boundPackage())
        qvtNameUndoStep(boundPackage()->managedObjectContext(), moved == 1 ? "Move Category" : "Move Categories");
    for (const mirvo::Error &refusal : std::as_const(refusals))
        presentError(refusal);
    return moved > 0;
}

// --- responder chain ------------------------------------------------------------------

namespace {

const QStringList &categoryActions()
{
    // These names have to match the keys in performAction, colon included. A name listed here but
    // missing there would be reported as known and yet do nothing.
    static const QStringList actions{QStringLiteral("makeNewCategory:"), QStringLiteral("makeNewChildCategory:"),
                                     QStringLiteral("removeColors:"),    QStringLiteral("showTaxCodes:"),
                                     QStringLiteral("combine:"),         QStringLiteral("deleteCategory:"),
                                     QStringLiteral("save:"),            QStringLiteral("cancel:")};
    return actions;
}

} // namespace

bool QVTCategoriesViewController::respondsToAction(const QString &action) const
{
    return categoryActions().contains(action);
}

bool QVTCategoriesViewController::validateAction(const QString &action) const
{
    if (action == QStringLiteral("removeColors:") || action == QStringLiteral("combine:")
        || action == QStringLiteral("deleteCategory:"))
        return !selectedCategories().isEmpty();
    // Follows the same flag as the strip with the Save and Cancel buttons, so both ways to the
    // command agree.
    if (action == QStringLiteral("save:") || action == QStringLiteral("cancel:"))
        return m_edited;
    // The other known commands are enabled at all times, "makeNewChildCategory:" included, which
    // passes a null parent when nothing is selected. An unknown name gives false.
    return respondsToAction(action);
}

void QVTCategoriesViewController::performAction(const QString &action)
{
    static const QHash<QString, void (QVTCategoriesViewController::*)()> commands{
        {QStringLiteral("makeNewCategory:"), &QVTCategoriesViewController::makeNewCategory},
        {QStringLiteral("makeNewChildCategory:"), &QVTCategoriesViewController::makeNewChildCategory},
        {QStringLiteral("removeColors:"), &QVTCategoriesViewController::removeColors},
        {QStringLiteral("showTaxCodes:"), &QVTCategoriesViewController::showTaxCodes},
        {QStringLiteral("combine:"), &QVTCategoriesViewController::combine},
        {QStringLiteral("deleteCategory:"), &QVTCategoriesViewController::deleteCategory},
        {QStringLiteral("save:"), &QVTCategoriesViewController::save},
        {QStringLiteral("cancel:"), &QVTCategoriesViewController::cancel}};
    // An unknown name gives a null member pointer, so it does nothing. validateAction is not asked
    // here; enabling is left to the caller.
    if (const auto command = commands.value(action))
        (this->*command)();
}

// --- helpers ------------------------------------------------------------------------------

void QVTCategoriesViewController::presentError(const mirvo::Error &error)
{
    QVTUserInteraction::current().presentError(error, sheetWindow());
}

QWidget *QVTCategoriesViewController::sheetWindow()
{
    // Null while no view is loaded; callers hand that on as the parent of their sheet or message.
    return isViewLoaded() ? view()->window() : nullptr;
}
