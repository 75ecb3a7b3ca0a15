#pragma once

#include "core/Error.h"

#include <QString>

class QVTAccount;
class QVTSecurity;
class QVTTransaction;
class QVTTransactionType;
class QVTCurrency;

inline constexpr auto kQVTAccountModelErrorsDomain = "QVTAccountModelErrorsDomain";
inline constexpr auto QVTAccountModelErrorsDomain = kQVTAccountModelErrorsDomain;
inline constexpr auto kQVTAccountModelErrorsAccountKey = "QVTAccountModelErrorsAccountKey";
inline constexpr auto kQVTAccountModelErrorsParentAccountKey = "AccountModelErrorsParentAccountKey";
inline constexpr auto kQVTAccountModelErrorsSecurityKey = "QVTAccountModelErrorsSecurityKey";

// Consistency failures of the model itself: bare codes, no texts.
inline constexpr auto kQVTInternalErrorDomain = "QVT Internal Error Domain";

enum QVTInternalErrorCode {
    QVTInternalErrorIntermediateCategory = 1002,
    QVTInternalErrorLoanDetailsAccountType = 1003,
    QVTInternalErrorPricePerShare = 1004,
    QVTInternalErrorShares = 1005,
    QVTInternalErrorCommission = 1006,
    QVTInternalErrorExchangeRateNotOne = 1007,
    QVTInternalErrorExchangeRateNotPositive = 1008,
    QVTInternalErrorAccountAmountInconsistent = 1009,
    QVTInternalErrorAccountAmountMissing = 1010,
    QVTInternalErrorTransactionAmountMissing = 1011,
    QVTInternalErrorAmountSigns = 1012,
    QVTInternalErrorCurrencyNameUsed = 1013,
    QVTInternalErrorCurrencyNameEmpty = 1014,
    QVTInternalErrorCurrencyCodeUsed = 1015,
    QVTInternalErrorCurrencyCodeEmpty = 1016,
};

mirvo::Error qvtMakeInternalError(int code);

// The localized text of the English key (main string table, empty default):
// an untranslated text shows in English.
QString qvtLocalizedString(const QString &english);

// Errors the user can act on, ready to show.
mirvo::Error qvtMakeErrorInvaidParentAccount(const QVTAccount *parent, const QVTAccount *account);
mirvo::Error qvtMakeErrorNonUniqueAccountName(const QString &name, const QVTAccount *account, bool global);
mirvo::Error qvtMakeErrorInvalidAccountName(const QString &name, const QVTAccount *account);
mirvo::Error qvtMakeErrorEmptyAccountName(const QString &name, const QVTAccount *account);
mirvo::Error qvtMakeErrorNilDateForTransaction(const QVTTransaction *transaction);
// `accountTypeDisplayName` is the source account's type name, or empty for a category.
mirvo::Error qvtMakeErrorSecurityAccountMismatch(const QVTSecurity *security, const QVTAccount *account,
                                                 const QString &accountTypeDisplayName);
mirvo::Error qvtMakeErrorSecurityTransactionTypeMismatch(const QVTSecurity *security,
                                                         const QVTTransactionType *transactionType);
mirvo::Error qvtMakeErrorSecurityCurrencyMismatch(const QVTSecurity *security, const QVTCurrency *currency);
mirvo::Error qvtMakeErrorCantDeleteSecurity(const QVTSecurity *security);
mirvo::Error qvtMakeErrorInvalidSecuritySymbol(const QString &symbol, const QVTSecurity *security);
// The reason names the folder by its file-system path.
mirvo::Error qvtMakeErrorInvalidPasswordForPackageAtURL(const QString &packagePath);
