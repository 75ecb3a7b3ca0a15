#pragma once

#include <QString>

class QVTFNumberFormatter;
class QVTTransactionTemplate;

// The texts a template row draws, field by field. A template without a
// schedule has no next date and no default account: those stay empty.
struct QVTTransactionTemplateRowTexts
{
    QString date;
    QString payee;
    // The amount shows in exactly one column, as a number of zero or more:
    // zero and below as a withdrawal, above zero as a deposit.
    QString withdrawal;
    QString deposit;
    QString account;
    QString type;
    QString category;
    QString memo;

    // Without a formatter an amount is its plain decimal text.
    static QVTTransactionTemplateRowTexts forTemplate(const QVTTransactionTemplate &transactionTemplate,
                                                      const QVTFNumberFormatter *formatter);
};
