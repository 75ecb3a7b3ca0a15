#pragma once

#include <QList>
#include <QStringList>

#include <memory>

class QVTLineItem;
class QVTPrimaryAccount;

// Receipt PDFs of a receipt scanner dropped on a register or on an account
// of the source list. The shared utility reads them with the import's
// receipt reader; tests may install another.
class QVTNeatReceiptsUtility
{
public:
    virtual ~QVTNeatReceiptsUtility() = default;

    // The utility the drop targets ask; never null.
    static QVTNeatReceiptsUtility &shared();
    // Installs `utility` (null: the receipt reader again) and answers the previous one.
    static std::unique_ptr<QVTNeatReceiptsUtility> setShared(std::unique_ptr<QVTNeatReceiptsUtility> utility);

    // Whether the last PDF among the paths is a receipt; false without a PDF.
    virtual bool validNeatReceiptsFilePaths(const QStringList &paths) const;
    // One new transaction per receipt, with the PDF attached; not saved.
    virtual QList<QVTLineItem *> insertLineItemsInAccount(QVTPrimaryAccount *account, const QStringList &paths) const;
};
