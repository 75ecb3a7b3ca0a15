#include "base/QVTFPredicateUtilities.h"

mirvo::Predicate qvtfStringEqualsPredicateWithKey(const QString &keyPath, bool caseInsensitive,
                                                  bool diacriticInsensitive, const QVariant &value)
{
    // Every caller gets the same options: the flags were never consulted, and
    // rules stored with this form must keep matching.
    Q_UNUSED(caseInsensitive);
    Q_UNUSED(diacriticInsensitive);
    return mirvo::Predicate::comparison(mirvo::Expression::keyPath(keyPath), mirvo::Expression::constant(value),
                                        mirvo::PredicateOperator::EqualTo, mirvo::ComparisonModifier::Direct,
                                        kQVTFStringEqualsPredicateOptions);
}
