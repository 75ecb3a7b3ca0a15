/*
 * Carries a check layout between an account's print check record and the set-up window. Reading
 * unpacks the record's archived bytes into a map; writing archives the whole map again and also
 * sets the style and the print settings on the record by themselves. Applying hands the parts of
 * the map to the setup one after another, in an order that matters. Damaged data counts as no
 * layout, so the window then keeps the standard checks.
 */
#include "QVTCheckLayoutStore.h"

#include "CheckLayoutArchive.h"
#include "QVTAddressBook.h"
#include "QVTCheckPrintingSetup.h"

#include "checkprinting/QVTPrintCheck.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "base/StringUtils.h"

#include <QCoreApplication>

namespace QVTCheckLayoutStore {

std::optional<QVariantMap> storedLayout(const QVTPrimaryAccount *account, mirvo::Error *error)
{
    const QVTPrintCheck *record = printCheck(account);
    if (!record || record->checkData().isEmpty())
        return std::nullopt;
    mirvo::Error readError;
    std::optional<QVariantMap> layout = QVTCheckLayoutArchive::unarchive(record->checkData(), &readError);
    if (!layout) {
        qCWarning(qvtfLogCategory).noquote() << "the stored check layout cannot be read:" << readError.localizedDescription();
        if (error)
            *error = readError;
    }
    return layout;
}

// Looks only for bytes and does not unpack them, so damaged data counts as stored here while
// storedLayout gives none for it.
bool hasStoredLayout(const QVTPrimaryAccount *account)
{
    const QVTPrintCheck *record = printCheck(account);
    return record && !record->checkData().isEmpty();
}

bool storeLayout(QVTPrimaryAccount *account, const QVariantMap &layout, mirvo::Error *error)
{
    if (!account)
        return false;
    // Archived before the account or its record is touched, so a layout that cannot be archived
    // leaves both as they were.
    const QByteArray data = QVTCheckLayoutArchive::archive(layout, error);
    if (data.isEmpty())
        return false;
    QByteArray printInfo;
    const QVariant info = layout.value(QStringLiteral("printInfo"));
    if (info.metaType() == QMetaType::fromType<CheckPrintInfo>())
        printInfo = QVTCheckLayoutArchive::archivePrintInfo(info.value<CheckPrintInfo>(), error);
    // The record finds its account by the account's id: an account without
    // one (from an old document) gets one first, or the layout would be
    // stored where nothing ever reads it.
    if (account->uniqueID().isEmpty())
        account->setUniqueID(qvtfGenerateUniqueId());
    QVTPrintCheck *record = printCheck(account);
    if (!record) {
        record = QVTPrintCheck::insertNewObject(account->managedObjectContext());
        if (!record)
            return false;
        record->setPrimaryAccount(account);
    }
    record->setCheckStyle(layout.value(QStringLiteral("checkStyle")).toInt());
    // A layout without print settings leaves this empty, and the record then keeps the settings it
    // had.
    if (!printInfo.isEmpty())
        record->setPrintInfo(printInfo);
    record->setLayoutInfoData(data);
    return true;
}

void applyStoredLayout(QVTCheckPrintingSetup &setup, const QVTPrimaryAccount *account)
{
    const std::optional<QVariantMap> layout = storedLayout(account);
    if (!layout || !layout->contains(QStringLiteral("checkStyle")))
        return;
    // The style comes first because setCheckStyle builds the views anew for every style but the
    // voucher, which would undo a frame or fields applied before it.
    setup.setCheckStyle(layout->value(QStringLiteral("checkStyle")).toInt());
    setup.applyCheckViewFrameLayoutInfo(layout);
    setup.applyGraphicsLayoutAttributes(layout->value(QStringLiteral("graphicsAttributes")).toList());
}

void prepareSetupForAccount(QVTCheckPrintingSetup &setup, const QVTPrimaryAccount *account, const QVTAddressBook &book)
{
    setup.setOwnNameAndAddress(book.ownNameAndAddress().value_or(QString()));
    // Made before the stored layout is applied, so an account without one shows the standard
    // checks and not those of the account opened before.
    setup.setupDefaultCheckViews();
    applyStoredLayout(setup, account);
}

QString windowTitle(const QVTPrimaryAccount *account)
{
    return QCoreApplication::translate("CheckPrinting", "Check Printing Setup for %1").arg(account ? account->name() : QString());
}

} // namespace QVTCheckLayoutStore
