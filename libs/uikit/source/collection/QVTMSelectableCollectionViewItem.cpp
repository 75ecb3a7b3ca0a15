/*
 * Pairs an object with the widget that shows it and passes the selected state on through Qt's
 * property system, so the widget needs no particular base class. The receiving widget is searched
 * for again at each change, the item's own view first.
 */
#include "collection/QVTMSelectableCollectionViewItem.h"

#include <QMetaProperty>
#include <QWidget>

QVTMSelectableCollectionViewItem::QVTMSelectableCollectionViewItem(QVariant representedObject,
                                                                   std::unique_ptr<QWidget> view)
    : m_representedObject(std::move(representedObject))
    , m_view(std::move(view))
{
}

QVTMSelectableCollectionViewItem::~QVTMSelectableCollectionViewItem() = default;

void QVTMSelectableCollectionViewItem::setSelected(bool selected)
{
    m_selected = selected;
    // The state is already stored, so isSelected() answers correctly even for an item without a
    // view.
    if (!m_view)
        return;
    QWidget *target = isViewSelectable(m_view.get()) ? m_view.get() : findSelectableSubview(m_view.get());
    if (target)
        target->setProperty("selected", selected);
}

bool QVTMSelectableCollectionViewItem::isViewSelectable(const QWidget *view)
{
    if (!view)
        return false;
    const QMetaObject *meta = view->metaObject();
    const int index = meta->indexOfProperty("selected");
    return index >= 0 && meta->property(index).isWritable();
}

QWidget *QVTMSelectableCollectionViewItem::findSelectableSubview(const QWidget *view)
{
    if (!view)
        return nullptr;
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Siblings are all tested before any is descended into: a selectable second child wins over a
    // selectable grandchild under the first.
    for (QWidget *child : children) {
        if (isViewSelectable(child))
            return child;
    }
    for (QWidget *child : children) {
        if (QWidget *found = findSelectableSubview(child))
            return found;
    }
    return nullptr;
}
