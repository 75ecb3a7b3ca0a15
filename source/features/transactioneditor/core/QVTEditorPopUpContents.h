#pragma once

#include <QList>
#include <QString>

namespace mirvo {
class ManagedObject;
}

// One entry of an editor pop-up: its title, its tag and the object it
// stands for (a transaction type, a currency; null for tag-only entries).
struct QVTEditorPopUpItem
{
    QString title;
    int tag = 0;
    mirvo::ManagedObject *representedObject = nullptr;

    bool operator==(const QVTEditorPopUpItem &) const = default;
};

// What an editor pop-up shows, as a value the widget layer copies into its
// control: the entries, the selected one (-1: none), whether it may be
// used and its tool tip.
struct QVTEditorPopUpContents
{
    QList<QVTEditorPopUpItem> items;
    qsizetype selectedIndex = -1;
    bool enabled = true;
    QString toolTip;

    const QVTEditorPopUpItem *selectedItem() const
    {
        return selectedIndex >= 0 && selectedIndex < items.size() ? &items[selectedIndex] : nullptr;
    }
    QStringList titles() const
    {
        QStringList result;
        for (const QVTEditorPopUpItem &item : items)
            result.append(item.title);
        return result;
    }
};
