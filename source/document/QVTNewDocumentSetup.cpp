/*
 * Fills a new document's package with its starting data and saves it. Transaction types come
 * first, then the category tree read from a bundled property list, then the currency of the
 * current locale, and the save comes last. Categories are inserted recursively, parents before
 * children, into the package's managed object context.
 */
#include "QVTNewDocumentSetup.h"

#include "archive/PropertyList.h"
#include "locale/Locale.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "store/ManagedObjectContext.h"

#include <QFile>
#include <QLocale>

using namespace mirvo;

namespace {

// Categories are inserted straight into the context until the package
// offers its own category insertion.
int insertCategory(ManagedObjectContext *context, const QVariantMap &entry, QVTCategory *parent, int depth)
{
    // The list is English; a new document is named in the interface's language.
    const QString english = entry.value(QStringLiteral("name")).toString().trimmed();
    // Skipping an entry skips its whole subtree too. Top-level entries have depth 0, so at most 17
    // levels are inserted, which bounds the recursion.
    if (english.isEmpty() || depth > 16)
        return 0;
    const QString name = qvtLocalizedString(english);
    auto *category = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
    if (!category)
        return 0;
    category->markAsCreated();
    category->setStringValue(QStringLiteral("name"), name);
    // The parent's fullName must already be set, which holds because children are inserted only at
    // the end of this function. "Fuel" under "Auto" becomes "Auto:Fuel", with both parts already
    // localized.
    category->setStringValue(QStringLiteral("fullName"),
                             parent ? parent->fullName() + QLatin1Char(':') + name : name);
    category->setBoolValue(QStringLiteral("taxable"), entry.value(QStringLiteral("taxable")).toBool());
    category->setBoolValue(QStringLiteral("debit"), entry.value(QStringLiteral("expense")).toBool());
    if (entry.contains(QStringLiteral("description")))
        category->setStringValue(QStringLiteral("note"), entry.value(QStringLiteral("description")).toString());
    if (entry.contains(QStringLiteral("refnum")))
        category->setStringValue(QStringLiteral("taxCode"), entry.value(QStringLiteral("refnum")).toString());
    if (entry.contains(QStringLiteral("imageName")))
        category->setStringValue(QStringLiteral("imageID"), entry.value(QStringLiteral("imageName")).toString());
    if (parent)
        category->setToOne(QStringLiteral("parentAccount"), parent);
    // Counts this category plus its inserted descendants: one with two leaf children returns 3.
    int count = 1;
    for (const QVariant &child : entry.value(QStringLiteral("subCategories")).toList())
        count += insertCategory(context, child.toMap(), category, depth + 1);
    return count;
}

} // namespace

QVariantMap qvtDefaultCategoryList()
{
    QFile file(QStringLiteral(":/document/Categories.plist"));
    // An empty map has no "categories" entry, so the setup then adds no categories and carries on.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Error error;
    return PropertyList::read(file.readAll(), &error).toMap();
}

int qvtSetupDefaultCategories(QVTAccountsPackage *package, const QVariantMap &list)
{
    int count = 0;
    for (const QVariant &entry : list.value(QStringLiteral("categories")).toList())
        count += insertCategory(package->managedObjectContext(), entry.toMap(), nullptr, 0);
    return count;
}

bool qvtSetupNewDocument(QVTAccountsPackage *package, Error *error)
{
    if (!package->setupDefaultTransactionTypes(error))
        return false;
    qvtSetupDefaultCategories(package, qvtDefaultCategoryList());

    QString code = Locale::current().currencyCode();
    const QLocale locale = QLocale::system();
    QString name = locale.currencySymbol(QLocale::CurrencyDisplayName);
    QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    // All three values are replaced together, even if just one is missing, so the fallback never
    // mixes a local code with a dollar name or symbol.
    if (code.isEmpty() || name.isEmpty() || symbol.isEmpty()) {
        // A locale without a region (the C locale) names no currency.
        code = QStringLiteral("USD");
        name = QStringLiteral("US Dollar");
        symbol = QStringLiteral("$");
    }
    ManagedObjectContext *context = package->managedObjectContext();
    // Inserts only when the context has no currency with this code, which avoids a duplicate. A
    // failed insert returns before the save below.
    if (!QVTCurrency::currencyForCurrencyCode(code, context, nullptr)
        && !QVTCurrency::insertNewCurrency(code, name, symbol, context, error))
        return false;
    return package->save(error);
}
