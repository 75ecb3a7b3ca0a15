#pragma once

namespace mirvo {

class KeyedArchiveRegistry;

// Predicates and expressions in keyed archives, under the platform's class
// names and keys, so that archives of saved searches and import rules read
// the same here and in the companion application:
//
//   NSComparisonPredicate   NSLeftExpression, NSRightExpression,
//                           NSPredicateOperator: an operator object with
//                           NSOperatorType and NSModifier, of the class of
//                           its family:
//     NSComparisonPredicateOperator (< <= > >=)  NSOptions, NSVariant
//     NSEqualityPredicateOperator (== !=)        NSOptions, NSNegate
//     NSMatchingPredicateOperator, NSLikePredicateOperator,
//     NSInPredicateOperator (IN, CONTAINS)       NSFlags
//     NSSubstringPredicateOperator               NSFlags, NSPosition
//     NSBetweenPredicateOperator
//   NSCompoundPredicate     NSCompoundPredicateType, NSSubpredicates
//   NSTruePredicate, NSFalsePredicate
//   NSConstantValueExpression  NSExpressionType 0, NSConstantValue (nil:
//                              NSConstantValueClassName $null instead)
//   NSSelfExpression           NSExpressionType 1
//   NSVariableExpression       NSExpressionType 2, NSVariable
//   NSKeyPathExpression        NSExpressionType 3, NSOperand (SELF),
//                              NSSelectorName (valueForKey: or
//                              valueForKeyPath:), NSArguments (one key-path
//                              specifier: NSExpressionType 10, NSKeyPath)
//   NSAggregateExpression      NSExpressionType 14, NSCollection
//
// Allowing "NSPredicate" when unarchiving admits every predicate class and
// what a predicate holds (its expressions, operator and constant values); a
// QVariant of a mirvo::Predicate comes out. Operator and expression types
// this process has no form for (custom selectors, functions, subqueries)
// fail with KeyedArchiveUnsupportedValue.
void registerPredicateArchiveClasses(KeyedArchiveRegistry &registry);

} // namespace mirvo
