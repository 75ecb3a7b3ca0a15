/*
 * Builds the text form of an id; key 0 with an entity gives "/p0".
 */
#include "store/ObjectID.h"

namespace mirvo {

QString ObjectID::toString() const
{
    if (!m_entity)
        return QStringLiteral("(null)");
    return m_entity->name() + (m_key < 0 ? QStringLiteral("/t%1").arg(-m_key) : QStringLiteral("/p%1").arg(m_key));
}

} // namespace mirvo
