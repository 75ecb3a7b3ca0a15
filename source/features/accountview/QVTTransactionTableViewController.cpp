/*
 * Shows line items in a table and lays one transaction editor over the row when exactly one is
 * selected. A selection change is gathered into m_selectedLineItems, then the editor is placed,
 * then the delegate is told; new items or a new sort order go through rearrange(), which rebuilds
 * the rows and ends in that same path. Ticks are a separate set, m_selectionLineItems, independent
 * of the selected rows. makeView() wires the table, model, header and cells to callbacks into this
 * object, and releaseViews() has to undo them before the table goes. The editor outlives its
 * table.
 */
#include "QVTTransactionTableViewController.h"

#include "QVTResponder.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTRegisterItemRoles.h"
#include "QVTRegisterOverlayText.h"
// Register commands
#include "QVTRegisterContextMenu.h"
#include "QVTRegisterRowArranger.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorDetailsBinder.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableHeaderView.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableOverlayView.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewCheckboxCell.h"
#include "QVTTransactionTableViewControllerDelegate.h"
#include "QVTUserInteraction.h"
// -- attachments
#include "QVTThumbnailMaker.h"
#include "QVTTransactionEditorAttachmentEditing.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "defaults/UserDefaults.h"
#include "locale/Locale.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Besides sizing the column, this is the editor's horizontal offset while ticks are shown, so the
// two have to stay equal for the fields to line up with the rows.
constexpr int kTickColumnWidth = 40;
constexpr auto kDrawCategoryBackgroundColorsKey = "drawCategoryBackgroundColors";

} // namespace

// The editor is made with the controller and not with the table, so the methods that forward to
// m_editor also work while there is no table.
QVTTransactionTableViewController::QVTTransactionTableViewController() : m_editor(std::make_unique<QVTTransactionEditorController>())
{
    m_editor->setDelegate(this);
    // Arranging places the editor again over the row that stays selected.
    m_sorting.sortDidChange = [this] {
        rearrange();
        updateTableHeader();
    };
}

QVTTransactionTableViewController::~QVTTransactionTableViewController()
{
    // The table goes while the editor and the state its callbacks read still live.
    releaseViews();
    // Members are destroyed after this body has run. With the delegate cleared, the editor cannot
    // call back into a controller that is already partly gone.
    m_editor->setDelegate(nullptr);
}

QVTTransactionTableView *QVTTransactionTableViewController::lineItemTableView()
{
    // Asks for the view first, so that makeView() has run and m_tableView is set. The accessors
    // below do not do this and return null after releaseViews().
    view();
    return m_tableView;
}

QWidget *QVTTransactionTableViewController::editorView() const
{
    return m_editor->view();
}

QVTTransactionTableHeaderView *QVTTransactionTableViewController::headerView() const
{
    return m_header;
}

QVTTransactionTableViewCell *QVTTransactionTableViewController::lineItemCell() const
{
    return m_rowCell;
}

QVTTransactionTableOverlayView *QVTTransactionTableViewController::overlayView() const
{
    return m_overlay;
}

QWidget *QVTTransactionTableViewController::makeView()
{
    auto *table = new QVTTransactionTableView;
    // Set early because connectDragAndDrop() and rearrange(), both called further down, work
    // through m_tableView.
    m_tableView = table;
    m_editingRow = kNoRow;

    m_model = new QVTTransactionTableModel(table);
    // The ticks live in m_selectionLineItems: the model asks for them here and hands toggles to
    // toggleTickOfRow(). The cast is needed only because the set holds non-const pointers; the
    // item is not changed.
    m_model->isTicked = [this](const QVTLineItem *lineItem) {
        return m_selectionLineItems.contains(const_cast<QVTLineItem *>(lineItem));
    };
    m_model->toggleTick = [this](int row) { toggleTickOfRow(row); };
    table->setModel(m_model);

    m_header = new QVTTransactionTableHeaderView(table);
    table->setHorizontalHeader(m_header);
    m_header->setStretchLastSection(true);
    m_header->setSectionResizeMode(QVTTransactionTableModel::SelectionColumn, QHeaderView::Fixed);
    m_header->resizeSection(QVTTransactionTableModel::SelectionColumn, kTickColumnWidth);
    m_header->willClickField = [this](int field) { return willClickInTransactionTable(field); };
    // The table is the context object of this connection, so it ends with the table, and
    // releaseViews() can cut it by naming the table as receiver.
    QObject::connect(m_header, &QVTTransactionTableHeaderView::fieldClicked, table,
                     [this](int field) { didClickInTransactionTable(field); });

    m_rowCell = new QVTTransactionTableViewCell(table);
    m_rowCell->setShowRunningBalance(m_showRunningBalance);
    m_rowCell->backgroundColorProvider = [this](const QVTLineItem &lineItem, const QString &section) {
        return backgroundColorForLineItem(lineItem, section);
    };
    table->setItemDelegateForColumn(QVTTransactionTableModel::LineItemColumn, m_rowCell);
    m_checkboxCell = new QVTTransactionTableViewCheckboxCell(table);
    table->setItemDelegateForColumn(QVTTransactionTableModel::SelectionColumn, m_checkboxCell);
    // Style 0 hides the tick column; any other value shows it.
    table->setColumnHidden(QVTTransactionTableModel::SelectionColumn, m_style == 0);

    // Rows of the editor's closed height; no spacing between cells.
    const QVTTransactionEditorLayoutHelper fresh;
    // The height comes from a newly made layout and not from the editor's own, which may still
    // have its details open from an earlier table.
    table->verticalHeader()->setDefaultSectionSize(int(std::lround(fresh.editorHeight())));

    // The editor is a child of the rows, so it scrolls with them; its view
    // reaches one point up over the separator of the row above.
    QWidget *editor = m_editor->view();
    editor->setParent(table->viewport());
    // The editor takes Undo and Redo keys in its fields back in its own copy.
    editor->setProperty(QVTActionRouter::kHandlesUndoKeysProperty, true);
    // It stays hidden until placeEditorForSelectionChange() finds exactly one selected row.
    editor->hide();
    // -- attachments: the editor's picture opens the attachment editor.
    m_attachmentEditing.reset();
    // The reset above destroys the old object before this one is built on the same editor.
    // Assignment alone would build the new one first, and for a moment both would exist.
    m_attachmentEditing = std::make_unique<QVTTransactionEditorAttachmentEditing>(*m_editor, &QVTThumbnailMaker::thumbnailForFile);
    auto &helper = m_editor->view()->helper();
    helper.setOffset(QPointF(0, 1));
    fitTransactionTypeColumn();
    showEditorTickBox(m_style != 0);
    m_editor->setShowRunningBalance(m_showRunningBalance);

    table->selectionShouldChange = [this] { return selectionShouldChange(); };
    // The row under the editor reports an empty rectangle, since the editor covers its glyph; so
    // does a row without a line item.
    table->activeGlyphRect = [this](int row) -> QRect {
        QVTLineItem *lineItem = lineItemForTableRow(row);
        if (!lineItem || !m_tableView || row == m_editingRow)
            return {};
        const QRect cell = m_tableView->visualRect(m_model->index(row, QVTTransactionTableModel::LineItemColumn));
        return m_rowCell->activeRectForLineItem(*lineItem, QRectF(cell)).toAlignedRect();
    };
    table->glyphClicked = [this](int row) { reconsileStateInTableClicked(row); };
    table->glyphHighlightChanged = [this](bool highlighted, int row) {
        m_rowCell->setHighlightedLineItem(highlighted ? lineItemForTableRow(row) : nullptr);
        m_tableView->viewport()->update(m_tableView->visualRect(m_model->index(row, QVTTransactionTableModel::LineItemColumn)));
    };
    table->scrolledByUser = [this] { scrollerContentViewChanged(); };
    // The register selects rows, not cells: Tab leads on to the next control.
    table->setTabKeyNavigation(false);
    // The sort toggles of the menus, with the check mark of the stored order.
    table->answersAction = [](const QString &action) { return QVTTransactionTableSorting::isToggleAction(action); };
    // No answer from the sorting and an item without a check state both come out as nullopt.
    table->actionState = [this](const QString &action) -> std::optional<bool> {
        const auto state = m_sorting.validateMenuItem(action);
        return state && state->hasState ? std::optional<bool>(state->on) : std::nullopt;
    };
    table->actionPerformed = [this](const QString &action) { m_sorting.performToggleAction(action); };
    table->viewportResized = [this] {
        // Not isVisible(): an editor placed before its window showed is not
        // visible yet, and must still take the row's width when it does.
        if (m_editingRow != kNoRow && !m_editor->view()->isHidden())
            m_editor->view()->resizeFrame(editorFrameForRow(m_editingRow), false);
    };
    // This has to follow setModel(), which creates the selection model. From here on, a change
    // made by the user and one made in code both arrive in tableViewSelectionDidChange().
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table,
                     [this] { tableViewSelectionDidChange(); });

    m_overlay = new QVTTransactionTableOverlayView(table->viewport());
    connectDragAndDrop(); // -- register drag and drop
    // Register commands: the context menu, for the rows and the editor over them.
    m_contextMenu = new QVTRegisterContextMenu(table);

    // The picture column and the tints follow the preferences as they change.
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    // Both keys lead to the same handler. The observers capture this object, so they are kept in
    // m_defaultsObservers for releaseViews() to drop.
    for (const char *key : {kQVTRegisterImageColumnHiddenPrefKey, kDrawCategoryBackgroundColorsKey})
        m_defaultsObservers.push_back(defaults.observeKey(QString::fromLatin1(key), [this](const QString &, const QVariant &) {
            preferencesChanged();
        }));

    // Comes last because it needs the header, cells, editor and callbacks in place. It ends in
    // tableViewSelectionDidChange(), so the delegate is told of a selection before makeView() has
    // returned.
    rearrange();
    updateTableHeader();
    return table;
}

void QVTTransactionTableViewController::releaseViews()
{
    // The observers go first, so that a preference changing from now on no longer reaches
    // preferencesChanged() while the views are being taken apart.
    m_defaultsObservers.clear();
    // Nothing the table does while it is destroyed reaches this controller:
    // its model and selection go before the table itself.
    if (m_tableView) {
        // makeView() named the table as receiver of this connection, so naming it here cuts the
        // link although the slot was a lambda.
        QObject::disconnect(m_tableView->selectionModel(), nullptr, m_tableView, nullptr);
        if (m_header)
            QObject::disconnect(m_header, nullptr, m_tableView, nullptr);
        m_tableView->selectionShouldChange = nullptr;
        m_tableView->activeGlyphRect = nullptr;
        m_tableView->glyphClicked = nullptr;
        m_tableView->glyphHighlightChanged = nullptr;
        m_tableView->scrolledByUser = nullptr;
        m_tableView->viewportResized = nullptr;
        m_tableView->answersAction = nullptr;
        m_tableView->actionState = nullptr;
        m_tableView->actionPerformed = nullptr;
    }
    disconnectDragAndDrop(); // -- register drag and drop
    if (m_model) {
        m_model->isTicked = nullptr;
        m_model->toggleTick = nullptr;
    }
    if (m_rowCell)
        m_rowCell->backgroundColorProvider = nullptr;
    if (m_header)
        m_header->willClickField = nullptr;
    m_editor->setOriginalItem(nullptr);
    // The editor's view belongs to the table's viewport: take it back first,
    // so that the editor outlives its table.
    if (QWidget *editor = m_editor->view(); editor->parentWidget()) {
        editor->hide();
        editor->setParent(nullptr);
    }
    // These objects were made for the table and go with it, so the pointers are only dropped here
    // and not deleted. The editor's tick button is not among them: it is a child of the editor,
    // and a later makeView() uses it again.
    m_model = nullptr;
    m_rowCell = nullptr;
    m_checkboxCell = nullptr;
    m_header = nullptr;
    m_overlay = nullptr;
    m_contextMenu = nullptr; // register commands
    m_editingRow = kNoRow;
    // The selected rows are forgotten with the table, while the ticks in m_selectionLineItems stay
    // and show again in the next one.
    m_selectedLineItems.clear();
    m_choiceHiddenByFilter.clear();
    QVTAccountAspectViewController::releaseViews();
}

// ---- rows ------------------------------------------------------------------------------------

const QList<QVTLineItem *> &QVTTransactionTableViewController::arrangedLineItems() const
{
    // The function returns a reference, so an empty list that outlives the call is needed for the
    // time without a model.
    static const QList<QVTLineItem *> none;
    return m_model ? m_model->arrangedLineItems() : none;
}

QVTLineItem *QVTTransactionTableViewController::lineItemForTableRow(int row) const
{
    // Negative rows are caught here, which lets callers pass kNoRow or the -1 that rowAt() gives
    // for an empty spot and simply test for null.
    return m_model && row >= 0 ? m_model->lineItemAt(row) : nullptr;
}

int QVTTransactionTableViewController::tableRowForLineItem(const QVTLineItem *lineItem) const
{
    return m_model ? m_model->rowOf(lineItem) : kNoRow;
}

void QVTTransactionTableViewController::setPrimaryAccount(QVTPrimaryAccount *account)
{
    // Another account's register: a hidden choice of the last one is gone.
    if (account != primaryAccount())
        m_choiceHiddenByFilter.clear();
    // The comparison above must come before this call; afterwards primaryAccount() would already
    // be the new account and the test could not tell a change.
    QVTAccountAspectViewController::setPrimaryAccount(account);
    // The text object was given a pointer to the old account's currency formatter. Dropping it
    // makes the next scroll build one for the new account.
    m_overlayText.reset();
    // Smart and group accounts have no running balances.
    setShowRunningBalance(account && account->canBeUsedByLineItems());
    if (m_tableView) {
        fitTransactionTypeColumn();
        updateTableHeader();
    }
}

void QVTTransactionTableViewController::setVisibleLineItems(const QList<QVTLineItem *> &lineItems)
{
    QVTAccountAspectViewController::setVisibleLineItems(lineItems);
    rearrange();
}

void QVTTransactionTableViewController::rearrange()
{
    if (!m_model || !m_tableView)
        return;
    // Runs before the rows are set, so they are drawn with a column that already fits the new
    // amounts.
    fitAmountColumns();
    // The rows that stay keep their selection, as an array controller does;
    // rows a search hid while chosen are chosen again when it lets them back.
    const QList<QVTLineItem *> selected = m_selectedLineItems;
    const QList<mirvo::SortDescriptor> &sorts = m_sorting.sortDescriptors();
    // While this is set, tableViewSelectionDidChange() returns at once. Resetting the rows and
    // selecting them again would otherwise move the editor and notify the delegate at each step;
    // the call at the end reports the outcome once.
    m_placingEditor = true;
    // The grown row gets its closed height back while m_editingRow still names it. After the next
    // step the same number may belong to another item.
    if (m_editingRow != kNoRow)
        m_tableView->verticalHeader()->resizeSection(m_editingRow, rowHeight(kNoRow));
    m_editingRow = kNoRow;
    m_model->setArrangedLineItems(sorts.isEmpty() ? visibleLineItems()
                                                  : QVTRegisterRowArranger::arrangedLineItems(visibleLineItems(), sorts));
    QItemSelection selection;
    int first = kNoRow;
    const auto choose = [&](int row) {
        // The range runs from column 0 because selectedTableRows() counts a row only when the
        // whole of it is selected.
        selection.select(m_model->index(row, 0), m_model->index(row, QVTTransactionTableModel::LineItemColumn));
        first = first == kNoRow ? row : std::min(first, row);
    };
    // Items without a row drop out. With A, B and C selected and a search that leaves only B, B
    // stays selected and A and C are not remembered, because m_choiceHiddenByFilter is filled only
    // when none of the selected rows is left.
    for (QVTLineItem *lineItem : selected) {
        if (const int row = m_model->rowOf(lineItem); row >= 0)
            choose(row);
    }
    // Restoring needs an empty selection, so rows chosen while the others were hidden take
    // precedence. If A was selected and then hidden, the first pass stores its ID and leaves
    // nothing selected; a later pass that has A again selects it. If A is still missing, neither
    // branch below applies and the ID is kept.
    const bool comesBack = selected.isEmpty() && !m_choiceHiddenByFilter.isEmpty();
    if (comesBack) {
        const QList<QVTLineItem *> &rows = m_model->arrangedLineItems();
        for (int row = 0; row < rows.size(); ++row)
            if (m_choiceHiddenByFilter.contains(rows.at(row)->objectID()))
                choose(row);
    }
    if (selection.isEmpty() && !selected.isEmpty()) {
        m_choiceHiddenByFilter.clear();
        for (const QVTLineItem *lineItem : selected)
            m_choiceHiddenByFilter.insert(lineItem->objectID());
    } else if (!selection.isEmpty()) {
        m_choiceHiddenByFilter.clear();
    }
    m_tableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index to the topmost restored row without touching the selection
    // just made.
    if (comesBack && first != kNoRow)
        m_tableView->selectionModel()->setCurrentIndex(m_model->index(first, QVTTransactionTableModel::LineItemColumn),
                                                       QItemSelectionModel::NoUpdate);
    m_placingEditor = false;
    // Called directly because the signals above were ignored. It also places the editor again,
    // which is needed even if the same items are selected, as their rows may have moved.
    tableViewSelectionDidChange();
}

// ---- selection ---------------------------------------------------------------------------

QList<QVTLineItem *> QVTTransactionTableViewController::operationalLineItems() const
{
    // A click outside the selection acts on that row alone, a click inside it on the whole
    // selection. With rows 2 and 5 selected, clicking 7 gives the item of row 7 and clicking 5
    // gives both selected items.
    const int clicked = m_tableView ? m_tableView->clickedRow() : kNoRow;
    QVTLineItem *clickedLineItem = lineItemForTableRow(clicked);
    if (!clickedLineItem)
        return m_selectedLineItems;
    return m_selectedLineItems.contains(clickedLineItem) ? m_selectedLineItems : QList<QVTLineItem *>{clickedLineItem};
}

bool QVTTransactionTableViewController::selectLineItems(const QList<QVTLineItem *> &lineItems)
{
    // Builds the table if needed, since the lines below use m_model and m_tableView unchecked.
    view();
    QItemSelection selection;
    int first = kNoRow;
    for (QVTLineItem *lineItem : lineItems) {
        const int row = tableRowForLineItem(lineItem);
        if (row < 0)
            continue;
        selection.select(m_model->index(row, 0), m_model->index(row, QVTTransactionTableModel::LineItemColumn));
        first = first == kNoRow ? row : std::min(first, row);
    }
    // Items without a row are skipped, and the call fails only if items were given and none has a
    // row; the old selection then stays. An empty list clears the selection and returns true.
    if (!lineItems.isEmpty() && first == kNoRow)
        return false;
    // The selection signal is handled within this call, so the editor is placed and the row has
    // grown before the scrolling below. Unlike selectNextLineItem(), this method does not ask
    // selectionShouldChange() itself.
    m_tableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first != kNoRow) {
        m_tableView->selectionModel()->setCurrentIndex(m_model->index(first, QVTTransactionTableModel::LineItemColumn),
                                                       QItemSelectionModel::NoUpdate);
        m_tableView->scrollTo(m_model->index(first, QVTTransactionTableModel::LineItemColumn));
    }
    return true;
}

void QVTTransactionTableViewController::selectRowAlone(int row)
{
    // The caller has to pass a valid row and make sure the table exists. The Rows flag widens the
    // selection from this one cell to the full row, and the selection change places the editor
    // there.
    const QModelIndex index = m_model->index(row, QVTTransactionTableModel::LineItemColumn);
    m_tableView->scrollTo(index);
    m_tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool QVTTransactionTableViewController::selectionShouldChange()
{
    // With unsaved edits the answer is no even if the commit succeeds: this attempt only starts
    // the commit, and the selection has to be changed by another one. Without edits the editor is
    // closed and the change may go on.
    if (m_editor->hasUnsavedEdits()) {
        m_editor->commitEditingWithCompletion(nullptr);
        return false;
    }
    m_editor->discardEditing();
    return true;
}

QList<int> QVTTransactionTableViewController::selectedTableRows() const
{
    // QItemSelectionModel::selectedRows() tests every row of every range
    // against every range: a paste that selects a thousand rows spread
    // through the register made each selection change quadratic. A range
    // that spans every column selects all its rows; only partial ranges
    // need the row-by-row test.
    QList<int> rows;
    if (!m_tableView || !m_model)
        return rows;
    const QItemSelectionModel *selection = m_tableView->selectionModel();
    const int lastColumn = m_model->columnCount() - 1;
    for (const QItemSelectionRange &range : selection->selection()) {
        // A range over all columns needs no further test. A partial one, such as the line item
        // cell alone, counts only if the rest of that row is selected through other ranges.
        const bool wholeRows = range.left() == 0 && range.right() == lastColumn;
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (wholeRows || selection->isRowSelected(row, range.parent()))
                rows.append(row);
    }
    // The result is ascending and free of duplicates, which callers rely on: first() is the
    // topmost row, and a size of 1 means a single selected row. Partial ranges side by side would
    // otherwise list the same row twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void QVTTransactionTableViewController::tableViewSelectionDidChange()
{
    if (m_placingEditor || !m_tableView)
        return;
    QList<QVTLineItem *> selected;
    const QList<int> rows = selectedTableRows();
    for (int row : rows)
        if (QVTLineItem *lineItem = lineItemForTableRow(row))
            selected.append(lineItem);
    // Stored before the editor is placed and the delegate is called, so that either of them finds
    // the new selection through operationalLineItems().
    m_selectedLineItems = selected;
    placeEditorForSelectionChange();
    if (m_delegate)
        m_delegate->transactionTableViewControllerDidSelectLineItems(this, m_selectedLineItems);
}

void QVTTransactionTableViewController::selectNextLineItem()
{
    // The question comes before the range check, so even on the last row this commits or discards
    // what the editor holds. With unsaved edits the step itself does not happen.
    if (!m_tableView || !selectionShouldChange())
        return;
    const QList<int> selected = selectedTableRows();
    // Counts from the topmost selected row: with 2, 5 and 6 selected the next is 3. With nothing
    // selected it is row 0, and past the last row the selection stays where it is.
    const int target = selected.isEmpty() ? 0 : selected.first() + 1;
    if (target < 0 || target >= m_model->rowCount())
        return;
    selectRowAlone(target);
}

void QVTTransactionTableViewController::selectPreviousLineItem()
{
    if (!m_tableView || !selectionShouldChange())
        return;
    const QList<int> selected = selectedTableRows();
    // With rows 2, 5 and 6 selected this gives 1. From row 0 it gives -1, which the check below
    // turns away, so there is no wrapping to the end.
    const int target = selected.isEmpty() ? 0 : selected.first() - 1;
    if (target < 0 || target >= m_model->rowCount())
        return;
    selectRowAlone(target);
}

bool QVTTransactionTableViewController::beginEditingLineItem(QVTLineItem *lineItem, bool newTransaction)
{
    view();
    // An item that has no row, for instance because a search hides it, cannot be edited here; the
    // caller gets false and the selection is untouched.
    const int row = tableRowForLineItem(lineItem);
    if (row < 0)
        return false;
    selectRowAlone(row);
    // A new entry starts as a plain one, whatever the row before showed:
    // its Tab order runs through the fields, not a split table left open.
    if (newTransaction && m_editor->view()->helper().showDetails())
        m_editor->detailsBinder().toggelDetailsDisplay();
    // Must come after selectRowAlone(): that call places the editor, and placing it on another
    // item resets this flag to false.
    m_editor->setEditingNewTransaction(newTransaction);
    if (newTransaction)
        m_editor->startEditing();
    focusEditor(newTransaction);
    return true;
}

bool QVTTransactionTableViewController::focusUntouchedNewTransaction()
{
    // True means the open editor already holds a new transaction nobody has typed into, and that
    // it has been scrolled into view with its date ready. False leaves everything as it was.
    if (!m_tableView || m_editingRow == kNoRow || !m_editor->isUntouchedNewTransaction())
        return false;
    scrollRowIntoView(m_editingRow);
    focusEditor(true);
    return true;
}

void QVTTransactionTableViewController::focusEditor(bool newTransaction)
{
    QVTTransactionEditorFrameView *editor = m_editor->view();
    if (!newTransaction) {
        editor->setFocus();
        return;
    }
    // A new entry is typed from its date on, the date ready to be replaced.
    QVTTransactionEditorTextFieldCell *date = editor->dateField();
    // The field needs the focus before its text is selected, so that the first key typed replaces
    // the date.
    date->setFocus(Qt::OtherFocusReason);
    date->selectAll();
}

// ---- the editor ------------------------------------------------------------------------------

int QVTTransactionTableViewController::rowHeight(int row) const
{
    // Only the row in m_editingRow has a height of its own; kNoRow and the others get the closed
    // one. The caller therefore updates m_editingRow first and asks for the height afterwards.
    if (row == kNoRow || row != m_editingRow)
        return int(std::lround(QVTTransactionEditorLayoutHelper::defaultEditorHeight()));
    // An editor 97 high with an offset of 1 gives a row of 96. A difference of 96.5 also gives 96,
    // while 97.5 gives 98.
    const QVTTransactionEditorLayoutHelper &helper = m_editor->view()->helper();
    // Whole points, ties to even; the editor reaches one point into the row above.
    return int(std::nearbyint(helper.editorHeight() - helper.offset().y()));
}

void QVTTransactionTableViewController::resizeEditingRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        m_tableView->verticalHeader()->resizeSection(row, rowHeight(row));
}

QRect QVTTransactionTableViewController::editorFrameForRow(int row) const
{
    // For a row at 120 that is 96 high and an offset of 1, the frame starts at 119 and is 97 high,
    // so both end at 216. The row's present height is read here, so the row has to be resized
    // first. The horizontal offset is left out: the frame starts at 0 and also covers the tick
    // column.
    const int offsetY = int(std::lround(m_editor->view()->helper().offset().y()));
    const int top = m_tableView->rowViewportPosition(row) - offsetY;
    return QRect(0, top, m_tableView->viewport()->width(), m_tableView->rowHeight(row) + offsetY);
}

void QVTTransactionTableViewController::placeEditorForSelectionChange()
{
    if (!m_tableView || !m_model)
        return;
    QVTTransactionEditorFrameView *editor = m_editor->view();
    if (m_editingRow != kNoRow) {
        const int previous = m_editingRow;
        // Cleared before resizing, because rowHeight() would otherwise return the open height
        // again and the row left behind would stay tall.
        m_editingRow = kNoRow;
        resizeEditingRow(previous);
    }
    QVTLineItem *lineItem = nullptr;
    const QList<int> selected = selectedTableRows();
    // With no row or several rows selected, no line item is set and the editor is hidden below.
    if (selected.size() == 1) {
        m_editingRow = selected.first();
        lineItem = lineItemForTableRow(m_editingRow);
        if (!lineItem)
            m_editingRow = kNoRow;
    }
    if (!lineItem) {
        // The details are closed and the item is let go, so the next row selected does not start
        // with what this one left open.
        editor->helper().setShowDetails(false);
        m_editor->setEditingNewTransaction(false);
        m_editor->setOriginalItem(nullptr);
        // The keys were on the row the editor stood for: they stay with the
        // rows, not with whatever control follows in the window.
        const QWidget *keys = editor->window()->focusWidget();
        // Looked up before hiding, since hiding a widget that has the focus makes Qt move the
        // focus elsewhere.
        const bool hadTheKeys = keys && editor->isAncestorOf(keys);
        editor->hide();
        if (hadTheKeys && m_tableView && m_tableView->isVisible())
            m_tableView->setFocus(Qt::OtherFocusReason);
        return;
    }
    // For the same item the editor keeps its contents and its new-transaction flag. This is what
    // lets the method run again merely to follow a changed height or a moved row.
    if (m_editor->originalItem() != lineItem) {
        m_editor->setEditingNewTransaction(false);
        m_editor->setOriginalItem(lineItem);
    }
    // The horizontal offset leaves the width of the tick column free at the left of the editor,
    // where its own tick box lies.
    editor->helper().setOffset(QPointF(m_style != 0 ? kTickColumnWidth : 0, 1));
    if (m_editorSelectionButton)
        m_editorSelectionButton->setChecked(m_selectionLineItems.contains(lineItem));
    // The order matters: editorFrameForRow() takes its height from the row, which therefore has to
    // grow before the frame is computed.
    resizeEditingRow(m_editingRow);
    editor->resizeFrame(editorFrameForRow(m_editingRow), false);
    editor->show();
    editor->raise();
    updateTableHeader();
    scrollRowIntoView(m_editingRow);
}

void QVTTransactionTableViewController::scrollRowIntoView(int row)
{
    // The scroll range follows new rows and heights only at the next paint:
    // laid out now, a row just added or grown is not scrolled short of its end.
    m_tableView->doItemsLayout();
    m_tableView->scrollTo(m_model->index(row, QVTTransactionTableModel::LineItemColumn));
}

void QVTTransactionTableViewController::setShowRunningBalance(bool show)
{
    // Kept here as well, so that makeView() can pass it on to a table made later. The editor is
    // set before the header is updated, because the header copies the editor's layout.
    m_showRunningBalance = show;
    m_editor->setShowRunningBalance(show);
    if (m_rowCell)
        m_rowCell->setShowRunningBalance(show);
    // The header lays out from a copy of the editor's layout: without it the
    // header would title the balance column by the field it replaced.
    updateTableHeader();
    if (m_tableView)
        m_tableView->viewport()->update();
}

bool QVTTransactionTableViewController::hasUnsavedEdits() const
{
    return m_editor->hasUnsavedEdits();
}

bool QVTTransactionTableViewController::commitEditing()
{
    return m_editor->commitEditing();
}

void QVTTransactionTableViewController::discardEditing()
{
    m_editor->discardEditing();
}

bool QVTTransactionTableViewController::endFieldEditing()
{
    return m_editor->endFieldEditing();
}

void QVTTransactionTableViewController::commitEditingWithCompletion(const std::function<void(bool)> &didCommit)
{
    m_editor->commitEditingWithCompletion(didCommit);
}

void QVTTransactionTableViewController::transactionEditorControllerNeedsViewHeightChange(QVTTransactionEditorController *,
                                                                                         QWidget *, double)
{
    // The height passed in is not used: rowHeight() reads it from the editor's layout. The
    // selected item is the same, so the call only fits the row and the frame again.
    placeEditorForSelectionChange();
}

void QVTTransactionTableViewController::transactionEditorControllerDidEdit(QVTTransactionEditorController *,
                                                                           bool committed, QVTLineItem *lineItem)
{
    if (committed) {
        if (m_delegate)
            m_delegate->transactionTableViewControllerDidEditLineItem(this, lineItem);
        return;
    }
    // Giving up changes to an existing transaction leaves nothing to clean up; only a new one has
    // to be removed again.
    if (!m_editor->editingNewTransaction() || !lineItem)
        return;
    // An abandoned new transaction leaves nothing behind, not even a step
    // for Undo: its insertion is taken back while it is the last step.
    const quint64 insertion = m_editor->newTransactionUndoStep();
    // The undo step was read above because this moves the editor, if there is a row above, to
    // another item. It happens before the removal, so that the editor no longer shows the item
    // being taken away.
    selectPreviousLineItem();
    if (mirvo::ManagedObjectContext *context = lineItem->managedObjectContext()) {
        mirvo::UndoManager *undo = context->undoManager();
        // If the step can be reopened, the insertion is reverted as part of it and the deletion
        // below is skipped. Processing the changes at once lets the removal take effect before
        // this returns.
        if (undo && undo->reopenStep(insertion)) {
            undo->revertOpenGroup();
            context->processPendingChanges();
            return;
        }
    }
    // Reached when there is no context or undo manager, or the insertion could not be reopened.
    // The transaction is then deleted in the ordinary way, and a failure is shown to the user.
    QVTTransaction *transaction = lineItem->transaction();
    QVTAccountsPackage *package = lineItem->accountsPackage();
    mirvo::Error error;
    if (transaction && package && !package->deleteTransaction(transaction, &error))
        QVTUserInteraction::current().presentError(error, m_tableView ? m_tableView->window() : nullptr);
}

QVTStatement *QVTTransactionTableViewController::reconsileStatementForTransactionEditorController(QVTTransactionEditorController *)
{
    return m_reconcileStatement;
}

void QVTTransactionTableViewController::transactionEditorControllerDidChangeLayout(QVTTransactionEditorController *)
{
    updateTableHeader();
}

void QVTTransactionTableViewController::transactionEditorControllerSelectNextTransaction(QVTTransactionEditorController *)
{
    selectNextLineItem();
}

void QVTTransactionTableViewController::transactionEditorControllerSelectPreviousTransaction(QVTTransactionEditorController *)
{
    selectPreviousLineItem();
}

// ---- ticks -----------------------------------------------------------------------------------

void QVTTransactionTableViewController::showEditorTickBox(bool shown)
{
    // The button is made when first needed and afterwards only shown or hidden. As a child of the
    // editor, it lasts as long as the editor does, across several tables.
    if (shown && !m_editorSelectionButton) {
        auto *button = new QCheckBox(m_editor->view());
        button->setObjectName(QStringLiteral("editorSelectionButton"));
        button->adjustSize();
        button->move(7, 12);
        // clicked is sent for the user's clicks and not for setChecked(). The calls that bring the
        // box in line with the ticks therefore do not come back here as new changes.
        QObject::connect(button, &QCheckBox::clicked, button, [this](bool checked) { setSelectedLineItemFromSender(checked); });
        m_editorSelectionButton = button;
    }
    if (m_editorSelectionButton)
        m_editorSelectionButton->setVisible(shown);
}

void QVTTransactionTableViewController::setTransactionTableViewStyle(int style)
{
    if (style == m_style)
        return;
    m_style = style;
    // Without a table only the value is stored, and makeView() applies it later.
    if (m_tableView) {
        m_tableView->setColumnHidden(QVTTransactionTableModel::SelectionColumn, style == 0);
        showEditorTickBox(style != 0);
    }
    // The style decides the editor's horizontal offset, so an editor already open has to be laid
    // out again.
    placeEditorForSelectionChange();
}

void QVTTransactionTableViewController::setSelectionLineItems(const QSet<QVTLineItem *> &lineItems)
{
    if (lineItems == m_selectionLineItems)
        return;
    // Taken before the member is replaced. Going from {A, B} to {B, C} gives {C}; if C is among
    // the selected rows, the editor is placed again at the end. Removing a tick does not do that.
    const QSet<QVTLineItem *> added = QSet<QVTLineItem *>(lineItems).subtract(m_selectionLineItems);
    bool selectedNewlyTicked = false;
    for (QVTLineItem *lineItem : std::as_const(m_selectedLineItems))
        selectedNewlyTicked = selectedNewlyTicked || added.contains(lineItem);
    // The delegate is not told here. The two methods below, which act on the user's clicks, tell
    // it themselves, so a caller that sets the ticks gets no echo.
    m_selectionLineItems = lineItems;
    if (m_model)
        m_model->reloadAll();
    // The editor lies over its row's tick box with a box of its own: it
    // shows the tick the row has, also when a click on the row's box (the
    // press that selected the row) has just taken it away.
    if (m_editorSelectionButton && m_editor->originalItem())
        m_editorSelectionButton->setChecked(m_selectionLineItems.contains(m_editor->originalItem()));
    if (selectedNewlyTicked)
        placeEditorForSelectionChange();
}

void QVTTransactionTableViewController::toggleTickOfRow(int row)
{
    QVTLineItem *lineItem = lineItemForTableRow(row);
    if (!lineItem)
        return;
    // Works on a copy because setSelectionLineItems() compares with the current set and returns
    // early if both are equal; changing the member directly would leave rows and editor box
    // without a refresh.
    QSet<QVTLineItem *> ticks = m_selectionLineItems;
    // remove() reports whether the item was ticked, so one call both unticks it and decides which
    // message the delegate gets.
    const bool removed = ticks.remove(lineItem);
    if (!removed)
        ticks.insert(lineItem);
    setSelectionLineItems(ticks);
    if (!m_delegate)
        return;
    if (removed)
        m_delegate->transactionTableViewControllerDidRemoveSelectionLineItems(this, {lineItem});
    else
        m_delegate->transactionTableViewControllerDidAddSelectionLineItems(this, {lineItem});
}

void QVTTransactionTableViewController::setSelectedLineItemFromSender(bool checked)
{
    QVTLineItem *lineItem = m_editor->originalItem();
    if (!lineItem)
        return;
    // Follows the state of the box and does not flip the tick. If the set already agrees with the
    // box it stays unchanged, but the delegate is told all the same.
    QSet<QVTLineItem *> ticks = m_selectionLineItems;
    if (checked)
        ticks.insert(lineItem);
    else
        ticks.remove(lineItem);
    setSelectionLineItems(ticks);
    if (!m_delegate)
        return;
    if (checked)
        m_delegate->transactionTableViewControllerDidAddSelectionLineItems(this, {lineItem});
    else
        m_delegate->transactionTableViewControllerDidRemoveSelectionLineItems(this, {lineItem});
}

// ---- sorting and the header ------------------------------------------------------------------

bool QVTTransactionTableViewController::saveState(QVariantMap &state) const
{
    // The base class runs first, as its result is an argument of this call; the sorting then adds
    // to the same map and decides the final result.
    return m_sorting.saveState(state, QVTAccountAspectViewController::saveState(state));
}

void QVTTransactionTableViewController::loadState(const QVariantMap &state)
{
    QVTAccountAspectViewController::loadState(state);
    m_sorting.loadState(state);
}

void QVTTransactionTableViewController::updateTableHeader()
{
    // Callers such as setShowRunningBalance() also run while there is no table, and then there is
    // no header to update.
    if (!m_header)
        return;
    // The header gets its own copy, so that setting the offset to 0 does not shift the editor. The
    // price is that the copy goes stale: whatever changes the editor's layout has to call this
    // method afterwards.
    auto helper = std::make_shared<QVTTransactionEditorLayoutHelper>(m_editor->view()->helper());
    helper->setOffset(QPointF(0, 0));
    QVTTransactionTableHeaderCell &cell = m_header->headerCell();
    cell.setLayoutHelper(helper);
    cell.setSortAscending(m_sorting.transactionTableViewSortAscending());
    cell.setSortField(m_sorting.headerSortField());
    m_header->viewport()->update();
}

bool QVTTransactionTableViewController::willClickInTransactionTable(int field) const
{
    return QVTTransactionTableSorting::willClickInTransactionTable(field);
}

void QVTTransactionTableViewController::didClickInTransactionTable(int field)
{
    m_sorting.didClickInTransactionTable(field);
}

void QVTTransactionTableViewController::reconsileStateInTableClicked(int row)
{
    // Register commands
    m_registerCommands.reconsileStateInTableClicked(row);
}

void QVTTransactionTableViewController::scrollerContentViewChanged()
{
    if (!m_tableView || !m_overlay)
        return;
    // The topmost visible row gives the text. Without rows rowAt() returns -1, no line item is
    // found and the overlay is left as it is.
    const int first = m_tableView->rowAt(0);
    QVTLineItem *lineItem = lineItemForTableRow(first);
    if (!lineItem)
        return;
    const int order = m_sorting.transactionTableViewSortOrder();
    // Made once per account: scroll events come many a second.
    if (!m_overlayText) {
        const QVTPrimaryAccount *account = primaryAccount();
        // Without an account or a currency the text object gets a null formatter.
        const QVTCurrency *currency = account ? account->currency() : nullptr;
        m_overlayText = std::make_unique<QVTRegisterOverlayText>(mirvo::Locale::current(), QTimeZone::systemTimeZone(),
                                                                 currency ? &currency->currencyFormatter() : nullptr);
    }
    m_overlay->setString(m_overlayText->textForLineItem(*lineItem, order));
    m_overlay->showOver(m_tableView->viewport()->rect(), QVTRegisterOverlayText::overlayWidth(order));
}

void QVTTransactionTableViewController::fitTransactionTypeColumn()
{
    // Rows draw the type plainly, inside the text field's insets.
    const QFontMetricsF rowText(QVTTransactionTableViewCell::fontForRowText(QVTRegisterRowText::Plain));
    const QVTTransactionEditorPopUpButton *popUp = m_editor->view()->transactionTypePopUp();
    // The types the account offers; every type where the rows come from
    // several accounts.
    QStringList names;
    if (const QVTPrimaryAccount *account = primaryAccount())
        for (const QVTTransactionType *type : account->validTransactionTypes())
            names.append(type->localizedName());
    // Also covers an account that offers no types of its own.
    if (names.isEmpty())
        for (const QString &identifier : QVTTransactionType::knownIdentifiers())
            names.append(QVTTransactionType::localizedNameForIdentifier(identifier));
    double width = QVTTransactionEditorLayoutHelper::defaultTransactionTypeWidth();
    for (const QString &name : std::as_const(names)) {
        // The widest need wins, with the default as the lower limit. A name measuring 83.2 needs
        // 84 + 5 = 89 in a row; if the pop-up needs 95 to show it whole, the column becomes 95.
        width = std::max({width, std::ceil(rowText.horizontalAdvance(name)) + 5, double(popUp->widthShowingWhole(name))});
    }
    // The same width goes to the editor and the row cell, so that the type field lies exactly over
    // the text it replaces.
    m_editor->view()->helper().setTransactionTypeWidth(width);
    if (m_rowCell)
        m_rowCell->layoutHelper().setTransactionTypeWidth(width);
}

void QVTTransactionTableViewController::fitAmountColumns()
{
    // The largest amount and balance shown are found by value and measured
    // once each, so that a long register costs one pass of comparisons.
    const QVTLineItem *largestAmount = nullptr;
    const QVTLineItem *largestBalance = nullptr;
    mirvo::Decimal amount;
    mirvo::Decimal balance;
    std::optional<mirvo::Decimal> shownBalance;
    for (const QVTLineItem *lineItem : visibleLineItems()) {
        // Compared by absolute value, so -1200 beats 900. The amount is measured without its sign,
        // whereas shownBalance below keeps it and leaves room for the minus.
        if (const mirvo::Decimal each = lineItem->accountAmount().abs(); !largestAmount || each > amount) {
            amount = each;
            largestAmount = lineItem;
        }
        if (!m_showRunningBalance)
            continue;
        // A provider set on the row cell takes precedence over the item's own balance, so that the
        // width is measured on the value the provider gives.
        const std::optional<mirvo::Decimal> each = m_rowCell && m_rowCell->runningBalanceProvider
            ? m_rowCell->runningBalanceProvider(*lineItem)
            : lineItem->runningBalance();
        // Items without a balance or with NaN are passed over; they neither set the width nor stop
        // a later item from doing so.
        if (each && !each->isNaN() && (!largestBalance || each->abs() > balance)) {
            balance = each->abs();
            shownBalance = each;
            largestBalance = lineItem;
        }
    }
    // Rows draw amounts in bold, inside the text field's insets.
    const QFontMetricsF rowText(QVTTransactionTableViewCell::fontForRowText(QVTRegisterRowText::Bold));
    const auto needed = [&rowText](const QVTLineItem *lineItem, const mirvo::Decimal &value) {
        // Without a line item or a currency the result is 0, so the default width decides.
        const QVTCurrency *currency = lineItem ? lineItem->accountCurrency() : nullptr;
        return currency ? std::ceil(rowText.horizontalAdvance(currency->currencyFormatter().stringFromNumber(value))) + 5 : 0.0;
    };
    const double width = std::max({QVTTransactionEditorLayoutHelper::defaultAmountWidth(), needed(largestAmount, amount),
                                   shownBalance ? needed(largestBalance, *shownBalance) : 0.0});
    QVTTransactionEditorLayoutHelper &helper = m_editor->view()->helper();
    // rearrange() calls this for each new arrangement, and mostly the width will do; returning
    // here saves a relayout and a repaint.
    if (helper.amountWidth() == width)
        return;
    helper.setAmountWidth(width);
    if (m_rowCell)
        m_rowCell->layoutHelper().setAmountWidth(width);
    // The editor is laid out again and the header updated after the width is set, since the header
    // copies the editor's layout. rearrange() has already checked m_tableView.
    m_editor->view()->relayout();
    updateTableHeader();
    m_tableView->viewport()->update();
}

void QVTTransactionTableViewController::preferencesChanged()
{
    // The preference says that the column is hidden, the layouts ask whether it is shown, hence
    // the negation.
    const bool icons = !mirvo::UserDefaults::standardUserDefaults().boolForKey(
        QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey));
    if (m_rowCell)
        m_rowCell->layoutHelper().setShowTransactionIcons(icons);
    m_editor->view()->helper().setShowTransactionIcons(icons);
    m_editor->view()->relayout();
    updateTableHeader();
    // Both preferences change how rows are drawn, so they are all loaded again; for the tints this
    // asks backgroundColorForLineItem() anew.
    if (m_model)
        m_model->reloadAll();
}

QColor QVTTransactionTableViewController::backgroundColorForLineItem(const QVTLineItem &lineItem,
                                                                     const QString &sectionIdentifier) const
{
    // Any section but the category, and the category while the preference is off, gets an invalid
    // QColor, which stands for no tint. The preference is read at each call, so no copy of it can
    // go stale.
    if (sectionIdentifier != QLatin1String("category")
        || !mirvo::UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kDrawCategoryBackgroundColorsKey)))
        return {};
    return QVTLineItemFeatureDisplay::displayColor(lineItem);
}

// -- register drag and drop --------------------------------------------------------------------

void QVTTransactionTableViewController::connectDragAndDrop()
{
    using Position = QVTRegisterDragAndDrop::DropPosition;
    // These callbacks use m_dragAndDrop through this object at the time of the drag, so
    // disconnectDragAndDrop() has to clear them before the table or the controller goes.
    m_model->writeRows = [this](const QList<int> &rows, QMimeData &data) {
        return m_dragAndDrop->writeRowsWithIndexes(rows, data);
    };
    m_model->dropOperation = [this](const QMimeData &data, int row) {
        // A negative row means the drop is not between rows: -1 becomes a drop on the target,
        // while 4 becomes a drop above row 4. acceptDrop below uses the same rule, so what was
        // validated is what is carried out.
        return m_dragAndDrop->validateDrop(data, row, row < 0 ? Position::On : Position::Above).operation;
    };
    m_model->acceptDrop = [this](const QMimeData &data, int row) {
        return m_dragAndDrop->acceptDrop(data, row, row < 0 ? Position::On : Position::Above);
    };
    m_tableView->dropTargetForDrag = [this](const QMimeData &data, int proposedRow) {
        // While a drag hovers, the table gets the whole validation result and not just the
        // operation.
        return m_dragAndDrop->validateDrop(data, proposedRow, Position::Above);
    };
    m_tableView->setDragEnabled(true);
    m_tableView->setAcceptDrops(true);
    // In a Qt item view the drag events arrive at the viewport, so it has to accept drops as well
    // as the table.
    m_tableView->viewport()->setAcceptDrops(true);
    m_tableView->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableView->setDropIndicatorShown(false);
}

void QVTTransactionTableViewController::disconnectDragAndDrop()
{
    // Has to run while m_tableView and m_model are still set, as releaseViews() does; either may
    // be null if no table was made.
    if (m_tableView)
        m_tableView->dropTargetForDrag = nullptr;
    if (m_model) {
        m_model->writeRows = nullptr;
        m_model->dropOperation = nullptr;
        m_model->acceptDrop = nullptr;
    }
}

// Register commands
QMenu *QVTTransactionTableViewController::contextualMenuForTransactionEditorController(QVTTransactionEditorController *)
{
    // Gives the editor the same menu as the rows, or null while there is no table.
    return m_contextMenu ? m_contextMenu->menu() : nullptr;
}

void QVTTransactionTableViewController::transactionEditorControllerWillShowContextualMenu(QVTTransactionEditorController *)
{
    // The editor lies over the selection: no clicked row, the commands act on it.
    if (m_contextMenu)
        m_contextMenu->prepareForRow(kNoRow);
}
// End of register commands

QPixmap QVTTransactionTableViewController::dragImageForLineItem(QVTTransactionEditorController *, QVTLineItem *lineItem)
{
    // A drag that starts in the editor goes through the same object as one that starts in the
    // rows.
    return m_dragAndDrop->dragImageForLineItem(lineItem);
}

std::unique_ptr<QMimeData> QVTTransactionTableViewController::pasteboardForDraggedLineItem(QVTTransactionEditorController *,
                                                                                          QVTLineItem *lineItem)
{
    // The data is handed over to the caller, who owns it from then on.
    return m_dragAndDrop->pasteboardForDraggedLineItem(lineItem);
}
// -- end register drag and drop
