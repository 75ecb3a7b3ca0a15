#pragma once

#include <QList>
#include <QStringList>

#include <memory>

class QVTLineItem;
class QVTPrimaryAccount;

// Receipt PDFs of a receipt scanner dropped on a register. The reader of the
// import subsystem replaces the shared utility with its own; until then the
// stand-in knows no receipt, so the register refuses every file drop.
class QVTNeatReceiptsUtility
{
public:
    virtual ~QVTNeatReceiptsUtility() = default;

    // The utility the register asks; never null.
    static QVTNeatReceiptsUtility &shared();
    // Installs `utility` (null: the stand-in again) and answers the previous one.
    static std::unique_ptr<QVTNeatReceiptsUtility> setShared(std::unique_ptr<QVTNeatReceiptsUtility> utility);

    // Whether the last PDF among the paths carries receipt information;
    // false without a PDF.
    virtual bool validNeatReceiptsFilePaths(const QStringList &paths) const;
    // One new transaction per receipt, with the PDF attached; not saved.
    virtual QList<QVTLineItem *> insertLineItemsInAccount(QVTPrimaryAccount *account, const QStringList &paths) const;
};
