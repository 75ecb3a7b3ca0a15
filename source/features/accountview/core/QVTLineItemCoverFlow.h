#pragma once

#include <QString>

class QVTLineItem;

// What the cover flow adds to a line item: the picture of the category on
// the other side of its transaction, as a file of the document package.
namespace QVTLineItemCoverFlow {

// The other side is the only other line item's account, else the account
// of the other line item that takes the most money (the smallest negative
// amount, the first of equal ones). A category with an image id answers
// that file in the package's "CategoryImages" group (the group is not
// made); anything else answers a null string.
QString displayImagePath(const QVTLineItem &lineItem);

// Adds "displayImagePath" to the keys valueForKey answers. Safe to call
// from any thread, any number of times.
void registerCoverFlowKeys();

} // namespace QVTLineItemCoverFlow
