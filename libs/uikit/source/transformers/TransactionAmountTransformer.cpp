/*
 * Writes each value to the log at info level, then returns that same value, whatever its type.
 */
#include "transformers/TransactionAmountTransformer.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(qvtmTransactionAmountTransformerLog, "mirvo.kit.transformers")

QVariant TransactionAmountTransformer::transformedValue(const QVariant &value) const
{
    qCInfo(qvtmTransactionAmountTransformerLog) << "TransactionAmountTransformer" << value;
    return value;
}
