#pragma once

#include "primary/QVTModelObject.h"

class QVTAccount;
class QVTReport;

// One stored category of a report, or an account chosen as a destination,
// held by its unique id.
class QVTReportCategoryItem : public QVTModelObject
{
public:
    QString categoryID() const { return stringValue(QStringLiteral("categoryID")); }
    QVTReport *report() const;
    void setReport(QVTReport *report);

    // The category with the id, else the source account with it; null when
    // neither exists or no id is stored.
    QVTAccount *category() const;
    // An object without a unique id is refused and logged; the old id stays.
    void setCategory(const QVTAccount *category);
};
