/*
 * Builds documents in a temporary folder and fills them with the records a test needs. SetUp
 * leaves one document in `package`. The static helpers work on whichever document or account they
 * are given, and their shorter overloads use `package`, so a second document from makeDocument can
 * be filled the same way. Currencies come first, since an account looks its currency up by code.
 * Failures are reported with EXPECT, so a test carries on after one and may receive a null
 * pointer.
 */
#pragma once

// Documents with accounts, categories, rates and prices for the tests of
// calculations, the transport form, id lists and copying.
#include "LedgerTestSupport.h"

#include "primary/QVTSecurity.h"

// Google Test constructs a new fixture for each test, so no document or file carries over from one
// test to the next.
class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override { package = makeDocument(QStringLiteral("Main.mirvodoc")); }

    // Documents of one test share the temporary folder, so a second one needs a name other than
    // "Main.mirvodoc". The first write happens before the transaction types and currencies are
    // inserted and so cannot contain them; call save() before reading the file again.
    std::shared_ptr<QVTAccountsPackage> makeDocument(const QString &name)
    {
        auto document = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(document->writeToURL(m_dir.filePath(name), &error)) << error.localizedDescription().toStdString();
        EXPECT_TRUE(document->setupDefaultTransactionTypes(&error));
        EXPECT_TRUE(document->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error));
        EXPECT_TRUE(document->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error));
        return document;
    }

    static QVTCurrency *currency(QVTAccountsPackage &document, const char *code)
    {
        return document.currencyForCurrencyCode(QString::fromLatin1(code));
    }
    QVTCurrency *usd() const { return currency(*package, "USD"); }
    QVTCurrency *eur() const { return currency(*package, "EUR"); }

    // makeDocument inserts only USD and EUR; for another code, insert the currency before calling
    // this.
    static QVTPrimaryAccount *account(QVTAccountsPackage &document, const char *name, const char *code = "USD",
                                      qint32 type = 0)
    {
        mirvo::Error error;
        QVTPrimaryAccount *a =
            document.insertNewPrimaryAccount(QString::fromUtf8(name), type, currency(document, code), &error);
        EXPECT_NE(a, nullptr) << error.localizedDescription().toStdString();
        return a;
    }
    QVTPrimaryAccount *account(const char *name, const char *code = "USD", qint32 type = 0)
    {
        return account(*package, name, code, type);
    }
    static QVTCategory *category(QVTAccountsPackage &document, const char *fullName, bool debit = true)
    {
        mirvo::Error error;
        QVTCategory *c = document.insertNewCategoryWithFullName(QString::fromUtf8(fullName), debit, true, &error);
        EXPECT_NE(c, nullptr) << error.localizedDescription().toStdString();
        return c;
    }
    QVTCategory *category(const char *fullName, bool debit = true) { return category(*package, fullName, debit); }

    // A transaction of the account: its line there has `amount`, the other
    // line goes to `other` (uncategorised when null) and balances.
    static QVTLineItem *book(QVTPrimaryAccount *a, const QDateTime &date, const char *amount, QVTAccount *other = nullptr,
                             const char *title = "Payee")
    {
        QVTLineItem *line = a->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->setTitle(QString::fromUtf8(title));
        // The other side's account first: setting an account stores the
        // line's amount again, which would make it the line to balance by.
        if (other)
            line->orderedSiblingLineItems().last()->setAccount(other);
        // For an account and category in the same currency, "-25" puts -25 on this line and leaves
        // 25 for the other side.
        line->setTransactionAmount(D(amount));
        t->endEditing();
        return line;
    }

    // A purchase by the account of `shares` of the security at `price` a share.
    static QVTLineItem *buy(QVTPrimaryAccount *a, QVTSecurity *security, const QDateTime &date, const char *shares,
                            const char *price)
    {
        QVTLineItem *line = a->insertNewTransaction(date);
        line->transaction()->beginEditing();
        // Found by identifier among the default types, so the account must belong to a document on
        // which setupDefaultTransactionTypes has run, as makeDocument does.
        line->transaction()->setTransactionType(a->accountsPackage()->transactionTypeForIdentifier(QStringLiteral("Buy")));
        line->setSecurity(security);
        line->setSecurityShares(D(shares));
        // Shares and price are the only figures given, for example 10 shares at 5; no transaction
        // amount is set here.
        line->setSecurityPricePerShare(D(price));
        line->setSecurityDistribution(1);
        line->transaction()->endEditing();
        return line;
    }

    // Inserts the record directly into the context. It covers one direction only: a test that also
    // needs `to` into `from` adds a second rate.
    static void addRate(QVTAccountsPackage &document, const char *from, const char *to, const char *rate)
    {
        mirvo::ManagedObject *record = document.managedObjectContext()->insertNewObject(QStringLiteral("CurrencyExchangeRate"));
        record->setStringValue(QStringLiteral("fromCode"), QString::fromLatin1(from));
        record->setStringValue(QStringLiteral("toCode"), QString::fromLatin1(to));
        record->setDecimalValue(QStringLiteral("exchangeRate"), D(rate));
    }
    static void addPrice(QVTAccountsPackage &document, const QVTSecurity *security, const QDateTime &date, const char *close)
    {
        mirvo::ManagedObject *record = document.managedObjectContext()->insertNewObject(QStringLiteral("Price"));
        // The price refers to its security by id text, not by a relationship, so the security
        // should come from the same document.
        record->setStringValue(QStringLiteral("securityID"), security->uniqueID());
        record->setDateValue(QStringLiteral("date"), date);
        record->setDecimalValue(QStringLiteral("closingPrice"), D(close));
    }

    bool save(QVTAccountsPackage &document)
    {
        mirvo::Error error;
        // The result is returned as well as checked, so a caller can stop when saving fails.
        const bool saved = document.save(&error);
        EXPECT_TRUE(saved) << error.localizedDescription().toStdString();
        return saved;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::shared_ptr<QVTAccountsPackage> package;

private:
    // Deletes the folder and the documents in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};
