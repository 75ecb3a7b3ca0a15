#pragma once

#include "views/QVTMOutlineView.h"

#include <QPointer>

#include <QMenu>
class QVTComboBoxPopupEditing;

// An outline whose combo-box cells store the entry highlighted in their open
// pop-up list when the edit ends with Return or Tab.
class QVTComboBoxPopUpOutlineView : public QVTMOutlineView
{
    Q_OBJECT

public:
    explicit QVTComboBoxPopUpOutlineView(QWidget *parent = nullptr);

    bool extractValueFromComboBoxPopupList();
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QVTComboBoxPopupEditing *m_popupEditing;
    QPointer<QMenu> m_menu;
};
