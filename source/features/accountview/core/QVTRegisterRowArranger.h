#pragma once

#include "store/FetchRequest.h"

#include <QList>

class QVTLineItem;

namespace QVTRegisterRowArranger {

// The line items in the order of the sort descriptors, as the register's
// array controller arranges its rows: keys compare by their default order
// (a missing value before every value, texts by code points, numbers by
// value, dates by instant; the store's own sort rules), each descriptor in
// its own direction, ties keeping the given order. Each row's keys are read
// once, not once per comparison.
QList<QVTLineItem *> arrangedLineItems(const QList<QVTLineItem *> &lineItems,
                                       const QList<mirvo::SortDescriptor> &sortDescriptors);

} // namespace QVTRegisterRowArranger
