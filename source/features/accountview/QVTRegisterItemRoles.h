#pragma once

#include <QMetaType>
#include <Qt>

class QVTLineItem;

// What the register's model answers beyond the display roles, for its row
// and tick cells.
namespace QVTRegisterItemRoles {

enum Role {
    // The row's line item, a QVTLineItem *.
    LineItemRole = Qt::UserRole + 1,
    // Whether the row is ticked in the selection column, a bool.
    TickedRole = Qt::UserRole + 2,
};

} // namespace QVTRegisterItemRoles
