#pragma once

#include "QVTNewAccountInvestmentPositionFixup.h"
#include "QVTNewAccountSetupInfo.h"

#include <QList>
#include <QString>

#include <memory>

class QVTPrimaryAccount;

// Downloaded positions against what the account's transactions hold.
namespace QVTNewAccountPositions {

// One fix-up per position whose shares the account's holdings of the same
// security (by symbol, else by name) do not explain, in the positions'
// order. A position's security is found by symbol, else by name, else made.
QList<std::shared_ptr<QVTNewAccountInvestmentPositionFixup>>
mergeInvestmentPositions(const QList<QVTInvestmentPositionInfo> &positions, QVTPrimaryAccount *account);

// "*** Current Positions ***." and, per fix-up, its security and what is
// held of it and worth.
QString investmentPositionsReportString(const QVTNewAccountSetupInfo &info);

} // namespace QVTNewAccountPositions
