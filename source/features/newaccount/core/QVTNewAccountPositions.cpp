/*
 * Compares the share counts an institution reported with those in the account's portfolio and
 * keeps the differences as fix-ups. mergeInvestmentPositions() resolves each position to a
 * security of the account's package, creating one where the lookups find nothing, and subtracts
 * the shares held. investmentPositionsReportString() turns the fix-ups kept in the set-up
 * information into text for the user.
 */
#include "QVTNewAccountPositions.h"

#include "locale/NumberFormatter.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "portfolio/QVTPortfolioSecurityItem.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "base/QVTFNumberFormatter.h"

using mirvo::Decimal;

namespace QVTNewAccountPositions {

namespace {

// Two empty texts do not match; otherwise a position without a name would claim the holdings of
// unnamed securities. Case is ignored, so "abc" matches "ABC".
bool sameText(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<std::shared_ptr<QVTNewAccountInvestmentPositionFixup>>
mergeInvestmentPositions(const QList<QVTInvestmentPositionInfo> &positions, QVTPrimaryAccount *account)
{
    QList<std::shared_ptr<QVTNewAccountInvestmentPositionFixup>> fixups;
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    if (!package)
        return fixups;
    account->settleBalances();
    QVTAccountPortfolio portfolio(account);
    portfolio.loadData();
    // Taken once, so holdings are counted up to the same moment for all positions.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QVTInvestmentPositionInfo &position : positions) {
        QVTSecurity *security = position.securitySymbol.isEmpty() ? nullptr : package->securityWithSymbol(position.securitySymbol);
        if (!security && !position.securityName.isEmpty())
            security = package->securityWithName(position.securityName);
        // A security made here stays in the package even if the position ends up needing no
        // fix-up.
        if (!security)
            security = package->insertNewSecurity(position.securityName, position.securitySymbol, account->currency(), nullptr);
        // Stops a debug build; where asserts are compiled out, the check below skips the position
        // instead.
        Q_ASSERT_X(security, "source/features/newaccount/QVTNewAccountTransactionsViewController",
                   "couldn't find or create security");
        if (!security)
            continue;
        auto fixup = std::make_shared<QVTNewAccountInvestmentPositionFixup>();
        fixup->security = security;
        fixup->marketValue = position.marketValue;
        // A missing count is taken as zero, so holdings of 5 would leave -5.
        fixup->numberOfSharesToFix = position.numberOfShares.value_or(Decimal(0));
        for (QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
            QVTSecurity *held = item->security();
            if (!held)
                continue;
            // A position with a symbol is compared by symbol alone, apart from identity; the name
            // counts only without one. The loop goes on after a match, so several holdings add up:
            // 10 reported against 4 and 3.5 held leaves 2.5.
            const bool same = held == security
                || (!position.securitySymbol.isEmpty() ? sameText(held->symbol(), position.securitySymbol)
                                                       : sameText(held->name(), position.securityName));
            if (same)
                fixup->numberOfSharesToFix = fixup->numberOfSharesToFix - item->numberOfSharesOnDate(now, false);
        }
        // Exact agreement yields no fix-up, while a negative difference is kept: 10 reported
        // against 12 held gives -2.
        if (!fixup->numberOfSharesToFix.isZero())
            fixups.append(fixup);
    }
    return fixups;
}

QString investmentPositionsReportString(const QVTNewAccountSetupInfo &info)
{
    QString report = qvtLocalizedString(QStringLiteral("*** Current Positions ***.")) + QStringLiteral("\n\n");
    // Shares keep their fraction: 2.5 shares are not 2 or 3.
    mirvo::NumberFormatter plain;
    plain.setMaximumFractionDigits(10);
    QVTCurrency *currency = info.scratchPadAccount ? info.scratchPadAccount->currency() : nullptr;
    for (const auto &fixup : info.investmentPositionFixups) {
        const QString shares = plain.stringFromNumber(fixup->numberOfSharesToFix);
        // Only exactly 1 takes the singular; 0.5 and -1 take "shares".
        const QString unit = fixup->numberOfSharesToFix == Decimal(1) ? qvtLocalizedString(QStringLiteral("share"))
                                                                      : qvtLocalizedString(QStringLiteral("shares"));
        // A position without a market value is printed as worth zero.
        const Decimal value = fixup->marketValue.value_or(Decimal(0));
        const QString worth = currency ? currency->currencyFormatter().stringFromNumber(value) : value.toString();
        report += (fixup->security ? fixup->security->displaySymbolAndName() : QString()) + QStringLiteral("\n");
        // The three texts go in with one call, which replaces the markers in a single pass, so a
        // percent sign inside one of them is not taken for a marker.
        report += qvtLocalizedString(QStringLiteral("You hold %1 %2 worth %3.")).arg(shares, unit, worth);
        report += QStringLiteral("\n\n");
    }
    return report;
}

} // namespace QVTNewAccountPositions
