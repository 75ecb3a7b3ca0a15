#include "QVTTransactionEditorDetailsBinder.h"

#include "QVTDetailsLineItemScrollView.h"
#include "QVTEditorCompletion.h"
#include "QVTEditorNameEntry.h"
#include "QVTLineItemFeatureDisplay.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorDetailsColumns.h"
#include "QVTTransactionEditorDetailsModel.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"

#include "base/QVTFNumberFormatter.h"
#include "store/ManagedObjectContext.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>

#include <algorithm>

using Answer = QVTTransactionEditorSplitLines::Answer;

// Writes a cell's text through the binder, so that an edit made while not
// editing passes the gate first, and keeps the open cell editor, so that a
// command can end its edit before it changes the lines. A category cell
// completes as the category field does and ends only on a name the
// category rule accepts.
class QVTTransactionEditorDetailsBinder::CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(QVTTransactionEditorDetailsBinder &binder) : m_binder(binder)
    {
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *editor) {
            if (editor == m_openEditor)
                m_openEditor = nullptr;
        });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = nullptr;
        if (isCategoryColumn(index)) {
            auto *cell = new QVTTransactionEditorAutoCompleteTextFieldCell(parent);
            cell->setFrame(false);
            cell->setDelegate(&m_binder.m_categoryCompletion);
            // A parent's name with its colon leaves the caret after the colon.
            connect(cell, &QVTAutoCompleteTextView::completedWord, cell, [cell](const QString &word) {
                if (!word.isEmpty() && cell->text().endsWith(QLatin1Char(':')))
                    cell->end(false);
            });
            editor = cell;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        // Typing in a split line is what autofill must leave alone, from
        // the first change on, before any value is written.
        if (auto *field = qobject_cast<QLineEdit *>(editor)) {
            QVTTransactionEditorDetailsBinder *binder = &m_binder;
            connect(field, &QLineEdit::textEdited, field, [binder] { binder->markEditedDetails(); });
        }
        m_openEditor = editor;
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *field = qobject_cast<QLineEdit *>(editor);
        if (!field || editor == m_discardedEditor)
            return;
        // Passing through a cell changes nothing: an empty deposit left by
        // Tab or Return must not clear the line's withdrawal.
        if (field->text() == index.data(Qt::EditRole).toString())
            return;
        if (isCategoryColumn(index) && !m_binder.categoryCellTextEnds(field)) {
            m_lastAnswer = Answer::Refused;
            return;
        }
        const QString column = m_binder.detailsModel().columnIdentifier(index.column());
        m_lastAnswer = m_binder.setCellValue(index.row(), column, field->text());
        if (m_lastAnswer == Answer::Refused)
            QApplication::beep();
    }

    bool isEditingCell() const { return !m_openEditor.isNull(); }

    // Closes the open cell without writing its text: the edit it belongs
    // to is being thrown away, and its text is no question to ask.
    void discardOpenEditor()
    {
        QWidget *editor = m_openEditor;
        if (!editor)
            return;
        m_discardedEditor = editor;
        m_openEditor = nullptr;
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

    // Writes the open cell's text and closes it; false, the cell left
    // open, when the text was refused.
    bool commitOpenEditor()
    {
        QWidget *editor = m_openEditor;
        if (!editor)
            return true;
        m_lastAnswer = Answer::Done;
        Q_EMIT commitData(editor);
        if (m_lastAnswer == Answer::Refused)
            return false;
        m_openEditor = nullptr;
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // A discarded cell on its way out neither commits nor asks.
        if (object == m_discardedEditor.data() && (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress))
            return true;
        auto *cell = qobject_cast<QVTAutoCompleteTextView *>(object);
        if (!cell || static_cast<QWidget *>(cell) != m_openEditor.data())
            return QStyledItemDelegate::eventFilter(object, event);
        // The cell stays open, as typed, while the new-category sheet runs.
        if (m_binder.categorySheetIsOpen()
            && (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress))
            return true;
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool completing = cell->isCompleting();
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (completing) {
                    cell->endCompletion(key->key() == Qt::Key_Tab ? QVTTabTextMovement : QVTBacktabTextMovement);
                    // Tab after a parent's name with its colon lists its children.
                    if (key->key() == Qt::Key_Tab && cell->text().endsWith(QLatin1Char(':'))) {
                        cell->complete();
                        return true;
                    }
                }
                if (!m_binder.categoryCellTextEnds(cell))
                    return true;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (completing)
                    cell->endCompletion(QVTReturnTextMovement);
                if (!m_binder.categoryCellTextEnds(cell))
                    return true;
                break;
            case Qt::Key_Escape:
                // Back to what was typed; a second Escape leaves the cell.
                if (completing) {
                    cell->endCompletion(QVTCancelTextMovement);
                    return true;
                }
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A window or list coming up over the cell is no attempt to
            // leave it, nor is a click on the editor's Save or revert
            // button (the revert button discards the entry whole, Save
            // asks itself): the cell stays open as typed, asking nothing.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                || m_binder.isEditorButton(QApplication::focusWidget()))
                return true;
            if (!m_binder.categoryCellTextEnds(cell))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    bool isCategoryColumn(const QModelIndex &index) const
    {
        return m_binder.detailsModel().columnIdentifier(index.column())
            == QLatin1String(QVTTransactionEditorDetailsColumns::kCategoryColumn);
    }

    QVTTransactionEditorDetailsBinder &m_binder;
    mutable QPointer<QWidget> m_openEditor;
    QPointer<QWidget> m_discardedEditor;
    mutable Answer m_lastAnswer = Answer::Done;
};

QVTTransactionEditorDetailsBinder::QVTTransactionEditorDetailsBinder(QVTTransactionEditorController &controller,
                                                                     std::function<mirvo::UserDefaults &()> defaults)
    : m_controller(controller), m_defaults(std::move(defaults))
{
    // Categories of the package being edited, where a category the sheet
    // made lives until the commit.
    m_categoryCompletion.setProvider([this](const QString &word) {
        QVTLineItem *lineItem = m_controller.editorItem();
        QVTAccountsPackage *package = lineItem ? lineItem->accountsPackage() : nullptr;
        return package ? QVTEditorCompletion::categoryCompletionNamesForWord(*package, word) : QStringList();
    });
}

QVTTransactionEditorDetailsBinder::~QVTTransactionEditorDetailsBinder()
{
    delete m_categorySheet.data();
    // The table must not keep a delegate or model that go with us.
    if (m_view) {
        m_view->detailsTable()->setItemDelegate(nullptr);
        m_view->setDetailsModel(nullptr);
        m_view->setSplitItemQueries({}, {});
        m_view->detailsTable()->setAppendLineForTyping({});
    }
}

// ---- the split lines and the view ----------------------------------------------------------

void QVTTransactionEditorDetailsBinder::ensureSplitLines()
{
    mirvo::UserDefaults &defaults = m_defaults();
    if (m_splitLines && m_splitLinesDefaults == &defaults)
        return;
    // Made again for other defaults: the balancing choice starts from them.
    QVTLineItem *lineItem = m_splitLines ? m_splitLines->lineItem() : nullptr;
    const bool editing = m_splitLines && m_splitLines->isEditing();
    auto splitLines = std::make_unique<QVTTransactionEditorSplitLines>(defaults);
    auto model = std::make_unique<QVTTransactionEditorDetailsModel>(*splitLines);
    connect(splitLines.get(), &QVTTransactionEditorSplitLines::suppressedLineItemChanged, this,
            &QVTTransactionEditorDetailsBinder::updateSuppressedLineItemFields);
    connect(splitLines.get(), &QVTTransactionEditorSplitLines::splitLineValuesChanged, this, [this](QVTLineItem *line) {
        if (line != m_splitLines->suppressedLineItem())
            return;
        m_splitLines->setShowSuppressedLineItemDetails(!line->accountAmount().isZero());
        updateSuppressedLineItemFields();
    });
    splitLines->setLineItem(lineItem, editing);
    if (m_view)
        m_view->setDetailsModel(model.get());
    m_splitLinesDefaults = &defaults;
    m_detailsModel = std::move(model);
    m_splitLines = std::move(splitLines);
}

QVTTransactionEditorSplitLines &QVTTransactionEditorDetailsBinder::splitLines()
{
    ensureSplitLines();
    return *m_splitLines;
}

QVTTransactionEditorDetailsModel &QVTTransactionEditorDetailsBinder::detailsModel()
{
    ensureSplitLines();
    return *m_detailsModel;
}

QVTTransactionEditorFrameView *QVTTransactionEditorDetailsBinder::attachedView()
{
    QVTTransactionEditorFrameView *view = m_controller.view();
    if (view != m_view)
        attachView(view);
    return view;
}

void QVTTransactionEditorDetailsBinder::attachView(QVTTransactionEditorFrameView *view)
{
    ensureSplitLines();
    m_view = view;
    m_contextMenu.reset();
    if (!m_cellDelegate)
        m_cellDelegate = std::make_unique<CellDelegate>(*this);
    view->setDetailsModel(m_detailsModel.get());
    view->detailsTable()->setItemDelegate(m_cellDelegate.get());
    view->setSplitItemQueries([this] { return canAddSplitItem(); }, [this] { return canRemoveSplitItem(); });
    view->detailsTable()->setAppendLineForTyping([this] { return appendSplitLineForTyping(); });
    // The line that absorbs the difference is not typed into.
    view->suppressedLineItemDebitTextField()->setReadOnly(true);
    view->suppressedLineItemCreditTextField()->setReadOnly(true);

    connect(view, &QVTTransactionEditorFrameView::detailsToggled, this, [this](bool open) {
        if (m_view && open != m_view->helper().showDetails())
            toggelDetailsDisplay();
    });
    connect(view, &QVTTransactionEditorFrameView::addSplitItemRequested, this,
            &QVTTransactionEditorDetailsBinder::addSplitItem);
    connect(view, &QVTTransactionEditorFrameView::removeSplitItemRequested, this,
            &QVTTransactionEditorDetailsBinder::removeSplitItem);
    connect(view, &QVTTransactionEditorFrameView::resizeDetailsDisplayRequested, this,
            &QVTTransactionEditorDetailsBinder::resizeDetailsDisplay);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &QVTTransactionEditorDetailsBinder::showContextMenu);
    // The host's views went (releaseViews): let go of the line item too.
    // The dying view and its table still listen to the model: they must
    // not hear the rows go.
    connect(view, &QObject::destroyed, this, [this] {
        m_detailsModel->disconnect();
        m_contextMenu.reset();
        followLineItem(nullptr, false);
    });
}

void QVTTransactionEditorDetailsBinder::reloadDetailsContent()
{
    attachedView();
    const bool newLineItem = m_controller.originalItem() != m_followedOriginal;
    followLineItem(m_controller.editorItem(), m_controller.editing());
    if (newLineItem) {
        m_editedDetails = false;
        reloadContextualMenu();
    }
    updateMultiCurrencyColumns();
    updateSuppressedLineItemFields();
}

void QVTTransactionEditorDetailsBinder::willEndEditing()
{
    // The sheet works on the scratch pad, which goes with the edit.
    if (categorySheetIsOpen())
        m_categorySheet->endSheet(QVTSheetController::kCancelTag);
    if (m_cellDelegate)
        m_cellDelegate->discardOpenEditor();
    followLineItem(m_controller.originalItem(), false);
}

void QVTTransactionEditorDetailsBinder::followLineItem(QVTLineItem *lineItem, bool editing)
{
    ensureSplitLines();
    QVTLineItem *original = lineItem ? m_controller.originalItem() : nullptr;
    // The copy and its original list the same lines in the same order:
    // the rows selected stay selected across the switch.
    const bool sameTransaction = original && original == m_followedOriginal;
    QList<int> rows;
    QModelIndex current;
    if (sameTransaction && m_view) {
        rows = selectedRows();
        current = m_view->detailsTable()->currentIndex();
    }
    m_followedOriginal = original;
    if (lineItem == m_splitLines->lineItem()) {
        m_splitLines->setLineItem(lineItem, editing);
        m_splitLines->reload();
        return;
    }
    m_splitLines->setLineItem(lineItem, editing);
    if (sameTransaction && m_view)
        restoreSelection(rows, current.isValid() ? current.row() : -1, current.isValid() ? current.column() : 0);
}

void QVTTransactionEditorDetailsBinder::restoreSelection(const QList<int> &rows, int currentRow, int currentColumn)
{
    QItemSelectionModel *selection = m_view->detailsTable()->selectionModel();
    const int count = m_detailsModel->rowCount();
    const int lastColumn = m_detailsModel->columnCount() - 1;
    if (!selection || lastColumn < 0)
        return;
    if (currentRow >= 0 && currentRow < count)
        selection->setCurrentIndex(m_detailsModel->index(currentRow, std::min(currentColumn, lastColumn)),
                                   QItemSelectionModel::NoUpdate);
    QItemSelection wanted;
    for (int row : rows) {
        if (row < count)
            wanted.select(m_detailsModel->index(row, 0), m_detailsModel->index(row, lastColumn));
    }
    selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QVTTransactionEditorDetailsBinder::updateMultiCurrencyColumns()
{
    if (!m_view)
        return;
    const bool multi = m_splitLines->anySplitLineCanVaryExchangeRate();
    // The view's flag first: the model's column change shows the set the flag names.
    m_view->setShowMultiCurrnecyDetails(multi);
    m_detailsModel->setShowMultiCurrnecyDetails(multi);
}

void QVTTransactionEditorDetailsBinder::updateSuppressedLineItemFields()
{
    if (!m_view || !m_splitLines)
        return;
    QVTTransactionEditorTextFieldCell *debit = m_view->suppressedLineItemDebitTextField();
    QVTTransactionEditorTextFieldCell *credit = m_view->suppressedLineItemCreditTextField();
    const QVTLineItem *original = m_controller.originalItem();
    if (const QVTCurrency *currency = original ? original->accountCurrency() : nullptr) {
        debit->setFormatter(currency->currencyFormatter());
        credit->setFormatter(currency->currencyFormatter());
    }
    const QVTLineItem *suppressed = m_splitLines->suppressedLineItem();
    debit->setDecimalValue(suppressed ? QVTLineItemFeatureDisplay::accountDebitAmount(*suppressed) : std::nullopt);
    credit->setDecimalValue(suppressed ? QVTLineItemFeatureDisplay::accountCreditAmount(*suppressed) : std::nullopt);
    m_view->setShowSuppressedLineItemDetails(m_splitLines->showSuppressedLineItemDetails());
}

void QVTTransactionEditorDetailsBinder::updateControlsEnabling()
{
    if (const std::function<void()> &update = m_controller.hooks().updateControlsEnabling)
        update();
    if (m_view)
        m_view->validateSplitActions();
}

void QVTTransactionEditorDetailsBinder::markEditedDetails()
{
    const bool wasEdited = m_editedDetails;
    m_editedDetails = true;
    if (!wasEdited && didEditDetails)
        didEditDetails();
}

// ---- cells ---------------------------------------------------------------------------------

Answer QVTTransactionEditorDetailsBinder::setCellValue(int row, const QString &column, const QVariant &value,
                                                       mirvo::Error *error)
{
    ensureSplitLines();
    // A column the table does not show now takes its value as it is.
    const int columnIndex = m_detailsModel->columnForIdentifier(column);
    Answer answer = columnIndex >= 0 ? m_detailsModel->setValue(m_detailsModel->index(row, columnIndex), value, error)
                                     : m_splitLines->setValue(row, column, value, error);
    if (answer == Answer::NeedsEditing) {
        // The value waits for the gate: written after "Edit", or now when
        // no warning is due.
        const bool now = m_controller.requestEditing([this, row, column, value] { setCellValue(row, column, value); });
        if (!now)
            return Answer::NeedsEditing;
        if (!m_splitLines->isEditing())
            return Answer::Refused;
        return setCellValue(row, column, value, error);
    }
    if (answer == Answer::Done) {
        markEditedDetails();
        m_controller.setEditActionName(qvtLocalizedString(QStringLiteral("Typing")));
        // The balancing line took its amount after the lines reported it.
        updateSuppressedLineItemFields();
        // A line moved to another account may bring the rate columns; not
        // now, while the table is still writing the cell.
        QMetaObject::invokeMethod(this, [this] { updateMultiCurrencyColumns(); }, Qt::QueuedConnection);
    }
    return answer;
}

bool QVTTransactionEditorDetailsBinder::endCellEditing()
{
    if (categorySheetIsOpen())
        return false;
    return !m_cellDelegate || m_cellDelegate->commitOpenEditor();
}

bool QVTTransactionEditorDetailsBinder::categorySheetIsOpen() const
{
    return m_categorySheet && m_categorySheet->isSheetOpen();
}

bool QVTTransactionEditorDetailsBinder::isEditorButton(const QWidget *widget) const
{
    return widget && m_view && (widget == m_view->revertButton() || widget == m_view->saveButton());
}

bool QVTTransactionEditorDetailsBinder::categoryCellTextEnds(QLineEdit *cell)
{
    if (categorySheetIsOpen())
        return false;
    QVTAccountsPackage *package = m_controller.editingPackage();
    const QString name = cell->text().trimmed();
    if (!package || !m_view || QVTEditorNameEntry::categoryTextIsAccepted(*package, name))
        return true;
    QWidget *window = m_view->window();
    if (!m_categorySheet)
        m_categorySheet = new NewCategoryController(window);
    // The scratch pad outlives the sheet: ending the edit closes it first.
    m_categorySheet->setAccountsPackage(std::shared_ptr<QVTAccountsPackage>(std::shared_ptr<void>(), package));
    m_categorySheetCell = cell;
    m_categorySheet->runAsSheetOnWindow(window, this);
    m_categorySheet->setName(name);
    if (const QVTLineItem *lineItem = m_controller.editorItem()) {
        const QModelIndex at = m_view->detailsTable()->currentIndex();
        const QVTLineItem *splitLine = at.isValid() ? m_detailsModel->splitItemAtRowIndex(at.row()) : nullptr;
        m_categorySheet->setDebit(QVTEditorNameEntry::proposesExpenseCategory(*lineItem, splitLine));
    }
    return false;
}

void QVTTransactionEditorDetailsBinder::newCategorySheetDidEnd(NewCategoryController *, QVTCategory *category)
{
    const QPointer<QLineEdit> cell = std::exchange(m_categorySheetCell, nullptr);
    if (m_categorySheet)
        m_categorySheet->setAccountsPackage(nullptr);
    if (!cell)
        return;
    cell->setFocus(Qt::OtherFocusReason);
    if (!category)
        return;
    // The package's lists of accounts follow its processed changes.
    if (mirvo::ManagedObjectContext *context = category->managedObjectContext())
        context->processPendingChanges();
    cell->setText(QVTEditorNameEntry::categoryFieldText(*category));
    if (m_cellDelegate)
        m_cellDelegate->commitOpenEditor();
    // The cell closed while the sheet had the focus: the table takes it
    // back at that cell, so the next keys go on there and not to whatever
    // follows the editor.
    if (m_view)
        m_view->detailsTable()->setFocus(Qt::OtherFocusReason);
}

// ---- opening cells while not editing ------------------------------------------------------

QVTTransactionEditorDetailsBinder::TableEvent QVTTransactionEditorDetailsBinder::tableEvent(QWidget *widget, QEvent *event,
                                                                                         int *row, int *column) const
{
    QTableView *table = m_view ? m_view->detailsTable() : nullptr;
    if (!table || (widget != table && widget != table->viewport()))
        return TableEvent::Elsewhere;
    const QAbstractItemView::EditTriggers triggers = table->editTriggers();
    const auto editable = [table](const QModelIndex &index) {
        return index.isValid() && (table->model()->flags(index) & Qt::ItemIsEditable);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget != table->viewport() || mouse->button() != Qt::LeftButton)
            return TableEvent::Browses;
        const QModelIndex index = table->indexAt(mouse->position().toPoint());
        if (!editable(index))
            return TableEvent::Browses;
        const bool opens = event->type() == QEvent::MouseButtonDblClick
            ? triggers.testFlag(QAbstractItemView::DoubleClicked)
            : triggers.testFlag(QAbstractItemView::SelectedClicked) && index == table->currentIndex()
                && table->selectionModel()->isSelected(index);
        if (!opens)
            return TableEvent::Browses;
        *row = index.row();
        *column = index.column();
        return TableEvent::ClickOpensCell;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!editable(table->currentIndex()))
            return TableEvent::Browses;
        if (key->key() == Qt::Key_F2 && triggers.testFlag(QAbstractItemView::EditKeyPressed))
            return TableEvent::KeyOpensCell;
        // What the table hands to a new cell editor: a character, or the
        // erasing keys.
        const QString text = key->text();
        const bool typing = !text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            && (text.front().isPrint() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete);
        return typing && triggers.testFlag(QAbstractItemView::AnyKeyPressed) ? TableEvent::KeyOpensCell
                                                                             : TableEvent::Browses;
    }
    default:
        return TableEvent::Browses;
    }
}

void QVTTransactionEditorDetailsBinder::openCell(int row, int column)
{
    if (!m_view || !m_splitLines || !m_splitLines->isEditing())
        return;
    const QModelIndex index = m_detailsModel->index(row, column);
    if (!index.isValid())
        return;
    QTableView *table = m_view->detailsTable();
    table->setFocus(Qt::MouseFocusReason);
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->edit(index);
}

// ---- adding and deleting split lines -----------------------------------------------------

bool QVTTransactionEditorDetailsBinder::canAddSplitItem() const
{
    return m_splitLines && m_splitLines->canAddSplitItem();
}

bool QVTTransactionEditorDetailsBinder::canRemoveSplitItem() const
{
    if (!m_splitLines)
        return false;
    const QList<int> rows = selectedRows();
    return m_splitLines->canRemoveSplitItem(QList<qsizetype>(rows.begin(), rows.end()));
}

void QVTTransactionEditorDetailsBinder::addSplitItem()
{
    // Refused before any warning: the warning would promise a change that cannot come.
    if (!canAddSplitItem())
        return;
    if (!m_splitLines->isEditing()) {
        if (!m_controller.requestEditing([this] { addSplitItem(); }) || !m_splitLines->isEditing())
            return;
    }
    if (!endCellEditing())
        return;
    qsizetype newRow = -1;
    if (m_splitLines->addSplitItem(&newRow) != Answer::Done)
        return;
    updateControlsEnabling();
    markEditedDetails();
    if (newRow < 0 || !m_view)
        return;
    selectRow(int(newRow));
    QTableView *table = m_view->detailsTable();
    table->setFocus(Qt::OtherFocusReason);
    table->edit(m_detailsModel->index(int(newRow), 0));
}

int QVTTransactionEditorDetailsBinder::appendSplitLineForTyping()
{
    // Typing a cell began editing already; the table opens the new line's cell.
    if (!m_splitLines || !m_splitLines->isEditing() || !canAddSplitItem())
        return -1;
    qsizetype newRow = -1;
    if (m_splitLines->addSplitItem(&newRow) != Answer::Done)
        return -1;
    updateControlsEnabling();
    markEditedDetails();
    return int(newRow);
}

void QVTTransactionEditorDetailsBinder::removeSplitItem()
{
    if (!canRemoveSplitItem())
        return;
    if (!m_splitLines->isEditing()) {
        if (!m_controller.requestEditing([this] { removeSplitItem(); }) || !m_splitLines->isEditing())
            return;
    }
    if (!endCellEditing())
        return;
    const QList<int> rows = selectedRows();
    const QModelIndex current = m_view->detailsTable()->currentIndex();
    // The row the table calls selected: the current one when it is among
    // them, else the last.
    const int selectedRow = current.isValid() && rows.contains(current.row()) ? current.row()
                                                                              : (rows.isEmpty() ? -1 : rows.last());
    qsizetype rowToSelect = -1;
    if (m_splitLines->removeSplitItems(QList<qsizetype>(rows.begin(), rows.end()), selectedRow, &rowToSelect)
        != Answer::Done)
        return;
    updateControlsEnabling();
    markEditedDetails();
    updateSuppressedLineItemFields();
    if (rowToSelect >= 0)
        selectRow(int(rowToSelect));
    m_view->detailsTable()->setFocus(Qt::OtherFocusReason);
    updateMultiCurrencyColumns();
}

// ---- showing the details -------------------------------------------------------------------

void QVTTransactionEditorDetailsBinder::toggelDetailsDisplay()
{
    QVTTransactionEditorFrameView *view = attachedView();
    QTableView *table = view->detailsTable();
    QWidget *focus = QApplication::focusWidget();
    const bool tookFocus = m_cellDelegate->isEditingCell()
        || (focus && (focus == table || table->isAncestorOf(focus) || focus == view->categoryField()));
    if (tookFocus) {
        if (!endCellEditing())
            return;
        if (const std::function<bool()> &endFieldEditing = m_controller.hooks().endFieldEditing;
            endFieldEditing && !endFieldEditing())
            return;
        view->setFocus(Qt::OtherFocusReason);
    }
    QVTTransactionEditorLayoutHelper &helper = view->helper();
    helper.setShowDetails(!helper.showDetails());
    m_splitLines->reload();
    m_controller.adjustEditorHeight();
    updateControlsEnabling();
    if (tookFocus) {
        if (helper.showDetails())
            table->setFocus(Qt::OtherFocusReason);
        else
            view->setFocus(Qt::OtherFocusReason);
    }
}

void QVTTransactionEditorDetailsBinder::resizeDetailsDisplay()
{
    m_controller.adjustEditorHeight();
}

void QVTTransactionEditorDetailsBinder::selectNextDetailsRow()
{
    moveInDetails(1);
}

void QVTTransactionEditorDetailsBinder::selectPreviousDetailsRow()
{
    moveInDetails(-1);
}

void QVTTransactionEditorDetailsBinder::moveInDetails(int step)
{
    QVTTransactionEditorFrameView *view = attachedView();
    if (!view->helper().showDetails())
        toggelDetailsDisplay();
    const QList<int> rows = selectedRows();
    const int count = m_detailsModel->rowCount();
    // Without a selection the first step lands on the first (last) line.
    const int target = rows.isEmpty() ? (step > 0 ? 0 : count - 1) : (step > 0 ? rows.last() : rows.first()) + step;
    if (target < 0 || target >= count)
        return;
    view->detailsTable()->setFocus(Qt::OtherFocusReason);
    selectRow(target);
}

void QVTTransactionEditorDetailsBinder::selectRow(int row)
{
    if (!m_view || row < 0 || row >= m_detailsModel->rowCount())
        return;
    QTableView *table = m_view->detailsTable();
    const QModelIndex index = m_detailsModel->index(row, 0);
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(index);
}

QList<int> QVTTransactionEditorDetailsBinder::selectedRows() const
{
    QList<int> rows;
    const QItemSelectionModel *selection = m_view ? m_view->detailsTable()->selectionModel() : nullptr;
    if (!selection)
        return rows;
    for (const QModelIndex &index : selection->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QVTLineItem *QVTTransactionEditorDetailsBinder::selectedDetailLineItem() const
{
    const QList<int> rows = selectedRows();
    QVTLineItem *original = m_controller.originalItem();
    QVTLineItem *splitLine = rows.isEmpty() || !m_detailsModel ? nullptr : m_detailsModel->splitItemAtRowIndex(rows.last());
    if (!splitLine || !original)
        return nullptr;
    if (splitLine->managedObjectContext() == original->managedObjectContext())
        return splitLine;
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(original->managedObjectContext());
    // A line added in the copy has no counterpart yet.
    return package ? dynamic_cast<QVTLineItem *>(package->objectForForeignObject(splitLine)) : nullptr;
}

// ---- the context menu ----------------------------------------------------------------------

void QVTTransactionEditorDetailsBinder::reloadContextualMenu()
{
    if (!m_view)
        return;
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("transactionEditorContextMenu"));
    const auto command = [this, &menu](const char *title, void (QVTTransactionEditorDetailsBinder::*slot)()) {
        auto *action = new QAction(qvtLocalizedString(QString::fromLatin1(title)), menu.get());
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        return action;
    };
    m_showSplitsAction = command("Show Transaction Splits", &QVTTransactionEditorDetailsBinder::makeSplitTransaction);
    m_addSplitItemAction = command("Add Split Item", &QVTTransactionEditorDetailsBinder::addSplitItem);
    m_removeSplitItemAction = command("Delete Split Item", &QVTTransactionEditorDetailsBinder::removeSplitItem);
    menu->addSeparator();
    // The host's items follow, shared with its own menu.
    if (QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate()) {
        if (const QMenu *hostMenu = delegate->contextualMenuForTransactionEditorController(&m_controller))
            menu->addActions(hostMenu->actions());
    }
    connect(menu.get(), &QMenu::aboutToShow, this, &QVTTransactionEditorDetailsBinder::validateContextualMenu);
    m_contextMenu = std::move(menu);
    validateContextualMenu();
}

void QVTTransactionEditorDetailsBinder::validateContextualMenu()
{
    if (!m_view || !m_contextMenu)
        return;
    if (QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate())
        delegate->transactionEditorControllerWillShowContextualMenu(&m_controller);
    // The view decides the titles and enabling of the split commands.
    m_view->validateSplitActions();
    for (const auto &[item, command] : {std::pair{m_showSplitsAction, m_view->makeSplitTransactionAction()},
                                        std::pair{m_addSplitItemAction, m_view->addSplitItemAction()},
                                        std::pair{m_removeSplitItemAction, m_view->removeSplitItemAction()}})
        item->setEnabled(command->isEnabled());
    m_showSplitsAction->setText(m_view->makeSplitTransactionAction()->text());
}

void QVTTransactionEditorDetailsBinder::showContextMenu(const QPoint &position)
{
    if (m_view && m_contextMenu)
        m_contextMenu->popup(m_view->mapToGlobal(position));
}
