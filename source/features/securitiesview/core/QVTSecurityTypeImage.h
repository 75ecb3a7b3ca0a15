#pragma once

#include <QString>

// The picture of a security type, by image name: stocks, CDs, bonds, funds
// (mutual and money market), other securities and stock options, indexes
// and ETFs, precious metals and commodities; none for any other code.
namespace QVTSecurityTypeImage {

QString imageName(qint32 securityType);

} // namespace QVTSecurityTypeImage
