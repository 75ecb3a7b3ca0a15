/*
 * Implements a family of sheets that adjust a balance or create account groups, smart accounts and
 * primary accounts. They share the accounts package and the map m_content: a run fills the map
 * with defaults, updateControls shows it in the widgets, and commitEditing reads the widgets back
 * before endSheet changes the model. Amount fields carry their number formatter inside their
 * validator, so the same formatter writes and reads the text and must be set before any text is.
 * The creating sheets end only after the model has accepted the new object, so a refusal leaves
 * the input in place, while the balance sheet ends first and then books the difference.
 */
#include "NewItemController.h"

#include "QVTEditorSupport.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTUndoStepName.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// shared_from_this joins the ownership the package already has, so the sheet keeps it alive. It
// requires that the package is already held by a shared_ptr. No package found gives a null
// pointer, which the sheets check for.
std::shared_ptr<QVTAccountsPackage> packageForContext(mirvo::ManagedObjectContext *context)
{
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(context);
    return package ? package->shared_from_this() : nullptr;
}

// Makes a new formatter on each call. Without a currency it falls back to plain decimal style,
// which the sheets use until an account or a currency is known.
std::shared_ptr<QVTFNumberFormatter> formatterForCurrency(const QVTCurrency *currency)
{
    if (currency)
        return std::make_shared<QVTFNumberFormatter>(currency->currencyFormatter());
    auto formatter = std::make_shared<QVTFNumberFormatter>();
    formatter->setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    return formatter;
}

QLineEdit *makeAmountField(const char *name, const std::shared_ptr<QVTFNumberFormatter> &formatter)
{
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setAlignment(Qt::AlignRight);
    // The field is the parent of the validator and so destroys it along with itself.
    field->setValidator(new QVTDecimalValidator(formatter, field));
    return field;
}

// amountText and amountFromField look the formatter up through the validator, so call this before
// formatting or reading text in another currency.
void setAmountFormatter(QLineEdit *field, const std::shared_ptr<QVTFNumberFormatter> &formatter)
{
    field->setValidator(new QVTDecimalValidator(formatter, field));
}

// nullopt for empty text; false when the text is not an amount.
bool amountFromField(const QLineEdit *field, std::optional<mirvo::Decimal> *amount)
{
    *amount = std::nullopt;
    // Text of nothing but spaces counts as empty: success with no amount, which callers can tell
    // apart from an amount of 0.
    if (field->text().trimmed().isEmpty())
        return true;
    // Reads with the formatter that also wrote the text, so both follow the same currency format.
    // A field without this kind of validator counts as unreadable.
    const auto *validator = dynamic_cast<const QVTDecimalValidator *>(field->validator());
    const std::optional<mirvo::Decimal> value = validator ? validator->formatter().numberFromString(field->text())
                                                          : std::nullopt;
    if (!value)
        return false;
    *amount = value;
    return true;
}

// A field whose text is no amount keeps the sheet; the person is told what
// could not be read and the text is selected for retyping.
void refuseUnreadableAmount(QLineEdit *field)
{
    // The message quotes at most the first 64 characters, so that a long pasted text does not
    // swell the alert.
    const mirvo::Error error(QString::fromLatin1(mirvo::kCocoaErrorDomain), mirvo::kFormattingError,
                             qvtEditorText("The value \u201C%1\u201D is not an amount.").arg(field->text().left(64)));
    QMessageBox *box = qvtPresentErrorAsSheet(error, field->window());
    box->setObjectName(QStringLiteral("unreadableAmountAlert"));
    field->setFocus();
    field->selectAll();
}

// Counterpart of amountFromField: an invalid variant, which stands for no amount, becomes empty
// text, while a stored 0 is written out as a number.
QString amountText(const QLineEdit *field, const QVariant &value)
{
    const auto *validator = dynamic_cast<const QVTDecimalValidator *>(field->validator());
    if (!validator || !value.canConvert<mirvo::Decimal>())
        return QString();
    return validator->formatter().stringFromNumber(value.value<mirvo::Decimal>());
}

// Treats a missing amount as 0, for arithmetic. Where missing and 0 mean different things, callers
// test isValid first, as NewAccountController::endSheet does.
mirvo::Decimal decimalOrZero(const QVariant &value)
{
    return value.isValid() && value.canConvert<mirvo::Decimal>() ? value.value<mirvo::Decimal>() : mirvo::Decimal(0);
}

// No amount becomes an invalid QVariant rather than 0, so the difference survives in m_content and
// amountText shows an empty field again.
QVariant decimalVariant(const std::optional<mirvo::Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

// NewItemController

NewItemController::NewItemController(std::shared_ptr<QVTAccountsPackage> accountsPackage, QWidget *parent)
    : QVTSheetController(parent)
    , m_accountsPackage(std::move(accountsPackage))
{
}

NewItemController::NewItemController(mirvo::ManagedObjectContext *context, QWidget *parent)
    : NewItemController(packageForContext(context), parent)
{
}

mirvo::ManagedObjectContext *NewItemController::managedObjectContext() const
{
    return m_accountsPackage ? m_accountsPackage->managedObjectContext() : nullptr;
}

// Only the package is exchanged; m_content and the controls stay as they are, including any
// objects in the map that belong to the former context.
void NewItemController::setManagedObjectContext(mirvo::ManagedObjectContext *context)
{
    m_accountsPackage = packageForContext(context);
}

void NewItemController::setObjectControllerContent(const QVariantMap &content)
{
    // Equal content returns without touching the controls, so text typed but not yet committed
    // stays in them.
    if (content == m_content)
        return;
    m_content = content;
    updateControls();
}

void NewItemController::setContentValue(const QString &key, const QVariant &value)
{
    m_content.insert(key, value);
    updateControls();
}

// ensureLoaded comes first so that updateControls has widgets to fill. The content is in place
// before the sheet begins.
void NewItemController::runAsSheetOnWindow(QWidget *window, QObject *modalDelegate)
{
    ensureLoaded();
    m_content.clear();
    setObjectControllerContent(defaultDictionary());
    // Not redundant: when the defaults are an empty map, the setter above finds them equal to the
    // cleared content and returns early, and the fields would keep the text of the previous run.
    updateControls();
    setModalDelegate(modalDelegate);
    beginSheet(window);
}

void NewItemController::endSheet(int tag)
{
    endSheetWithReturnCode(tag);
}

// Called after the insertion, so the name goes to the step that made the object. Without a context
// or an undo manager it does nothing.
void NewItemController::nameUndoAction(const char *name)
{
    mirvo::ManagedObjectContext *context = managedObjectContext();
    if (context && context->undoManager())
        context->undoManager()->setActionName(qvtEditorText(name));
}

// AdjustBalanceController

void AdjustBalanceController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("Adjust Balance"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_accountLabel = new QLabel;
    m_currentBalanceLabel = new QLabel;
    m_currentBalanceLabel->setObjectName(QStringLiteral("currentBalanceLabel"));
    // Starts with the plain decimal formatter; updateControls puts in the one of the account's
    // currency once the account is known.
    m_newBalanceField = makeAmountField("newBalanceField", formatterForCurrency(nullptr));
    form->addRow(qvtEditorText("Account:"), m_accountLabel);
    form->addRow(qvtEditorText("Current Balance:"), m_currentBalanceLabel);
    form->addRow(qvtEditorText("New Balance:"), m_newBalanceField);
    layout->addLayout(form);
    addButtons(layout, qvtEditorText("Adjust"));
}

void AdjustBalanceController::updateControls()
{
    if (!m_newBalanceField)
        return;
    auto *account = m_content.value(QStringLiteral("account")).value<QVTPrimaryAccount *>();
    // Must precede the texts below: both the label and the field are formatted through this
    // field's validator.
    setAmountFormatter(m_newBalanceField, formatterForCurrency(account ? account->currency() : nullptr));
    m_accountLabel->setText(account ? account->name() : QString());
    m_currentBalanceLabel->setText(amountText(m_newBalanceField, m_content.value(QStringLiteral("currentBalance"))));
    m_newBalanceField->setText(amountText(m_newBalanceField, m_content.value(QStringLiteral("newBalance"))));
}

bool AdjustBalanceController::commitEditing()
{
    std::optional<mirvo::Decimal> amount;
    // Unreadable text leaves the earlier newBalance in the map, whereas an empty field stores an
    // invalid variant, which endSheet counts as 0.
    if (m_newBalanceField && amountFromField(m_newBalanceField, &amount))
        m_content.insert(QStringLiteral("newBalance"), decimalVariant(amount));
    // The sheet goes on with the values it has.
    return true;
}

// Ends the sheet before doing any work, whatever the tag, so nothing after this point can keep it
// open. On OK the change is booked as a new transaction dated now; the balance itself is not
// written.
void AdjustBalanceController::endSheet(int tag)
{
    endSheetWithReturnCode(tag);
    if (tag != kOKTag)
        return;
    commitEditing();
    auto *account = m_content.value(QStringLiteral("account")).value<QVTPrimaryAccount *>();
    if (!account)
        return;
    // With a current balance of 120.50 and a new one of 100, the difference is -20.50 and is
    // booked as a withdrawal. A difference of 0 is not greater than 0.0f and so is typed as a
    // withdrawal too.
    const mirvo::Decimal difference = decimalOrZero(m_content.value(QStringLiteral("newBalance")))
                                      - decimalOrZero(m_content.value(QStringLiteral("currentBalance")));
    QVTLineItem *lineItem = account->insertNewTransaction(QDateTime::currentDateTimeUtc());
    if (!lineItem || !lineItem->transaction())
        return;
    QVTTransaction *transaction = lineItem->transaction();
    transaction->setTitle(qvtEditorText("Balance adjust"));
    lineItem->setAccountAmount(difference);
    // The sign as single precision reads it: tiny differences count as none.
    const bool deposit = static_cast<float>(difference.toDouble()) > 0.0f;
    if (accountsPackage())
        transaction->setTransactionType(
            accountsPackage()->transactionTypeForIdentifier(deposit ? QStringLiteral("Deposit")
                                                                    : QStringLiteral("Withdrawal")));
    // Comes after the last change to the transaction and replaces the step name with that of the
    // whole operation.
    qvtNameUndoStep(account->managedObjectContext(), "Adjust Balance");
}

// NewAccountGroupController

QVariantMap NewAccountGroupController::defaultDictionary() const
{
    return {{QStringLiteral("accountType"), 6}};
}

void NewAccountGroupController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Account Group"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(240);
    form->addRow(qvtEditorText("Group Name:"), m_nameField);
    layout->addLayout(form);
    addButtons(layout, qvtEditorText("Create"));
}

void NewAccountGroupController::updateControls()
{
    if (m_nameField)
        m_nameField->setText(m_content.value(QStringLiteral("name")).toString());
}

bool NewAccountGroupController::commitEditing()
{
    if (m_nameField)
        m_content.insert(QStringLiteral("name"), m_nameField->text());
    return true;
}

// Cancelling ends the sheet without telling the delegate, unlike the smart account and account
// sheets, which report null. On OK the delegate hears only of a group that was really created.
void NewAccountGroupController::endSheet(int tag)
{
    if (tag != kOKTag) {
        endSheetWithReturnCode(tag);
        return;
    }
    commitEditing();
    mirvo::Error error;
    QVTGroupAccount *group =
        accountsPackage() ? accountsPackage()->insertNewGroupAccount(m_content.value(QStringLiteral("name")).toString(),
                                                                     &error)
                          : nullptr;
    // The sheet is not ended here, so the typed name remains in the field for another attempt.
    if (!group) {
        presentError(error);
        return;
    }
    endSheetWithReturnCode(tag);
    nameUndoAction("New Account Group");
    if (delegate())
        delegate()->newAccountGroupControllerDidFinishCreatingGroupAccount(this, group);
}

// CVLPredicateEditorController

mirvo::Predicate CVLPredicateEditorController::predicate() const
{
    // The predicate lives in the editor, not in m_content. Before the editor is built this gives a
    // null predicate, and setPredicate drops what it is given.
    return m_predicateEditor ? m_predicateEditor->predicate() : mirvo::Predicate();
}

void CVLPredicateEditorController::setPredicate(const mirvo::Predicate &predicate)
{
    if (m_predicateEditor)
        m_predicateEditor->setPredicate(predicate);
}

// Call it while building the sheet, at the place in the layout where the editor should go. The
// fixed row templates are set first, and refreshPredicateEditor then appends those that depend on
// the document.
void CVLPredicateEditorController::addPredicateEditor(QBoxLayout *layout)
{
    m_predicateEditor = new QVTMRuleEditor;
    m_predicateEditor->setObjectName(QStringLiteral("predicateEditor"));
    m_predicateEditor->setMinimumSize(560, 160);
    m_predicateEditor->setRowTemplates(qvtSmartAccountWindowRowTemplates());
    layout->addWidget(m_predicateEditor, 1);
    refreshPredicateEditor();
}

// CVLSmartAccountController

void CVLSmartAccountController::refreshPredicateEditor()
{
    // Does nothing until the editor exists, which is why addPredicateEditor creates the editor
    // before calling this.
    if (QVTMRuleEditor *editor = predicateEditor())
        qvtAppendDocumentRowTemplates(editor, accountsPackage());
}

void CVLSmartAccountController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Smart Account"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    form->addRow(qvtEditorText("Smart Account Name:"), m_nameField);
    layout->addLayout(form);
    addPredicateEditor(layout);
    addButtons(layout, qvtEditorText("OK"));
}

void CVLSmartAccountController::updateControls()
{
    if (m_nameField)
        m_nameField->setText(m_content.value(QStringLiteral("name")).toString());
}

bool CVLSmartAccountController::commitEditing()
{
    if (m_nameField)
        m_content.insert(QStringLiteral("name"), m_nameField->text());
    return true;
}

// Serves both purposes: with m_smartAccount set it loads that account's name and search for
// editing, otherwise it starts a new one. ensureLoaded has to come first, because setPredicate is
// ignored while there is no editor.
void CVLSmartAccountController::runAsSheetOnWindow(QWidget *window, QObject *modalDelegate)
{
    ensureLoaded();
    m_content = defaultDictionary();
    if (m_smartAccount) {
        m_content.insert(QStringLiteral("name"), m_smartAccount->name());
        setPredicate(m_smartAccount->lineItemPredicate());
    } else {
        // An empty group, so that the search stays a group of conditions.
        setPredicate(mirvo::Predicate::andPredicate({}));
        // The empty group has no conditions, so one row is added to give the person something to
        // fill in.
        predicateEditor()->addRow();
    }
    updateControls();
    setModalDelegate(modalDelegate);
    beginSheet(window);
}

void CVLSmartAccountController::endSheet(int tag)
{
    if (tag != kOKTag) {
        endSheetWithReturnCode(tag);
        if (delegate())
            delegate()->smartAccountControllerDidFinishCreatingAccount(this, nullptr);
        return;
    }
    // Finishes any edit still in progress in a control, so that the name and the predicate read
    // below include it.
    qvtEndEditingInWindow(this);
    commitEditing();
    QString name = m_content.value(QStringLiteral("name")).toString();
    mirvo::Predicate predicate = this->predicate();
    // A search with no condition matches every line item.
    if (predicate.isNull())
        predicate = mirvo::Predicate::andPredicate({});
    mirvo::Error error;
    QVTSmartAccount *result = nullptr;
    if (m_smartAccount) {
        // Both checks pass before either setter runs, so a refused name or search leaves the
        // existing account unchanged. validateName gets a pointer to the name and may alter it;
        // the setter uses the result.
        if (m_smartAccount->validateName(&name, &error) && m_smartAccount->validateLineItemPredicate(predicate, &error)) {
            m_smartAccount->setName(name);
            m_smartAccount->setLineItemPredicate(predicate);
            result = m_smartAccount;
        }
    } else if (accountsPackage()) {
        result = accountsPackage()->insertNewSmartAccount(name, predicate, &error);
    }
    // Reached for a failed check as well as a failed insertion. The sheet stays up and the
    // delegate is not called.
    if (!result) {
        presentError(error);
        return;
    }
    endSheetWithReturnCode(tag);
    nameUndoAction("New Smart Account");
    if (delegate())
        delegate()->smartAccountControllerDidFinishCreatingAccount(this, result);
}

// NewAccountController

QVariantMap NewAccountController::defaultDictionary() const
{
    QVariantMap values = {{QStringLiteral("accountType"), 0},
                          {QStringLiteral("startingBalance"), QVariant::fromValue(mirvo::Decimal(0))},
                          {QStringLiteral("minBalance"), QVariant::fromValue(mirvo::Decimal(0))}};
    // This currency is only provisional: runAsSheetOnWindow calls reloadCurrencies afterwards,
    // which prefers the document's own currency.
    if (accountsPackage())
        values.insert(QStringLiteral("currency"),
                      QVariant::fromValue(accountsPackage()->defaultCurrencyCreate(true)));
    return values;
}

namespace NewAccountEditCurrencies {
std::function<void(NewAccountController *)> &handler()
{
    // A static inside the function is built on the first call, so a handler can be installed
    // during static initialization of another source file. All sheets share this one handler.
    static std::function<void(NewAccountController *)> installed;
    return installed;
}
} // namespace NewAccountEditCurrencies

// Only the width is tested: a 32 by 32 image becomes 16 by 16, a 24 by 12 one is stretched to 16
// by 16, and a 16 by 40 one is returned as it is.
QImage NewAccountController::accountTypeImageForMenu(const QImage &image)
{
    if (image.width() > 16)
        return image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void NewAccountController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Account"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_accountTypePopUp = new QComboBox;
    m_accountTypePopUp->setObjectName(QStringLiteral("accountTypePopUp"));
    // The type is stored as item data, so updateControls and commitEditing go by type and do not
    // depend on the order of the entries.
    for (qint32 type : QVTPrimaryAccount::sourceAccountTypes()) {
        const QImage image = accountTypeImageForMenu(QVTPrimaryAccount::imageForAccountType(type));
        m_accountTypePopUp->addItem(QIcon(QPixmap::fromImage(image)), QVTPrimaryAccount::displayNameForAccountType(type),
                                    type);
    }
    m_accountTypePopUp->setIconSize(QSize(16, 16));
    m_currencyPopUp = new QComboBox;
    m_currencyPopUp->setObjectName(QStringLiteral("currencyPopUp"));
    // The currencies come after the sheet is shown: the size hint follows
    // them rather than keeping that of the first, empty showing.
    m_currencyPopUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *currencyRow = new QHBoxLayout;
    currencyRow->addWidget(m_currencyPopUp, 1);
    auto *editCurrenciesButton = new QPushButton(qvtEditorText("Edit Currencies…"));
    editCurrenciesButton->setObjectName(QStringLiteral("editCurrenciesButton"));
    // The currencies window comes with the currencies feature.
    editCurrenciesButton->setEnabled(bool(NewAccountEditCurrencies::handler()));
    connect(editCurrenciesButton, &QPushButton::clicked, this, [this] { editCurrencies(); });
    currencyRow->addWidget(editCurrenciesButton);
    m_startingBalanceField = makeAmountField("startingBalanceField", formatterForCurrency(nullptr));
    m_minBalanceField = makeAmountField("minBalanceField", formatterForCurrency(nullptr));
    form->addRow(qvtEditorText("Account Name:"), m_nameField);
    form->addRow(qvtEditorText("Account Type:"), m_accountTypePopUp);
    form->addRow(qvtEditorText("Currency:"), currencyRow);
    form->addRow(qvtEditorText("Starting Balance:"), m_startingBalanceField);
    form->addRow(qvtEditorText("Minimum Balance:"), m_minBalanceField);
    layout->addLayout(form);
    addButtons(layout, qvtEditorText("Create"));
}

void NewAccountController::runAsSheetOnWindow(QWidget *window, QObject *modalDelegate)
{
    NewItemController::runAsSheetOnWindow(window, modalDelegate);
    // Emptying the list makes reloadCurrencies treat this as a fresh start: no currency counts as
    // chosen earlier, so the document's currency is tried first.
    m_currencies.clear();
    reloadCurrencies();
}

void NewAccountController::reloadCurrencies()
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package || !m_currencyPopUp)
        return;
    // The package's list is current once the context has announced its changes.
    if (mirvo::ManagedObjectContext *context = package->managedObjectContext())
        context->processPendingChanges();
    auto *chosen = m_content.value(QStringLiteral("currency")).value<QVTCurrency *>();
    // Has to be worked out before the list is cleared. A choice is kept only if it was in the old
    // list and is in the new one too. Say B was chosen from A and B: if the new list is A, B, C, B
    // stays; if it is A, C, the document's currency is taken when listed, otherwise C as the last.
    const bool keepChosen = m_currencies.contains(chosen);
    m_currencies.clear();
    for (mirvo::ManagedObject *object : package->orderedActiveCurrencies())
        if (auto *currency = dynamic_cast<QVTCurrency *>(object))
            m_currencies.append(currency);
    QVTCurrency *currency = nullptr;
    if (keepChosen && m_currencies.contains(chosen)) {
        currency = chosen;
    } else if (QVTCurrency *own = package->documentCurrency(); own && m_currencies.contains(own)) {
        currency = own;
    } else if (!m_currencies.isEmpty()) {
        currency = m_currencies.last();
    } else {
        // A document without any currency gets the one of the user's locale.
        currency = package->defaultCurrencyCreate(true);
        // If no currency could be made, the list stays empty and a null currency pointer is stored
        // below.
        if (currency)
            m_currencies.append(currency);
    }
    // The entries follow the order of m_currencies exactly; updateControls and commitEditing use
    // one index for both, so change them together.
    m_currencyPopUp->clear();
    for (QVTCurrency *each : m_currencies)
        m_currencyPopUp->addItem(each->name());
    // The longest name at the current font is the narrowest the pop-up may
    // get, and the sheet widens for it.
    m_currencyPopUp->setMinimumWidth(m_currencyPopUp->sizeHint().width());
    // Comes last because the updateControls call inside it selects the entry by its index, which
    // needs the list and the pop-up already filled.
    setContentValue(QStringLiteral("currency"), QVariant::fromValue(currency));
}

void NewAccountController::editCurrencies()
{
    // An empty std::function tests false, so without a handler nothing happens.
    if (const auto &handler = NewAccountEditCurrencies::handler())
        handler(this);
}

// Install the handler before a sheet loads its contents: loadSheetContents looks at it once to
// decide whether the button is enabled.
void NewAccountController::setEditCurrenciesHandler(std::function<void(NewAccountController *sheet)> handler)
{
    NewAccountEditCurrencies::handler() = std::move(handler);
}

void NewAccountController::updateControls()
{
    if (!m_nameField)
        return;
    m_nameField->setText(m_content.value(QStringLiteral("name")).toString());
    const int typeIndex = m_accountTypePopUp->findData(m_content.value(QStringLiteral("accountType")).toInt());
    // findData gives -1 for an unknown type, which max turns into 0, the first entry.
    m_accountTypePopUp->setCurrentIndex(std::max(0, typeIndex));
    auto *currency = m_content.value(QStringLiteral("currency")).value<QVTCurrency *>();
    // The index is -1 while the list does not hold the currency, as before the first
    // reloadCurrencies; the pop-up is then left alone.
    const int currencyIndex = int(m_currencies.indexOf(currency));
    if (currencyIndex >= 0)
        m_currencyPopUp->setCurrentIndex(currencyIndex);
    const auto formatter = formatterForCurrency(currency);
    // New formatters go in before the texts, since amountText formats through the field's
    // validator.
    setAmountFormatter(m_startingBalanceField, formatter);
    setAmountFormatter(m_minBalanceField, formatter);
    m_startingBalanceField->setText(amountText(m_startingBalanceField, m_content.value(QStringLiteral("startingBalance"))));
    m_minBalanceField->setText(amountText(m_minBalanceField, m_content.value(QStringLiteral("minBalance"))));
}

bool NewAccountController::commitEditing()
{
    if (!m_nameField)
        return true;
    std::optional<mirvo::Decimal> starting;
    std::optional<mirvo::Decimal> minimum;
    // Both amounts are read before anything is written to m_content, so a refusal leaves the map
    // as it was. The starting balance is checked first, and only the first unreadable field is
    // reported.
    for (const auto &[field, amount] : {std::pair{m_startingBalanceField.data(), &starting},
                                        std::pair{m_minBalanceField.data(), &minimum}}) {
        if (!amountFromField(field, amount)) {
            refuseUnreadableAmount(field);
            return false;
        }
    }
    m_content.insert(QStringLiteral("name"), m_nameField->text());
    m_content.insert(QStringLiteral("accountType"), m_accountTypePopUp->currentData().toInt());
    const int currencyIndex = m_currencyPopUp->currentIndex();
    if (currencyIndex >= 0 && currencyIndex < m_currencies.size())
        m_content.insert(QStringLiteral("currency"), QVariant::fromValue(m_currencies.at(currencyIndex)));
    m_content.insert(QStringLiteral("startingBalance"), decimalVariant(starting));
    m_content.insert(QStringLiteral("minBalance"), decimalVariant(minimum));
    return true;
}

void NewAccountController::endSheet(int tag)
{
    if (tag != kOKTag) {
        endSheetWithReturnCode(tag);
        if (delegate())
            delegate()->newAccountControllerDidFinishCreatingAccount(this, nullptr);
        return;
    }
    // An unreadable amount has already been reported by commitEditing; the sheet stays open and
    // nothing has been created.
    if (!commitEditing())
        return;
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return;
    mirvo::Error error;
    QVTPrimaryAccount *account = package->insertNewPrimaryAccount(
        m_content.value(QStringLiteral("name")).toString(), m_content.value(QStringLiteral("accountType")).toInt(),
        m_content.value(QStringLiteral("currency")).value<QVTCurrency *>(), &error);
    if (!account) {
        presentError(error);
        return;
    }
    const QVariant minBalance = m_content.value(QStringLiteral("minBalance"));
    // An emptied field means no threshold at all, whereas a typed 0 sets a threshold of 0.
    account->setThresholdBalance(minBalance.isValid() ? std::optional<mirvo::Decimal>(decimalOrZero(minBalance))
                                                      : std::nullopt);
    if (QVTLineItem *lineItem = account->insertNewTransaction(QDateTime::currentDateTimeUtc())) {
        QVTTransaction *transaction = lineItem->transaction();
        transaction->setTitle(qvtEditorText("Starting Balance"));
        const QVariant starting = m_content.value(QStringLiteral("startingBalance"));
        // An empty starting balance leaves the opening transaction with its title but without an
        // amount or a type set here. Otherwise -50 is typed as a withdrawal, and 50 or 0 as a
        // deposit.
        if (starting.isValid()) {
            const mirvo::Decimal amount = decimalOrZero(starting);
            lineItem->setAccountAmount(amount);
            transaction->setTransactionType(package->transactionTypeForIdentifier(
                amount.isNegative() ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit")));
        }
    }
    // The starting balance named its own step: the account is the step.
    qvtNameUndoStep(package->managedObjectContext(), "New Account");
    endSheetWithReturnCode(tag);
    if (delegate())
        delegate()->newAccountControllerDidFinishCreatingAccount(this, account);
}
