#pragma once
// What the loan operations share: a loan's terms and its payment template
// as doc.loan and doc.loanApply answer them.

#include <QJsonObject>

class QVTLoanDetails;
class QVTTransactionTemplate;

// The doc.loan answer of a loan's terms.
QJsonObject probeDescribeLoanTerms(const QVTLoanDetails &loan);
