#pragma once

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QVTAccountsPackage;
class QVTNewAccountInvestmentPositionFixup;
class QVTPrimaryAccount;

// One position an institution reported for a downloaded investment account.
struct QVTInvestmentPositionInfo
{
    std::optional<mirvo::Decimal> numberOfShares;
    QDateTime priceAsOf;
    QString securityName;
    QString securitySymbol;
    std::optional<mirvo::Decimal> marketValue;
};

// What the steps of one new-account run share: the account being built in
// the scratch-pad package, the document's OFX client id, and what a
// download or a statement file brought for the later steps.
class QVTNewAccountSetupInfo
{
public:
    QVTPrimaryAccount *scratchPadAccount = nullptr; // owned by the scratch package's context
    std::shared_ptr<QVTAccountsPackage> scratchPadAccountsPackage;
    QVTAccountsPackage *accountsPackage = nullptr; // the document's
    QString clientOFXUID;

    QList<QVTInvestmentPositionInfo> investmentPositions;
    // Positions whose shares the account's transactions do not explain.
    QList<std::shared_ptr<QVTNewAccountInvestmentPositionFixup>> investmentPositionFixups;
    QVariantList importDictionaries;
    std::optional<mirvo::Decimal> accountBalance;
    QDateTime accountBalanceDate;

    void setInvestmentPositions(const QList<QVTInvestmentPositionInfo> &positions) { investmentPositions = positions; }
    void setImportDictionaries(const QVariantList &dictionaries) { importDictionaries = dictionaries; }
    void setAccountBalance(const std::optional<mirvo::Decimal> &balance) { accountBalance = balance; }
};
