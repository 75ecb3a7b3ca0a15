#include "QVTLoanSetupWindowController.h"

#include "QVTEditorSupport.h"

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
#include <QTableView>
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
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const QVTLoanPaymentInfo &row = m_rows.at(index.row());
        switch (index.column()) {
        case 0: return QString::number(row.paymentNumber);
        case 1: return qvtLoanPlainAmountText(row.interestPayment);
        case 2: return qvtLoanPlainAmountText(row.principlePayment);
        default: return qvtLoanPlainAmountText(row.remainingBalance);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const titles[] = {"Payment", "Interest", "Principal", "Balance"};
        return section >= 0 && section < 4 ? qvtEditorText(titles[section]) : QVariant();
    }

private:
    QVTLoanPaymentInfos m_rows;
};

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

bool QVTLoanSetupWindowController::beginSheetForLoan(QWidget *window, QVTLoanDetails *terms, Delegate delegate, Error *error)
{
    return m_setup->beginEditingLoan(terms, error) && begin(window, std::move(delegate));
}

bool QVTLoanSetupWindowController::beginSheetForNewLoan(QWidget *window, QVTPrimaryAccount *account, Delegate delegate,
                                                        Error *error)
{
    return m_setup->beginNewLoanForAccount(account, error) && begin(window, std::move(delegate));
}

bool QVTLoanSetupWindowController::begin(QWidget *window, Delegate delegate)
{
    m_delegate = std::move(delegate);
    ensureLoaded();
    fillFields();
    triggerPayoffRecalc();
    beginSheet(window);
    return true;
}

QLineEdit *QVTLoanSetupWindowController::field(Field f) const
{
    switch (f) {
    case Field::Lender: return m_lender;
    case Field::Rate: return m_rate;
    case Field::Payment: return m_payment;
    case Field::Term: return m_term;
    case Field::Balance: return m_balance;
    default: return nullptr;
    }
}

void QVTLoanSetupWindowController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("Loan Setup"));
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *form = new QFormLayout;
    const auto lineEdit = [this](Field f) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QVTLoanSetup::fieldKey(f) + QStringLiteral("Field"));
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
    for (int interval = 0; interval <= 5; ++interval)
        m_interval->addItem(qvtLoanPaymentIntervalName(interval), interval);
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
        m_setup->paymentHelper().setAdditionalPrincipalAmount(extra.isNaN() ? std::nullopt : std::optional<Decimal>(extra));
        m_setup->paymentHelper().refreshTransactionTemplateAmount();
    });

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), this));
    auto *adjust = new QPushButton(qvtEditorText("Adjust Rate…"), this);
    adjust->setObjectName(QStringLiteral("adjustRateButton"));
    connect(adjust, &QPushButton::clicked, this, [this] { showVariableRateAdjustmentWindow(); });
    rateRow->addWidget(adjust);

    form->addRow(qvtEditorText("Lender:"), m_lender);
    form->addRow(qvtEditorText("Interest rate:"), rateRow);
    form->addRow(qvtEditorText("Payment:"), m_payment);
    form->addRow(qvtEditorText("Paid every:"), m_interval);
    form->addRow(qvtEditorText("Number of payments:"), m_term);
    form->addRow(qvtEditorText("Balance:"), m_balance);
    form->addRow(qvtEditorText("Interest category:"), m_interestCategory);
    form->addRow(qvtEditorText("Pay from:"), m_payFrom);
    form->addRow(qvtEditorText("Extra principal:"), m_additionalPrincipal);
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
    m_table->setMinimumWidth(340);
    columns->addWidget(m_table, 1);
    layout->addLayout(columns, 1);
    addButtons(layout);
    resize(760, 420);
}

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
    m_balance->setReadOnly(!m_setup->makingNewLoan() && account && !account->orderedLineItems().isEmpty());
    m_interval->setCurrentIndex(qBound(0, terms->paymentInterval(), 5));
    const std::optional<Decimal> extra = m_setup->additionalPrincipalAmount();
    m_additionalPrincipal->setText(extra ? qvtLoanPlainAmountText(*extra) : QString());

    QVTAccountsPackage *scratch = m_setup->scratchPadAccountsPackage();
    m_interestCategory->clear();
    m_interestCategory->addItem(qvtEditorText("None"), QString());
    for (QVTAccount *account : scratch->orderedActiveDestinationAccounts())
        if (auto *category = dynamic_cast<QVTCategory *>(account))
            m_interestCategory->addItem(category->fullName(), category->uniqueID());
    m_interestCategory->setCurrentIndex(qMax(0, m_interestCategory->findData(terms->interestCategoryID())));

    m_payFrom->clear();
    m_payFrom->addItem(qvtEditorText("No scheduled payment"), QString());
    for (QVTPrimaryAccount *account : m_setup->paymentHelper().possibleSourceAccounts())
        m_payFrom->addItem(account->fullName(), account->uniqueID());
    const QVTScheduleMatchTemplate *schedule = m_setup->paymentHelper().scratchPadScheduleMatchTemplate();
    const bool scheduled = m_setup->paymentHelper().hasScheduledTransaction();
    const QVTPrimaryAccount *paying = scheduled && schedule ? schedule->account() : nullptr;
    m_payFrom->setCurrentIndex(paying ? qMax(0, m_payFrom->findData(paying->uniqueID())) : 0);
}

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
        accepted = m_setup->setInterestCategory(scratch->categoryForId(m_interestCategory->currentData().toString()), &error);
        break;
    case Field::PayFrom:
        accepted = m_setup->setPayingAccount(scratch->primaryAccountForId(m_payFrom->currentData().toString()), &error);
        break;
    }
    showRefusal(f, accepted ? Error() : error);
    if (accepted)
        triggerPayoffRecalc();
}

void QVTLoanSetupWindowController::showRefusal(Field f, const Error &error)
{
    QLineEdit *edit = field(f);
    if (!edit)
        return;
    edit->setStyleSheet(error ? QStringLiteral("QLineEdit { border: 2px solid #d0342c; }") : QString());
    edit->setToolTip(error ? error.localizedDescription() : QString());
}

void QVTLoanSetupWindowController::triggerPayoffRecalc()
{
    const Error error = m_setup->refreshPayoffSchedule();
    m_model->setRows(m_setup->paymentInfos());
    m_next->setText(qvtEditorText("Interest %1, principal %2")
                        .arg(qvtLoanPlainAmountText(m_setup->nextInterestPaymentAmount()),
                             qvtLoanPlainAmountText(m_setup->nextPrincipalPaymentAmount())));
    // Shown in the sheet rather than as an alert: the preview is refreshed
    // on every field, and an alert each time would be in the way.
    m_calculationError->setText(error ? error.localizedDescription() + QLatin1Char(' ') + error.localizedRecoverySuggestion()
                                      : QString());
    const std::optional<Decimal> extra = m_setup->additionalPrincipalAmount();
    if (!m_additionalPrincipal->hasFocus())
        m_additionalPrincipal->setText(extra ? qvtLoanPlainAmountText(*extra) : QString());
}

void QVTLoanSetupWindowController::ok()
{
    // Ends the editing of every field, as leaving the focused one would.
    for (Field f : {Field::Lender, Field::Rate, Field::Payment, Field::Term, Field::Balance})
        if (field(f)->isModified())
            fieldEdited(f);
    Error error, calculation;
    QVTLoanDetails *terms = m_setup->applyChanges(&error, &calculation);
    if (!terms) {
        presentError(error); // the sheet stays open on the refused field
        return;
    }
    endSheetWithReturnCode(kOKTag);
    if (m_delegate)
        m_delegate(this, terms);
}

void QVTLoanSetupWindowController::cancel()
{
    endSheetWithReturnCode(kCancelTag);
    if (m_delegate) {
        QVTLoanDetails *scratchTerms = m_setup->scratchPadLoanDetails();
        auto *terms = m_setup->makingNewLoan() || !scratchTerms
                          ? nullptr
                          : dynamic_cast<QVTLoanDetails *>(m_package->objectForForeignObject(scratchTerms));
        m_delegate(this, terms);
    }
}

void QVTLoanSetupWindowController::endSheet(int tag)
{
    if (tag == kOKTag)
        ok();
    else
        cancel();
}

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
        connect(buttons, &QDialogButtonBox::rejected, m_rateWindow, &QDialog::reject);
        layout->addRow(buttons);
    }
    m_variableRate->setText(m_setup->variableRateInterestRateText());
    const std::optional<Decimal> payment = m_setup->variableRateMinimumPayment();
    m_variablePayment->setText(payment ? qvtLoanPlainAmountText(*payment) : QString());
    m_rateWindow->open();
}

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
    fillFields();
    triggerPayoffRecalc();
}
