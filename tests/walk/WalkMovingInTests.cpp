// Books moved in from other programs through File > Import…: a register
// exported on its own into an account of another name, and shares moved
// in with their old cost beside trades. Each figure is read back from the
// saved document by the probe.

#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"

#include "ProbeClient.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

#include "decimal/Decimal.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace walk;
using mirvo::Decimal;

namespace {

} // namespace

namespace mirvo {
// It sits in Decimal's own namespace because GoogleTest finds PrintTo by argument-dependent
// lookup. With it, a failed comparison prints the number as text rather than as raw bytes.
inline void PrintTo(const Decimal &value, std::ostream *os) { *os << value.toString().toStdString(); }
} // namespace mirvo

namespace {

// Takes a plain number with no grouping commas, and the result is unwrapped without a check. Exact
// decimals let the tests compare sums with EXPECT_EQ and no tolerance.
Decimal D(const QString &text)
{
    return Decimal::fromStringExactly(text).value();
}

// Returns void because the ASSERT macros can only be used in functions that return nothing. The
// QFile closes as it leaves scope, so the whole text is on disk before the caller starts the
// import.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The source accounts of the saved document, by name, with their balances.
QMap<QString, Decimal> savedBalances(const QString &package)
{
    // Keyed by full name, so two accounts with the same full name would leave one entry, the later
    // one.
    QMap<QString, Decimal> balances;
    const QJsonObject dump =
        askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
    for (const QJsonValue &value : testsupport::dumpedSourceAccounts(dump)) {
        const QJsonObject account = value.toObject();
        // A balance that is missing or is not a JSON string is read as 0.
        balances.insert(account.value(QStringLiteral("fullName")).toString(),
                        D(account.value(QStringLiteral("totalBalance")).toString(QStringLiteral("0"))));
    }
    return balances;
}

// A plain sum with no currency conversion; an empty map gives 0. The register test uses it on
// balances from before and after, so what counts is the difference.
Decimal netWorth(const QMap<QString, Decimal> &balances)
{
    Decimal sum(0);
    for (const Decimal &balance : balances)
        sum = sum + balance;
    return sum;
}

// File > Import… of `qif` with the account selected in the source list; each
// tab that opens imported with its Import button.
void importThroughTheWindow(Walk &walk, QMainWindow *main, const QString &qif, const QString &step)
{
    {
        // The watch is set before the menu item is chosen, so it is already in place when the file
        // dialog appears. A matching window that is not a QFileDialog is left alone. The enclosing
        // block ends the watch before the wait for the import window begins.
        WindowWatch choose(QStringLiteral("Import"), [&](QWidget *dialog) {
            if (auto *panel = qobject_cast<QFileDialog *>(dialog))
                typePathAndReturn(panel, qif);
        });
        ASSERT_TRUE(Walk::chooseMenuItem(main, QStringLiteral("File/Import…")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    // The cast gives null both for no window and for a window of another class, so the one
    // assertion below covers both cases.
    auto *importWindow = qobject_cast<QMainWindow *>(waitForWindow(QStringLiteral("#MultiViewImport"), 15000));
    ASSERT_TRUE(importWindow);
    auto *tabs = importWindow->findChild<QTabWidget *>(QStringLiteral("tabView"));
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(waitFor([&] { return tabs->count() == 1; }, 15000)) << "one tab for a file of one account";
    walk.shot(step, importWindow);
    QPushButton *import = nullptr;
    // The search stays within the current tab. The pointer remains null if the tab has no such
    // button, which the next assertion catches.
    for (auto *button : tabs->currentWidget()->findChildren<QPushButton *>(QStringLiteral("importButton")))
        import = button;
    ASSERT_TRUE(import);
    // A click on a disabled button does nothing, so the test waits until the tab is ready to
    // import.
    ASSERT_TRUE(waitFor([&] { return import->isEnabled(); }));
    QTest::mouseClick(import, Qt::LeftButton);
    // The tab going away is taken as the sign that the import is done. Callers read balances
    // straight after this returns, so the wait must stay.
    ASSERT_TRUE(waitFor([&] { return tabs->count() == 0; }, 15000));
}

// One register exported on its own: its opening balance names the
// exported account in brackets. `style` is how a program writes it.
enum class Header { AccountAndType, TypeOnly, None };
struct ExportedRegister
{
    // Only a label for SCOPED_TRACE, so that a failure inside the loop names the style being
    // imported.
    const char *program;
    Header header;
    bool newestFirst;
    // Dates in the program's way; the year tells the cases apart.
    QString (*date)(int year, int month, int day);
};

// Month, a day padded with a blank, and the year's last two digits after an
// apostrophe: "1/ 5'31".
QString apostropheYearDate(int year, int month, int day)
{
    // The blank padding applies to the day alone: 14 January 2031 becomes "1/14'31". The year is
    // cut to two digits and padded with a zero, so 2005 would end in '05.
    return QStringLiteral("%1/%2'%3").arg(month).arg(day, 2, 10, QLatin1Char(' ')).arg(year % 100, 2, 10, QLatin1Char('0'));
}
QString usDate(int year, int month, int day)
{
    return QStringLiteral("%1/%2/%3").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')).arg(year);
}
QString dayFirstDate(int year, int month, int day)
{
    // 14 January 2035 becomes "14/01/2035". The days 14, 20 and 28 used in the register cannot be
    // months, so the file itself shows which part comes first.
    return QStringLiteral("%1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

// The file, and what it adds: to the account imported into, to the account
// its transfer names, and to net worth.
struct Written
{
    // The three amounts are tied together: toNetWorth is intoAccount plus toTripFund, as a
    // transfer moves money without changing the total. With an opening of 1,250.00 they are
    // 2504.80, 200.00 and 2704.80.
    QByteArray text;
    Decimal intoAccount;
    Decimal toTripFund;
    Decimal toNetWorth;
};

Written exportedRegister(const ExportedRegister &style, int year, const QString &opening)
{
    struct Record
    {
        QString date, amount, payee, category;
    };
    // Four kinds of line: an opening balance whose bracketed name is the exported account itself,
    // two ordinary categories, and a transfer to another account. The amounts are repeated as
    // constants in the return statement, so a change here needs the same change there.
    QList<Record> records{
        {style.date(year, 1, 1), opening, QStringLiteral("Opening Balance"), QStringLiteral("[Household Checking]")},
        {style.date(year, 1, 14), QStringLiteral("-45.20"), QStringLiteral("Grocer"), QStringLiteral("Groceries")},
        {style.date(year, 1, 20), QStringLiteral("-200.00"), QStringLiteral("To the trip fund"), QStringLiteral("[Trip Fund]")},
        {style.date(year, 1, 28), QStringLiteral("1,500.00"), QStringLiteral("Pay"), QStringLiteral("Salary")},
    };
    // Reversing puts the opening balance last in the file, so it cannot be recognised merely by
    // being the first record.
    if (style.newestFirst)
        std::reverse(records.begin(), records.end());
    QString text;
    if (style.header == Header::AccountAndType)
        text += QStringLiteral("!Account\nNHousehold Checking\nTBank\n^\n");
    // Both header styles share this line. With Header::None the text starts directly at the first
    // record's date.
    if (style.header != Header::None)
        text += QStringLiteral("!Type:Bank\n");
    // The amount goes out twice, as U and as T, and both %2 markers are filled from the same
    // argument. The caret closes each record.
    for (const Record &record : records)
        text += QStringLiteral("D%1\nU%2\nT%2\nC*\nP%3\nL%4\n^\n").arg(record.date, record.amount, record.payee, record.category);
    // Works on a copy, since remove() changes the string in place. "1,250.00" becomes 1250.00,
    // while the file keeps the comma.
    const Decimal openingAmount = D(QString(opening).remove(QLatin1Char(',')));
    return {text.toUtf8(), openingAmount - D(QStringLiteral("45.20")) - D(QStringLiteral("200.00")) + D(QStringLiteral("1500.00")),
            D(QStringLiteral("200.00")), openingAmount - D(QStringLiteral("45.20")) + D(QStringLiteral("1500.00"))};
}

} // namespace

// Its opening balance is the chosen account's: no account is made for the
// bracketed name and net worth grows by what the file says; the transfer
// to an account nobody holds still makes that account.
TEST(WalkMovingInTest, ARegisterExportedOnItsOwnOpensTheChosenAccount)
{
    Walk walk(QStringLiteral("moving-in-register"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // The account is added to the package on disk before the program opens it, so the window
    // already lists it.
    const QJsonObject added = askProbe({{QStringLiteral("op"), QStringLiteral("doc.addAccount")},
                                        {QStringLiteral("path"), package},
                                        {QStringLiteral("name"), QStringLiteral("My Checking")},
                                        {QStringLiteral("type"), 0},
                                        {QStringLiteral("currency"), QStringLiteral("USD")}});
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    // Taken after My Checking was added, so that account is counted here and the later size check
    // has only Trip Fund to account for.
    const QMap<QString, Decimal> before = savedBalances(package);
    // The test is about a transfer to an account that does not exist yet, so the starting package
    // must not hold one of this name.
    ASSERT_FALSE(before.contains(QStringLiteral("Trip Fund")));

    // Each header style is paired with one date style and run in both orders. The order of the
    // rows fixes the years: 2031 and 2032 use the apostrophe, 2033 and 2034 the month first, 2035
    // and 2036 the day first.
    const ExportedRegister styles[] = {
        {"a register export with its account", Header::AccountAndType, false, apostropheYearDate},
        {"the same, newest first", Header::AccountAndType, true, apostropheYearDate},
        {"a register export with its type alone", Header::TypeOnly, false, usDate},
        {"the same, newest first", Header::TypeOnly, true, usDate},
        {"no header at all, the day first", Header::None, false, dayFirstDate},
        {"no header, newest first", Header::None, true, dayFirstDate},
    };
    walk.start({package});
    QMainWindow *main = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(main);
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().documents().value(0);
    ASSERT_TRUE(document);
    QVTAccountsPackage *accounts = document->accountsPackage();

    // Running totals, because all six files go into the same account. By the end they reach
    // 30028.80, 1200.00 and 31228.80.
    Decimal intoAccount(0), toTripFund(0), toNetWorth(0);
    int year = 2031;
    for (const ExportedRegister &style : styles) {
        SCOPED_TRACE(style.program);
        // The opening grows with the year, from 1,250.00 in 2031 to 6,250.00 in 2036, so no two
        // files carry the same dates or the same opening amount.
        const Written written = exportedRegister(style, year, QStringLiteral("%1,250.00").arg(year - 2030));
        const QString qif = documents.filePath(QStringLiteral("register-%1.qif").arg(year));
        writeFile(qif, written.text);
        // Selected again on each round, because the selected account is the one the register is
        // meant to go into.
        ASSERT_TRUE(Walk::clickSourceListRow(main, QStringLiteral("My Checking")));
        importThroughTheWindow(walk, main, qif, QStringLiteral("review-%1").arg(year));
        intoAccount = intoAccount + written.intoAccount;
        toTripFund = toTripFund + written.toTripFund;
        toNetWorth = toNetWorth + written.toNetWorth;
        // Checked in memory after each import, so a wrong figure is pinned to its style. The
        // running total starts at 0, so this also relies on the new account having been empty.
        EXPECT_EQ(accounts->primaryAccountForName(QStringLiteral("My Checking"))->totalBalance(), intoAccount);
        EXPECT_EQ(accounts->primaryAccountForName(QStringLiteral("Household Checking")), nullptr);
        ++year;
    }
    walk.shot(QStringLiteral("imported"), main);
    ASSERT_TRUE(Walk::chooseMenuItem(main, QStringLiteral("File/Save")));
    // The probe reads the package from disk, so the save must be finished before the balances are
    // fetched.
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));

    const QMap<QString, Decimal> after = savedBalances(package);
    EXPECT_FALSE(after.contains(QStringLiteral("Household Checking"))) << "no account for the bracketed name";
    EXPECT_EQ(after.value(QStringLiteral("My Checking")), intoAccount);
    EXPECT_EQ(after.value(QStringLiteral("Trip Fund")), toTripFund) << "a transfer to an absent account makes it";
    // The one extra account is Trip Fund. An account made for any other name in the files would
    // break the count.
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(netWorth(after), netWorth(before) + toNetWorth);
    // My Checking is left out because it was meant to change; every other account must keep its
    // balance to the cent.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != QStringLiteral("My Checking"))
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

// Shares moved in carry their cost, which is no price of the day: the
// price table gains only what trades paid, and a trade never replaces a
// price the document holds for its day. The holding is valued at the
// price the trades left.
TEST(WalkMovingInTest, SharesMovedInRecordNoPriceAndTradesKeepTheDaysPrice)
{
    Walk walk(QStringLiteral("moving-in-shares"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // The known state bought 20 Acme Corp at 50.00 on 16 January 2006.
    const QString qif = documents.filePath(QStringLiteral("broker.qif"));
    // The first buy falls on a day that already has a price of 50 and pays 55, so it tests that
    // the old price stays. The second falls on a new day and should add 60. The moves in and out
    // work out at 30 and 22 a share, figures that must not turn up as prices.
    writeFile(qif, "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\n"
                   "D01/16/2006\nNBuy\nYAcme Corp\nI55.00\nQ1\nT55.00\n^\n"
                   "D03/05/2025\nNBuy\nYAcme Corp\nI60.00\nQ5\nT300.00\n^\n"
                   "D03/10/2025\nNShrsIn\nYAcme Corp\nQ10\nT300.00\nMBought in 1999\n^\n"
                   "D03/12/2025\nNShrsOut\nYAcme Corp\nQ2\nT44.00\n^\n");
    walk.start({package});
    QMainWindow *main = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(main);
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().documents().value(0);
    ASSERT_TRUE(document);
    QVTSecurity *acme = document->accountsPackage()->securityWithName(QStringLiteral("Acme Corp"));
    ASSERT_TRUE(acme);
    // The probe is asked for prices by the security's identifier, not by its name.
    const QString acmeID = acme->uniqueID();
    ASSERT_TRUE(Walk::clickSourceListRow(main, QStringLiteral("Brokerage")));
    importThroughTheWindow(walk, main, qif, QStringLiteral("review"));
    walk.shot(QStringLiteral("imported"), main);
    ASSERT_TRUE(Walk::chooseMenuItem(main, QStringLiteral("File/Save")));
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));

    const QJsonObject prices = askProbe({{QStringLiteral("op"), QStringLiteral("doc.prices")},
                                         {QStringLiteral("path"), package},
                                         {QStringLiteral("security"), acmeID}});
    ASSERT_TRUE(prices.value(QStringLiteral("ok")).toBool()) << QJsonDocument(prices).toJson().toStdString();
    QStringList table;
    for (const QJsonValue &value : prices.value(QStringLiteral("result")).toObject().value(QStringLiteral("prices")).toArray()) {
        const QJsonObject price = value.toObject();
        // Only the first ten characters of the date are kept, the year, month and day. The price
        // goes through Decimal so that it is compared in Decimal's own written form.
        table.append(price.value(QStringLiteral("date")).toString().left(10) + QLatin1Char(' ')
                     + D(price.value(QStringLiteral("close")).toString()).toString());
    }
    // The list is compared whole and in order, so an extra row for 10 or 12 March 2025 fails it
    // just as a changed price would.
    EXPECT_EQ(table, (QStringList{QStringLiteral("2006-01-16 50"), QStringLiteral("2025-03-05 60")}))
        << table.join(QStringLiteral(", ")).toStdString();

    // 20 + 1 + 5 + 10 - 2 shares, at the last trade's 60.00.
    const QJsonObject portfolio = askProbe({{QStringLiteral("op"), QStringLiteral("doc.portfolio")},
                                            {QStringLiteral("path"), package},
                                            {QStringLiteral("account"), QStringLiteral("Brokerage")}});
    ASSERT_TRUE(portfolio.value(QStringLiteral("ok")).toBool()) << QJsonDocument(portfolio).toJson().toStdString();
    const QJsonArray items = portfolio.value(QStringLiteral("result")).toObject().value(QStringLiteral("items")).toArray();
    // The moved-in shares must join the existing Acme Corp holding, not form a second one.
    ASSERT_EQ(items.size(), 1) << QJsonDocument(portfolio).toJson().toStdString();
    const QJsonObject holding = items.first().toObject();
    const Decimal shares = D(holding.value(QStringLiteral("shares")).toString());
    EXPECT_EQ(shares, D(QStringLiteral("34")));
    const Decimal cost = D(holding.value(QStringLiteral("costBasis")).toString());
    const Decimal unrealized = D(holding.value(QStringLiteral("unrealized")).toString());
    // Cost plus unrealized gain is the market value, here 34 times 60, or 2040. Taking abs() makes
    // the check independent of the sign the cost is reported with, and the cost itself is not
    // tested.
    EXPECT_EQ((cost.abs() + unrealized), shares * D(QStringLiteral("60"))) << "valued at the trade's price";
}
