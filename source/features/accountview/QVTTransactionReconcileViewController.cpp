/*
 * Runs the reconcile view: a list of statements, the selected statement's figures with a lock, and
 * a table whose ticks attach line items to that statement. The selected statement and the lock are
 * the shared state, and refreshLineItems turns them into the offer, the table's rows, the ticks
 * and the figures. reloadStatements refills the list and drops a selection that has gone. Ticks
 * and edits come back from the table as delegate calls; they update the statement and the figures
 * without rebuilding the offer, so the rows stay put while the user works.
 */
#include "QVTTransactionReconcileViewController.h"

#include "QVTSheetMessageBox.h"
#include "QVTNewStatementWindowController.h"
#include "QVTReconcileLineItems.h"
#include "QVTReconcileTransactionTableViewController.h"
#include "QVTStatementGradientScrollView.h"
#include "QVTStatementGradientView.h"
#include "QVTStatementItemDelegate.h"
#include "QVTStatementListModel.h"
#include "QVTStatementReconcile.h"
#include "QVTTransactionEditorController.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"
#include "primary/QVTUndoStepName.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps the account's order and skips objects that are not statements or are deleted or invalid.
// No account gives an empty list.
QList<QVTStatement *> liveStatements(const QVTPrimaryAccount *account)
{
    QList<QVTStatement *> statements;
    if (!account)
        return statements;
    for (mirvo::ManagedObject *object : account->orderedStatements()) {
        auto *statement = dynamic_cast<QVTStatement *>(object);
        if (statement && !statement->isDeleted() && !statement->isInvalid())
            statements.append(statement);
    }
    return statements;
}

QSet<QVTLineItem *> asSet(const QList<QVTLineItem *> &lineItems)
{
    return QSet<QVTLineItem *>(lineItems.cbegin(), lineItems.cend());
}

// The text can be selected with the mouse, so a figure can be copied.
QLabel *figureLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The table controller is made here and not with the view, so the calls forwarded to it have a
// target before makeView has run.
QVTTransactionReconcileViewController::QVTTransactionReconcileViewController()
    : m_table(std::make_unique<QVTReconcileTransactionTableViewController>())
{
    m_table->setDelegate(this);
    // Reconciling means going through reconciled and cleared line items on purpose.
    QVTTransactionEditorController *editor = m_table->transactionEditorController();
    editor->setWarnBeforeEditingAll(false);
    editor->setWarnBeforeEditingCleared(false);
    editor->setWarnBeforeEditingReconciled(false);
    m_selectedStatementInfo = QVTReconcileLineItems::unreconciledDescription(0);
}

// The call is qualified because virtual dispatch no longer reaches a subclass in a destructor. The
// table controller outlives this body as a member, so its delegate is cleared to keep it from
// calling back into an object being destroyed.
QVTTransactionReconcileViewController::~QVTTransactionReconcileViewController()
{
    QVTTransactionReconcileViewController::releaseViews();
    m_table->setDelegate(nullptr);
}

// ---- the view ----------------------------------------------------------------------------------

QWidget *QVTTransactionReconcileViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("reconcileView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The statements, with "+" and delete to their right.
    auto *statementArea = new QVTStatementGradientView(view);
    statementArea->setObjectName(QStringLiteral("statementArea"));
    // The layout's margins take 8 of the extra 40, which leaves the list the item height plus 32.
    statementArea->setFixedHeight(QVTStatementItemDelegate::kItemHeight + 40);
    auto *statementLayout = new QHBoxLayout(statementArea);
    statementLayout->setContentsMargins(4, 4, 4, 4);
    m_collectionView = new QVTStatementGradientScrollView(statementArea);
    m_collectionView->setObjectName(QStringLiteral("statementsCollectionView"));
    m_statementsModel = new QVTStatementListModel(m_collectionView);
    m_collectionView->setModel(m_statementsModel);
    m_collectionView->setItemDelegate(new QVTStatementItemDelegate(m_collectionView));
    // Connected after setModel, because setting a model gives the view a new selection model and a
    // connection to the earlier one would hear nothing.
    QObject::connect(m_collectionView->selectionModel(), &QItemSelectionModel::selectionChanged, m_collectionView,
                     [this] { collectionViewSelectionDidChange(); });
    statementLayout->addWidget(m_collectionView, 1);
    auto *buttons = new QVBoxLayout;
    auto makeButton = [statementArea](const char *name, const QString &title, const QString &tip) {
        auto *button = new QToolButton(statementArea);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(title);
        button->setToolTip(tip);
        button->setFixedSize(26, 24);
        return button;
    };
    m_addButton = makeButton("addStatementButton", QStringLiteral("+"), qvtLocalizedString(QStringLiteral("New Statement")));
    // The title is the minus sign U+2212 and not a hyphen, to match the plus above it.
    m_deleteButton = makeButton("deleteStatementButton", QString(QChar(0x2212)),
                                qvtLocalizedString(QStringLiteral("Delete Statement")));
    QObject::connect(m_addButton, &QAbstractButton::clicked, m_addButton, [this] { addStatement(); });
    QObject::connect(m_deleteButton, &QAbstractButton::clicked, m_deleteButton, [this] { deleteStatement(); });
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    statementLayout->addLayout(buttons);
    layout->addWidget(statementArea);

    // The selected statement's figures and the lock.
    auto *figures = new QVTStatementGradientView(view);
    figures->setObjectName(QStringLiteral("statementFigures"));
    auto *figuresLayout = new QHBoxLayout(figures);
    figuresLayout->setContentsMargins(8, 3, 8, 3);
    auto *lock = new QPushButton(figures);
    lock->setObjectName(QStringLiteral("lockButton"));
    lock->setCheckable(true);
    QObject::connect(lock, &QAbstractButton::toggled, lock, [this](bool checked) { setLocked(checked); });
    m_lockButton = lock;
    // Needs m_lockButton set. It brings the new button in line with m_locked without emitting
    // toggled, so setLocked does not run while the view is half built.
    showLockState();
    m_openBalanceField = figureLabel("openBalanceTextField", figures);
    m_closeBalanceField = figureLabel("closeBalanceTextField", figures);
    m_reconciledField = figureLabel("reconciledField", figures);
    m_unreconciledField = figureLabel("unreconciledField", figures);
    m_differenceField = figureLabel("differenceField", figures);
    figuresLayout->addWidget(lock);
    figuresLayout->addSpacing(12);
    figuresLayout->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Opening Balance:")), figures));
    figuresLayout->addWidget(m_openBalanceField);
    figuresLayout->addSpacing(12);
    figuresLayout->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Closing Balance:")), figures));
    figuresLayout->addWidget(m_closeBalanceField);
    figuresLayout->addStretch(1);
    figuresLayout->addWidget(m_reconciledField);
    figuresLayout->addSpacing(12);
    figuresLayout->addWidget(m_unreconciledField);
    figuresLayout->addSpacing(12);
    figuresLayout->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Difference:")), figures));
    figuresLayout->addWidget(m_differenceField);
    layout->addWidget(figures);

    QWidget *table = m_table->view();
    table->setParent(view);
    layout->addWidget(table, 1);

    // Style 0 goes with the locked state and 1 with the unlocked one, here as in setLocked.
    m_table->setTransactionTableViewStyle(m_locked ? 0 : 1);
    // The statements come first, since this may drop a selection that the line items would
    // otherwise be built for. The line items are then refreshed in any case, to fill the new table
    // and labels.
    reloadStatements();
    refreshLineItems();
    return view;
}

// Null while there is no view; the sheets and alerts are then given no window.
QWidget *QVTTransactionReconcileViewController::window() const
{
    return m_collectionView ? m_collectionView->window() : nullptr;
}

void QVTTransactionReconcileViewController::releaseViews()
{
    // A sheet or alert still up must not answer a torn-down view.
    delete m_newStatementSheet.data();
    delete m_deleteAlert.data();
    m_table->releaseViews();
    // The selection goes with the view, but m_locked is kept, so a view made later opens in the
    // same lock state.
    m_selectedStatement = nullptr;
    m_offeredLineItems.clear();
    m_statements.clear();
    m_selectedStatementInfo.clear();
    QVTAccountAspectViewController::releaseViews();
}

// ---- statements --------------------------------------------------------------------------------

void QVTTransactionReconcileViewController::setPrimaryAccount(QVTPrimaryAccount *account)
{
    // Compared before the base class takes the new account; afterwards the two would be equal and
    // the change would go unnoticed.
    const bool changed = account != primaryAccount();
    QVTAccountAspectViewController::setPrimaryAccount(account);
    // The account view sets the account again at every refill: the table
    // redraws all its rows for a new one.
    if (m_table->primaryAccount() != account)
        m_table->setPrimaryAccount(account);
    // Dropped before the reload, so that reloadStatements finds no lost selection and the line
    // items are rebuilt once, at the end, instead of twice.
    if (changed)
        m_selectedStatement = nullptr;
    // On every call: statements may have come or gone through other views.
    reloadStatements();
    if (changed)
        refreshLineItems();
}

void QVTTransactionReconcileViewController::reloadStatements()
{
    const QList<QVTStatement *> statements = liveStatements(primaryAccount());
    // The model's own count matters too. If three statements were loaded before the view existed,
    // m_statements already matches, but the new model holds none and must still be filled.
    const bool same = m_statementsModel && statements == m_statements
        && m_statementsModel->arrangedStatements().size() == statements.size();
    m_statements = statements;
    // Compares pointers only, so a statement that has left the account is not read here.
    const bool lostSelection = m_selectedStatement && !m_statements.contains(m_selectedStatement);
    if (lostSelection)
        m_selectedStatement = nullptr;
    // The same statements keep their rows (and the list its scroll position);
    // a start date that moved brings them back in another order.
    if (m_statementsModel && !(same && m_statementsModel->isArrangedByStartDate())) {
        // Refilling the model and selecting a row both make the selection model report changes.
        // The flag makes collectionViewSelectionDidChange ignore them; otherwise a reset of the
        // list would clear m_selectedStatement before its row is looked up.
        m_reloadingStatements = true;
        QVTAccountsPackage *package = primaryAccount() ? primaryAccount()->accountsPackage() : nullptr;
        m_statementsModel->setStatements(m_statements, package ? package->packageCalendar() : mirvo::Calendar::current());
        // The row is looked up again because the new arrangement may have moved the statement.
        const int row = m_statementsModel->rowOf(m_selectedStatement);
        if (row >= 0)
            m_collectionView->selectionModel()->select(m_statementsModel->index(row), QItemSelectionModel::ClearAndSelect);
        else
            m_collectionView->selectionModel()->clearSelection();
        m_reloadingStatements = false;
    }
    refreshCollectionViewHelpText();
    // One of the two is enough, since refreshLineItems ends by refreshing the figures itself.
    if (lostSelection)
        refreshLineItems();
    else
        refreshFigures();
}

void QVTTransactionReconcileViewController::setSelectedStatement(QVTStatement *statement)
{
    // A statement made since the list was filled takes its place first.
    if (statement && !m_statements.contains(statement))
        reloadStatements();
    // Without a list the row is -1 and the statement is still remembered below, so a selection can
    // be made before the view exists.
    const int row = m_statementsModel ? m_statementsModel->rowOf(statement) : -1;
    if (row >= 0) {
        // A changed selection runs collectionViewSelectionDidChange within this call, which sets
        // m_selectedStatement and rebuilds the line items. If the row was selected already,
        // nothing is reported and the present offer stands.
        m_collectionView->selectionModel()->select(m_statementsModel->index(row), QItemSelectionModel::ClearAndSelect);
        m_collectionView->scrollTo(m_statementsModel->index(row));
        if (m_selectedStatement == statement)
            return; // the list's report has rebuilt the offer
    } else if (m_collectionView) {
        m_collectionView->selectionModel()->clearSelection();
    }
    // A statement that is not among the account's live ones counts as no selection, even after the
    // reload above.
    m_selectedStatement = statement && m_statements.contains(statement) ? statement : nullptr;
    refreshLineItems();
}

void QVTTransactionReconcileViewController::collectionViewSelectionDidChange()
{
    if (m_reloadingStatements || !m_collectionView)
        return;
    QModelIndexList rows = m_collectionView->selectionModel()->selectedIndexes();
    // Indexes sort by row, so with rows 1 and 3 selected the statement in row 3 is taken. An empty
    // selection leaves no statement.
    std::sort(rows.begin(), rows.end());
    m_selectedStatement = rows.isEmpty() ? nullptr : m_statementsModel->statementAt(rows.constLast().row());
    refreshLineItems();
}

void QVTTransactionReconcileViewController::refreshCollectionViewHelpText()
{
    if (!m_collectionView)
        return;
    // The hint shows only while the account has no statements; an empty string removes it again.
    m_collectionView->setDisplayInfo(
        m_statements.isEmpty() ? qvtLocalizedString(QStringLiteral("Click the + button to the right to add a statement"))
                               : QString());
    m_collectionView->viewport()->update();
}

// Guards adding and deleting statements. No account counts as no, so both then only beep.
bool QVTTransactionReconcileViewController::isSourceAccount() const
{
    return primaryAccount() && primaryAccount()->accountRole() == 1;
}

void QVTTransactionReconcileViewController::addStatement()
{
    // Smart and group accounts gather line items of other accounts.
    if (!isSourceAccount()) {
        QVTUserInteraction::current().beep();
        return;
    }
    // A sheet still open from an earlier click is dropped, so there is at most one. Its pointer is
    // kept for releaseViews, which must be able to close it.
    delete m_newStatementSheet.data();
    auto *sheet = new QVTNewStatementWindowController(primaryAccount());
    sheet->setUserDefaults(m_defaults);
    m_newStatementSheet = sheet;
    sheet->beginSheetModalForWindow(window(), [this](QVTNewStatementWindowController *controller, QVTStatement *statement) {
        newStatementWindowControllerDidEnd(controller, statement);
    });
}

void QVTTransactionReconcileViewController::newStatementWindowControllerDidEnd(QVTNewStatementWindowController *controller,
                                                                              QVTStatement *statement)
{
    if (statement) {
        reloadStatements();
        // Unlocked before it is chosen: the offer is built once, unlocked.
        m_locked = false;
        // The lock's parts are set one by one because setLocked would also rebuild the line items,
        // for the statement selected before.
        m_table->setTransactionTableViewStyle(1);
        showLockState();
        setSelectedStatement(statement);
        if (m_collectionView)
            m_collectionView->setFocus();
    }
    // Also after Cancel: whatever the sheet left in the package is written.
    saveAndPresentError();
    if (controller) {
        // Hidden at once but deleted later, because this runs inside the sheet's own callback and
        // deleting it here would destroy an object still in use.
        controller->hide();
        controller->deleteLater();
    }
    refreshCollectionViewHelpText();
}

// Only asks. The deletion happens in doDelete once the alert is confirmed, and it takes the
// statement selected at that moment.
void QVTTransactionReconcileViewController::deleteStatement()
{
    if (!isSourceAccount()) {
        QVTUserInteraction::current().beep();
        return;
    }
    delete m_deleteAlert.data();
    QMessageBox *alert =
        qvtMakeSheetMessageBox(window(), QMessageBox::Warning,
                           qvtLocalizedString(QStringLiteral("Are you sure you want to delete the selected statement?")),
                           qvtLocalizedString(QStringLiteral("This action won't delete any transactions.")));
    alert->setObjectName(QStringLiteral("deleteStatementAlert"));
    QPushButton *confirm = alert->addButton(qvtLocalizedString(QStringLiteral("Delete")), QMessageBox::AcceptRole);
    QPushButton *cancel = alert->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(confirm);
    // Escape and closing the alert count as Cancel, while Return confirms through the default
    // button.
    alert->setEscapeButton(cancel);
    // The alert is also the connection's context, so when releaseViews deletes it, no answer
    // reaches this controller.
    QObject::connect(alert, &QMessageBox::finished, alert,
                     [this, alert, confirm] { deleteAlertDidEnd(alert->clickedButton() == confirm); });
    m_deleteAlert = alert;
    alert->open();
}

void QVTTransactionReconcileViewController::deleteAlertDidEnd(bool deleteConfirmed)
{
    if (deleteConfirmed)
        doDelete();
}

void QVTTransactionReconcileViewController::doDelete()
{
    QVTStatement *statement = m_selectedStatement;
    if (!statement)
        return;
    // Fetched before the deletion, because the undo step still needs the package afterwards and
    // the deleted statement should not be asked for it.
    QVTAccountsPackage *package = statement->accountsPackage();
    mirvo::Error error;
    // On failure the selection, the list and the offer stay as they were, and an error that was
    // set is presented.
    if (!package || !package->deleteStatement(statement, &error)) {
        if (!error.isNull())
            QVTUserInteraction::current().presentError(error, window());
        return;
    }
    // Named only after a successful deletion, so a failed one does not rename some other undo
    // step.
    qvtNameUndoStep(package->managedObjectContext(), "Delete Statement");
    // Detached first, so that an unlocked list offers them again at once.
    m_selectedStatement = nullptr;
    reloadStatements();
    refreshLineItems();
}

// Without an account or a package there is nothing to save and the call does nothing.
void QVTTransactionReconcileViewController::saveAndPresentError()
{
    QVTAccountsPackage *package = primaryAccount() ? primaryAccount()->accountsPackage() : nullptr;
    mirvo::Error error;
    if (package && !package->save(&error) && !error.isNull())
        QVTUserInteraction::current().presentError(error, nullptr);
}

// ---- the offered line items --------------------------------------------------------------------

void QVTTransactionReconcileViewController::setLocked(bool locked)
{
    // Set first, because showLockState and refreshLineItems both read the field and not the
    // argument.
    m_locked = locked;
    showLockState();
    refreshLineItems();
    m_table->setTransactionTableViewStyle(locked ? 0 : 1);
}

void QVTTransactionReconcileViewController::showLockState()
{
    // Every road that changes the lock comes through here, so the control
    // never shows a state the view is not in.
    if (!m_lockButton)
        return;
    if (m_lockButton->isChecked() != m_locked) {
        // Without the blocker, setChecked would emit toggled, call setLocked again and rebuild the
        // offer a second time.
        const QSignalBlocker blocker(m_lockButton);
        m_lockButton->setChecked(m_locked);
    }
    m_lockButton->setText(qvtLocalizedString(m_locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked")));
}

QList<QVTLineItem *> QVTTransactionReconcileViewController::unreconciledLineItems() const
{
    return primaryAccount() ? QVTReconcileLineItems::unreconciledLineItems(*primaryAccount()) : QList<QVTLineItem *>();
}

// The offer is a snapshot for the present account, statement and lock. Ticking a line item later
// changes its statement but not the rows shown, until one of the three changes or something else
// calls this again.
void QVTTransactionReconcileViewController::refreshLineItems()
{
    const QVTReconcileLineItems::Offer offer =
        QVTReconcileLineItems::offeredLineItems(primaryAccount(), m_selectedStatement, m_locked);
    m_offeredLineItems = offer.lineItems;
    m_table->setReconcileStatement(m_selectedStatement);
    m_table->setVisibleLineItems(m_offeredLineItems);
    m_selectedStatementInfo = QVTReconcileLineItems::unreconciledDescription(offer.unreconciledCount);
    // Comes after the new rows are set, so that the ticks belong to the list now shown.
    resetTicks();
    refreshFigures();
}

// Ticks are derived from the statement's own line items and not kept here, so calling this also
// undoes a tick that was not accepted. With no statement nothing is ticked.
void QVTTransactionReconcileViewController::resetTicks()
{
    m_table->setSelectionLineItems(m_selectedStatement ? asSet(m_selectedStatement->lineItems()) : QSet<QVTLineItem *>());
}

void QVTTransactionReconcileViewController::setVisibleLineItems(const QList<QVTLineItem *> &lineItems)
{
    // The account's visible line items go to the base class only; the table goes on showing the
    // offer.
    QVTAccountAspectViewController::setVisibleLineItems(lineItems);
    // A line item deleted elsewhere leaves the offer at once; the rest stays
    // until the next rebuild.
    const qsizetype removed = m_offeredLineItems.removeIf(
        [](const QVTLineItem *lineItem) { return lineItem->isDeleted() || lineItem->isInvalid(); });
    // The table is touched only when something went: an offer of 12 with 2 deleted is set again
    // with 10, while an unchanged one is left alone.
    if (removed > 0) {
        m_table->setVisibleLineItems(m_offeredLineItems);
        resetTicks();
        refreshFigures();
    }
}

QString QVTTransactionReconcileViewController::totalReconciledDescription() const
{
    return QVTReconcileLineItems::totalReconciledDescription(m_selectedStatement);
}

// Empty without a statement, since there is then no closing balance to differ from.
QString QVTTransactionReconcileViewController::differenceDescription() const
{
    return m_selectedStatement ? QVTStatementReconcile::differenceDescription(*m_selectedStatement) : QString();
}

void QVTTransactionReconcileViewController::refreshFigures()
{
    // This label stands for all five, which makeView creates together; before that there is
    // nothing to fill.
    if (!m_reconciledField)
        return;
    m_openBalanceField->setText(m_selectedStatement ? QVTStatementReconcile::beginningBalanceDescription(*m_selectedStatement)
                                                    : QString());
    m_closeBalanceField->setText(m_selectedStatement ? QVTStatementReconcile::endingBalanceDescription(*m_selectedStatement)
                                                     : QString());
    m_reconciledField->setText(totalReconciledDescription());
    // Shows stored text and counts nothing. Code that changes the number of unreconciled line
    // items must update m_selectedStatementInfo before calling this, as refreshLineItems and
    // attachTickedLineItems do.
    m_unreconciledField->setText(m_selectedStatementInfo);
    m_differenceField->setText(differenceDescription());
    // The statement list is refreshed along with the labels, so the two do not drift apart after a
    // tick.
    if (m_statementsModel)
        m_statementsModel->reloadAll();
}

// ---- ticks and edits ---------------------------------------------------------------------------

void QVTTransactionReconcileViewController::transactionTableViewControllerDidAddSelectionLineItems(
    QVTTransactionTableViewController *, const QList<QVTLineItem *> &lineItems)
{
    attachTickedLineItems(lineItems, true);
}

void QVTTransactionReconcileViewController::transactionTableViewControllerDidRemoveSelectionLineItems(
    QVTTransactionTableViewController *, const QList<QVTLineItem *> &lineItems)
{
    attachTickedLineItems(lineItems, false);
}

void QVTTransactionReconcileViewController::attachTickedLineItems(const QList<QVTLineItem *> &lineItems, bool ticked)
{
    // Locked, or with no statement to attach to, a tick is taken back.
    if (m_locked || !m_selectedStatement) {
        // The table has already changed the tick when it reports it, so the ticks are set back to
        // what the statement really holds.
        resetTicks();
        QVTUserInteraction::current().beep();
        return;
    }
    // Ticking sets the selected statement on the line item, and unticking sets none. The row stays
    // in the table either way, so a wrong tick can be taken back on the spot.
    for (QVTLineItem *lineItem : lineItems)
        lineItem->setStatement(ticked ? m_selectedStatement : nullptr);
    // The whole batch is named as one step, and an empty list names none.
    if (QVTAccountsPackage *package = m_selectedStatement->accountsPackage(); package && !lineItems.isEmpty())
        qvtNameUndoStep(package->managedObjectContext(), "Statement Change");
    // Counted afresh from the account, since the offer is not rebuilt here. The account can be
    // dereferenced: a selected statement comes from the account's own list and is dropped when the
    // account changes.
    m_selectedStatementInfo = QVTReconcileLineItems::unreconciledDescription(
        QVTReconcileLineItems::unreconciledLineItemCount(*primaryAccount()));
    refreshFigures();
}

void QVTTransactionReconcileViewController::transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *,
                                                                                         QVTLineItem *)
{
    if (m_selectedStatement) {
        if (QVTAccountsPackage *package = m_selectedStatement->accountsPackage()) {
            mirvo::Error error;
            if (!package->save(&error) && !error.isNull())
                QVTUserInteraction::current().presentError(error, nullptr);
        }
    }
    // The statement may have moved by its start date, and its difference changed.
    reloadStatements();
    refreshFigures();
}

// ---- the aspect --------------------------------------------------------------------------------

bool QVTTransactionReconcileViewController::selectLineItems(const QList<QVTLineItem *> &lineItems)
{
    return m_table->selectLineItems(lineItems);
}

QList<QVTLineItem *> QVTTransactionReconcileViewController::selectedLineItems() const
{
    return m_table->selectedLineItems();
}

bool QVTTransactionReconcileViewController::beginEditingLineItem(QVTLineItem *lineItem, bool newTransaction)
{
    // A new entry joins the offer first, as the next rebuild would show it.
    if (newTransaction && newTransactionEntry() == NewTransactionEntry::Here && !m_offeredLineItems.contains(lineItem))
        refreshLineItems();
    return m_table->beginEditingLineItem(lineItem, newTransaction);
}

bool QVTTransactionReconcileViewController::focusUntouchedNewTransaction()
{
    return m_table->focusUntouchedNewTransaction();
}

bool QVTTransactionReconcileViewController::commitEditing()
{
    const bool base = QVTAccountAspectViewController::commitEditing();
    // The table's editor is asked only when the base class has committed, so false can come from
    // either stage.
    return base ? m_table->commitEditing() : base;
}

// Unlike a commit, discarding has no result to wait for, so both stages run in any case.
void QVTTransactionReconcileViewController::discardEditing()
{
    QVTAccountAspectViewController::discardEditing();
    m_table->discardEditing();
}

// The callback is copied into the first stage, because the report may come after this call has
// returned. If the base fails, didCommit gets false and the table's editor is not asked; otherwise
// the table controller takes the callback over and reports the result.
void QVTTransactionReconcileViewController::commitEditingWithCompletion(const std::function<void(bool)> &didCommit)
{
    // Two stages, one report: the base first, then the table's editor.
    QVTAccountAspectViewController::commitEditingWithCompletion([this, didCommit](bool committed) {
        if (!committed) {
            if (didCommit)
                didCommit(false);
            return;
        }
        m_table->commitEditingWithCompletion(didCommit);
    });
}

// Prints the rows of the table, which are the offered line items and not the account's visible
// ones kept by the base class.
QList<QVTLineItem *> QVTTransactionReconcileViewController::lineItemsForPrintedTransactionList() const
{
    return m_table->visibleLineItems();
}
