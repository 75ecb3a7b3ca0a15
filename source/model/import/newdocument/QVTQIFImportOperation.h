#pragma once

#include "QVTImportCachedAccounts.h"
#include "readers/QVTImportProblem.h"
#include "securities/QVTCurrencyInfo.h"

#include "core/Error.h"
#include "runloop/Operation.h"
#include "structures/QVTFProgressItem.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QVTAccountsPackage;
class QVTCurrency;
class QVTPrimaryAccount;
class QVTQIFImportOperation;

// Told once, on the main thread, when the import has ended (not when it was
// cancelled before it started); its `error` says whether it failed.
class QVTQIFImportOperationDelegate
{
public:
    virtual ~QVTQIFImportOperationDelegate() = default;
    virtual void importQIFOperationDidFinish(QVTQIFImportOperation &operation) = 0;
};

// The error domain of a new-document import that could not be completed.
inline constexpr auto kQVTAccountsDocumentMigrationDomainError = "QVTAccountsDocumentMigrationDomainError";

// Fills a new, saved, empty document from a whole QIF file, off the main
// thread: one account per account register, the securities of the security
// lists, and every transaction with its splits and transfers, all cleared.
// It works in a background package of the document and saves it once at
// the end; a file that cannot be read, a reader's failure or a failed save
// leaves the document as it was and sets `error`.
class QVTQIFImportOperation : public mirvo::Operation
{
public:
    using Delegate = QVTQIFImportOperationDelegate;

    // A reader in place of the QIF reader (which is used while none is
    // set): registers from the file's text, in the date format, transfer
    // account names cut to the length (none: whole). Records it skipped go
    // to `problems`. Nothing, with the error, when it fails.
    using RegistersReader = std::function<std::optional<QVariantList>(
        const QString &text, const QString &dateFormat, std::optional<int> maxAccountNameLength,
        QVTImportProblems *problems, mirvo::Error *error)>;
    // Process-wide; an empty reader brings the QIF reader back.
    static void setRegistersReader(RegistersReader reader);

    QVTQIFImportOperation();
    ~QVTQIFImportOperation() override;

    // Inputs, set before the operation is queued.
    void setSourceFilePath(const QString &path) { m_sourceFilePath = path; }
    QString sourceFilePath() const { return m_sourceFilePath; }
    // Registers already read: the file is then not read.
    void setParsedRegisters(QVariantList registers) { m_parsedRegisters = std::move(registers); }
    void setAccountsPackage(std::shared_ptr<QVTAccountsPackage> package) { m_accountsPackage = std::move(package); }
    void setDateFormat(const QString &format) { m_dateFormat = format; }
    void setDefaultCurrencyInfo(const QVTCurrencyInfo &info) { m_defaultCurrencyInfo = info; }
    void setMaxAccountNameLength(std::optional<int> length) { m_maxAccountNameLength = length; }
    void setProgressItem(QVTFProgressItem::Pointer item) { m_progressItem = std::move(item); }
    QVTFProgressItem::Pointer progressItem() const { return m_progressItem; }
    // Not kept alive by the operation.
    void setDelegate(std::weak_ptr<Delegate> delegate);

    // Results, read once the operation has finished.
    const mirvo::Error &error() const { return m_error; }
    std::shared_ptr<QVTAccountsPackage> backgroundPackage() const { return m_backgroundPackage; }
    // The records the reader skipped, for the assistant's alert.
    const QVTImportProblems &problems() const { return m_problems; }
    // The accounts made, in the order made (objects of the background package).
    QList<QVTPrimaryAccount *> createdAccounts() const;

    // The account type of a register kind: 1 → credit card (2), 4 →
    // investment (4), 6 → liability (8), 7 → asset (7), 8 → cash (9),
    // anything else → checking (0).
    static qint32 accountTypeForRegisterType(qint32 registerType);
    // Whether the kind gives an account (0, 1, 4, 6, 7, 8) or nothing.
    static bool registerTypeMakesAccount(qint32 registerType);
    static int numberTransationsToImportInAccounts(const QVariantList &registers);
    // The name an account of the register gets: blank → "untitled", ":" →
    // "-", and a name the document already uses (letter case aside, also a
    // category's) followed by " 1", " 2"...; so no register is lost.
    static QString accountNameForRegisterName(const QString &name, QVTAccountsPackage &package);

protected:
    void main() override;

private:
    struct CreatedAccount
    {
        QVTPrimaryAccount *account = nullptr;
        QVariantList transactions;
    };

    bool readRegisters(QVariantList *registers);
    std::optional<QVariantList> readWithQIFReader(const QString &text);
    void finishedParsingRegisters(QVariantList registers);
    CreatedAccount createAccountFromDictionary(const QVariantMap &registerDictionary);
    void createSecuritiesFromDictionary(const QVariantMap &registerDictionary);
    // Each account's dictionaries are let go once it is filled.
    void insertTransactions(QList<CreatedAccount> &accounts, const QList<QVariantMap> &categoryList);
    void markEveryLineItemCleared(const QList<CreatedAccount> &accounts);
    QVTCurrency *defaultCurrency();
    void tellDelegate();

    QString m_sourceFilePath;
    std::optional<QVariantList> m_parsedRegisters;
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    QString m_dateFormat;
    QVTCurrencyInfo m_defaultCurrencyInfo;
    std::optional<int> m_maxAccountNameLength;
    QVTFProgressItem::Pointer m_progressItem;
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<Delegate> m_delegate;

    std::shared_ptr<QVTAccountsPackage> m_backgroundPackage;
    QList<QVTPrimaryAccount *> m_createdAccounts;
    QVTImportProblems m_problems;
    QList<QVariantMap> m_categoryList; // the file's category list, which makes no register
    mirvo::Error m_error;
};
