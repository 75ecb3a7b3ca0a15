/*
 * Shows the standard tax codes as a two-column tree and reports the code of a double-clicked row.
 * The constructor builds the tree, reads the list from the application's resources and hands it to
 * setTaxItems, which keeps a copy and refills the rows through the recursive addItems. CVLTaxItem
 * holds the same kind of entry as an owned tree of objects. Both pass names through taxItemName
 * and leave codes untranslated.
 */
#include "TaxItemsController.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "QVTEditorSupport.h"
#include "windows/QVTScreenFit.h"
#include "windows/QVTWindowCloseKeys.h"

#include "archive/PropertyList.h"
#include "locale/TranslationKeys.h"

#include <QFile>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

void CVLTaxItem::setValuesFromDefaultTaxItemDictionary(const QVariantMap &entry)
{
    code = entry.value(QStringLiteral("refnum")).toString();
    name = entry.value(QStringLiteral("name")).toString();
    // Works to any depth. New children go after those already held, so fill a fresh item; each
    // keeps a raw pointer to this one, which must therefore stay at its address.
    for (const QVariant &child : entry.value(QStringLiteral("children")).toList()) {
        auto item = std::make_unique<CVLTaxItem>();
        item->setValuesFromDefaultTaxItemDictionary(child.toMap());
        item->parent = this;
        children.push_back(std::move(item));
    }
}

namespace {

// The forms and lines keep their codes; their names read in the user's language.
QString taxItemName(const QString &english)
{
    return mirvo::translatedText("TaxCodes", english.toUtf8().constData());
}

} // namespace

// Looks one level up only: for C under B under A the result is "B:C".
QString CVLTaxItem::displayName() const
{
    if (!parent)
        return taxItemName(name);
    return QStringLiteral("%1:%2").arg(taxItemName(parent->name), taxItemName(name));
}

TaxItemsController::TaxItemsController(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("TaxItems"));
    setWindowTitle(qvtEditorText("Tax Codes"));
    m_tree->setObjectName(QStringLiteral("taxItemsTree"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({qvtEditorText("Name"), qvtEditorText("Code")});
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    resize(460, 420);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Rows whose code column is empty send no signal.
        const QString code = item->text(1);
        if (!code.isEmpty())
            emit taxCodeChosen(code);
    });
    QVTWindowCloseKeys::install(this);
    // Read anew each time the window is made.
    setTaxItems(standardTaxItems());
    QVTInterfaceLocalizer::localizeInterface(this); // -- interface localisation
}

void TaxItemsController::setVisible(bool visible)
{
    // Placed on the first showing alone, so a window moved by hand is not put back when it is
    // hidden and shown again.
    if (visible && !m_placed) {
        m_placed = true;
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        // Over the window it belongs to, whole on that window's screen.
        QVTScreenFit::placeOnScreen(this, owner ? owner->screen() : screen(), owner);
    }
    QWidget::setVisible(visible);
}

QVariantList TaxItemsController::standardTaxItems()
{
    QFile file(QStringLiteral(":/editors/TaxCodes.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    mirvo::Error error;
    return mirvo::PropertyList::read(file.readAll(), &error).toList();
}

QVariantList TaxItemsController::taxItems() const
{
    std::lock_guard lock(m_lock);
    return m_taxItems;
}

void TaxItemsController::setTaxItems(const QVariantList &items)
{
    {
        // The lock covers the stored copy alone and is let go before the tree, which belongs to
        // the GUI thread, is touched.
        std::lock_guard lock(m_lock);
        m_taxItems = items;
    }
    m_tree->clear();
    addItems(nullptr, items);
    m_tree->expandAll();
}

// A null parent puts the rows at the top level. Each row then becomes the parent of its own
// children, and the recursion ends at an empty or absent list.
void TaxItemsController::addItems(QTreeWidgetItem *parent, const QVariantList &items)
{
    for (const QVariant &value : items) {
        const QVariantMap entry = value.toMap();
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, taxItemName(entry.value(QStringLiteral("name")).toString()));
        item->setText(1, entry.value(QStringLiteral("refnum")).toString());
        addItems(item, entry.value(QStringLiteral("children")).toList());
    }
}
