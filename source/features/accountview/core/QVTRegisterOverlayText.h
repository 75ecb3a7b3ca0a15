#pragma once

#include "locale/DateFormatter.h"
#include "locale/NumberFormatter.h"

#include <QString>

class QVTLineItem;
class QVTFNumberFormatter;

// The text the register's scroll overlay shows for the first visible row:
// that row's value of the field the register sorts by. Dates in the short
// date style, money in the register account's currency format, share counts
// with at least three fraction digits.
class QVTRegisterOverlayText
{
public:
    // `currencyFormatter`: the format of the register's account currency;
    // null takes each line item's own account currency.
    explicit QVTRegisterOverlayText(const mirvo::Locale &locale, const QTimeZone &timeZone,
                                    const QVTFNumberFormatter *currencyFormatter = nullptr);

    QString textForLineItem(const QVTLineItem &lineItem, int sortOrder) const;
    // 400 for the orders whose overlay shows text, 160 for the others.
    static int overlayWidth(int sortOrder);

private:
    QString date(const QVTLineItem &lineItem) const;
    QString money(const QVTLineItem &lineItem, const std::optional<mirvo::Decimal> &amount) const;

    mirvo::DateFormatter m_dateFormatter;
    mirvo::NumberFormatter m_sharesFormatter;
    const QVTFNumberFormatter *m_currencyFormatter;
};
