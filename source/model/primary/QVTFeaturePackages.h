#pragma once

// The feature packages a document registers on its main package. Each
// subsystem grows its own class; here they hold what the accounts model
// needs of them: their identifiers and the clean-up before a deletion.

#include "primary/QVTFeaturePackage.h"

#include "decimal/Decimal.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

class QVTCurrencyExchangeRate;
class QVTCurrencyExchangeRateIndex;
class QVTMissingExchangeRates;
class QVTSecurityPrice;
class QVTSecurityPriceIndex;

namespace mirvo {
class Calendar;
}

inline constexpr auto QVTMobileSyncFeatureIdentifer = "mobile sync feature";
inline constexpr auto QVTImportFeatureIdentifer = "import feature";
inline constexpr auto QVTCheckPrintingFeatureIdentifer = "check printing feature";
inline constexpr auto QVTBudgetFeatureIdentifer = "budgets feature";
inline constexpr auto QVTWebsiteInfoFeatureIdentifer = "websites feature";
inline constexpr auto QVTSecurityFeatureIdentifer = "security feature";
inline constexpr auto QVTCurrencyFeatureIdentifer = "currency feature";
inline constexpr auto QVTReportsFeatureIdentifer = "reports feature";
inline constexpr auto QVTLoanFeatureIdentifer = "loans feature";
inline constexpr auto QVTTransactionTemplateFeatureIdentifer = "transaction template feature";
inline constexpr auto kQVTCalculationFeatureIdentifer = "calculation feature";

// Records the deletions that the next device sync must carry.
class QVTMobileSyncPackage : public QVTFeaturePackageOf<QVTMobileSyncPackage>
{
public:
    QVTMobileSyncPackage();
    void willDeleteCategory(QVTCategory *category) override;
    void willDeletePrimaryAccount(QVTPrimaryAccount *account) override;
    void willDeleteTransaction(QVTTransaction *transaction) override;
    void willDeleteCurrency(QVTCurrency *currency) override;
    void willDeleteSecurity(QVTSecurity *security) override;
    bool entityWasDeleted() const { return m_entityWasDeleted; }
    void setEntityWasDeleted(bool deleted) { m_entityWasDeleted = deleted; }

private:
    bool m_entityWasDeleted = false;
};

// Drops an account's import and online-banking settings with it.
class QVTImportFeaturePackage : public QVTFeaturePackageOf<QVTImportFeaturePackage>
{
public:
    QVTImportFeaturePackage();
    void willDeletePrimaryAccount(QVTPrimaryAccount *account) override;
};

// Drops an account's check layout with it.
class QVTCheckPrintingFeaturePackage : public QVTFeaturePackageOf<QVTCheckPrintingFeaturePackage>
{
public:
    QVTCheckPrintingFeaturePackage();
    void willDeletePrimaryAccount(QVTPrimaryAccount *account) override;
};

// QVTWebsiteInfoFeaturePackage: primary/QVTWebsiteInfoPackage.h.

// Detaches a security's price history before the security goes.
class QVTSecurityFeaturePackage : public QVTFeaturePackageOf<QVTSecurityFeaturePackage>
{
public:
    QVTSecurityFeaturePackage();
    void willDeleteSecurity(QVTSecurity *security) override;

    // The latest price dated on the calendar day of `date` or earlier
    // (without a date: the latest of all); with `exactDayMatch` only one of
    // that very day (without a date: none).
    QVTSecurityPrice *securityPriceForSecurityWithId(const QString &securityID, const std::optional<QDateTime> &date,
                                                     bool exactDayMatch, const mirvo::Calendar &calendar) const;
    // Its closing price; none when there is no such record or it holds no
    // closing price. An invalid date stands for no date.
    std::optional<mirvo::Decimal> priceForSecurityWithId(const QString &securityID, const QDateTime &date,
                                                         const mirvo::Calendar &calendar) const;

private:
    mutable std::shared_ptr<QVTSecurityPriceIndex> m_prices;
};

class QVTCurrencyFeaturePackage : public QVTFeaturePackageOf<QVTCurrencyFeaturePackage>
{
public:
    QVTCurrencyFeaturePackage();

    // The stored rate from one currency code to another; else one over the
    // stored reverse rate (zero when that rate is zero); none when neither
    // direction is stored or a code is empty. Callers convert a missing rate
    // at 1, so when the answer is none, or the zero of a zero reverse rate,
    // the pair is added to `missing`.
    std::optional<mirvo::Decimal> exchangeRateFrom(const QString &fromCode, const QString &toCode,
                                                   QVTMissingExchangeRates *missing = nullptr) const;
    // The stored record of that ordered pair, the codes matched ignoring case.
    QVTCurrencyExchangeRate *currencyExchangeRateFrom(const QString &fromCode, const QString &toCode) const;

private:
    mutable std::shared_ptr<QVTCurrencyExchangeRateIndex> m_rates;
};

// QVTReportsFeaturePackage: reports/QVTReportsFeaturePackage.h.

// The eleven features of a document's main package, in registration order.
std::vector<std::shared_ptr<QVTFeaturePackage>> qvtMakeDocumentFeaturePackages();
