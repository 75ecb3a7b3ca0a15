/*
 * Edits a primary account through a copy of it in the scratch-pad package. Showing the editor
 * finds the copy, builds the window and fills the controls; name, bank and note edits reach the
 * copy while typing, whereas the web address, interest rate and minimum balance reach it when
 * editing of their field finishes. Save ends field editing, writes the copy's values to the real
 * account and closes. Closing clears the pointer to the copy, which is why the handlers test it
 * before use.
 */
#include "QVTPrimaryAccountEditorWindowController.h"

#include "QVTEditorSupport.h"
#include "QVTPrimaryAccountWebSiteURL.h"

#include "popup/QVTMPopupWindow.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Without an account or a currency the result is a plain decimal formatter, so callers never
// receive null.
std::shared_ptr<QVTFNumberFormatter> amountFormatter(const QVTPrimaryAccount *account)
{
    if (account && account->currency())
        return std::make_shared<QVTFNumberFormatter>(account->currency()->currencyFormatter());
    auto formatter = std::make_shared<QVTFNumberFormatter>();
    formatter->setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    return formatter;
}

// Parses with the formatter held by the field's own validator, so loadValues must have installed
// one. A blank field gives nullopt, which the callers store as no value rather than as zero.
std::optional<mirvo::Decimal> decimalFromField(const QLineEdit *field)
{
    const auto *validator = dynamic_cast<const QVTDecimalValidator *>(field->validator());
    if (!validator || field->text().trimmed().isEmpty())
        return std::nullopt;
    return validator->formatter().numberFromString(field->text());
}

// The reverse of decimalFromField: a missing value becomes an empty field, while a stored zero is
// still formatted as a number.
QString decimalText(const QLineEdit *field, const std::optional<mirvo::Decimal> &value)
{
    const auto *validator = dynamic_cast<const QVTDecimalValidator *>(field->validator());
    return validator && value ? validator->formatter().stringFromNumber(*value) : QString();
}

// What the account's statements and cleared line items add up to.
mirvo::Decimal clearedBalance(QVTPrimaryAccount *account)
{
    // An item counts once if it is cleared, on a statement, or both; an unset cleared flag counts
    // as not cleared. With 100 cleared, -30 neither, and 50 uncleared but on a statement, the
    // total is 150.
    mirvo::Decimal total(0);
    for (QVTLineItem *lineItem : account->orderedLineItems()) {
        if (lineItem->cleared().value_or(false) || lineItem->statement())
            total = total + lineItem->accountAmount();
    }
    return total;
}

} // namespace

// Keeps the real account as the target of a later save and looks up its counterpart in the scratch
// pad. If that lookup yields no primary account the copy is null, and then loadValues fills
// nothing and applyChanges writes nothing.
void QVTPrimaryAccountEditorWindowController::setupScratchPadForAccount(QVTPrimaryAccount *account)
{
    m_account = account;
    m_scratchPadAccount = dynamic_cast<QVTPrimaryAccount *>(scratchPadAccountsPackage()->objectForForeignObject(account));
}

void QVTPrimaryAccountEditorWindowController::applyChanges()
{
    if (!m_account || !m_scratchPadAccount)
        return;
    // Values are carried over one by one, so a newly editable property must be added here or
    // saving drops it. This has to run before closeWindow, which clears the pointer to the copy.
    const QVTPrimaryAccount *copy = m_scratchPadAccount;
    m_account->setName(copy->name());
    m_account->setBankRoutingNumber(copy->bankRoutingNumber());
    m_account->setBankAccountNumber(copy->bankAccountNumber());
    m_account->setBankName(copy->bankName());
    m_account->setBankWebSiteURL(copy->bankWebSiteURL());
    m_account->setInterestRate(copy->interestRate());
    m_account->setThresholdBalance(copy->thresholdBalance());
    m_account->setIncludeInAccountTotals(copy->includeInAccountTotals());
    m_account->setLastImportDate(copy->lastImportDate());
    m_account->setNote(copy->note());
}

bool QVTPrimaryAccountEditorWindowController::saveAccount(mirvo::Error *)
{
    setEdited(false);
    applyChanges();
    // The step is named in the context of the real account, where the changes were just made, and
    // not in the scratch pad's.
    if (m_account)
        qvtNameUndoStep(m_account->managedObjectContext(), "Account Change");
    return true;
}

void QVTPrimaryAccountEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    // The order matters: loadValues returns early unless both the copy and the controls exist, and
    // window() is what builds the controls on first use. The base shows the window last, with its
    // fields already filled. The account must have been set beforehand.
    setupScratchPadForAccount(m_account);
    window();
    loadValues();
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
}

void QVTPrimaryAccountEditorWindowController::save()
{
    // Fields such as the interest rate are stored only on editingFinished, so the field being
    // edited must finish before its value can be part of the save. If a field refuses, nothing is
    // saved and the editor stays open.
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    const bool saved = saveAccount(&error);
    QVTPrimaryAccount *account = m_account;
    // Closing may cause the editor to be deleted; the guarded pointer then turns null and the
    // report is skipped. Unlike reportSaveAndClose, this tells the delegate after the window has
    // closed.
    QPointer<QVTPrimaryAccountEditorWindowController> self(this);
    if (saved)
        QVTMainSourceListItemEditorWindowController::save();
    else
        qvtPresentErrorModally(error);
    if (self && delegate())
        delegate()->primaryAccountEditorControllerDidCommitChanges(this, saved, account);
}

void QVTPrimaryAccountEditorWindowController::cancel()
{
    // The edits live in the copy, so the account handed to the delegate needs nothing undone.
    cancelAndReport(m_account, &QVTMainSourceListItemEditorDelegate::primaryAccountEditorControllerDidCommitChanges);
}

void QVTPrimaryAccountEditorWindowController::closeWindow()
{
    // The copy goes with the scratch pad.
    m_scratchPadAccount = nullptr;
    // With the pointer already null, a signal sent by a field while the window closes cannot write
    // to a copy that is being dropped.
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

void QVTPrimaryAccountEditorWindowController::discardEditing()
{
    QVTMainSourceListItemEditorWindowController::discardEditing();
    // Looked up again after the base has discarded the edits, so that the pointer matches what the
    // scratch pad now holds.
    setupScratchPadForAccount(m_account);
}

QWidget *QVTPrimaryAccountEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTPrimaryAccountEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto textField = [this, form](const char *label, const char *name) {
        auto *field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(qvtEditorText(label), field);
        return field;
    };
    m_nameField = textField("Name:", "nameField");
    m_bankNameField = textField("Bank Name:", "bankNameField");
    m_routingNumberField = textField("Routing Number:", "routingNumberField");
    m_accountNumberField = textField("Account Number:", "accountNumberField");
    m_webSiteField = textField("Web Site:", "webSiteField");
    m_onlineAccessLabel = new QLabel;
    m_onlineAccessLabel->setObjectName(QStringLiteral("onlineAccessLabel"));
    form->addRow(qvtEditorText("Online Access:"), m_onlineAccessLabel);
    m_interestRateField = textField("Interest Rate:", "interestRateField");
    m_mininumBalanceField = textField("Minimum Balance:", "mininumBalanceField");
    m_clearedBalanceField = textField("Cleared Balance:", "clearedBalanceField");
    // This amount is derived from the line items, so it is shown but has no handler that stores
    // it.
    m_clearedBalanceField->setReadOnly(true);
    m_includeInTotalsBox = new QCheckBox(qvtEditorText("Include in account totals"));
    m_includeInTotalsBox->setObjectName(QStringLiteral("includeInTotalsBox"));
    form->addRow(QString(), m_includeInTotalsBox);
    m_lastImportLabel = new QLabel;
    form->addRow(qvtEditorText("Last Import:"), m_lastImportLabel);
    m_noteField = new QPlainTextEdit;
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setFixedHeight(60);
    // Tab moves on to the next control instead of typing a tab character into the note.
    m_noteField->setTabChangesFocus(true);
    form->addRow(qvtEditorText("Note:"), m_noteField);

    for (QLineEdit *field : {m_interestRateField.data(), m_mininumBalanceField.data(), m_clearedBalanceField.data()})
        field->setAlignment(Qt::AlignRight);

    addCancelAndSaveButtons(layout);

    // Every typed change goes straight into the copy.
    auto bindText = [this](QLineEdit *field, void (QVTPrimaryAccount::*setter)(const QString &)) {
        // textEdited fires for typing but not for setText, so filling the fields in loadValues
        // does not mark the editor as edited.
        connect(field, &QLineEdit::textEdited, this, [this, setter](const QString &text) {
            if (m_scratchPadAccount)
                (m_scratchPadAccount->*setter)(text);
            valueChanged();
        });
    };
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_scratchPadAccount)
            m_scratchPadAccount->setName(text);
        valueChanged();
    });
    bindText(m_bankNameField, &QVTPrimaryAccount::setBankName);
    bindText(m_routingNumberField, &QVTPrimaryAccount::setBankRoutingNumber);
    bindText(m_accountNumberField, &QVTPrimaryAccount::setBankAccountNumber);
    // Typing only marks the editor as edited; the address is checked and stored when the field is
    // finished, since a half-typed one could be refused.
    connect(m_webSiteField, &QLineEdit::textEdited, this, [this] { valueChanged(); });
    connect(m_webSiteField, &QLineEdit::editingFinished, this,
            &QVTPrimaryAccountEditorWindowController::bankWebSiteEditingFinished);
    // Numbers wait for the end of editing too, because text on the way to a number, such as a lone
    // minus sign, has no value yet.
    connect(m_interestRateField, &QLineEdit::textEdited, this, [this] { valueChanged(); });
    connect(m_interestRateField, &QLineEdit::editingFinished, this, [this] {
        if (m_scratchPadAccount)
            m_scratchPadAccount->setInterestRate(decimalFromField(m_interestRateField));
    });
    connect(m_mininumBalanceField, &QLineEdit::textEdited, this, [this] { valueChanged(); });
    connect(m_mininumBalanceField, &QLineEdit::editingFinished, this, [this] {
        if (m_scratchPadAccount)
            m_scratchPadAccount->setThresholdBalance(decimalFromField(m_mininumBalanceField));
    });
    connect(m_includeInTotalsBox, &QCheckBox::toggled, this, [this](bool checked) {
        // toggled also fires when code changes the box. If the copy is included in totals and the
        // box starts unchecked, setChecked(true) in loadValues arrives here with equal values and
        // returns without marking an edit.
        if (!m_scratchPadAccount || m_scratchPadAccount->includeInAccountTotals() == checked)
            return;
        m_scratchPadAccount->setIncludeInAccountTotals(checked);
        valueChanged();
    });
    connect(m_noteField, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged likewise fires for setPlainText, so text equal to the copy's note is not
        // taken for an edit.
        if (!m_scratchPadAccount || m_scratchPadAccount->note() == m_noteField->toPlainText())
            return;
        m_scratchPadAccount->setNote(m_noteField->toPlainText());
        valueChanged();
    });
    return view;
}

void QVTPrimaryAccountEditorWindowController::loadValues()
{
    QVTPrimaryAccount *copy = m_scratchPadAccount;
    if (!copy || !m_nameField)
        return;
    // Both balance fields read and write amounts in the account's currency.
    const std::shared_ptr<QVTFNumberFormatter> amounts = amountFormatter(copy);
    // The validators must be in place before the texts are set, because decimalText formats
    // through them and returns an empty string without one.
    m_mininumBalanceField->setValidator(new QVTDecimalValidator(amounts, m_mininumBalanceField));
    m_clearedBalanceField->setValidator(new QVTDecimalValidator(amounts, m_clearedBalanceField));
    auto rates = std::make_shared<QVTFNumberFormatter>();
    rates->setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    // Four decimals let a rate such as 3.8755 show in full.
    rates->setMaximumFractionDigits(4);
    m_interestRateField->setValidator(new QVTDecimalValidator(rates, m_interestRateField));

    m_nameField->setText(copy->name());
    m_bankNameField->setText(copy->bankName());
    m_routingNumberField->setText(copy->bankRoutingNumber());
    m_accountNumberField->setText(copy->bankAccountNumber());
    m_webSiteField->setText(qvtBankWebSiteURLString(copy));
    m_onlineAccessLabel->setText(qvtOnlineAccessMethod(copy));
    m_interestRateField->setText(decimalText(m_interestRateField, copy->interestRate()));
    m_mininumBalanceField->setText(decimalText(m_mininumBalanceField, copy->thresholdBalance()));
    m_clearedBalanceField->setText(decimalText(m_clearedBalanceField, clearedBalance(copy)));
    m_includeInTotalsBox->setChecked(copy->includeInAccountTotals());
    const QDateTime lastImport = copy->lastImportDate();
    m_lastImportLabel->setText(lastImport.isValid() ? QLocale().toString(lastImport.toLocalTime(), QLocale::ShortFormat)
                                                    : qvtEditorText("Never"));
    m_noteField->setPlainText(copy->note());
}

void QVTPrimaryAccountEditorWindowController::bankWebSiteEditingFinished()
{
    if (!m_scratchPadAccount || !m_webSiteField)
        return;
    std::optional<QString> value = m_webSiteField->text();
    mirvo::Error error;
    if (!qvtValidateBankWebSiteURLString(&value, &error)) {
        // The previous address stays.
        m_webSiteField->setText(qvtBankWebSiteURLString(m_scratchPadAccount));
        // The field is restored before the alert appears, so if the field finishes editing again
        // it checks the stored address and not the rejected text.
        qvtPresentErrorAsSheet(error, window());
        return;
    }
    qvtSetBankWebSiteURLString(m_scratchPadAccount, value.value_or(QString()));
    m_webSiteField->setText(value.value_or(QString()));
    // The access method depends on the stored address, so the label is refreshed only after the
    // copy has it.
    m_onlineAccessLabel->setText(qvtOnlineAccessMethod(m_scratchPadAccount));
}
