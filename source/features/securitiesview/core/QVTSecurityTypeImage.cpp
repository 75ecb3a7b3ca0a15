/*
 * Maps a security type code to an image name, with some codes sharing a picture.
 */
#include "QVTSecurityTypeImage.h"

QString QVTSecurityTypeImage::imageName(qint32 securityType)
{
    switch (securityType) {
    case 1:
        return QStringLiteral("stock_security.png");
    case 2:
        return QStringLiteral("cd_security.png");
    case 3:
        return QStringLiteral("bond_security.png");
    case 4:
    case 6:
        return QStringLiteral("mutual_fund_security.png");
    case 5:
    case 11:
        return QStringLiteral("other_security.png");
    case 7:
    case 10:
        return QStringLiteral("index_security.png");
    case 8:
        return QStringLiteral("precious_metal_security.png");
    case 9:
        return QStringLiteral("commodity_security.png");
    // Any other code, zero and negative ones included, gives an empty name, so callers have to be
    // ready for no picture.
    default:
        return {};
    }
}
