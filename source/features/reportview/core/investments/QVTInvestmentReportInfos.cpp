/*
 * Derives price changes and gain fractions from a holding's amounts, guarding each division
 * against a zero divisor.
 */
#include "QVTInvestmentReportInfos.h"

#include "base/QVTFNSDecimalNumber_Utils.h"

using mirvo::Decimal;

Decimal QVTReportSecurityInfo::priceChange() const
{
    if (!previousPrice)
        return Decimal();
    // An absent current price counts as zero, so a previous price of 50 gives a change of -50.
    return price.value_or(Decimal()) - *previousPrice;
}

Decimal QVTReportSecurityInfo::percentPriceChange() const
{
    if (!previousPrice || previousPrice->isZero())
        return Decimal();
    return qvtfDecimalNumberByDividingBy(priceChange(), *previousPrice);
}

double QVTReportSecurityInfo::fractionalGainFor(const Decimal &shortGain, const Decimal &longGain,
                                                const Decimal &costBasis)
{
    if (costBasis.isZero())
        return 0.0;
    // A gain of -20 on a basis of -100 divides to 0.2 and is turned into -0.2.
    const Decimal gain = shortGain + longGain;
    float fraction = float(qvtfDecimalNumberByDividingBy(gain, costBasis).toDouble());
    // A negative basis would turn a loss into a gain.
    if (fraction > 0 && gain.isNegative())
        fraction = -fraction;
    return double(fraction);
}
