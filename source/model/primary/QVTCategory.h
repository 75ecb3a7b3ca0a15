#pragma once

#include "primary/QVTAccount.h"

#include <QColor>
#include <QImage>

inline constexpr auto kQVTCategoryImagesGroup = "CategoryImages";

// An income or expense category in the category tree (role 2). Its full
// name is the colon-joined path from the top ("Food:Dining:Lunch").
class QVTCategory : public QVTAccount
{
public:
    qint32 accountRole() const override { return 2; }
    bool isCategory() const override { return true; }

    // YES for an expense category; changes only this category.
    bool debit() const override { return boolValue(QStringLiteral("debit")).value_or(false); }
    void setDebit(bool debit);
    bool taxable() const { return boolValue(QStringLiteral("taxable")).value_or(false); }
    // The whole subtree takes the value; not marked modified.
    void setTaxable(bool taxable);
    QString taxCode() const { return stringValue(QStringLiteral("taxCode")); }
    void setTaxCode(const QString &taxCode) { setStringValue(QStringLiteral("taxCode"), taxCode); }

    QVTCategory *parentCategory() const { return dynamic_cast<QVTCategory *>(parentAccount()); }
    void setParentCategory(QVTCategory *parent) { setParentAccount(parent); }
    bool vaidateParentCategory(QVTCategory *parent, mirvo::Error *error) const
    {
        return validateParentAccount(parent, error);
    }
    // The class rule under the parent category, global NO.
    bool validateName(QString *name, mirvo::Error *error) const override;

    // Children by name; every descendant depth first, each before its children.
    QList<QVTCategory *> childCategories() const;
    QList<QVTCategory *> allDescendentCategories() const;

    // Images: a file of the application's resources, or a PNG the user set,
    // kept in the package's "CategoryImages" group.
    QString imageID() const { return stringValue(QStringLiteral("imageID")); }
    // The file path, or empty when there is no readable image.
    QString imageURL() const;
    QImage image() const;
    // The category's own, else the nearest ancestor's.
    QString displayImageURL() const;
    QImage displayImage() const;
    // A null image clears it. The file keeps the name (with ".png") unless
    // another category of the store uses that file; a replaced file is
    // removed only when no other category uses it. False when the PNG
    // cannot be written (nothing changes then).
    bool setImage(const QImage &image, const QString &imageName, mirvo::Error *error = nullptr);

    // Invalid when there is none. The subtree takes a new colour.
    QColor color() const;
    void setColor(const QColor &color);

    static QList<QVTCategory *> categoriesForManagedObjectContext(mirvo::ManagedObjectContext *context);
    static QVTCategory *categoryForName(const QString &name, const QVTCategory *parent,
                                        mirvo::ManagedObjectContext *context);
    static QVTCategory *categoryForFullName(const QString &fullName, mirvo::ManagedObjectContext *context);
    static QVTCategory *insertNewCategory(const QString &name, QVTCategory *parent,
                                          mirvo::ManagedObjectContext *context, mirvo::Error *error);
    // Finds or makes the path; with intermediate NO only the last level may
    // be made. Nothing is inserted when any level fails.
    static QVTCategory *insertNewCategoryWithFullName(const QString &fullName, bool debit, bool intermediate,
                                                      mirvo::ManagedObjectContext *context, mirvo::Error *error);

    // The folder of the application's built-in images.
    static QString builtInImageFolder();
    // A plain file name for the image group, or empty when none can be made
    // of the text (image ids arrive from copies and transport).
    static QString sanitizedImageID(const QString &imageID);
};

// Colours in keyed archives, as class "NSColor" (calibrated RGB components
// as text under "NSRGB"); registered on first use.
void qvtRegisterColorArchiveClass();
