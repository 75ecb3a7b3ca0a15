// The loan setup sheet's payoff preview: a 100,000.00 mortgage at 6 % paid
// 599.55 a month (361 rows down to zero), recomputed as the sheet does on
// every field edit, and the sheet's session opened on the loan.
#include "BookBenchMain.h"

#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"
#include "QVTLoanSetup.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "decimal/Decimal.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void loanSetupMustSucceed(bool done, const mirvo::Error &error)
{
    // Used for set-up steps whose failure would leave the benchmark without a usable loan; the
    // message goes to stderr before the process aborts.
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

// Member order matters. Members are destroyed in reverse, so this hold on the package is released
// before the folder deletes the files under it. The loan is a plain pointer to an object of the
// package's context and must not be used after the package is gone.
struct MortgageDocument {
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTLoanDetails *loan = nullptr;
};

QVTPrimaryAccount *loanSetupAccount(mirvo::ManagedObjectContext *context, QVTCurrency *currency, const QString &name,
                                    qint32 type)
{
    auto *account = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    account->setStringValue(QStringLiteral("name"), name);
    account->setStringValue(QStringLiteral("fullName"), name);
    account->setIntegerValue(QStringLiteral("type"), type);
    account->setToOne(QStringLiteral("currency"), currency);
    account->setBoolValue(QStringLiteral("includeInTotal"), true);
    account->markAsCreated();
    return account;
}

// Builds a new document on each call, with no cache: each benchmark function calls it once ahead
// of its loop, so the cost stays out of the timing. It is returned by pointer because the
// temporary folder it holds cannot be copied.
std::unique_ptr<MortgageDocument> mortgageDocument()
{
    auto doc = std::make_unique<MortgageDocument>();
    doc->package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        doc->package->addFeaturePackage(feature);
    mirvo::Error error;
    loanSetupMustSucceed(doc->package->writeToURL(doc->folder.filePath(QStringLiteral("Loan.mirvodoc")), &error), error);
    loanSetupMustSucceed(doc->package->setupDefaultTransactionTypes(&error), error);
    mirvo::ManagedObjectContext *context = doc->package->managedObjectContext();
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      context, nullptr);
    // The result is dropped because nothing below refers to this account: the loan here is given a
    // rate and a payment but no template or schedule.
    loanSetupAccount(context, usd, QStringLiteral("Checking"), 0);
    QVTPrimaryAccount *mortgage = loanSetupAccount(context, usd, QStringLiteral("Mortgage"), 10);
    QVTLineItem *opening = mortgage->insertNewTransaction(QDateTime(QDate(2025, 1, 2), QTime(), QTimeZone::utc()));
    opening->transaction()->beginEditing();
    // Negative, as money owed. This posting is what gives the loan a balance to pay down.
    opening->setTransactionAmount(mirvo::Decimal::fromString(u"-100000.00"));
    opening->transaction()->endEditing();
    auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*doc->package);
    doc->loan = loans->insertNewLoanDetailForAccount(mortgage, &error);
    // Checked at once, because the setters below go through this pointer.
    loanSetupMustSucceed(doc->loan != nullptr, error);
    doc->loan->setInterestRate(mirvo::Decimal::fromString(u"0.06"));
    // With half a percent a month, the first payment carries 500.00 interest and 99.55 principal,
    // which leaves 99,900.45 owed.
    doc->loan->setMinimumPayment(mirvo::Decimal::fromString(u"599.55"));
    loanSetupMustSucceed(doc->package->save(&error), error);
    return doc;
}

// The preview the sheet recomputes on each edit: the split and every row.
void BM_LoanSetupPreview360Rows(benchmark::State &state)
{
    const auto doc = mortgageDocument();
    // The setup works on the document through a raw pointer. As the document is declared first, it
    // is still there when the setup is destroyed.
    QVTLoanSetup setup(doc->package.get());
    mirvo::Error error;
    // The session is opened once, outside the loop, so its cost is left to the other benchmark.
    loanSetupMustSucceed(setup.beginEditingLoan(doc->loan, &error), error);
    for (auto _ : state) {
        setup.refreshPayoffSchedule();
        // Reads the rows after each refresh, so the compiler cannot treat the result as unused.
        benchmark::DoNotOptimize(setup.paymentInfos().size());
    }
    // A schedule cut short would give a good time for too little work, so it stops the run. The
    // payment that clears this loan in exactly 360 months is about 599.5505; 599.55 falls just
    // short and leaves roughly half a dollar for one more row.
    if (setup.paymentInfos().size() < 360)
        std::abort();
    state.counters["rows"] = double(setup.paymentInfos().size());
}
BENCHMARK(BM_LoanSetupPreview360Rows)->Unit(benchmark::kMicrosecond);

// Opening the sheet's session: a scratch pad of the document, the terms and
// payment copied into it, and the first preview.
void BM_LoanSetupOpenSession(benchmark::State &state)
{
    const auto doc = mortgageDocument();
    for (auto _ : state) {
        // Made anew in each pass, so the time covers construction, the opening of the session and
        // the destruction at the end of the pass. The document is shared by the passes, and the
        // loop does not save it.
        QVTLoanSetup setup(doc->package.get());
        mirvo::Error error;
        loanSetupMustSucceed(setup.beginEditingLoan(doc->loan, &error), error);
        benchmark::DoNotOptimize(setup.paymentInfos().size());
    }
}
BENCHMARK(BM_LoanSetupOpenSession)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] {});
}
