/*
 * Runs a sheet that lists currencies and inserts the chosen one into a package. One sheet object
 * is reused, so each run replaces the package, the delegate and the cached list before the sheet
 * opens; the package has to come first because the list is fetched for it. The table's selection
 * sets the chosen info, which decides whether the OK button, a double click and endSheet() go
 * through. Ending the sheet leads to sheetDidEnd(), which does the insert and reports the outcome
 * to the delegate.
 */
#include "QVTNewCurrencyWindowController.h"

#include "QVTCurrencyInfoTableModel.h"
#include "QVTOfferedCurrencies.h"
#include "QVTUserInteraction.h"

#include "QVTEditorSupport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTUndoStepName.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The QPointer turns null if the sheet is deleted, so the next request makes a new one instead of
// using a dangling pointer.
QPointer<QVTNewCurrencyWindowController> &sharedNewCurrencyController()
{
    static QPointer<QVTNewCurrencyWindowController> shared;
    return shared;
}

} // namespace

QVTNewCurrencyWindowController::QVTNewCurrencyWindowController(QWidget *parent) : QVTSheetController(parent)
{
    setObjectName(QStringLiteral("QVTNewCurrency"));
}

QVTNewCurrencyWindowController *
QVTNewCurrencyWindowController::sharedNewCurrencyWindowControllerForAccountsPackage(QVTAccountsPackage *package)
{
    QPointer<QVTNewCurrencyWindowController> &shared = sharedNewCurrencyController();
    if (!shared) {
        shared = new QVTNewCurrencyWindowController;
        shared->ensureLoaded();
    }
    shared->setAccountsPackage(package);
    return shared;
}

QVTNewCurrencyWindowController *QVTNewCurrencyWindowController::runNewCurrencyWindowWithAccountsPackage(
    QVTAccountsPackage *package, Delegate delegate, QWidget *window)
{
    QVTNewCurrencyWindowController *sheet = sharedNewCurrencyWindowControllerForAccountsPackage(package);
    // The shared sheet still holds the previous run's delegate and choice, so both are replaced
    // before it opens.
    sheet->setDelegate(std::move(delegate));
    sheet->setSelectedCurrencyInfo(std::nullopt);
    // This run's document gets its own list.
    sheet->refreshCurrencies();
    sheet->reloadList();
    sheet->beginSheet(window);
    return sheet;
}

// Fetched on first use and kept until refreshCurrencies(), which destroys the list and with it
// what the returned reference points to.
const QList<QVTCurrencyInfo> &QVTNewCurrencyWindowController::currencies()
{
    if (!m_currencies)
        m_currencies = QVTOfferedCurrencies::offeredCurrencies(m_package);
    return *m_currencies;
}

void QVTNewCurrencyWindowController::refreshCurrencies()
{
    m_currencies.reset();
}

void QVTNewCurrencyWindowController::setSelectedCurrencyInfo(const std::optional<QVTCurrencyInfo> &info)
{
    m_selectedCurrencyInfo = info;
    // The button is looked up by name; when there is none yet, the choice is just stored.
    if (QPushButton *button = okButton())
        button->setEnabled(m_selectedCurrencyInfo.has_value());
}

QPushButton *QVTNewCurrencyWindowController::okButton() const
{
    return findChild<QPushButton *>(QStringLiteral("okButton"));
}

void QVTNewCurrencyWindowController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Currency"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(qvtEditorText("Choose a currency to add to this document:")));
    m_model = new QVTCurrencyInfoTableModel(this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("currenciesTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QVTCurrencyInfoTableModel::NameColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(QVTCurrencyInfoTableModel::CodeColumn, QHeaderView::ResizeToContents);
    // Rows of one height: no per-row measuring, so a list of hundreds opens at once.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // This must follow setModel(), which gives the table a new selection model; an earlier
    // connection would listen to the wrong one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(m_table, &QTableView::doubleClicked, this, [this] {
        if (m_selectedCurrencyInfo)
            ok();
    });
    layout->addWidget(m_table, 1);
    addButtons(layout, qvtEditorText("Add"));
    // Comes after addButtons() so that there is an OK button to disable.
    setSelectedCurrencyInfo(std::nullopt);
    resize(420, 360);
}

void QVTNewCurrencyWindowController::reloadList()
{
    ensureLoaded();
    m_model->setCurrencyInfos(currencies());
    // A model reset clears the table's selection without a selectionChanged signal, so the old
    // choice has to be dropped by hand.
    selectionChanged();
}

void QVTNewCurrencyWindowController::selectionChanged()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        setSelectedCurrencyInfo(std::nullopt);
        return;
    }
    // Single selection leaves at most one row, so the last is the only one.
    setSelectedCurrencyInfo(m_model->currencyInfos().value(rows.constLast().row()));
}

void QVTNewCurrencyWindowController::ok()
{
    endSheet(kOKTag);
}

void QVTNewCurrencyWindowController::cancel()
{
    endSheet(kCancelTag);
}

void QVTNewCurrencyWindowController::endSheet(int tag)
{
    // Return at once with nothing chosen: OK is not pressable then.
    if (tag == kOKTag && !m_selectedCurrencyInfo)
        return;
    // The sheet ends before the insert, because sheetDidEnd() may present an error on the parent
    // window.
    endSheetWithReturnCode(tag);
    sheetDidEnd(tag);
}

void QVTNewCurrencyWindowController::sheetDidEnd(int returnCode)
{
    // The delegate and package of this run; a later run may replace them.
    const Delegate delegate = m_delegate;
    QVTAccountsPackage *package = m_package;
    // Cancelling and running without a package give the same answer, not created and no currency,
    // and insert nothing.
    if (returnCode != kOKTag || !package) {
        if (delegate)
            delegate(this, false, nullptr);
        return;
    }
    const QVTCurrencyInfo info = m_selectedCurrencyInfo.value_or(QVTCurrencyInfo());
    mirvo::Error error;
    QVTCurrency *currency = QVTOfferedCurrencies::insertOfferedCurrency(package, info, &error);
    if (currency)
        qvtNameUndoStep(package->managedObjectContext(), "New Currency");
    // The list no longer holds what was just inserted.
    refreshCurrencies();
    if (!delegate)
        return;
    if (!currency) {
        QVTUserInteraction::current().presentError(error, sheetParentWindow());
        delegate(this, false, nullptr);
        return;
    }
    // Comes last, with no sheet state used afterwards, so the delegate is free to start another
    // run on the shared sheet.
    delegate(this, true, currency);
}
