#pragma once

// The saved document the import entry tests start from: importing needs a
// document with a file on disk, and an account to import into.

#include "DocumentTestSupport.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/ManagedObjectContext.h"

#include <QFile>

#include <gtest/gtest.h>

// A new document package in `home`, opened through the document controller.
inline AccountsDocument *openNewDocumentPackage(TempHome &home)
{
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Import.mirvo")));
    mirvo::Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    EXPECT_TRUE(document) << error.localizedDescription().toStdString();
    return document;
}

// The file `name` in `home` with exactly these bytes; its path.
inline QString writeFileInHome(TempHome &home, const QString &name, const QByteArray &bytes)
{
    const QString path = home.path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

inline QVTCurrency *insertCurrency(AccountsDocument *document, const QString &code, const QString &name,
                                   const QString &symbol)
{
    mirvo::Error error;
    QVTCurrency *currency =
        QVTCurrency::insertNewCurrency(code, name, symbol, document->managedObjectContext(), &error);
    EXPECT_TRUE(currency) << error.localizedDescription().toStdString();
    return currency;
}

inline QVTCurrency *insertUSDollar(AccountsDocument *document)
{
    return insertCurrency(document, QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"));
}

inline QVTPrimaryAccount *insertAccount(AccountsDocument *document, const QString &name, QVTCurrency *currency)
{
    auto *account =
        document->managedObjectContext()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    account->markAsCreated();
    account->setStringValue(QStringLiteral("name"), name);
    account->setStringValue(QStringLiteral("fullName"), name);
    account->setToOne(QStringLiteral("currency"), currency);
    return account;
}
