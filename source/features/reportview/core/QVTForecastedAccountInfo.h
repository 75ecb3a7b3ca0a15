#pragma once

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One day of one forecast account, in the report currency.
struct QVTBalanceInfo
{
    QDateTime date; // the day's end; invalid for a quiet first day
    mirvo::Decimal closingBalance;
    mirvo::Decimal highBalance;
    mirvo::Decimal lowBalance;
    qint64 numberOfTransactions = 0;
};

// One line of the forecast chart: an account's days, a quiet day after the
// first being empty.
struct QVTForecastedAccountInfo
{
    QString title;
    QList<std::optional<QVTBalanceInfo>> balanceInfos;
    bool debitAccount = false;
    QString accountID;
};

// One row of the forecast summary, in the report currency.
struct QVTForecastedAccountSummaryInfo
{
    QString title;
    mirvo::Decimal startingValue;
    mirvo::Decimal highValue;
    mirvo::Decimal lowValue;
    mirvo::Decimal endingValue;
    QString accountID;
};
