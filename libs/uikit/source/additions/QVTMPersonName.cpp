/*
 * Names a card by testing its properties in order of preference; a property that holds an empty
 * string still counts as present.
 */
#include "additions/QVTMPersonName.h"

namespace QVTM_ABPerson {

std::optional<QString> qvtmFormattedCompanyFirstLastName(const QVTMPersonCard &card)
{
    if (card.organization && (card.personFlags & QVTMPersonCard::showAsCompanyFlag))
        return card.organization;
    if (card.firstName && card.lastName)
        return QStringLiteral("%1 %2").arg(*card.firstName, *card.lastName);
    if (card.firstName)
        return card.firstName;
    if (card.lastName)
        return card.lastName;
    // Reached without a first or last name, whether or not the card is flagged as a company.
    return card.organization;
}

} // namespace QVTM_ABPerson
