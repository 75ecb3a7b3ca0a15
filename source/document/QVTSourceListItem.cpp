/*
 * Works out on demand whether a row's account is a group and where the row stands among its
 * siblings.
 */
#include "QVTSourceListItem.h"

#include "primary/QVTGroupAccount.h"

bool QVTSourceListItem::isGroup() const
{
    return dynamic_cast<QVTGroupAccount *>(account) != nullptr;
}

int QVTSourceListItem::row() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    // The parent does not hold this item among its children.
    return -1;
}
