#pragma once

#include "primary/QVTModelObject.h"

class QVTTransactionTemplate;

// What makes a template apply somewhere: a schedule, an import rule or a
// memorized payee. The base entity is abstract; only its kinds are stored.
class QVTMatchTemplate : public QVTModelObject
{
public:
    QVTTransactionTemplate *transactionTemplate() const;
    // Both sides of the link change; null unlinks.
    void setTransactionTemplate(QVTTransactionTemplate *transactionTemplate);
};
