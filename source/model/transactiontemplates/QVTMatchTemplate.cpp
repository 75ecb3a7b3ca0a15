#include "transactiontemplates/QVTMatchTemplate.h"

#include "transactiontemplates/QVTTransactionTemplate.h"

QVTTransactionTemplate *QVTMatchTemplate::transactionTemplate() const
{
    return dynamic_cast<QVTTransactionTemplate *>(toOne(QStringLiteral("transactionTemplate")));
}

void QVTMatchTemplate::setTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
{
    setToOne(QStringLiteral("transactionTemplate"), transactionTemplate);
}
