#pragma once

#include "locale/NumberFormatter.h"

// A percent formatter that forgives a missing "%": "25" reads as 25%, 0.25.
class QVTFPercentNumberFormatter : public mirvo::NumberFormatter
{
public:
    QVTFPercentNumberFormatter();

    // When the text cannot be read as it is and holds no "%", it is read
    // again with "%" appended; that second reading writes neither the
    // caller's range nor its error.
    bool getObjectValue(std::optional<mirvo::Decimal> *value, const QString &text, mirvo::TextRange *range,
                        mirvo::Error *error) const override;
};
