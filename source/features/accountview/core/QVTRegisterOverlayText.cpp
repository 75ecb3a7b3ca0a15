/*
 * Picks and formats one value of a line item according to the number of the sort order. A switch
 * maps the order to a field; dates, money and share counts then go through formatters set up once
 * in the constructor, while other fields give their text directly. A value that is missing, or
 * whose transaction, account or security is missing, gives an empty text instead of a placeholder.
 * The overlay's width comes separately from the sort order table, so a change to what an order
 * shows may need a change there too.
 */
#include "QVTRegisterOverlayText.h"

#include "QVTRegisterSortOrders.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFNumberFormatter.h"

using mirvo::Decimal;

// The currency formatter is kept as a plain pointer and not owned: when given, it must outlive
// this object.
QVTRegisterOverlayText::QVTRegisterOverlayText(const mirvo::Locale &locale, const QTimeZone &timeZone,
                                               const QVTFNumberFormatter *currencyFormatter)
    : m_dateFormatter(locale), m_sharesFormatter(mirvo::NumberFormatter::Style::Decimal, locale),
      m_currencyFormatter(currencyFormatter)
{
    m_dateFormatter.setDateStyle(mirvo::DateFormatter::Style::Short);
    m_dateFormatter.setTimeStyle(mirvo::DateFormatter::Style::None);
    // The zone decides which day is shown, as the time is left out: 23:30 UTC on the 4th reads as
    // the 5th one hour further east.
    m_dateFormatter.setTimeZone(timeZone);
    m_sharesFormatter.setMinimumFractionDigits(3);
}

int QVTRegisterOverlayText::overlayWidth(int sortOrder)
{
    const QVTRegisterSortOrder *order = QVTRegisterSortOrders::order(sortOrder);
    // A number outside the table falls back to the narrow width, which suits the date that
    // textForLineItem() shows for it.
    return order ? order->overlayWidth : 160;
}

QString QVTRegisterOverlayText::date(const QVTLineItem &lineItem) const
{
    const QVTTransaction *transaction = lineItem.transaction();
    return transaction && transaction->date().isValid() ? m_dateFormatter.format(transaction->date()) : QString();
}

// The formatter given to the constructor wins over the line item's own currency; without either,
// the plain decimal text is used. A missing amount gives an empty text, whereas zero is still
// formatted.
QString QVTRegisterOverlayText::money(const QVTLineItem &lineItem, const std::optional<Decimal> &amount) const
{
    if (!amount)
        return QString();
    if (m_currencyFormatter)
        return m_currencyFormatter->stringFromNumber(*amount);
    if (const QVTCurrency *currency = lineItem.accountCurrency())
        return currency->currencyFormatter().stringFromNumber(*amount);
    return amount->toString();
}

QString QVTRegisterOverlayText::textForLineItem(const QVTLineItem &lineItem, int sortOrder) const
{
    const QVTTransaction *transaction = lineItem.transaction();
    switch (sortOrder) {
    case 1:
        return transaction ? transaction->title() : QString();
    case 2:
    case 3:
    case 11:
        return money(lineItem, lineItem.accountAmount());
    case 4: {
        // One other side names its account, two or more give the word for splits, and none gives
        // an empty text. The size is tested before first(), which must not be called on an empty
        // list.
        const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
        if (others.size() == 1) {
            const QVTAccount *account = others.first()->account();
            return account ? account->fullyQualifiedDisplayName() : QString();
        }
        return others.isEmpty() ? QString() : qvtLocalizedString(QStringLiteral("Splits"));
    }
    case 5: {
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        return type ? type->localizedName() : QString();
    }
    case 6: {
        const std::optional<qint64> number = transaction ? transaction->checkNumber() : std::nullopt;
        // The whole number, also beyond 32 bits.
        return number ? QString::number(*number) : QString();
    }
    case 7:
        // States other than 1 and 2 read as uncleared, so this case always yields a text.
        switch (lineItem.reconciledState()) {
        case 1:
            return qvtLocalizedString(QStringLiteral("Cleared"));
        case 2:
            return qvtLocalizedString(QStringLiteral("Reconciled"));
        default:
            return qvtLocalizedString(QStringLiteral("Uncleared"));
        }
    case 8:
        return transaction ? transaction->note() : QString();
    case 9:
        return money(lineItem, lineItem.runningBalance());
    case 12: {
        const QVTSecurity *security = lineItem.security();
        return security ? security->displayNameLong() : QString();
    }
    case 13:
        return money(lineItem, lineItem.securityPricePerShare());
    case 14:
        return money(lineItem, lineItem.securityCommission());
    case 15:
    case 16: {
        const std::optional<Decimal> shares = lineItem.securityShares();
        return shares ? m_sharesFormatter.stringFromNumber(*shares) : QString();
    }
    default:
        // Orders 0, 10, 17, 18 and every order outside the table.
        return date(lineItem);
    }
}
