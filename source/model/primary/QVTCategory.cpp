/*
 * Keeps the category tree and the looks of its nodes: finding and making categories by name or
 * colon-joined path, passing taxable flags and colours down the subtree, and storing images as
 * files beside the data. Lookups run as fetches on a context, and path insertion builds on them
 * level by level, undoing its own work on failure. An image is held in two places, the file name
 * in the category and the PNG in the package's image group, so setting one writes the file first
 * and changes the name last. Reading goes the other way, from name to path to picture, with
 * ancestors filling in for display.
 */
#include "primary/QVTCategory.h"

#include "primary/QVTAccountInsertion.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"

#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "colors/ColorArchiving.h"
#include "base/QVTFLogging.h"
#include "base/QVTFPredicateUtilities.h"
#include "base/StringUtils.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <mutex>

using namespace mirvo;

namespace {

// Narrows a fetch result to categories; null entries and objects of other classes fall out through
// the cast.
QList<QVTCategory *> categories(const QList<ManagedObject *> &objects)
{
    QList<QVTCategory *> result;
    for (ManagedObject *object : objects)
        if (auto *category = dynamic_cast<QVTCategory *>(object))
            result.append(category);
    return result;
}

QVTCategory *lastOfAtMostOne(ManagedObjectContext *context, const Predicate &predicate)
{
    if (!context)
        return nullptr;
    FetchRequest request(QStringLiteral("Category"), predicate);
    // Two rows are enough to notice a duplicate without fetching them all. The check below reports
    // it, and if execution goes on, the last of the two is returned.
    request.fetchLimit = 2;
    Error error;
    const QList<QVTCategory *> found = categories(context->executeFetchRequest(request, &error));
    QVTFCheck(found.size() <= 1, QStringLiteral("We should have at most one match"));
    return found.isEmpty() ? nullptr : found.last();
}

QString group()
{
    return QString::fromLatin1(kQVTCategoryImagesGroup);
}

// Whether a category other than `category` (or its copies in other
// packages, which carry its unique id) names the file. Every package of
// the store that lives on this thread is asked, so a scratch pad's unsaved
// image is seen too; other threads' contexts see at least the saved rows.
bool fileUsedByAnotherCategory(const QVTCategory *category, const QString &fileName)
{
    // A category outside any context has no store to compare with, so its file counts as not
    // shared.
    ManagedObjectContext *own = category->managedObjectContext();
    if (!own)
        return false;
    QList<ManagedObjectContext *> contexts{own};
    for (QVTAccountsPackage *package : QVTAccountsPackage::allAccountPackages()) {
        ManagedObjectContext *context = package->managedObjectContext();
        // A context belongs to its thread, so those of other threads are not queried from here.
        // The same coordinator means the same store, and so the same document's categories.
        if (context && context != own && context->thread() == QThread::currentThread()
            && context->persistentStoreCoordinator() == own->persistentStoreCoordinator())
            contexts.append(context);
    }
    const Predicate usesFile = Predicate::parse(QStringLiteral("imageID == %@"), {fileName});
    for (ManagedObjectContext *context : std::as_const(contexts)) {
        Error error;
        for (ManagedObject *object : context->executeFetchRequest(FetchRequest(QStringLiteral("Category"), usesFile), &error)) {
            auto *other = dynamic_cast<QVTCategory *>(object);
            // Comparing the unique id as well as the pointer keeps a scratch pad's copy of this
            // very category from counting as a second user, which would force a needless new file
            // name.
            if (other && other != category && other->uniqueID() != category->uniqueID())
                return true;
        }
    }
    return false;
}

} // namespace

void qvtRegisterColorArchiveClass()
{
    registerColorArchiveClass();
}

void QVTCategory::setDebit(bool debit)
{
    setBoolValue(QStringLiteral("debit"), debit);
    markAsModified();
}

// Each child repeats the call for its own children, so the value reaches the whole subtree and
// overwrites what was set there before.
void QVTCategory::setTaxable(bool taxable)
{
    setBoolValue(QStringLiteral("taxable"), taxable);
    for (QVTCategory *child : childCategories())
        child->setTaxable(taxable);
}

bool QVTCategory::validateName(QString *name, Error *error) const
{
    return QVTAccount::validateName(name, this, parentAccount(), false, managedObjectContext(), error);
}

QList<QVTCategory *> QVTCategory::childCategories() const
{
    QList<QVTCategory *> children;
    for (QVTAccount *child : childAccounts())
        if (auto *category = dynamic_cast<QVTCategory *>(child))
            children.append(category);
    // QString's < compares character codes, not the user's language, so "Zoo" comes before
    // "apple". The stable sort leaves children of equal name in the order childAccounts gave them.
    std::stable_sort(children.begin(), children.end(),
                     [](const QVTCategory *a, const QVTCategory *b) { return a->name() < b->name(); });
    return children;
}

// With children B and C under this category and D under B, the result is B, D, C. The category
// itself is not in it.
QList<QVTCategory *> QVTCategory::allDescendentCategories() const
{
    QList<QVTCategory *> all;
    for (QVTCategory *child : childCategories()) {
        all.append(child);
        all.append(child->allDescendentCategories());
    }
    return all;
}

// Returns the top level only, sorted by name by the fetch; deeper levels are reached through
// childCategories. A failed fetch is not reported to the caller.
QList<QVTCategory *> QVTCategory::categoriesForManagedObjectContext(ManagedObjectContext *context)
{
    if (!context)
        return {};
    Error error;
    return categories(context->executeFetchRequest(FetchRequest(QStringLiteral("Category"),
                                                                Predicate::parse(QStringLiteral("(parentAccount = nil)")),
                                                                {{QStringLiteral("name"), true}}),
                                                   &error));
}

// Names need to be unique only among siblings, so the parent is part of the search. A null parent
// stands for the top level, which is how insertNewCategoryWithFullName looks up the first part of
// a path.
QVTCategory *QVTCategory::categoryForName(const QString &name, const QVTCategory *parent, ManagedObjectContext *context)
{
    return lastOfAtMostOne(
        context, Predicate::andPredicate({qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, name),
                                          Predicate::parse(QStringLiteral("parentAccount==%@"),
                                                           {ObjectReference::toVariant(parent)})}));
}

QVTCategory *QVTCategory::categoryForFullName(const QString &fullName, ManagedObjectContext *context)
{
    return lastOfAtMostOne(context, qvtfStringEqualsPredicateWithKey(QStringLiteral("fullName"), true, true, fullName));
}

// The parent already goes into the insertion, before the link to it is set, and a failed insertion
// returns before anything is linked or marked as created.
QVTCategory *QVTCategory::insertNewCategory(const QString &name, QVTCategory *parent, ManagedObjectContext *context,
                                            Error *error)
{
    auto *category = qvtInsertNewNamedAccount<QVTCategory>(QStringLiteral("Category"), name, parent, false, context, error);
    if (!category)
        return nullptr;
    category->setParentCategory(parent);
    category->markAsCreated();
    return category;
}

// Walks the path from the top, each level found or made becoming the parent of the next. For
// "Food:Dining:Lunch" with only Food present, intermediate YES makes Dining and Lunch and returns
// Lunch; intermediate NO fails at Dining, because it is missing and not the last level.
QVTCategory *QVTCategory::insertNewCategoryWithFullName(const QString &fullName, bool debit, bool intermediate,
                                                        ManagedObjectContext *context, Error *error)
{
    if (!context)
        return nullptr;
    const QStringList components = fullName.split(QLatin1String(kQVTAccountFullNameSeperator));
    QList<QVTCategory *> made;
    QVTCategory *parent = nullptr;
    for (qsizetype i = 0; i < components.size(); ++i) {
        // Normalized before the lookup, so the name searched for and the name inserted are the
        // same text; otherwise a stray difference could miss the existing category.
        const QString component = normalizeAccountName(components[i]);
        QVTCategory *category = categoryForName(component, parent, context);
        if (!category) {
            const bool last = i == components.size() - 1;
            if (intermediate || last) {
                category = insertNewCategory(component, parent, context, error);
                if (category) {
                    // Only new levels take the debit value; levels that were already there keep
                    // theirs, even when it differs.
                    category->setDebit(debit);
                    made.append(category);
                }
            } else {
                setError(error, qvtMakeInternalError(QVTInternalErrorIntermediateCategory));
            }
        }
        if (!category) {
            // A later level failed: the levels made for it go again, so a
            // bad path leaves the tree as it was.
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                context->deleteObject(*it);
            return nullptr;
        }
        parent = category;
    }
    return parent;
}

// --- images and colours --------------------------------------------------------

QString QVTCategory::builtInImageFolder()
{
    return QStringLiteral(":/model/images");
}

// The id is later appended to a folder path, so it must name a file directly inside that folder.
// "Food.png" passes unchanged, while "a/b.png", ".." and a name with a control character give an
// empty string. The text is refused, never repaired.
QString QVTCategory::sanitizedImageID(const QString &imageID)
{
    if (imageID.isEmpty() || imageID == QLatin1String(".") || imageID == QLatin1String(".."))
        return QString();
    for (const QChar c : imageID)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QString();
    return imageID;
}

QString QVTCategory::imageURL() const
{
    const QString id = sanitizedImageID(imageID());
    if (id.isEmpty())
        return QString();
    // The application's own images are tried first, so a built-in file hides a package file of the
    // same name.
    const QString builtIn = builtInImageFolder() + QLatin1Char('/') + id;
    if (QFileInfo(builtIn).isFile())
        return builtIn;
    QVTAccountsPackage *package = accountsPackage();
    if (package && package->fileNameExistsInGroup(id, group()))
        return package->readablePathForPackageFile(package->packageURLForFileName(id, group(), false));
    return QString();
}

QImage QVTCategory::image() const
{
    const QString url = imageURL();
    return url.isEmpty() ? QImage() : QImage(url);
}

// Climbs from this category towards the top and stops at the first one with an existing file. If
// Lunch and Dining have none but Food does, Lunch shows Food's image; with none on the way up the
// result is empty.
QString QVTCategory::displayImageURL() const
{
    for (const QVTCategory *category = this; category; category = category->parentCategory())
        if (const QString url = category->imageURL(); !url.isEmpty())
            return url;
    return QString();
}

QImage QVTCategory::displayImage() const
{
    const QString url = displayImageURL();
    return url.isEmpty() ? QImage() : QImage(url);
}

// Works in a fixed order: choose a file name, write the PNG, remove the old file, then store the
// new name. An early return therefore leaves both the stored name and the old file in place.
bool QVTCategory::setImage(const QImage &image, const QString &imageName, Error *error)
{
    QVTAccountsPackage *package = accountsPackage();
    const QString old = sanitizedImageID(imageID());
    QString fileName;
    if (!image.isNull()) {
        if (!package || package->packageURL().isEmpty()) {
            QVariantMap info;
            info.insert(QString::fromLatin1(kLocalizedDescriptionKey),
                        QStringLiteral("The document has no folder for category images yet"));
            setError(error, Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageFolderError, info));
            return false;
        }
        // The base: the image's own name without its extension, made a plain
        // file name; a new unique id when it has none.
        QString base = imageName;
        // Separators are replaced before QFileInfo sees the name, which would otherwise drop
        // everything up to the last slash. "Food/Out.v2.jpg" becomes "Food_Out.v2.jpg", and
        // cutting the last extension gives "Food_Out.v2".
        for (QChar &c : base)
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
                c = QLatin1Char('_');
        base = QFileInfo(base).completeBaseName().trimmed();
        while (base.startsWith(QLatin1Char('.'))) // no hidden files, no "." or ".."
            base.remove(0, 1);
        if (base.isEmpty())
            base = qvtfGenerateUniqueId();
        fileName = base + QLatin1String(".png");
        // If another category uses "Lunch.png", then "Lunch 1.png" is tried, then "Lunch 2.png",
        // until one is free. This category's own use does not count, so setting an image under the
        // same name rewrites its file.
        for (int n = 1; fileUsedByAnotherCategory(this, fileName); ++n)
            fileName = QStringLiteral("%1 %2.png").arg(base).arg(n);

        const QString path = package->packageURLForFileName(fileName, group(), true);
        QByteArray png;
        QBuffer buffer(&png);
        // The PNG is encoded in memory first, so an image that cannot be encoded never reaches
        // writePackageFile.
        if (path.isEmpty() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")
            || !package->writePackageFile(path, png, nullptr)) {
            qCWarning(qvtfLogCategory) << "cannot write the category image" << path;
            QVariantMap info;
            info.insert(QString::fromLatin1(kLocalizedDescriptionKey),
                        QStringLiteral("The image cannot be written to %1").arg(path));
            setError(error, Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageFolderError, info));
            return false;
        }
    }
    // The old file goes unless it was just rewritten, is built in, or
    // another category still shows it.
    if (package && !old.isEmpty() && old != fileName && package->fileNameExistsInGroup(old, group())
        && !fileUsedByAnotherCategory(this, old))
        package->deleteFileNameFromGroup(old, group(), nullptr);
    // For a null image fileName was never filled, and the empty string clears the id.
    setStringValue(QStringLiteral("imageID"), fileName);
    return true;
}

// Both missing data and an archive that cannot be read give an invalid colour, so callers need to
// test isValid() only.
QColor QVTCategory::color() const
{
    const QByteArray data = dataValue(QStringLiteral("colorData"));
    if (data.isEmpty())
        return QColor();
    // The archive names its class, and the unarchiver has to know that class before it reads.
    qvtRegisterColorArchiveClass();
    Error error;
    const QVariant value = KeyedUnarchiver::unarchive(data, {QString::fromLatin1(kColorArchiveClassName)}, &error);
    return error.isNull() ? value.value<QColor>() : QColor();
}

// An invalid colour stores empty data, which color() reads back as none. The children are set the
// same way, so clearing a parent also clears colours that were chosen for its descendants.
void QVTCategory::setColor(const QColor &color)
{
    QByteArray data;
    if (color.isValid()) {
        qvtRegisterColorArchiveClass();
        data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(color));
    }
    setDataValue(QStringLiteral("colorData"), data);
    for (QVTCategory *child : childCategories())
        child->setColor(color);
}
