/*
 * Prefers the mini menu while it exists; ActionButton's press handler opens whichever menu is
 * returned.
 */
#include "controls/CornerViewPopupButton.h"

#include <QMenu>

QMenu *CornerViewPopupButton::menuToShow() const
{
    return m_miniMenu ? m_miniMenu.data() : ActionButton::menuToShow();
}
