/*
 * Turns one security into a table of the accounts that hold it. setSecurity takes a snapshot: it
 * builds a portfolio for each suitable account, copies shares, cost basis and latest price into a
 * Holding, and drops accounts left with no shares. Derived amounts are not stored; Holding
 * computes them when data() asks, and an amount that cannot be worked out travels as an empty
 * optional until it shows as a blank cell. The copied figures stay as they were until setSecurity
 * is called again.
 */
#include "QVTPortfolioTableModel.h"

#include "base/QVTFNumberFormatter.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"
#include "tables/QVTPersistentColumns.h"
#include "transformers/QVTValueTransformer.h"

#include <QLocale>

using mirvo::Decimal;

std::optional<Decimal> QVTPortfolioTableModel::Holding::value() const
{
    // No price means the worth is unknown, not zero; gainOrLoss and its percentage then stay empty
    // as well.
    if (!price)
        return std::nullopt;
    return shares.multiply(*price, QVTCurrency::decimalBehavior());
}

std::optional<Decimal> QVTPortfolioTableModel::Holding::costBasisPerShare() const
{
    // Guards the division. setSecurity skips accounts with zero shares, but a default Holding has
    // no such promise.
    if (shares.isZero())
        return std::nullopt;
    return costBasis.divide(shares, QVTCurrency::decimalBehavior());
}

std::optional<Decimal> QVTPortfolioTableModel::Holding::gainOrLoss() const
{
    const std::optional<Decimal> worth = value();
    if (!worth)
        return std::nullopt;
    return worth->subtract(costBasis, QVTCurrency::decimalBehavior());
}

std::optional<Decimal> QVTPortfolioTableModel::Holding::gainOrLossPercentage() const
{
    const std::optional<Decimal> gain = gainOrLoss();
    if (!gain || costBasis.isZero())
        return std::nullopt;
    // A cost of 300 and a value of 325 give a gain of 25: 25 times 100 divided by 300 is 8.333...,
    // rounded to 8.33. A loss comes out negative.
    return gain->multiply(Decimal(100)).divide(costBasis).rounded(2, mirvo::RoundingMode::Plain);
}

void QVTPortfolioTableModel::setSecurity(QVTAccountsPackage *package, QVTSecurity *security)
{
    // The reset encloses the whole rebuild, so a null package or security simply leaves an empty
    // table.
    beginResetModel();
    m_security = security;
    m_holdings.clear();
    if (package && security) {
        const QList<QVTSecurityPrice *> prices = security->orderedSecurityPrices();
        // Takes the last entry as the latest, so it relies on orderedSecurityPrices running from
        // old to new.
        const QVTSecurityPrice *latest = prices.isEmpty() ? nullptr : prices.last();
        for (QVTPrimaryAccount *account : package->orderedAllSourceAccounts()) {
            if (!account->supportsSecurityLineItems())
                continue;
            QVTAccountPortfolio portfolio(account);
            portfolio.loadData();
            const QVTPortfolioSecurityItem *item = portfolio.securityItemForSecutiry(security);
            if (!item)
                continue;
            Holding holding;
            holding.account = account;
            holding.shares = item->numberOfSharesOnDate(std::nullopt, true);
            if (holding.shares.isZero())
                continue;
            // The lots book what the shares cost as money paid out; the
            // table shows it as the positive amount the holding cost.
            holding.costBasis = item->costBasisOnDate(std::nullopt, true);
            // A booked cost of -1500 becomes 1500, so a value of 1800 gives a gain of 300; left
            // negative, the subtraction in gainOrLoss would give 3300.
            if (holding.costBasis < Decimal(0))
                holding.costBasis = -holding.costBasis;
            // A security without prices still gets its row: shares and cost show, while price,
            // value, gain and date stay blank.
            if (latest) {
                holding.price = latest->closingPrice();
                holding.priceDate = latest->date();
            }
            m_holdings.append(holding);
        }
    }
    endResetModel();
}

int QVTPortfolioTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_holdings.size());
}

int QVTPortfolioTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QString money(const QVTPrimaryAccount *account, const std::optional<Decimal> &amount)
{
    if (!amount)
        return QString();
    // Without a currency there is no formatter, so the plain decimal text is shown instead.
    QVTCurrency *currency = account ? account->currency() : nullptr;
    return currency ? currency->currencyFormatter().stringFromNumber(*amount) : amount->toString();
}

QColor gainColour(const std::optional<Decimal> &gain)
{
    static const QVTValueTransformer *colours =
        QVTValueTransformer::valueTransformerForName(QStringLiteral("RedGreenAmountColorTransformer"));
    if (!gain || !colours)
        return {};
    return colours->transformedValue(QVariant::fromValue(*gain)).value<QColor>();
}

} // namespace

QVariant QVTPortfolioTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_holdings.size())
        return {};
    const Holding &h = m_holdings.at(index.row());
    if (role == Qt::ForegroundRole) {
        // The percentage takes its colour from the gain itself, so both cells of a row agree.
        if (index.column() == GainOrLossColumn || index.column() == GainOrLossPercentageColumn) {
            const QColor colour = gainColour(h.gainOrLoss());
            // An invalid colour becomes an empty variant, so the view falls back to its own text
            // colour.
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == AccountColumn || index.column() == NotesColumn
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case AccountColumn: return h.account ? h.account->name() : QString();
    case SharesColumn: return h.shares.toString();
    case PriceColumn: return money(h.account, h.price);
    case ValueColumn: return money(h.account, h.value());
    case CostBasisColumn: return money(h.account, h.costBasis);
    case CostBasisPerShareColumn: return money(h.account, h.costBasisPerShare());
    case GainOrLossColumn: return money(h.account, h.gainOrLoss());
    case GainOrLossPercentageColumn: {
        const std::optional<Decimal> percent = h.gainOrLossPercentage();
        return percent ? percent->toString() + QStringLiteral(" %") : QString();
    }
    case DateColumn: return h.priceDate.isValid() ? QLocale().toString(h.priceDate.date(), QLocale::ShortFormat) : QString();
    // The note belongs to the security, not the holding, so each row shows the same text.
    case NotesColumn: return m_security ? m_security->note() : QString();
    case ColumnCount: break;
    }
    return {};
}

QVariant QVTPortfolioTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section check also keeps the index inside the two arrays below, whose ten entries must
    // follow the order of the Column enum, from AccountColumn at 0 to NotesColumn at 9.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // Identifiers the table keeps its columns by across launches.
    static const char *const identifiers[] = {"account", "numberOfShares", "price", "marketValue", "costBasis",
                                              "costBasisPerShare", "gainOrLoss", "gainOrLossPercentage", "date", "notes"};
    static const char *const titles[] = {"Account", "Shares", "Price", "Value", "Cost Basis",
                                         "Cost per Share", "Gain/Loss", "Gain/Loss %", "Price Date", "Notes"};
    if (role == kQVTColumnIdentifierRole)
        return QString::fromLatin1(identifiers[section]);
    if (role == Qt::DisplayRole)
        return qvtLocalizedString(QString::fromLatin1(titles[section]));
    return {};
}
