#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <mutex>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// One standard tax code and the codes filed under it.
class CVLTaxItem
{
public:
    CVLTaxItem() = default;
    QString code;
    QString name;
    CVLTaxItem *parent = nullptr;
    std::vector<std::unique_ptr<CVLTaxItem>> children;

    // `refnum` becomes the code and `name` the name; each entry of
    // `children` becomes a child item, filled the same way.
    void setValuesFromDefaultTaxItemDictionary(const QVariantMap &entry);
    // "Parent:Name" under a parent, else the name.
    QString displayName() const;
};

// The window listing the standard tax codes, for looking up the code of a
// category. Double-clicking a code offers it to whoever opened the window.
class TaxItemsController : public QWidget
{
    Q_OBJECT

public:
    explicit TaxItemsController(QWidget *parent = nullptr);

    // The "TaxCodes" list of the application; empty when it cannot be read.
    static QVariantList standardTaxItems();
    QVariantList taxItems() const;
    void setTaxItems(const QVariantList &items);

    QTreeWidget *treeWidget() const { return m_tree; }

    // Opens whole on the screen of the window it belongs to: placed before
    // it first shows, so that the window manager keeps the place.
    void setVisible(bool visible) override;

Q_SIGNALS:
    void taxCodeChosen(const QString &code);

private:
    void addItems(QTreeWidgetItem *parent, const QVariantList &items);

    mutable std::mutex m_lock;
    QVariantList m_taxItems;
    QTreeWidget *m_tree;
    bool m_placed = false;
};
