#pragma once

#include "controls/ActionButton.h"

// The small button in a table's corner; it shows its mini menu when one is
// connected and its own menu otherwise.
class CornerViewPopupButton : public ActionButton
{
    Q_OBJECT

public:
    using ActionButton::ActionButton;

    void setMiniMenu(QMenu *menu) { m_miniMenu = menu; }
    QMenu *miniMenu() const { return m_miniMenu; }

protected:
    QMenu *menuToShow() const override;

private:
    QPointer<QMenu> m_miniMenu;
};
