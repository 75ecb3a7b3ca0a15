/*
 * Runs the loan setup sheet on top of a QVTLoanSetup session, which holds the values and works on
 * a scratch pad. An edit in a field goes to the session, which takes or refuses it; a refusal is
 * marked on a line edit, and an accepted main field refreshes the payoff preview. Filling goes the
 * other way, from the session into the widgets, with signals blocked where a programmatic change
 * would look like an edit. The session must have begun before the fields are filled. OK submits
 * what was typed, applies the session and hands the loan's terms to the delegate, while Cancel
 * applies nothing.
 */
#include "QVTLoanSetupWindowController.h"

#include "QVTEditorSupport.h"

#include "controls/QVTDateTextField.h"
#include "tables/QVTColumnRoom.h"

#include "QVTLoanArithmetic.h"
#include "QVTLoanDetails.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "transactiontemplates/QVTScheduleMatchTemplate.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using mirvo::Decimal;
using mirvo::Error;
using Field = QVTLoanSetup::Field;

// The payoff preview: one row a payment, its number, interest, principal
// and the balance left. Rows are read from the session on each reset.
class QVTLoanPayoffTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QVTLoanPaymentInfos &rows)
    {
        // A full reset, because a new schedule may differ in every row and in length; the table
        // then asks for the row count and the cells again.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // Zero under a valid parent, as Qt asks of a flat table: the cells have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        // Answered before the column is looked at, so the payment number is aligned right like the
        // amounts.
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const QVTLoanPaymentInfo &row = m_rows.at(index.row());
        switch (index.column()) {
        case 0: return QString::number(row.paymentNumber);
        case 1: return qvtLoanPlainAmountText(row.interestPayment);
        case 2: return qvtLoanPlainAmountText(row.principlePayment);
        // Column 3, the last one that columnCount() allows.
        default: return qvtLoanPlainAmountText(row.remainingBalance);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const titles[] = {"Payment", "Interest", "Principal", "Balance"};
        // The range check guards the titles array, which must have as many entries as
        // columnCount() gives columns.
        return section >= 0 && section < 4 ? qvtEditorText(titles[section]) : QVariant();
    }

private:
    QVTLoanPaymentInfos m_rows;
};

// The session is created here, but it holds no loan until one of the beginSheet methods succeeds.
// The widgets come later still, through begin().
QVTLoanSetupWindowController::QVTLoanSetupWindowController(QVTAccountsPackage *accountsPackage, QWidget *parent)
    : QVTSheetController(parent), m_package(accountsPackage), m_setup(std::make_unique<QVTLoanSetup>(accountsPackage))
{
    setObjectName(QStringLiteral("QVTLoanSetupWindow"));
}

QVTLoanSetupWindowController::~QVTLoanSetupWindowController()
{
    // The dialog hides after the session is gone, and a field losing focus
    // then must not reach it.
    for (QWidget *child : findChildren<QWidget *>())
        child->disconnect(this);
}

// The session starts first, and begin() runs only if it accepted the loan. On a refusal the error
// is the session's, no sheet is shown and the delegate is not kept.
bool QVTLoanSetupWindowController::beginSheetForLoan(QWidget *window, QVTLoanDetails *terms, Delegate delegate, Error *error)
{
    return m_setup->beginEditingLoan(terms, error) && begin(window, std::move(delegate));
}

// The same order as for an existing loan; the session is started from an account instead of from
// terms.
bool QVTLoanSetupWindowController::beginSheetForNewLoan(QWidget *window, QVTPrimaryAccount *account, Delegate delegate,
                                                        Error *error)
{
    return m_setup->beginNewLoanForAccount(account, error) && begin(window, std::move(delegate));
}

// The widgets must be there before fillFields writes into them, and both the fields and the
// preview are ready before the sheet appears. The result is true in every case, so that the
// callers can chain it after the session's answer.
bool QVTLoanSetupWindowController::begin(QWidget *window, Delegate delegate)
{
    m_delegate = std::move(delegate);
    ensureLoaded();
    fillFields();
    triggerPayoffRecalc();
    beginSheet(window);
    return true;
}

// Null for the fields that have no line edit, such as the popups. showRefusal counts on that, and
// ok() asks only for fields listed here.
QLineEdit *QVTLoanSetupWindowController::field(Field f) const
{
    switch (f) {
    case Field::Lender: return m_lender;
    case Field::Rate: return m_rate;
    case Field::Payment: return m_payment;
    case Field::Term: return m_term;
    case Field::Balance: return m_balance;
    case Field::NextDate: return m_nextDate;
    default: return nullptr;
    }
}

// Builds the widgets and connects them, but puts no loan values in; fillFields does that and can
// be repeated. User edits arrive through fieldEdited, apart from the date, the extra principal,
// the two check boxes and the additional payments, which have handlers of their own.
void QVTLoanSetupWindowController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("Loan Setup"));
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *form = new QFormLayout;
    const auto lineEdit = [this](Field f) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QVTLoanSetup::fieldKey(f) + QStringLiteral("Field"));
        // editingFinished comes with Return or the loss of focus, not with each key, so half-typed
        // numbers are not sent to the session.
        connect(edit, &QLineEdit::editingFinished, this, [this, f] { fieldEdited(f); });
        return edit;
    };
    m_lender = lineEdit(Field::Lender);
    m_rate = lineEdit(Field::Rate);
    m_payment = lineEdit(Field::Payment);
    m_term = lineEdit(Field::Term);
    m_balance = lineEdit(Field::Balance);
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("intervalPopUp"));
    // Each item's index equals its interval number. fillFields selects by index and fieldEdited
    // reads the item's data, so the two must stay the same.
    for (int interval = 0; interval <= 5; ++interval)
        m_interval->addItem(qvtLoanPaymentIntervalName(interval), interval);
    // activated is sent for a choice by the user and not for setCurrentIndex, so fillFields can
    // set the popups without blocking signals.
    connect(m_interval, &QComboBox::activated, this, [this] { fieldEdited(Field::Interval); });
    m_interestCategory = new QComboBox(this);
    m_interestCategory->setObjectName(QStringLiteral("interestCategoryPopUp"));
    connect(m_interestCategory, &QComboBox::activated, this, [this] { fieldEdited(Field::InterestCategory); });
    m_payFrom = new QComboBox(this);
    m_payFrom->setObjectName(QStringLiteral("payFromPopUp"));
    connect(m_payFrom, &QComboBox::activated, this, [this] { fieldEdited(Field::PayFrom); });
    m_additionalPrincipal = new QLineEdit(this);
    m_additionalPrincipal->setObjectName(QStringLiteral("additionalPrincipalField"));
    connect(m_additionalPrincipal, &QLineEdit::editingFinished, this, [this] {
        const Decimal extra = Decimal::fromString(m_additionalPrincipal->text().trimmed());
        // Text that parses to NaN counts as no extra principal and is not marked as an error. Only
        // the total is updated here; the payoff rows wait for the next recalculation.
        m_setup->setAdditionalPrincipalAmount(extra.isNaN() ? std::nullopt : std::optional<Decimal>(extra));
        showTotal();
    });

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), this));
    auto *adjust = new QPushButton(qvtEditorText("Adjust Rate…"), this);
    adjust->setObjectName(QStringLiteral("adjustRateButton"));
    connect(adjust, &QPushButton::clicked, this, [this] { showVariableRateAdjustmentWindow(); });
    rateRow->addWidget(adjust);

    m_semiAnnual = new QCheckBox(qvtEditorText("Compounded semi-annually"), this);
    m_semiAnnual->setObjectName(QStringLiteral("compoundSemiAnnuallyCheckBox"));
    // toggled is also sent when code changes the box, which is why fillFields blocks it while
    // loading.
    connect(m_semiAnnual, &QCheckBox::toggled, this, [this](bool on) {
        m_setup->setCompoundSemiAnnually(on);
        triggerPayoffRecalc();
    });
    m_variableRateLoan = new QCheckBox(qvtEditorText("Variable rate"), this);
    m_variableRateLoan->setObjectName(QStringLiteral("variableRateLoanCheckBox"));
    // Only the flag is stored; unlike the compounding box, this one does not recalculate the
    // preview.
    connect(m_variableRateLoan, &QCheckBox::toggled, this, [this](bool on) { m_setup->setVariableRateLoan(on); });
    auto *rateOptions = new QHBoxLayout;
    rateOptions->addWidget(m_semiAnnual);
    rateOptions->addWidget(m_variableRateLoan);
    rateOptions->addStretch(1);

    m_nextDate = new QVTDateTextField(this);
    m_nextDate->setObjectName(QStringLiteral("nextPaymentDateField"));
    if (m_package) {
        m_nextDate->setCalendar(m_package->packageCalendar());
        m_nextDate->setFormatter(QVTDateTextField::defaultFormatter(m_package->packageCalendar()));
    }
    // The field takes typed text when its editing ends, after this signal:
    // the queued call reads the text itself. Steps by key or calendar show
    // as a changed text.
    connect(m_nextDate, &QLineEdit::editingFinished, this, [this] { nextPaymentDateEdited(true); }, Qt::QueuedConnection);
    // textChanged is sent for changes made by code as well, so the places that set the date block
    // signals first.
    connect(m_nextDate, &QLineEdit::textChanged, this, [this] { nextPaymentDateEdited(false); });

    form->addRow(qvtEditorText("Lender:"), m_lender);
    form->addRow(qvtEditorText("Interest rate:"), rateRow);
    form->addRow(QString(), rateOptions);
    form->addRow(qvtEditorText("Payment:"), m_payment);
    form->addRow(qvtEditorText("Paid every:"), m_interval);
    form->addRow(qvtEditorText("Next payment date:"), m_nextDate);
    form->addRow(qvtEditorText("Number of payments:"), m_term);
    form->addRow(qvtEditorText("Balance:"), m_balance);
    form->addRow(qvtEditorText("Interest category:"), m_interestCategory);
    form->addRow(qvtEditorText("Pay from:"), m_payFrom);
    form->addRow(qvtEditorText("Extra principal:"), m_additionalPrincipal);

    // Escrow, insurance and the like, paid with every payment.
    m_additionalPayments = new QTableWidget(0, 2, this);
    // The table starts without rows; fillAdditionalPayments gives each payment a row with a popup
    // and an amount field.
    m_additionalPayments->setObjectName(QStringLiteral("additionalPaymentsTable"));
    m_additionalPayments->setHorizontalHeaderLabels({qvtEditorText("Also pays to"), qvtEditorText("Amount")});
    m_additionalPayments->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_additionalPayments->verticalHeader()->hide();
    m_additionalPayments->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_additionalPayments->setSelectionMode(QAbstractItemView::SingleSelection);
    m_additionalPayments->setMinimumHeight(90);
    auto *addPayment = new QPushButton(QStringLiteral("+"), this);
    addPayment->setObjectName(QStringLiteral("addAdditionalPaymentButton"));
    addPayment->setToolTip(qvtEditorText("Add an additional payment"));
    connect(addPayment, &QPushButton::clicked, this, [this] { addAdditionalPayment(); });
    auto *removePayment = new QPushButton(QStringLiteral("\u2212"), this);
    removePayment->setObjectName(QStringLiteral("removeAdditionalPaymentButton"));
    removePayment->setToolTip(qvtEditorText("Remove the selected additional payment"));
    connect(removePayment, &QPushButton::clicked, this, [this] { removeAdditionalPayment(); });
    auto *paymentButtons = new QVBoxLayout;
    paymentButtons->addWidget(addPayment);
    paymentButtons->addWidget(removePayment);
    paymentButtons->addStretch(1);
    auto *paymentsRow = new QHBoxLayout;
    paymentsRow->addWidget(m_additionalPayments, 1);
    paymentsRow->addLayout(paymentButtons);
    form->addRow(qvtEditorText("Additional payments:"), paymentsRow);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalPaymentLabel"));
    form->addRow(qvtEditorText("Total payment:"), m_total);
    m_next = new QLabel(this);
    m_next->setObjectName(QStringLiteral("nextPaymentLabel"));
    form->addRow(qvtEditorText("Next payment:"), m_next);
    m_calculationError = new QLabel(this);
    m_calculationError->setObjectName(QStringLiteral("calculationErrorLabel"));
    m_calculationError->setStyleSheet(QStringLiteral("color: #b00020"));
    m_calculationError->setWordWrap(true);
    form->addRow(m_calculationError);
    columns->addLayout(form, 0);

    m_model = new QVTLoanPayoffTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("payoffTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Rows of one height: hundreds of payments are laid out without measuring.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A floor to begin with; keepRoomForAmounts raises it when the amounts need more.
    m_table->setMinimumWidth(kMinimumTableWidth);
    columns->addWidget(m_table, 1);
    layout->addLayout(columns, 1);
    addButtons(layout);
    resize(860, 560);
}

// Shows the session's values, at the start and again after a rate adjustment. QLineEdit::setText
// sends no editingFinished and clears the modified flag, so a field filled here neither calls
// fieldEdited nor counts as typed in when ok() looks.
void QVTLoanSetupWindowController::fillFields()
{
    QVTLoanDetails *terms = m_setup->scratchPadLoanDetails();
    m_lender->setText(terms->lenderName());
    m_rate->setText(m_setup->interestRateText());
    m_payment->setText(terms->minimumPayment() ? qvtLoanPlainAmountText(*terms->minimumPayment()) : QString());
    m_term->setText(QString::number(terms->totalNumberOfPayments()));
    m_balance->setText(qvtLoanPlainAmountText(m_setup->remainingPrinciple()));
    // An existing loan owes what its register says; only a new loan's
    // opening balance is typed here.
    QVTPrimaryAccount *account = m_setup->account();
    // Read-only needs all three: not a new loan, an account, and at least one line item in it. An
    // existing loan whose register is empty can therefore still have its balance typed.
    m_balance->setReadOnly(!m_setup->makingNewLoan() && account && !account->orderedLineItems().isEmpty());
    // Keeps the index within the six items: a stored 7 would select 5, and -1 would select 0.
    m_interval->setCurrentIndex(qBound(0, terms->paymentInterval(), 5));
    const std::optional<Decimal> extra = m_setup->additionalPrincipalAmount();
    m_additionalPrincipal->setText(extra ? qvtLoanPlainAmountText(*extra) : QString());
    {
        // Without the blockers, setChecked would send toggled, write back into the session and
        // recalculate in the middle of filling.
        const QSignalBlocker semiAnnual(m_semiAnnual), variable(m_variableRateLoan);
        m_semiAnnual->setChecked(m_setup->compoundSemiAnnually());
        m_variableRateLoan->setChecked(m_setup->variableRateLoan());
    }
    {
        // Setting the date changes the text, which would otherwise call nextPaymentDateEdited as
        // if the user had stepped it.
        const QSignalBlocker date(m_nextDate);
        const QDateTime next = m_setup->nextPaymentDate();
        m_nextDate->setObjectValue(next.isValid() ? QVariant(next) : QVariant());
    }
    m_nextDate->setEnabled(m_setup->canEditNextPaymentDate());
    fillAdditionalPayments();

    // The popups list accounts of the scratch pad, where the session does its editing, and keep
    // ids as item data. Clearing first lets the method run again without doubling the items.
    QVTAccountsPackage *scratch = m_setup->scratchPadAccountsPackage();
    m_interestCategory->clear();
    m_interestCategory->addItem(qvtEditorText("None"), QString());
    for (QVTAccount *account : scratch->orderedActiveDestinationAccounts())
        if (auto *category = dynamic_cast<QVTCategory *>(account))
            m_interestCategory->addItem(category->fullName(), category->uniqueID());
    // findData gives -1 for an id that is not listed, and qMax turns that into 0, the entry
    // "None".
    m_interestCategory->setCurrentIndex(qMax(0, m_interestCategory->findData(terms->interestCategoryID())));

    m_payFrom->clear();
    m_payFrom->addItem(qvtEditorText("No scheduled payment"), QString());
    for (QVTPrimaryAccount *account : m_setup->paymentHelper().possibleSourceAccounts())
        m_payFrom->addItem(account->fullName(), account->uniqueID());
    const QVTScheduleMatchTemplate *schedule = m_setup->paymentHelper().scratchPadScheduleMatchTemplate();
    const bool scheduled = m_setup->paymentHelper().hasScheduledTransaction();
    // An account is shown only if there is a scheduled transaction and a schedule to read it from;
    // otherwise index 0, "No scheduled payment", is selected.
    const QVTPrimaryAccount *paying = scheduled && schedule ? schedule->account() : nullptr;
    m_payFrom->setCurrentIndex(paying ? qMax(0, m_payFrom->findData(paying->uniqueID())) : 0);
}

// Passes one field to the session, shows whether it was taken and, if so, refreshes the preview. A
// refused text stays in its field to be corrected, and the preview keeps showing the last accepted
// values.
void QVTLoanSetupWindowController::fieldEdited(Field f)
{
    Error error;
    bool accepted = true;
    QVTAccountsPackage *scratch = m_setup->scratchPadAccountsPackage();
    switch (f) {
    case Field::Lender: m_setup->setLenderName(m_lender->text()); break;
    case Field::Rate: accepted = m_setup->setInterestRateText(m_rate->text(), &error); break;
    case Field::Payment: accepted = m_setup->setMinimumPaymentText(m_payment->text(), &error); break;
    case Field::Interval: accepted = m_setup->setPaymentInterval(m_interval->currentData().toInt(), &error); break;
    case Field::Term: accepted = m_setup->setTotalNumberOfPaymentsText(m_term->text(), &error); break;
    case Field::Balance: accepted = m_setup->setRemainingPrincipleText(m_balance->text(), &error); break;
    case Field::InterestCategory:
        // The popup holds only an id, so the category is looked up in the scratch pad at each
        // choice. The paying account works the same way.
        accepted = m_setup->setInterestCategory(scratch->categoryForId(m_interestCategory->currentData().toString()), &error);
        break;
    case Field::PayFrom:
        accepted = m_setup->setPayingAccount(scratch->primaryAccountForId(m_payFrom->currentData().toString()), &error);
        break;
    case Field::NextDate:
    case Field::AdditionalPayments:
        break; // edited through their own handlers
    }
    // An accepted value passes an empty error, which removes the mark of an earlier refusal.
    showRefusal(f, accepted ? Error() : error);
    if (accepted && f == Field::Interval) {
        // Twice a month fixes the days; the field shows where they fell.
        const QSignalBlocker date(m_nextDate);
        const QDateTime next = m_setup->nextPaymentDate();
        m_nextDate->setObjectValue(next.isValid() ? QVariant(next) : QVariant());
        m_nextDate->setEnabled(m_setup->canEditNextPaymentDate());
    }
    if (accepted)
        triggerPayoffRecalc();
}

// Called with true after the field's editing ended or from ok(), and with false for each change of
// text. The first reads the text itself, the second the field's value, which has no date while
// typing is under way.
void QVTLoanSetupWindowController::nextPaymentDateEdited(bool fromTypedText)
{
    // A disabled field shows a date the user may not edit, so nothing is taken from it.
    if (!m_nextDate || !m_nextDate->isEnabled())
        return;
    std::optional<QDateTime> date = m_nextDate->dateValue();
    if (fromTypedText) {
        const QVariant typed = QVTDateTextField::defaultFormatter(m_nextDate->calendar()).parse(m_nextDate->text());
        // Text the formatter cannot turn into a date and time gives no date, even if the field
        // still holds an earlier value.
        date = typed.typeId() == QMetaType::QDateTime ? std::optional<QDateTime>(typed.toDateTime()) : std::nullopt;
    }
    const QDateTime current = m_setup->nextPaymentDate();
    // One edit can arrive twice, as textChanged and as the queued editingFinished. When the
    // session already has that day, only the mark is cleared and nothing is set again.
    if (date && current.isValid() && m_nextDate->calendar().isDate(*date, current)) {
        showRefusal(Field::NextDate, Error());
        return;
    }
    if (!date && !fromTypedText)
        return; // typing is under way
    Error error;
    // Without a date an invalid QDateTime goes to the session, which decides whether that is
    // acceptable.
    const bool accepted = m_setup->setNextPaymentDate(date.value_or(QDateTime()), &error);
    showRefusal(Field::NextDate, accepted ? Error() : error);
    if (accepted) {
        // Shows the date as the session stored it. The blocker keeps the new text from calling
        // this method again; after a refusal the typed text is left alone.
        const QSignalBlocker blocked(m_nextDate);
        m_nextDate->setObjectValue(m_setup->nextPaymentDate());
    }
}

// Rebuilds the table from the session, so that row n is payment n. The other methods use the row
// as the index into the session's list, which makes a refill necessary after each add or remove.
void QVTLoanSetupWindowController::fillAdditionalPayments()
{
    const QList<QVTAdditionalLoanPaymentInfo> &payments = m_setup->additionalPayments();
    const QList<QVTAccount *> destinations = m_setup->paymentHelper().possibleDestinationAccounts();
    // Going through zero rows removes the old popups and amount fields before new ones are made.
    m_additionalPayments->setRowCount(0);
    m_additionalPayments->setRowCount(int(payments.size()));
    for (int row = 0; row < payments.size(); ++row) {
        auto *account = new QComboBox(m_additionalPayments);
        account->setObjectName(QStringLiteral("additionalPaymentAccountPopUp"));
        account->addItem(qvtEditorText("None"), QString());
        for (const QVTAccount *destination : destinations)
            account->addItem(destination->accountRole() == 1 ? destination->name() : destination->fullName(),
                             destination->uniqueID());
        const QVTAccount *chosen = payments.at(row).account;
        // No account, or one that is not among the destinations, shows as "None" at index 0.
        account->setCurrentIndex(chosen ? qMax(0, account->findData(chosen->uniqueID())) : 0);
        connect(account, &QComboBox::activated, this, [this, account] {
            // The row is worked out from the widget's place when the signal comes. Cell widgets
            // are children of the table's viewport, and indexAt takes viewport coordinates, so
            // pos() fits as it is. With no cell there the row is -1, and additionalPaymentEdited
            // returns.
            const QModelIndex at = m_additionalPayments->indexAt(account->pos());
            additionalPaymentEdited(at.isValid() ? at.row() : -1);
        });
        auto *amount = new QLineEdit(m_additionalPayments);
        amount->setObjectName(QStringLiteral("additionalPaymentAmountField"));
        amount->setAlignment(Qt::AlignRight);
        const std::optional<Decimal> value = payments.at(row).amount;
        amount->setText(value ? qvtLoanPlainAmountText(*value) : QString());
        connect(amount, &QLineEdit::editingFinished, this, [this, amount] {
            const QModelIndex at = m_additionalPayments->indexAt(amount->pos());
            additionalPaymentEdited(at.isValid() ? at.row() : -1);
        });
        m_additionalPayments->setCellWidget(row, 0, account);
        m_additionalPayments->setCellWidget(row, 1, amount);
    }
    showTotal();
}

// Sends the account and the amount of a row together, whichever of them changed. A row without
// both widgets, such as -1, is ignored.
void QVTLoanSetupWindowController::additionalPaymentEdited(int row)
{
    auto *account = qobject_cast<QComboBox *>(m_additionalPayments->cellWidget(row, 0));
    auto *amount = qobject_cast<QLineEdit *>(m_additionalPayments->cellWidget(row, 1));
    if (!account || !amount)
        return;
    QVTAccountsPackage *scratch = m_setup->scratchPadAccountsPackage();
    const QString id = account->currentData().toString();
    const QVTAccount *destination = nullptr;
    // With "None" chosen, or an id that is no longer listed, the destination stays null and is
    // passed on like that.
    for (const QVTAccount *candidate : m_setup->paymentHelper().possibleDestinationAccounts())
        if (!id.isEmpty() && candidate->uniqueID() == id)
            destination = candidate;
    Error error;
    const bool accepted = scratch && m_setup->setAdditionalPayment(row, destination, amount->text(), &error);
    // An accepted row also removes the red border and tooltip of an earlier refusal.
    amount->setStyleSheet(accepted ? QString() : QStringLiteral("QLineEdit { border: 2px solid #d0342c; }"));
    amount->setToolTip(accepted ? QString() : error.localizedDescription());
    if (accepted) {
        const std::optional<Decimal> value = m_setup->additionalPayments().at(row).amount;
        // Shows the amount as it was stored, and setText clears the modified flag, so ok() will
        // not submit it again. A refused amount stays modified and is tried once more there.
        amount->setText(value ? qvtLoanPlainAmountText(*value) : QString());
    }
    showTotal();
}

// Takes the last row for the new payment and moves the focus to its popup, ready for choosing an
// account.
void QVTLoanSetupWindowController::addAdditionalPayment()
{
    m_setup->addAdditionalPayment();
    fillAdditionalPayments();
    const int row = m_additionalPayments->rowCount() - 1;
    m_additionalPayments->selectRow(row);
    if (QWidget *account = m_additionalPayments->cellWidget(row, 0))
        account->setFocus();
}

// Falls back to the current row when none is selected. With neither, the row is -1 and nothing is
// removed.
void QVTLoanSetupWindowController::removeAdditionalPayment()
{
    const QModelIndexList selected = m_additionalPayments->selectionModel()->selectedRows();
    int row = selected.isEmpty() ? m_additionalPayments->currentRow() : selected.first().row();
    if (row < 0 || row >= m_additionalPayments->rowCount())
        return;
    // The session drops the payment first, since the refill reads its list.
    m_setup->removeAdditionalPayment(row);
    fillAdditionalPayments();
    // Selects the row that moved up, or the new last one: after removing row 2 of three, two are
    // left and qMin(2, 1) gives 1.
    if (m_additionalPayments->rowCount() > 0)
        m_additionalPayments->selectRow(qMin(row, m_additionalPayments->rowCount() - 1));
}

void QVTLoanSetupWindowController::showTotal()
{
    if (m_total)
        m_total->setText(qvtLoanPlainAmountText(m_setup->totalPaymentAmount()));
}

// An empty error clears the mark, so callers use this for acceptance as well. Fields without a
// line edit are passed over.
void QVTLoanSetupWindowController::showRefusal(Field f, const Error &error)
{
    QLineEdit *edit = field(f);
    if (!edit)
        return;
    edit->setStyleSheet(error ? QStringLiteral("QLineEdit { border: 2px solid #d0342c; }") : QString());
    edit->setToolTip(error ? error.localizedDescription() : QString());
}

void QVTLoanSetupWindowController::keepRoomForAmounts()
{
    // The columns share the table's width equally; the table is never so
    // narrow that a share is less than the widest title or amount at the
    // current font (the first payments, shown at the top, are the widest:
    // balances only fall).
    const int columns = m_model->columnCount();
    int widest = 0;
    for (int column = 0; column < columns; ++column)
        widest = std::max(widest, QVTColumnRoom::neededWidth(*m_table, *m_table->horizontalHeader(), column));
    // Equal shares mean that the widest column sets the width of all: with four columns, a widest
    // need of 90 pixels and a frame of 20, the table needs 4 * 90 + 20 = 380.
    const int needed = columns * widest + QVTColumnRoom::frameWidth(*m_table);
    m_table->setMinimumWidth(std::max(kMinimumTableWidth, needed));
}

// Has the session work out the schedule and then shows the results, so the refresh must come
// before any of the values are read. An error does not stop the update: the rows are replaced with
// what the session holds and the message appears under the form.
void QVTLoanSetupWindowController::triggerPayoffRecalc()
{
    const Error error = m_setup->refreshPayoffSchedule();
    m_model->setRows(m_setup->paymentInfos());
    // Comes after setRows, because the width is measured on the table with its new rows.
    keepRoomForAmounts();
    m_next->setText(qvtEditorText("Interest %1, principal %2")
                        .arg(qvtLoanPlainAmountText(m_setup->nextInterestPaymentAmount()),
                             qvtLoanPlainAmountText(m_setup->nextPrincipalPaymentAmount())));
    // Shown in the sheet rather than as an alert: the preview is refreshed
    // on every field, and an alert each time would be in the way.
    m_calculationError->setText(error ? error.localizedDescription() + QLatin1Char(' ') + error.localizedRecoverySuggestion()
                                      : QString());
    const std::optional<Decimal> extra = m_setup->additionalPrincipalAmount();
    // While the user is in this field its text is left alone, or a refresh would overwrite what is
    // being typed.
    if (!m_additionalPrincipal->hasFocus())
        m_additionalPrincipal->setText(extra ? qvtLoanPlainAmountText(*extra) : QString());
    showTotal();
}

// Submits pending edits, applies the session and closes the sheet only if that worked. The flag
// set by typing is cleared by setText alone, so an edited field is submitted again here even if it
// was accepted before.
void QVTLoanSetupWindowController::ok()
{
    // Ends the editing of every field, as leaving the focused one would.
    for (Field f : {Field::Lender, Field::Rate, Field::Payment, Field::Term, Field::Balance})
        if (field(f)->isModified())
            fieldEdited(f);
    // Called directly, since the queued call from the field would come only after the changes were
    // applied.
    if (m_nextDate->isModified())
        nextPaymentDateEdited(true);
    // Only amounts need this; an account popup is submitted at the moment of choice, together with
    // its amount.
    for (int row = 0; row < m_additionalPayments->rowCount(); ++row)
        if (auto *amount = qobject_cast<QLineEdit *>(m_additionalPayments->cellWidget(row, 1)); amount && amount->isModified())
            additionalPaymentEdited(row);
    // The calculation error is kept apart because it does not decide the outcome: only missing
    // terms keep the sheet open.
    Error error, calculation;
    QVTLoanDetails *terms = m_setup->applyChanges(&error, &calculation);
    if (!terms) {
        presentError(error); // the sheet stays open on the refused field
        return;
    }
    // The sheet is ended before the delegate is called, and nothing of this object is used after
    // that call.
    endSheetWithReturnCode(kOKTag);
    if (m_delegate)
        m_delegate(this, terms);
}

void QVTLoanSetupWindowController::cancel()
{
    endSheetWithReturnCode(kCancelTag);
    if (m_delegate) {
        QVTLoanDetails *scratchTerms = m_setup->scratchPadLoanDetails();
        // A new loan has no terms to give back, so the delegate gets null. For an existing loan
        // the scratch-pad copy is traced back to the package's own object, as the copy belongs to
        // the session.
        auto *terms = m_setup->makingNewLoan() || !scratchTerms
                          ? nullptr
                          : dynamic_cast<QVTLoanDetails *>(m_package->objectForForeignObject(scratchTerms));
        m_delegate(this, terms);
    }
}

void QVTLoanSetupWindowController::endSheet(int tag)
{
    // Any other tag counts as a cancel, so an unexpected one applies nothing.
    if (tag == kOKTag)
        ok();
    else
        cancel();
}

// The dialog is built at first use and kept as a child of the sheet for later ones, so its buttons
// are connected once. The session's adjustment is started before the fields are filled from it.
void QVTLoanSetupWindowController::showVariableRateAdjustmentWindow()
{
    m_setup->showVariableRateAdjustment();
    if (!m_rateWindow) {
        m_rateWindow = new QDialog(this);
        m_rateWindow->setObjectName(QStringLiteral("variableRateAdjustmentWindow"));
        m_rateWindow->setWindowTitle(qvtEditorText("Adjust Rate"));
        m_rateWindow->setWindowModality(Qt::WindowModal);
        auto *layout = new QFormLayout(m_rateWindow);
        m_variableRate = new QLineEdit(m_rateWindow);
        m_variableRate->setObjectName(QStringLiteral("variableRateField"));
        m_variablePayment = new QLineEdit(m_rateWindow);
        m_variablePayment->setObjectName(QStringLiteral("variableRateMinPaymentField"));
        layout->addRow(qvtEditorText("New rate (%):"), m_variableRate);
        layout->addRow(qvtEditorText("New payment:"), m_variablePayment);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_rateWindow);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { commitVariableRateSheet(); });
        // Cancel only closes the dialog; commitVariableRate is not called.
        connect(buttons, &QDialogButtonBox::rejected, m_rateWindow, &QDialog::reject);
        layout->addRow(buttons);
    }
    // Filled at each opening, so text left from a cancelled adjustment does not come back.
    m_variableRate->setText(m_setup->variableRateInterestRateText());
    const std::optional<Decimal> payment = m_setup->variableRateMinimumPayment();
    m_variablePayment->setText(payment ? qvtLoanPlainAmountText(*payment) : QString());
    // open() returns at once; the outcome arrives through commitVariableRateSheet.
    m_rateWindow->open();
}

// The rate is tried before the payment, and the first refusal ends the attempt. The session
// commits only when both texts were taken.
void QVTLoanSetupWindowController::commitVariableRateSheet()
{
    Error error;
    if (!m_setup->setVariableRateInterestRateText(m_variableRate->text(), &error)
        || !m_setup->setVariableRateMinimumPaymentText(m_variablePayment->text(), &error)) {
        m_variableRate->setToolTip(error.localizedDescription());
        return; // the adjustment sheet stays open
    }
    m_rateWindow->accept();
    m_setup->commitVariableRate();
    // The commit can change the rate and payment shown in the main sheet, so the fields are filled
    // again before the preview is recalculated.
    fillFields();
    triggerPayoffRecalc();
}
