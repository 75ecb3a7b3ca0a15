// Receipt PDFs: keywords read into import dictionaries, real PDFs told
// apart by their creator, and receipts inserted into a real document.
#include "LedgerTestSupport.h"
#include "OutsideNumbers.h"
#include "ReceiptPDFs.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTNeatReceipts.h"

#include "locale/Locale.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"
#include "store/FetchRequest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using mirvo::Decimal;
namespace K = QVTImportKey;

namespace {

// The user's locale pinned for one test.
class ReceiptLocale
{
public:
    // The current locale is saved in the initializer, before the body replaces it. Objects of this
    // class have to end in reverse order of their making, or a pinned locale would be restored as
    // the user's.
    explicit ReceiptLocale(const QString &identifier) : m_saved(mirvo::Locale::current())
    {
        mirvo::Locale::setCurrent(mirvo::Locale(identifier));
    }
    // Runs as well when a failed ASSERT leaves the test early, so the next test starts with the
    // locale it expects.
    ~ReceiptLocale() { mirvo::Locale::setCurrent(m_saved); }

private:
    mirvo::Locale m_saved;
};

// "none" keeps a missing amount apart from a zero, which a plain value lookup could not do.
// Trailing zeros are not part of the text: "20.00" comes back negated as "-20".
QString amountText(const QVariantMap &info)
{
    return info.contains(K::amount) ? info.value(K::amount).value<Decimal>().toString() : QStringLiteral("none");
}

// Feeds keyword lists straight to the reader, so neither a PDF nor the cutting of one text is
// involved. Each row gives the five values expected from one list.
TEST(NeatReceiptsKeywords, ReadIntoTheImportDictionary)
{
    // The rows write amounts the American way, with "$", a grouping comma and a decimal point, so
    // the locale cannot be left to the machine.
    const ReceiptLocale locale(QStringLiteral("en_US"));
    struct Case
    {
        QStringList keywords;
        const char *payee;
        QDate date;
        const char *amount;
        const char *category;
        const char *type;
    };
    // An empty text or a default date stands for a value that is not expected. For example, "VISA
    // Business" contains a card name and gives "Charge", while "Check" matches nothing and stays.
    const QList<Case> cases = {
        {{"vendor=Corner Grocer", "date=2011-03-07", "amount=12.34", "category=Food:Groceries",
          "paymentType=VISA Business"},
         "Corner Grocer", QDate(2011, 3, 7), "-12.34", "Food:Groceries", "Charge"},
        // Keys are found ignoring case, except the amount's exact prefix.
        {{"VENDOR=Shop", "Date=2011-12-31", "Amount=12.34"}, "Shop", QDate(2011, 12, 31), "none", "", ""},
        // Fewer than ten characters in all: ignored.
        {{"amount=5"}, "", {}, "none", "", ""},
        {{"amount=$1,234.56"}, "", {}, "-1234.56", "", ""},
        {{"amount=1,234.56"}, "", {}, "-1234.56", "", ""},
        // A later keyword of a kind replaces the earlier; one that does not read clears it.
        {{"amount=10.00", "amount=20.00"}, "", {}, "-20", "", ""},
        {{"date=2011-03-07", "date=2011-13-45"}, "", {}, "none", "", ""},
        {{"amount=10.00", "amount=lots of it"}, "", {}, "none", "", ""},
        {{"paymentType=Check"}, "", {}, "none", "", "Check"},
        {{"paymentType=debit card"}, "", {}, "none", "", "POS"},
        {{"a note", "vendor="}, "", {}, "none", "", ""},
    };
    for (const Case &c : cases) {
        // Names the row in a failure by its keywords, as all rows share the same checks.
        SCOPED_TRACE(c.keywords.join(u'|').toStdString());
        const QVariantMap info = QVTNeatReceipts::transactionInfoFromNeatReceiptsKeywords(c.keywords);
        // A missing key reads as empty text here, so a "vendor=" without a value and no vendor at
        // all pass alike.
        EXPECT_EQ(info.value(K::payee).toString(), QString::fromUtf8(c.payee));
        // A dictionary without a date gives an invalid day, which equals the default QDate of the
        // rows.
        EXPECT_EQ(info.value(K::date).toDateTime().date(), c.date);
        EXPECT_EQ(amountText(info), QString::fromLatin1(c.amount));
        EXPECT_EQ(info.value(K::category).toString(), QString::fromUtf8(c.category));
        EXPECT_EQ(info.value(K::transactionTypeName).toString(), QString::fromUtf8(c.type));
    }
}

// Covers the last step of reading an amount: with the formatters refusing "1,234.56", the marks
// are read by their places and the result is negated to "-1234.56". "no amount" has no digit and
// does not get that far.
TEST(NeatReceiptsKeywords, AmountsReadInALocaleWithoutGrouping)
{
    const ReceiptLocale locale(QStringLiteral("en_US_POSIX"));
    const QList<std::pair<const char *, const char *>> cases = {
        {"amount=12.34", "-12.34"}, {"amount=1,234.56", "-1234.56"}, {"amount=$1,234.56", "-1234.56"},
        {"amount=no amount", "none"}};
    // The keyword is added to the message because this loop sets no trace.
    for (const auto &[keyword, amount] : cases)
        EXPECT_EQ(amountText(QVTNeatReceipts::transactionInfoFromNeatReceiptsKeywords({QString::fromLatin1(keyword)})),
                  QString::fromLatin1(amount))
            << keyword;
}

TEST(NeatReceiptsKeywords, NumbersTheDecimalCannotHoldAreMissing)
{
    // The amount (a charge: negated) is the keyword's exact value or none:
    // never not-a-number, never zero, never rounded.
    for (const char *identifier : {"en_US", "en_US_POSIX"}) {
        // Made anew in each round, so the first locale is restored before the second is pinned.
        // The two locales matter because grouped amounts can take different ways through the
        // reader.
        const ReceiptLocale locale(QString::fromLatin1(identifier));
        for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
            SCOPED_TRACE(std::string(identifier) + " " + c.text.toStdString());
            // The keyword needs ten characters to be read at all, so a number shorter than three
            // would come out as "none" whatever its value.
            const QVariantMap info =
                QVTNeatReceipts::transactionInfoFromNeatReceiptsKeywords({QStringLiteral("amount=") + c.text});
            // A number without an exact text is expected to be missing from the dictionary, which
            // amountText also writes as "none".
            EXPECT_EQ(amountText(info), c.exactText(0, true).value_or(QStringLiteral("none")));
        }
    }
}

TEST(NeatReceiptsKeywords, OneTextIsCutOnlyBeforeAKnownKey)
{
    // The first row mixes both separators, a comma inside a name, one inside a number and a blank
    // before ";", which trimming removes. The second shows that cutting ignores case: "AMOUNT="
    // starts a keyword here, although the amount is read later only from the lower-case key. A ";"
    // before "Garden" does not cut, since no key follows.
    const QList<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("vendor=Smith, John, date=2011-03-07;amount=1,234.56 ; category=Food"),
         {"vendor=Smith, John", "date=2011-03-07", "amount=1,234.56", "category=Food"}},
        {QStringLiteral("  paymentType=Master Card,AMOUNT=2.50  "), {"paymentType=Master Card", "AMOUNT=2.50"}},
        {QStringLiteral("category=Home; Garden"), {"category=Home; Garden"}},
        {QString(), {}},
    };
    // Compares whole lists, so the order and the number of pieces count too.
    for (const auto &[text, keywords] : cases)
        EXPECT_EQ(QVTNeatReceipts::keywordsFromKeywordsText(text), keywords) << text.toStdString();
}

// The rows vary case and add words around the known names, because the match is containment
// ignoring case. "Check" and "Cash" show that an unknown type comes back unchanged.
TEST(NeatReceiptsKeywords, PaymentTypesMapToTransactionTypes)
{
    const QList<std::pair<const char *, const char *>> cases = {
        {"Debit Card", "POS"},       {"ATM withdrawal", "ATM"},    {"visa business", "Charge"},
        {"Master Card", "Charge"},   {"MASTERCARD", "Charge"},     {"American Express", "Charge"},
        {"Discover", "Charge"},      {"Check", "Check"},           {"Cash", "Cash"},
        // First match wins: a debit card of a card network is a point-of-sale payment.
        {"Visa Debit Card", "POS"},
    };
    for (const auto &[payment, type] : cases)
        EXPECT_EQ(QVTNeatReceipts::transactionTypeNameForNeatReceiptsName(QString::fromLatin1(payment)),
                  QString::fromLatin1(type))
            << payment;
}

// Works on real files: the PDFs are written into a temporary folder, and insertions go into the
// document that the base class sets up.
class NeatReceiptsFilesTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The skip returns before the base class is set up and keeps the test body from running,
        // so nothing uses `checking` while it is still null.
        if (!ReceiptPDFs::haveExiftool())
            GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
    }

    // A failed write is reported but does not stop the test, so the path comes back either way and
    // later checks may fail as a result.
    QString receipt(const QString &name, const QString &creator, const QString &keywords)
    {
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(ReceiptPDFs::write(path, creator, keywords)) << name.toStdString();
        return path;
    }

    // The content looks like a keyword on purpose: a file must not be taken for a receipt because
    // of its text, even when its name ends in ".pdf".
    QString textFile(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("vendor=Not a PDF\n");
        return path;
    }

    QVTPrimaryAccount *checking = nullptr;
    // As a member it is pinned before SetUp runs and restored when the fixture is destroyed, so it
    // covers the whole test.
    const ReceiptLocale locale{QStringLiteral("en_US")};
    // Removes the folder and the files in it when the fixture is destroyed; paths from receipt and
    // textFile are good only until then.
    QTemporaryDir m_files;
};

TEST_F(NeatReceiptsFilesTest, TheScannerSoftwareIsKnownByTheCreator)
{
    // The comma before "amount=" separates two keywords, the one inside the number does not.
    const QString keywords = QStringLiteral("vendor=Grocer, amount=1,234.56");
    const QString neat = receipt(QStringLiteral("neat.pdf"), QStringLiteral("NeatWorks 4.5"), keywords);
    const QString lower = receipt(QStringLiteral("lower.PDF"), QStringLiteral("neatworks"), keywords);
    const QString other = receipt(QStringLiteral("other.pdf"), QStringLiteral("Office Writer"), keywords);
    const QString notes = textFile(QStringLiteral("notes.txt"));
    const QString disguised = textFile(QStringLiteral("disguised.pdf"));
    // Another reader of PDF files sees what exiftool wrote, commas included.
    EXPECT_EQ(ReceiptPDFs::pdfinfoField(neat, QStringLiteral("Keywords")), keywords);
    EXPECT_EQ(ReceiptPDFs::pdfinfoField(neat, QStringLiteral("Creator")), QStringLiteral("NeatWorks 4.5"));

    // This file has both an upper-case extension and a lower-case creator, so one call covers both
    // comparisons that ignore case.
    const std::optional<QVariantMap> info = QVTNeatReceipts::transactionInfoFromFileAtPath(lower);
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(K::payee).toString(), QStringLiteral("Grocer"));
    EXPECT_EQ(amountText(*info), QStringLiteral("-1234.56"));
    // Three different refusals: a foreign creator, content that does not load as a PDF, and a file
    // that does not exist.
    EXPECT_FALSE(QVTNeatReceipts::transactionInfoFromFileAtPath(other));
    EXPECT_FALSE(QVTNeatReceipts::transactionInfoFromFileAtPath(disguised));
    EXPECT_FALSE(QVTNeatReceipts::transactionInfoFromFileAtPath(m_files.filePath(QStringLiteral("missing.pdf"))));

    // In the last row the unreadable PDF still counts as the last one and turns the result to
    // false, unlike a text file, which leaves the earlier result standing.
    const QList<std::pair<QStringList, bool>> drops = {
        {{neat}, true},
        {{lower, notes}, true},       // the text file is passed over
        {{neat, other}, false},       // the last PDF decides
        {{other, neat, notes}, true},
        {{notes}, false},
        {{}, false},
        {{neat, disguised}, false},
    };
    for (const auto &[paths, valid] : drops)
        EXPECT_EQ(QVTNeatReceipts::validNeatReceiptsFilePaths(paths), valid) << paths.join(u',').toStdString();
}

// Follows receipts from the file to the saved document: transaction, category, stored copy and
// attachment.
TEST_F(NeatReceiptsFilesTest, ReceiptsBecomeTransactionsWithTheirPDFAttached)
{
    const QString creator = QStringLiteral("NeatWorks");
    const QString grocer = receipt(QStringLiteral("Grocer.pdf"), creator,
                                   QStringLiteral("vendor=Grocer, date=2011-03-07, amount=12.34, "
                                                  "category=Household:Cleaning, paymentType=VISA"));
    // Differs from the first receipt in its separators, its upper-case extension and its missing
    // date, but names the same category.
    const QString chemist = receipt(QStringLiteral("Chemist.PDF"), creator,
                                    QStringLiteral("vendor=Chemist; amount=5.50; category=Household:Cleaning; "
                                                   "paymentType=Check"));
    // Well-formed keywords under another creator: were the creator ignored, a third transaction
    // would appear.
    const QString stranger = receipt(QStringLiteral("Stranger.pdf"), QStringLiteral("Office Writer"),
                                     QStringLiteral("vendor=Stranger, amount=99.00"));
    // Calls the insertion directly, without the check made for a drop, so each file that is no
    // receipt has to be passed over inside the loop. The two such files stand between the receipts
    // to show that the order is kept.
    const QList<QVTLineItem *> lines =
        QVTNeatReceipts::insertLineItemsInAccount(*checking, {grocer, textFile(QStringLiteral("a.txt")), stranger, chemist});
    // Must stop the test on failure, as the loop below indexes both entries.
    ASSERT_EQ(lines.size(), 2);

    struct Expected
    {
        const char *title;
        const char *amount;
        const char *type;
        QString source;
    };
    const QList<Expected> expected = {{"Grocer", "-12.34", "Charge", grocer}, {"Chemist", "-5.5", "Check", chemist}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].title);
        QVTLineItem *line = lines[i];
        QVTTransaction *transaction = line->transaction();
        EXPECT_EQ(transaction->title(), QString::fromLatin1(expected[i].title));
        EXPECT_EQ(line->account(), checking);
        // The sign is that of money leaving the account: a receipt for 12.34 is -12.34 on the
        // account's own line.
        EXPECT_EQ(line->transactionAmount(), D(expected[i].amount));
        ASSERT_TRUE(transaction->transactionType());
        EXPECT_EQ(transaction->transactionType()->identifier(), QString::fromLatin1(expected[i].type));
        // The user has yet to find the receipt on a statement; the category side is settled.
        for (QVTLineItem *item : transaction->orderedLineItems())
            EXPECT_EQ(item->cleared().value_or(false), item != line);
        // Guards the index in the next check: the account's line and the category's line are the
        // only two.
        ASSERT_TRUE(transaction->orderedLineItems().size() == 2);
        EXPECT_EQ(transaction->orderedLineItems().at(1)->account()->fullName(), QStringLiteral("Household:Cleaning"));

        const QVTTransactionFileAttachment *attachment = transaction->fileAttachment();
        ASSERT_TRUE(attachment);
        const QFileInfo source(expected[i].source);
        EXPECT_EQ(attachment->name(), source.fileName());
        // The extension keeps the case of the source, so the second receipt is stored with ".PDF".
        EXPECT_TRUE(attachment->fileID().endsWith(u'.' + source.suffix())) << attachment->fileID().toStdString();
        // 36 characters of unique id, one dot and the extension: 40 for these files.
        EXPECT_EQ(attachment->fileID().size(), 36 + 1 + source.suffix().size());
        QFile stored(package->packageURLForFileName(attachment->fileID(), QStringLiteral("TransactionAttachments"), false));
        QFile original(expected[i].source);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // Compares all bytes, so a shortened copy would fail as well as a wrong one.
        EXPECT_EQ(stored.readAll(), original.readAll());
    }
    // Only the first receipt carries a date keyword, so the day is checked outside the loop.
    EXPECT_EQ(lines[0]->transaction()->date().date(), QDate(2011, 3, 7));
    EXPECT_NE(lines[0]->transaction()->fileAttachment()->fileID(), lines[1]->transaction()->fileAttachment()->fileID());

    // Both receipts named the same new category: it was made once, and the document saves.
    int cleaning = 0;
    mirvo::Error error;
    // Counts in the document's context before the save below, so categories just made by the
    // insertion have to be found there.
    for (mirvo::ManagedObject *object : context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Category")), &error))
        if (auto *c = dynamic_cast<QVTCategory *>(object); c && c->name() == QLatin1String("Cleaning"))
            ++cleaning;
    EXPECT_EQ(cleaning, 1);
    // The insertion does not save by itself; this shows that what it made is complete enough to be
    // saved.
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
}

} // namespace
