#pragma once

// The keys of the import dictionaries every reader writes and the insertion
// reads. Nothing in a dictionary refers to a stored object: accounts,
// categories, securities and transaction types travel as names. Amounts are
// signed from the importing account's side. A consumer treats a missing key
// as absent and ignores keys it does not know.

#include <QString>

namespace QVTImportKey {

// Register dictionary: one account section of a file.
inline const QString transactions = QStringLiteral("transactions");
inline const QString registerType = QStringLiteral("registerType");
inline const QString name = QStringLiteral("name");
inline const QString balance = QStringLiteral("balance");

// Transaction dictionary.
inline const QString date = QStringLiteral("date");
inline const QString payee = QStringLiteral("payee");
inline const QString memo = QStringLiteral("memo");
inline const QString amount = QStringLiteral("amount");
inline const QString category = QStringLiteral("category");
inline const QString checkNumber = QStringLiteral("checkNumber");
inline const QString transactionTypeName = QStringLiteral("transactionTypeName");
inline const QString splits = QStringLiteral("splits");
inline const QString securityName = QStringLiteral("securityName");
inline const QString symbol = QStringLiteral("symbol");
inline const QString numberOfShares = QStringLiteral("numberOfShares");
inline const QString price = QStringLiteral("price");
inline const QString commission = QStringLiteral("commission");
inline const QString calculateStockSplitQuantity = QStringLiteral("calculateStockSplitQuantity");
inline const QString OFXReinvestment = QStringLiteral("OFXReinvestment");
inline const QString importSecurityDistributionType = QStringLiteral("importSecurityDistributionType");
inline const QString securityDistribution = QStringLiteral("securityDistribution");
inline const QString import = QStringLiteral("import");
// The `category` (or a split's) names an account: the file wrote it as a
// transfer ("[Savings]"). Such a name never becomes a category.
inline const QString categoryIsTransfer = QStringLiteral("categoryIsTransfer");
// The account type of that account when the file holds it (its section kind
// tells it); a transfer to an account the file does not hold has none.
inline const QString transferAccountType = QStringLiteral("transferAccountType");

// Split dictionary (also `amount`, `category` and `memo`).
inline const QString transferInfo = QStringLiteral("transferInfo");
inline const QString transfer = QStringLiteral("transfer");
inline const QString isSplit = QStringLiteral("isSplit");

} // namespace QVTImportKey

// The QIF section kinds a register dictionary's `registerType` names.
enum class QVTImportRegisterType : int {
    Bank = 0,
    CreditCard = 1,
    Categories = 2,
    Prices = 3,
    Investment = 4,
    OtherLiability = 6,
    OtherAsset = 7,
    Cash = 8,
    Securities = 9,
};
