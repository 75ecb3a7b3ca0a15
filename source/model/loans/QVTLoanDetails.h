#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>

#include <memory>
#include <optional>

class QVTCategory;
class QVTLoanInfo;
class QVTPrimaryAccount;
class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;

namespace mirvo {
class ManagedObjectContext;
class ObjectModel;
class PropertyDescription;
}

// The terms of a loan, kept beside its liability or loan account: lender,
// rate, regular payment, interval, compounding, the number of payments and
// the scheduled transfer that pays it. Every object it names (account,
// interest category, template, schedule) is named by unique id and looked
// up on each request, so the terms survive copies between packages.
class QVTLoanDetails : public QVTModelObject
{
public:
    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    void setAccountID(const QString &id) { setStringValue(QStringLiteral("accountID"), id); }
    QString interestCategoryID() const { return stringValue(QStringLiteral("interestCategoryID")); }
    void setInterestCategoryID(const QString &id) { setStringValue(QStringLiteral("interestCategoryID"), id); }
    QString lenderName() const { return stringValue(QStringLiteral("lenderName")); }
    void setLenderName(const QString &name) { setStringValue(QStringLiteral("lenderName"), name); }
    // As stored: a fraction, or in older data a percentage; calculations
    // read interestRateAsFraction().
    std::optional<mirvo::Decimal> interestRate() const { return decimalValue(QStringLiteral("interestRate")); }
    void setInterestRate(const std::optional<mirvo::Decimal> &rate) { setDecimalValue(QStringLiteral("interestRate"), rate); }
    std::optional<mirvo::Decimal> interestRateAsFraction() const;
    // The regular payment, principal and interest together.
    std::optional<mirvo::Decimal> minimumPayment() const { return decimalValue(QStringLiteral("minimumPayment")); }
    void setMinimumPayment(const std::optional<mirvo::Decimal> &amount)
    {
        setDecimalValue(QStringLiteral("minimumPayment"), amount);
    }
    // The loan payment interval (0 month ... 5 week), not a calendar interval.
    qint32 paymentInterval() const { return qint32(integerValue(QStringLiteral("paymentInterval")).value_or(0)); }
    void setPaymentInterval(qint32 interval) { setIntegerValue(QStringLiteral("paymentInterval"), interval); }
    bool compoundSemiAnnually() const { return boolValue(QStringLiteral("compoundSemiAnnually")).value_or(false); }
    void setCompoundSemiAnnually(bool on) { setBoolValue(QStringLiteral("compoundSemiAnnually"), on); }
    // Kept with the terms; no calculation reads it.
    bool variableRateLoan() const { return boolValue(QStringLiteral("variableRateLoan")).value_or(false); }
    void setVariableRateLoan(bool on) { setBoolValue(QStringLiteral("variableRateLoan"), on); }
    qint32 totalNumberOfPayments() const { return qint32(integerValue(QStringLiteral("totalNumberOfPayments")).value_or(0)); }
    // A cleared field (none) stores 1: a loan is paid at least once.
    void setTotalNumberOfPayments(std::optional<qint32> count)
    {
        setIntegerValue(QStringLiteral("totalNumberOfPayments"), count.value_or(1));
    }
    QDateTime nextPaymentDate() const { return dateValue(QStringLiteral("nextPaymentDate")); }
    void setNextPaymentDate(const QDateTime &date) { setDateValue(QStringLiteral("nextPaymentDate"), date); }
    QString transactionTemplateID() const { return stringValue(QStringLiteral("transactionTemplateID")); }
    void setTransactionTemplateID(const QString &id) { setStringValue(QStringLiteral("transactionTemplateID"), id); }
    QString scheduleMatchTemplateID() const { return stringValue(QStringLiteral("scheduleMatchTemplateID")); }
    void setScheduleMatchTemplateID(const QString &id) { setStringValue(QStringLiteral("scheduleMatchTemplateID"), id); }

    // The loan's account through the package; null without an id or package.
    QVTPrimaryAccount *primaryAccount() const;
    QVTPrimaryAccount *account() const { return primaryAccount(); }
    // An account without a unique id is not stored (logged).
    void setPrimaryAccount(const QVTPrimaryAccount *account);
    void setAccount(const QVTPrimaryAccount *account) { setPrimaryAccount(account); }
    QVTCategory *interestCategory() const;
    void setInterestCategory(const QVTCategory *category);

    // The payment template and the schedule that posts it, found by unique
    // id in the terms' own context (the last match); null when unset or gone.
    QVTTransactionTemplate *transactionTemplate() const;
    void setTransactionTemplate(const QVTTransactionTemplate *transactionTemplate);
    QVTScheduleMatchTemplate *scheduleMatchTemplate() const;
    void setScheduleMatchTemplate(const QVTScheduleMatchTemplate *schedule);

    // The fixed-rate calculator of these terms: the account's currency and
    // interval, the regular payment, and compounding twice a year or once a
    // payment.
    std::unique_ptr<QVTLoanInfo> loanInfo() const;

    // New, empty terms for the account in the context. Fails (and inserts
    // nothing) without an account, context or unique id, or for an account
    // that is neither a liability (8) nor a loan (10).
    static QVTLoanDetails *insertNewLoanDetailsForAccount(const QVTPrimaryAccount *account,
                                                          mirvo::ManagedObjectContext *context, mirvo::Error *error);
    // The terms of the account, or null (an account has at most one).
    static QVTLoanDetails *loanForAccount(const QVTPrimaryAccount *account);
    // Whether the account type may carry terms: liability (8) or loan (10).
    static constexpr qint32 kLiabilityAccountType = 8;
    static constexpr qint32 kLoanAccountType = 10;
    static bool accountTypeCanHaveLoan(qint32 accountType);

    // A bound field cleared stores 1 payment; other keys as the base.
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;
};

// The stored entity of loan terms and its class.
void qvtDeclareLoanEntities(mirvo::ObjectModel &model);
void qvtRegisterLoanClasses(mirvo::ObjectModel &model);

// The refusal to edit a template that moves money into a loan account as
// an ordinary template: names the loan's account.
mirvo::Error qvtMakeErrorCanNotEditLoanAccount(const QVTPrimaryAccount *account,
                                               const QVTTransactionTemplate *transactionTemplate = nullptr);
inline constexpr auto QVTTransactionTemplateLinkedToLoanErrorDomain = "TransactionTemplateLinkedToLoanError";
inline constexpr int QVTTransactionTemplateLinkedToLoanErrorCode = 137;
