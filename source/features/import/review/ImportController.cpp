/*
 * Shows one import review and carries the person's actions to it. The review controller holds the
 * state: account, pending items, ticks and balances. Its signals lead to refresh methods that read
 * that state again and write it into the two tables and the read-outs, while edits, ticks and
 * clicks go the other way, into the review. Because filling the pending table can itself report
 * ticks, m_syncingTicks marks those moments so that they are not sent back. The pane is built on
 * first use, so the controller can hold a review before it has any widgets.
 */
#include "review/ImportController.h"

#include "QVTImportFileSteps.h"
#include "QVTImportReviewController.h"
#include "review/QVTImportNewAccountSheet.h"
#include "review/QVTImportRuleQuestionSheet.h"
#include "QVTPendingTransactions.h"
#include "QVTTransactionEditorController.h"
#include "windows/QVTProgressController.h"
#include "windows/QVTProgressWindow.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "views/QVTPopupMessageView.h"

#include "base/QVTFNumberFormatter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The page has no parent here; the stacked widget it is added to takes ownership. Its button is
// left unconnected, and loadPane finds it by the object name "newAccountButton", so the name must
// stay the same in both places.
QWidget *makeNoAccountsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("noAccountsPage"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *message = new QLabel(qvtLocalizedString(QStringLiteral("Create an account to import into.")));
    message->setObjectName(QStringLiteral("noAccountsMessage"));
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    auto *button = new QPushButton(qvtLocalizedString(QString::fromUtf8("New Account…")));
    button->setObjectName(QStringLiteral("newAccountButton"));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

ImportController::ImportController(QVTAccountsPackage *package, mirvo::UserDefaults *defaults, QObject *parent)
    : QObject(parent),
      m_package(package),
      m_review(std::make_unique<QVTImportReviewController>(package, defaults)),
      m_existingTable(std::make_unique<QVTTransactionTableViewController>()),
      m_pendingTable(std::make_unique<QVTTransactionTableViewController>())
{
    // The register table works on the document's own package. The pending table gets the review's
    // scratch pad package instead, each time it is refreshed.
    m_existingTable->setRepresentedObject(package);
    m_existingTable->setDelegate(this);
    m_pendingTable->setDelegate(this);
    // The pending table: ticks, no edit warnings (nothing there is the document's yet).
    m_pendingTable->setTransactionTableViewStyle(1);

    QVTTransactionEditorController *editor = m_pendingTable->transactionEditorController();
    editor->setWarnBeforeEditingAll(false);
    editor->setWarnBeforeEditingCleared(false);
    editor->setWarnBeforeEditingReconciled(false);

    QVTImportReviewController *review = m_review.get();
    // The label is asked of this class, not taken from the review, because tabLabel() adds a name
    // of its own for the page without accounts.
    connect(review, &QVTImportReviewController::tabLabelChanged, this, [this] { emit tabLabelChanged(tabLabel()); });
    connect(review, &QVTImportReviewController::pendingLineItemsChanged, this, &ImportController::refreshPendingTable);
    connect(review, &QVTImportReviewController::existingLineItemsChanged, this, &ImportController::refreshExistingTable);
    connect(review, &QVTImportReviewController::readOutsChanged, this, &ImportController::refreshReadOuts);
    connect(review, &QVTImportReviewController::onlineBalanceInfoChanged, this, &ImportController::refreshReadOuts);
    connect(review, &QVTImportReviewController::progressChanged, this, &ImportController::showProgress);
    connect(review, &QVTImportReviewController::preparingDidBegin, this, &ImportController::preparingDidBegin);
    connect(review, &QVTImportReviewController::preparingDidAdvance, this, &ImportController::preparingDidAdvance);
    connect(review, &QVTImportReviewController::preparingDidEnd, this, &ImportController::preparingDidEnd);
    connect(review, &QVTImportReviewController::importDidFail, this, &ImportController::presentError);
    connect(review, &QVTImportReviewController::importControllerDidFinishImport, this,
            [this] { emit importControllerDidFinishImport(this); });
    connect(&review->pendingTransactions(), &QVTPendingTransactions::ruleQuestionAsked, this,
            &ImportController::askRuleQuestion);
}

ImportController::~ImportController()
{
    // The tables' views belong to the pane, which may already be gone with
    // its tab; the tables let go of them first.
    m_existingTable->setDelegate(nullptr);
    m_pendingTable->setDelegate(nullptr);
}

QWidget *ImportController::window()
{
    // Until the first call the pane's widgets are null. Review signals may arrive earlier, which
    // is why the refresh methods that touch those widgets test them first.
    if (!m_pane)
        loadPane();
    return m_pane;
}

void ImportController::loadPane()
{
    m_pane = new QWidget;
    m_pane->setObjectName(QStringLiteral("Import"));
    auto *paneLayout = new QVBoxLayout(m_pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    paneLayout->addWidget(m_pages);
    m_reviewPage = new QWidget;
    m_reviewPage->setObjectName(QStringLiteral("reviewPage"));
    m_pages->addWidget(m_reviewPage);
    m_noAccountsPage = makeNoAccountsPage();
    m_pages->addWidget(m_noAccountsPage);
    connect(m_noAccountsPage->findChild<QPushButton *>(QStringLiteral("newAccountButton")), &QPushButton::clicked,
            this, &ImportController::showNewAccountSheet);
    auto *layout = new QVBoxLayout(m_reviewPage);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Import into:"))));
    m_accountsPopUp = new QComboBox;
    m_accountsPopUp->setObjectName(QStringLiteral("accountsPopUp"));
    m_accountsPopUp->setMinimumContentsLength(18);
    top->addWidget(m_accountsPopUp);
    m_newAccountButton = new QPushButton(qvtLocalizedString(QString::fromUtf8("New Account…")));
    m_newAccountButton->setObjectName(QStringLiteral("reviewNewAccountButton"));
    top->addWidget(m_newAccountButton);
    connect(m_newAccountButton, &QPushButton::clicked, this, &ImportController::showNewAccountSheet);
    top->addStretch(1);
    m_onlineBalance = new QLabel;
    m_onlineBalance->setObjectName(QStringLiteral("onlineBalanceInfo"));
    // Plain text keeps the balance line from being taken for markup.
    m_onlineBalance->setTextFormat(Qt::PlainText);
    top->addWidget(m_onlineBalance);
    layout->addLayout(top);
    m_refusal = new QLabel;
    m_refusal->setObjectName(QStringLiteral("refusalMessage"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setVisible(false);
    layout->addWidget(m_refusal);

    auto *splitter = new QSplitter(Qt::Vertical);
    auto *existingBox = new QGroupBox(qvtLocalizedString(QStringLiteral("Transactions in the Account")));
    existingBox->setObjectName(QStringLiteral("existingLineItemsBox"));
    (new QVBoxLayout(existingBox))->addWidget(m_existingTable->view());
    auto *pendingBox = new QGroupBox(qvtLocalizedString(QStringLiteral("Transactions to Import")));
    pendingBox->setObjectName(QStringLiteral("pendingLineItemsBox"));
    (new QVBoxLayout(pendingBox))->addWidget(m_pendingTable->view());
    // The pending rows' balance counts only the ticked rows.
    if (QVTTransactionTableViewCell *cell = m_pendingTable->lineItemCell())
        cell->runningBalanceProvider = [self = QPointer<ImportController>(this)](const QVTLineItem &lineItem) {
            // The balance is asked of the review whenever the cell wants it, so it follows the
            // current ticks without being stored in the row. Once the controller is gone the
            // guarded pointer is null and the row simply has no balance.
            return self ? self->m_review->pendingRunningBalance(&lineItem) : std::nullopt;
        };
    splitter->addWidget(existingBox);
    splitter->addWidget(pendingBox);
    // The stretch factor gives spare height to the tables; the rows above and below keep their
    // natural size.
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    m_toggleCleared = new QCheckBox(qvtLocalizedString(QStringLiteral("Import All")));
    m_toggleCleared->setObjectName(QStringLiteral("toggleClearedButton"));
    m_toggleCleared->setToolTip(qvtLocalizedString(QStringLiteral("Ticks or unticks every transaction to import")));
    bottom->addWidget(m_toggleCleared);
    m_objectCount = new QLabel;
    m_objectCount->setObjectName(QStringLiteral("objectCount"));
    bottom->addWidget(m_objectCount);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progressIndicator"));
    m_progress->setMaximumWidth(220);
    m_progress->setVisible(false);
    bottom->addWidget(m_progress);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Balance after import:"))));
    m_balanceAfterImport = new QLabel;
    m_balanceAfterImport->setObjectName(QStringLiteral("balanceAfterImportTextField"));
    QFont bold = m_balanceAfterImport->font();
    bold.setBold(true);
    m_balanceAfterImport->setFont(bold);
    // Room for a large balance from the start: the row is laid out once.
    m_balanceAfterImport->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("-$ 000,000,000.00")));
    bottom->addWidget(m_balanceAfterImport);
    m_cancelButton = new QPushButton(qvtLocalizedString(QStringLiteral("Cancel")));
    m_cancelButton->setObjectName(QStringLiteral("cancelImportButton"));
    bottom->addWidget(m_cancelButton);
    m_importButton = new QPushButton(qvtLocalizedString(QStringLiteral("Import")));
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setDefault(true);
    bottom->addWidget(m_importButton);
    layout->addLayout(bottom);

    connect(m_importButton, &QPushButton::clicked, this, &ImportController::import);
    // A click ticks everything unless everything is ticked already.
    connect(m_toggleCleared, &QCheckBox::clicked, this, [this] {
        // The decision comes from the review's ticks, not from the state the click has just given
        // the box. With 3 of 5 items ticked it passes 1, with 5 of 5 it passes 0. An empty list
        // does not count as all ticked.
        const qsizetype shown = m_review->pendingLineItems().size();
        const bool allTicked = shown > 0 && m_review->selectionLineItems().size() >= shown;
        m_review->toggleCleared(allTicked ? 0 : 1);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &ImportController::cancel);
    // activated comes from the person's choice and not from setCurrentIndex, so refilling the
    // pop-up does not select an account. The index is looked up in orderedAccounts(), the same
    // list the pop-up is filled from, and the bounds test covers a list that has since become
    // shorter. Choosing the account already selected does nothing.
    connect(m_accountsPopUp, &QComboBox::activated, this, [this](int index) {
        const QList<QVTPrimaryAccount *> accounts = m_review->orderedAccounts();
        if (index >= 0 && index < accounts.size() && accounts.at(index) != selectedAccount())
            setSelectedAccount(accounts.at(index));
    });
    // Whatever the review was given before the pane existed is shown now, since the earlier
    // refreshes had no widgets to fill.
    refreshAccountsPopUp();
    refreshExistingTable();
    refreshPendingTable();
    refreshReadOuts();
}

QVTPrimaryAccount *ImportController::selectedAccount() const
{
    return m_review->selectedAccount();
}

void ImportController::setSelectedAccount(QVTPrimaryAccount *account)
{
    // The review changes first, because the refresh reads the account, the scratch pad and the
    // items back from it.
    m_review->setSelectedAccount(account);
    refreshForAccount();
}

void ImportController::openReview(const QVTQIFRegisterReview &route)
{
    QVTImportFileSteps::openReview(*m_review, route);
    refreshForAccount();
}

void ImportController::openStatementReview(const QVTImportFileSteps::StatementReview &route)
{
    QVTImportFileSteps::openStatementReview(*m_review, route);
    refreshForAccount();
}

void ImportController::refreshForAccount()
{
    m_pendingTable->setRepresentedObject(m_review->scratchPadAccountsPackage());
    refreshAccountsPopUp();
    refreshExistingTable();
    refreshPendingTable();
    refreshReadOuts();
    // Sent last: tabLabel() depends on which page is showing, and refreshAccountsPopUp may just
    // have switched it.
    emit tabLabelChanged(tabLabel());
}

void ImportController::setImportTransactions(const QList<QVariantMap> &items)
{
    m_review->setImportTransactions(items);
    refreshPendingTable();
}

void ImportController::setRegistrars(const QVariantList &registers)
{
    m_review->setRegistrars(registers);
    refreshPendingTable();
}

void ImportController::setFileAccount(const QString &name, qint32 accountType)
{
    m_review->setFileAccount(name, accountType);
}

// Opens the sheet without waiting for an answer; the new account arrives later through
// accountCreated. The returned sheet deletes itself on closing, so a caller that keeps the pointer
// must allow for that.
QVTImportNewAccountSheet *ImportController::showNewAccountSheet()
{
    QString name = m_review->fileAccountName();
    qint32 type = m_review->fileAccountType();
    auto *sheet = new QVTImportNewAccountSheet(m_package, name, type, m_pane ? m_pane->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ImportController> self(this);
    connect(sheet, &QVTImportNewAccountSheet::accountCreated, this, [self](QVTPrimaryAccount *made) {
        if (!self)
            return;
        // The review takes the new account before the signal goes on, so a listener finds it
        // already selected here.
        self->setSelectedAccount(made);
        emit self->accountCreated(made);
    });
    sheet->open();
    return sheet;
}

void ImportController::setOnlineLedgerBalance(const std::optional<mirvo::Decimal> &balance)
{
    m_review->setOnlineLedgerBalance(balance);
}

void ImportController::setOnlineLedgerBalanceDate(const QDateTime &date)
{
    m_review->setOnlineLedgerBalanceDate(date);
}

QVTAccountsPackage *ImportController::scratchPadAccountsPackage() const
{
    return m_review->scratchPadAccountsPackage();
}

QVTPrimaryAccount *ImportController::scratchPadAccount() const
{
    return m_review->scratchPadAccount();
}

void ImportController::refreshAccountsPopUp()
{
    if (!m_accountsPopUp)
        return;
    // Clearing and refilling would otherwise report index changes for states that exist only
    // halfway through the rebuild.
    const QSignalBlocker quiet(m_accountsPopUp);
    m_accountsPopUp->clear();
    const QList<QVTPrimaryAccount *> accounts = m_review->orderedAccounts();
    // With nothing to choose from, the review could never start.
    m_pages->setCurrentWidget(accounts.isEmpty() && !selectedAccount() ? m_noAccountsPage : m_reviewPage);
    for (const QVTPrimaryAccount *account : accounts)
        m_accountsPopUp->addItem(account->name());
    // With no account chosen indexOf gives -1, which leaves the pop-up blank instead of suggesting
    // that its first account is selected.
    m_accountsPopUp->setCurrentIndex(int(accounts.indexOf(selectedAccount())));
}

bool ImportController::showsNoAccountsPage() const
{
    // False while the pane has not been built, so until then tabLabel() is the review's label
    // alone.
    return m_pages && m_pages->currentWidget() == m_noAccountsPage;
}

void ImportController::accountsDidChange()
{
    // Taken before the refresh, which may change the page; the comparison below needs the state
    // from before.
    const bool wasWaiting = showsNoAccountsPage();
    refreshAccountsPopUp();
    // Entering the page names the tab; leaving it keeps that name until an
    // account is chosen.
    if (showsNoAccountsPage() && !wasWaiting)
        emit tabLabelChanged(tabLabel());
}

QString ImportController::tabLabel() const
{
    // A label from the review wins even on the page without accounts; "Import" fills in only when
    // that label is empty.
    const QString label = m_review->tabLabel();
    if (showsNoAccountsPage() && label.isEmpty())
        return qvtLocalizedString(QStringLiteral("Import"));
    return label;
}

void ImportController::refreshExistingTable()
{
    m_existingTable->setPrimaryAccount(selectedAccount());
    m_existingTable->setVisibleLineItems(m_review->existingLineItems());
}

void ImportController::refreshPendingTable()
{
    // Setting the selection can call the delegate's add and remove methods, which write ticks into
    // the review. The flag makes them return at once, so that a refresh does not alter the state
    // it is showing.
    m_syncingTicks = true;
    // The package and account come first, then the rows, and the ticks last, as they refer to rows
    // that must already be there.
    m_pendingTable->setRepresentedObject(m_review->scratchPadAccountsPackage());
    m_pendingTable->setPrimaryAccount(m_review->scratchPadAccount());
    m_pendingTable->setVisibleLineItems(m_review->pendingLineItems());
    m_pendingTable->setSelectionLineItems(m_review->selectionLineItems());
    m_syncingTicks = false;
    // A menu command changed the item the in-place editor shows: it shows
    // the change too (an edit in progress is left alone).
    QVTTransactionEditorController *editor = m_pendingTable->transactionEditorController();
    // The editor's item is only compared with the pending list here, so an item that has left the
    // list is not handed to the editor again.
    QVTLineItem *shown = editor->originalItem();
    if (shown && !editor->editing() && m_review->pendingLineItems().contains(shown)) {
        // Setting the item to null and back makes the editor take it afresh. Whether it was a new
        // transaction is remembered across the two calls and put back afterwards.
        const bool newTransaction = editor->editingNewTransaction();
        editor->setOriginalItem(nullptr);
        editor->setOriginalItem(shown);
        editor->setEditingNewTransaction(newTransaction);
    }
}

void ImportController::refreshReadOuts()
{
    // The pending rows' balances follow the ticks.
    if (m_pendingTable->isViewLoaded())
        m_pendingTable->lineItemTableView()->viewport()->update();
    // Ticks are written only when they differ, which spares the table a needless reset. This part
    // comes before the test for the pane's widgets, so the table's ticks agree with the review
    // even while there is no pane.
    if (m_pendingTable->selectionLineItems() != m_review->selectionLineItems()) {
        m_syncingTicks = true;
        m_pendingTable->setSelectionLineItems(m_review->selectionLineItems());
        m_syncingTicks = false;
    }
    if (!m_balanceAfterImport)
        return;
    const qsizetype shown = m_review->pendingLineItems().size();
    const qsizetype ticked = m_review->selectionLineItems().size();
    m_toggleCleared->setEnabled(shown > 0);
    // Of 5 items, none ticked shows an empty box, 3 a partial one and 5 a full one. With no items
    // the first case applies, and the box is disabled as well. setCheckState does not send
    // clicked, so this does not run the handler that ticks everything.
    m_toggleCleared->setCheckState(ticked == 0 ? Qt::Unchecked : ticked >= shown ? Qt::Checked : Qt::PartiallyChecked);
    // A review waiting for an account has no balance to show.
    const QVTPrimaryAccount *account = selectedAccount();
    const QVTCurrency *currency = account ? account->currency() : nullptr;
    const std::optional<mirvo::Decimal> balance = m_review->balanceAfterImport();
    // No balance leaves the field empty, not at zero. A balance without a currency is written as a
    // bare number, since the formatter belongs to the currency.
    if (!balance)
        m_balanceAfterImport->clear();
    else
        m_balanceAfterImport->setText(currency ? currency->currencyFormatter().stringFromNumber(*balance)
                                               : balance->toString());
    const std::optional<QString> online = m_review->onlineBalanceInfo();
    m_onlineBalance->setText(online.value_or(QString()));
    m_onlineBalance->setVisible(online.has_value());
    const std::optional<QString> refused = m_review->refusal();
    // The refusal arrives as a text still to be localized, unlike the online balance line above,
    // which is shown as it comes.
    m_refusal->setText(refused ? qvtLocalizedString(*refused) : QString());
    m_refusal->setVisible(refused.has_value());
    m_importButton->setEnabled(m_review->canImport());
    const qint64 count = m_review->objectCount();
    m_objectCount->setText(count == 1 ? qvtLocalizedString(QStringLiteral("1 transaction to import"))
                                      : qvtLocalizedString(QStringLiteral("%1 transactions to import")).arg(count));
}

void ImportController::showProgress(bool visible, int value, int maximum)
{
    if (!m_progress)
        return;
    m_progress->setVisible(visible);
    // The range goes first because a progress bar ignores a value outside its range: after a run
    // of 10, the value 50 of a run of 200 would be dropped. A negative maximum becomes 0, and a
    // range from 0 to 0 shows Qt's busy indicator.
    m_progress->setRange(0, std::max(maximum, 0));
    m_progress->setValue(value);
    // The run does not turn the event loop: the bar is drawn now.
    if (visible)
        m_progress->repaint();
}

void ImportController::preparingDidBegin(const QString &message, int maximum)
{
    // Made at the first preparation and used again for later ones; as a child of this object it
    // goes with it.
    if (!m_progressController)
        m_progressController = new QVTProgressController(this);
    m_progressController->setMessage(qvtLocalizedString(message));
    m_progressController->setMaxValue(maximum);
    m_progressController->showWindowAsModal();
    // The preparation that follows holds the event loop: the window is put
    // on the screen now, before the insertion starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ImportController::preparingDidAdvance(int value)
{
    if (!m_progressController)
        return;
    m_progressController->setValue(value);
    // Painted at once, since an ordinary update would wait for the event loop.
    if (QWidget *window = m_progressController->window())
        window->repaint();
}

void ImportController::preparingDidEnd()
{
    // Only hidden, so that the next preparation can show the same window again.
    if (m_progressController)
        m_progressController->hide();
}

bool ImportController::commitEditing()
{
    // Asks the register table alone. An open edit among the pending items is committed by import()
    // instead.
    return m_existingTable->commitEditing();
}

void ImportController::cancel()
{
    // An error is shown first, but the cancel is announced either way.
    mirvo::Error error;
    if (!m_review->cancel(&error))
        QVTUserInteraction::current().presentError(error, m_pane ? m_pane->window() : nullptr);
    emit importControllerDidCancel(this);
}

void ImportController::import()
{
    // The completion may run after this controller is gone, so it holds a guarded pointer. If the
    // open edit cannot be committed, the import does not start and the review stays as it was.
    QPointer<ImportController> self(this);
    m_pendingTable->commitEditingWithCompletion([self](bool committed) {
        if (!self || !committed)
            return;
        mirvo::Error error;
        // A failure was taken back by the review, which tells importDidFail.
        self->m_review->import(&error);
    });
}

void ImportController::presentError(const mirvo::Error &error)
{
    QVTUserInteraction::current().presentError(error, m_pane ? m_pane->window() : nullptr);
}

void ImportController::transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *controller,
                                                                     QVTLineItem *lineItem)
{
    // An edit of a pending item is only reported to the review. An edit in the register can come
    // back with an error, which is shown to the person.
    if (controller == m_pendingTable.get()) {
        m_review->pendingLineItemDidEdit(lineItem);
        return;
    }
    mirvo::Error error;
    if (!m_review->existingLineItemDidEdit(lineItem, &error))
        presentError(error);
}

void ImportController::transactionTableViewControllerDidSelectLineItems(QVTTransactionTableViewController *controller,
                                                                        const QList<QVTLineItem *> &lineItems)
{
    // An emptied selection points at nothing, so it must not bring up the message that no match
    // was found.
    if (controller != m_pendingTable.get() || lineItems.isEmpty())
        return;
    const QVTImportSelectionPointers pointers = m_review->pendingLineItemsSelected(lineItems);
    if (pointers.lineItems.isEmpty()) {
        // Row -1 asks for the message balloon in place of an arrow at a row.
        showSelectionArrowAtRow(-1, qvtLocalizedString(pointers.noMatchHint));
        return;
    }
    // All matches are selected together, then each gets its own arrow. Each arrow scrolls the
    // table to its row, so with several matches the last one decides where the table rests.
    m_existingTable->selectLineItems(pointers.lineItems);
    for (QVTLineItem *match : pointers.lineItems)
        showSelectionArrowAtRow(m_existingTable->tableRowForLineItem(match), QString());
}

void ImportController::showSelectionArrowAtRow(int row, const QString &hint)
{
    if (!m_pane)
        return;
    QVTTransactionTableView *table = m_existingTable->lineItemTableView();
    QWidget *surface = table->viewport();
    QVTPopupMessageView *balloon = nullptr;
    if (row >= 0) {
        // Scrolling comes before measuring, because visualRect gives the cell's place at the
        // current scroll position.
        table->scrollTo(table->model()->index(row, 1));
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        balloon = new QVTSmallArrowView(surface);
        // The arrow is three row heights wide: a row 20 high gives a width of 60.
        balloon->setGeometry(QRect(cell.topLeft(), QSize(table->rowHeight(row) * 3, cell.height())));
    } else {
        const QRect visible = surface->rect();
        balloon = new QVTPopupMessageView(surface);
        balloon->setObjectName(QStringLiteral("noMatchBalloon"));
        balloon->setMessage(hint);
        // The message starts at the middle of the visible area, 20 in from either side: a surface
        // 600 wide and 300 high gives a box 560 wide and 48 high at x 20, y 149.
        balloon->setGeometry(QRect(visible.x(), visible.center().y(), visible.width(), 48).adjusted(20, 0, -20, 0));
    }
    // Only the newest balloon is remembered; earlier ones still belong to the table's surface. The
    // guarded pointer becomes null when the balloon is deleted.
    m_balloon = balloon;
    balloon->show();
    balloon->doPopAnimation();
    balloon->beginFadeAway();
}

void ImportController::transactionTableViewControllerDidAddSelectionLineItems(
    QVTTransactionTableViewController *controller, const QList<QVTLineItem *> &lineItems)
{
    // Ticks set during a refresh came from the review, so only the person's own are passed on, and
    // only those of the pending table.
    if (controller != m_pendingTable.get() || m_syncingTicks)
        return;
    for (QVTLineItem *lineItem : lineItems)
        m_review->setTicked(lineItem, true);
}

void ImportController::transactionTableViewControllerDidRemoveSelectionLineItems(
    QVTTransactionTableViewController *controller, const QList<QVTLineItem *> &lineItems)
{
    // The same two conditions hold for unticking; without them a refresh that removes ticks would
    // untick items in the review.
    if (controller != m_pendingTable.get() || m_syncingTicks)
        return;
    for (QVTLineItem *lineItem : lineItems)
        m_review->setTicked(lineItem, false);
}

void ImportController::askRuleQuestion(const QVTImportRuleQuestion &question)
{
    // Before the pane exists the question is asked without a parent window.
    qvtAskImportRuleQuestion(question, m_review->pendingTransactions(), m_pane ? m_pane->window() : nullptr);
}
