#pragma once

// The report data tests on one checking account in dollars: the report's
// parameters read it alone, in its currency.
#include "LedgerTestSupport.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"

#include <QTemporaryDir>

#include <optional>

template <typename Parameters>
class CheckingReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        parameters.sources = {checking};
        parameters.currency = usd;
    }

    // What the report keeps in the user's defaults goes to a file of the
    // test's own, not to the user's.
    void useOwnUserDefaults()
    {
        defaultsDir.emplace();
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(
            defaultsDir->filePath(QStringLiteral("defaults.plist")));
    }

    QVTCategory *category(const QString &fullName, bool debit = true)
    {
        mirvo::Error error;
        QVTCategory *made = package->insertNewCategoryWithFullName(fullName, debit, true, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    QVTPrimaryAccount *checking = nullptr;
    Parameters parameters;
    std::optional<QTemporaryDir> defaultsDir;
};
