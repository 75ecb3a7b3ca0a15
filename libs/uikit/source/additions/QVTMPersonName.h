#pragma once

#include <QString>

#include <optional>

// A contact card as the kit needs it to name a person or a company. A
// property without a value is absent.
struct QVTMPersonCard
{
    // The card shows as a company.
    static constexpr int showAsCompanyFlag = 0x1;

    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> organization;
    int personFlags = 0;
};

namespace QVTM_ABPerson {

// The company when the card shows as one and names it; else "first last",
// the first name, the last name or the company, whichever the card has
// first; no value when it has none of them.
std::optional<QString> qvtmFormattedCompanyFirstLastName(const QVTMPersonCard &card);

} // namespace QVTM_ABPerson
