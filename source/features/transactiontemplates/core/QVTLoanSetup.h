#pragma once

#include "QVTLoanPaymentInfo.h"
#include "QVTLoanScheduleMatchTemplateSetupController.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTCategory;
class QVTLineItem;
class QVTLoanDetails;
class QVTPrimaryAccount;

// What the loan setup sheet decides without a window: a new or existing
// loan's terms edited in a scratch pad of the document, the remaining
// principal, the next payment's split and the payoff preview, the rate
// adjustment, and on OK the terms, the payment template and (for a new loan)
// the opening balance written into the document. The window binds its
// fields to the setters here; a refused text leaves the value as it was and
// keeps OK from closing the sheet until the field is put right.
class QVTLoanSetup
{
public:
    // The sheet's fields, by the keys their refusals are reported with.
    enum class Field { Lender, Rate, Payment, Interval, Term, Balance, InterestCategory, PayFrom, NextDate, AdditionalPayments };
    static QString fieldKey(Field field);

    explicit QVTLoanSetup(QVTAccountsPackage *accountsPackage);
    ~QVTLoanSetup();
    QVTLoanSetup(const QVTLoanSetup &) = delete;
    QVTLoanSetup &operator=(const QVTLoanSetup &) = delete;

    // Opens the session on the document's terms (editing) or on new terms
    // for a liability or loan account of the document.
    bool beginEditingLoan(QVTLoanDetails *terms, mirvo::Error *error);
    bool beginNewLoanForAccount(QVTPrimaryAccount *account, mirvo::Error *error);
    // The day a new payment schedule counts "next month" from.
    void setToday(const QDateTime &today) { m_helper.setToday(today); }

    QVTAccountsPackage *accountsPackage() const { return m_package; }
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratch.get(); }
    QVTLoanDetails *scratchPadLoanDetails() const { return m_scratchTerms; }
    // The main account when editing, its scratch copy for a new loan.
    QVTPrimaryAccount *account() const { return m_account; }
    bool makingNewLoan() const { return m_makingNewLoan; }
    QVTLoanScheduleMatchTemplateSetupController &paymentHelper() { return m_helper; }
    const QVTLoanScheduleMatchTemplateSetupController &paymentHelper() const { return m_helper; }

    // The fields. Each answers false and sets `error` for text it refuses,
    // and marks the field refused until it accepts a value.
    void setLenderName(const QString &name);
    QString lenderName() const;
    // A percentage: "6" stores 0.06, "0.5" stores 0.005; from 0 to below 100.
    bool setInterestRateText(const QString &percent, mirvo::Error *error);
    // The stored rate as a percentage, read through the loan's own rate
    // rule (an old stored 6 shows as 6, not 600); empty without a rate.
    QString interestRateText() const;
    bool setMinimumPaymentText(const QString &amount, mirvo::Error *error);
    bool setPaymentInterval(qint32 interval, mirvo::Error *error);
    // A whole number of payments from 1.
    bool setTotalNumberOfPaymentsText(const QString &count, mirvo::Error *error);
    bool setRemainingPrincipleText(const QString &amount, mirvo::Error *error);
    // The interest category, a category of the scratch pad or the document
    // (its scratch copy is taken); none clears it.
    bool setInterestCategory(const QVTCategory *category, mirvo::Error *error);
    // The account the scheduled payment draws from: it turns the payment
    // on; none turns it off.
    bool setPayingAccount(const QVTPrimaryAccount *account, mirvo::Error *error);
    // The date of the next payment: the first schedule's while the payment
    // is scheduled, else the terms' own. Setting it moves both, at midnight
    // of the day in the document's calendar; refused without a date and
    // while the days are fixed (twice a month: the 1st and the 15th).
    QDateTime nextPaymentDate() const;
    bool setNextPaymentDate(const QDateTime &date, mirvo::Error *error);
    bool canEditNextPaymentDate() const { return m_helper.canEditNextDate(); }
    // Interest compounding twice a year instead of once a payment.
    bool compoundSemiAnnually() const;
    void setCompoundSemiAnnually(bool on);
    // Kept with the terms for the rate adjustments; no calculation reads it.
    bool variableRateLoan() const;
    void setVariableRateLoan(bool on);

    // The payments that ride along with every loan payment (escrow,
    // insurance...), in the template's line order. A new row has neither
    // account nor amount; a row left so adds no line to the template.
    const QList<QVTAdditionalLoanPaymentInfo> &additionalPayments() const
    {
        return m_helper.additionalLoanPaymentInfos();
    }
    void addAdditionalPayment();
    // The account (one of the helper's destination choices, or none) and the
    // typed amount of a row; an amount that is no number of 0 or more is
    // refused and the row stays as it was.
    bool setAdditionalPayment(qsizetype row, const QVTAccount *account, const QString &amount, mirvo::Error *error);
    void removeAdditionalPayment(qsizetype row);
    // What one payment draws from the paying account: the regular payment,
    // the extra principal and the additional payments.
    mirvo::Decimal totalPaymentAmount() const;

    // Fields whose last text was refused, as their keys, in field order.
    QStringList refusedFields() const;
    void markRefused(Field field, bool refused);

    // The loan's remaining principal, positive; writing stores the debt
    // negated and, for a new loan whose account has only its opening line,
    // makes that line the balance.
    mirvo::Decimal remainingPrinciple() const;
    void setRemainingPrinciple(const mirvo::Decimal &principal);

    // Recomputes the next payment's split and the preview; a payment too
    // small to cover the interest comes back as the calculation error, with
    // 0 interest and principal.
    mirvo::Error refreshPayoffSchedule();
    const QVTLoanPaymentInfos &paymentInfos() const { return m_paymentInfos; }
    mirvo::Decimal nextInterestPaymentAmount() const { return m_nextInterest; }
    mirvo::Decimal nextPrincipalPaymentAmount() const { return m_nextPrincipal; }
    std::optional<mirvo::Decimal> additionalPrincipalAmount() const { return m_helper.additionalPrincipalAmount(); }
    // The "Extra principal:" field: paid with every payment, on the
    // payment's principal line; none pays none.
    void setAdditionalPrincipalAmount(const std::optional<mirvo::Decimal> &amount);

    // The rate-adjustment sheet: opening proposes the loan's rate as a
    // fraction through the rate rule (or 1 %) and its payment; committing
    // writes both into the scratch terms.
    void showVariableRateAdjustment();
    std::optional<mirvo::Decimal> variableRateInterestRate() const { return m_variableRate; }
    std::optional<mirvo::Decimal> variableRateMinimumPayment() const { return m_variablePayment; }
    QString variableRateInterestRateText() const;
    bool setVariableRateInterestRateText(const QString &percent, mirvo::Error *error);
    bool setVariableRateMinimumPaymentText(const QString &amount, mirvo::Error *error);
    void commitVariableRate();

    // OK: with a field refused nothing happens and false comes back (the
    // sheet stays). Otherwise the terms, the payment template and a new
    // loan's opening balance go into the document, the calculation error of
    // the payment's split (if any) comes back in `calculationError`, and the
    // answer is the document's terms. The caller saves the document.
    QVTLoanDetails *applyChanges(mirvo::Error *error, mirvo::Error *calculationError = nullptr);

    // The percentage parsing of the rate fields, shared with the window.
    static std::optional<mirvo::Decimal> rateFromPercentText(const QString &percent, mirvo::Error *error);
    static QString percentTextForRate(const std::optional<mirvo::Decimal> &rate);

private:
    bool begin(mirvo::Error *error);
    mirvo::Error computeSplit();
    void readStoredAdditionalPrincipal();
    QVTLineItem *openingLineItem(QVTPrimaryAccount *account) const;

    QVTAccountsPackage *m_package = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_scratch;
    QVTLoanDetails *m_scratchTerms = nullptr;
    QVTLoanDetails *m_mainTerms = nullptr;
    QVTPrimaryAccount *m_account = nullptr;
    bool m_makingNewLoan = false;
    QVTLoanScheduleMatchTemplateSetupController m_helper;
    std::optional<mirvo::Decimal> m_storedPrinciple; // negative, as kept
    QVTLoanPaymentInfos m_paymentInfos;
    mirvo::Decimal m_nextInterest;
    mirvo::Decimal m_nextPrincipal;
    std::optional<mirvo::Decimal> m_variableRate;
    std::optional<mirvo::Decimal> m_variablePayment;
    unsigned m_refused = 0;
};

// The error domain of the sheet's refused field texts.
inline constexpr auto QVTLoanSetupErrorDomain = "QVTLoanSetupError";
enum QVTLoanSetupErrorCode { QVTLoanSetupInvalidField = 1, QVTLoanSetupNotALoanAccount = 2, QVTLoanSetupFieldRefused = 3 };
