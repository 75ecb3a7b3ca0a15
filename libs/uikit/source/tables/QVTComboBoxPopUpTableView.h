#pragma once

#include "views/QVTMTableView.h"

#include <QPointer>

#include <QMenu>
class QVTComboBoxPopupEditing;

// A table whose combo-box cells store the entry highlighted in their open
// pop-up list when the edit ends with Return or Tab.
class QVTComboBoxPopUpTableView : public QVTMTableView
{
    Q_OBJECT

public:
    explicit QVTComboBoxPopUpTableView(QWidget *parent = nullptr);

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
