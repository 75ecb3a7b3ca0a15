#pragma once

#include <QVariant>

#include <memory>

class QWidget;

// One item of a collection view: the object it represents and the view
// that shows it. Its selected state goes to the first view in its view
// tree that can show one (a widget with a writable "selected" property).
class QVTMSelectableCollectionViewItem
{
public:
    QVTMSelectableCollectionViewItem(QVariant representedObject, std::unique_ptr<QWidget> view);
    ~QVTMSelectableCollectionViewItem();
    QVTMSelectableCollectionViewItem(const QVTMSelectableCollectionViewItem &) = delete;
    QVTMSelectableCollectionViewItem &operator=(const QVTMSelectableCollectionViewItem &) = delete;

    QVariant representedObject() const { return m_representedObject; }
    QWidget *view() const { return m_view.get(); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    static bool isViewSelectable(const QWidget *view);
    // The first selectable direct child, else the first found depth first
    // in each child in turn; null when none.
    static QWidget *findSelectableSubview(const QWidget *view);

private:
    QVariant m_representedObject;
    std::unique_ptr<QWidget> m_view;
    bool m_selected = false;
};
