/*
 * Runs the text reader on small TCF samples and compares what comes out: transactions with their
 * splits, the number of registers and the reported problems. Most tests send a body through tcf(),
 * which puts the header line on top, and then readTCF(), which configures a reader, parses and
 * turns the first register into one text per transaction. The split-line test asks the reader
 * about single lines without parsing, and the delegate test sets up its own reader to watch the
 * callback.
 */
#include "readers/TextImportUtility.h"

#include "LegacyReaderTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A reader with the document's TCF tables, dates in UTC around a fixed today.
struct TCFRead
{
    // Stays empty both when there is no register and when the register has no transactions; the
    // registers count tells the two apart.
    QStringList transactions;
    QVTImportProblems problems;
    int registers = 0;
};

TCFRead readTCF(const QString &text)
{
    // The maps, zone and today must all be set before parse(), because the registers and problems
    // are read straight after it.
    TextImportUtility reader(text);
    reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    reader.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
    reader.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
    reader.setTimeZone(QTimeZone::utc());
    // Two-digit years are resolved against this day: with 2026, 45 becomes 2045 (19 ahead) and 46
    // becomes 1946 (80 back). Moving it changes the expected dates.
    reader.setToday(QDate(2026, 3, 15));
    reader.parse();
    const QVariantList registers = reader.registers();
    TCFRead read{{}, reader.problems(), int(registers.size())};
    // first() must not be called on an empty list, so a read without registers leaves the
    // transactions empty.
    if (!registers.isEmpty())
        read.transactions = legacyReaderTexts(registers.first().toMap().value(QStringLiteral("transactions")).toList());
    return read;
}

const char *const kHeader = "Date\tLibellé\tRef\tCatégorie\tNote\tType\tMontant\n";

QString tcf(const char *body)
{
    return QString::fromUtf8(kHeader) + QString::fromUtf8(body);
}

TEST(TextImportUtility, readsTheLineLayout)
{
    struct Case
    {
        const char *name;
        const char *body;
        // A field that is present but blank shows as "memo=", while a field the line never reached
        // has no entry: "05/01/05\tB" yields only a date, a payee and the empty splits.
        QStringList transactions;
    };
    // Dates read day first, so 01/02/99 is 1 February 1999. Counting fields from 0, a transaction
    // has its type at 5 and its amount at 6; a split has no type, so its amount sits at 5, as in
    // "C\tB\t\t\t\t3".
    const Case cases[] = {
        {"header only", "", {}},
        {"every field",
         "25/12/05\tCafé du Port\tX1\tRepas\tNoël\tCarte bancaire\t-12,50 €\n",
         {"amount=-12.5; category=Repas; date=2005-12-25; memo=Noël; payee=Café du Port; splits=[]; "
          "transactionTypeName=Charge"}},
        {"empty field 2 keeps 3 to 6 in place",
         "01/02/99\tLoyer\t\tMaison\tMars\tVirement\t-700\n",
         {"amount=-700; category=Maison; date=1999-02-01; memo=Mars; payee=Loyer; splits=[]; "
          "transactionTypeName=Transfer"}},
        {"the withdrawal label keeps its type's spelling, an unlisted label gives none",
         "02/01/05\tDAB\t\t\t\tRetraits d'espèces\t-40\n03/01/05\tX\t\t\t\tInconnu\t5\n",
         {"amount=-40; category=; date=2005-01-02; memo=; payee=DAB; splits=[]; transactionTypeName=Withdrawl",
          "amount=5; category=; date=2005-01-03; memo=; payee=X; splits=[]"}},
        {"fields past the seventh are ignored, a missing amount is absent",
         "04/01/05\tA\t\t\t\tChèque\t1\textra\tmore\n05/01/05\tB\n",
         {"amount=1; category=; date=2005-01-04; memo=; payee=A; splits=[]; transactionTypeName=Check",
          "date=2005-01-05; payee=B; splits=[]"}},
        {"a word starts a split of the transaction above; blank lines end nothing",
         "\n25/12/05\tMarché\t\t\t\tEspèces\t-30\n\n  \t \nLégumes\tMarché\t\tAlimentation\t\t-20\n"
         "Fleurs\tMarché\t\tMaison\t\t-10\n",
         {"amount=-30; category=; date=2005-12-25; memo=; payee=Marché; splits=[{amount=-20; category=Alimentation; "
          "payee=Marché; splits=[]}, {amount=-10; category=Maison; payee=Marché; splits=[]}]; "
          "transactionTypeName=Withdrawal"}},
        {"a leading tab keeps every field in place: a split with its category at 3",
         "06/01/05\tA\t\t\t\t\t-9\n\tA\t\tDivers\t\t-9\n",
         {"amount=-9; category=; date=2005-01-06; memo=; payee=A; splits=[{amount=-9; category=Divers; payee=A; "
          "splits=[]}]"}},
        {"Windows and old Mac line ends",
         "07/01/05\tA\t\t\t\t\t1\r\n08/01/05\tB\t\t\t\t\t2\rC\tB\t\t\t\t3\r\n",
         {"amount=1; category=; date=2005-01-07; memo=; payee=A; splits=[]",
          "amount=2; category=; date=2005-01-08; memo=; payee=B; splits=[{amount=3; category=; payee=B; splits=[]}]"}},
        {"two-digit years: eighty years back, nineteen ahead",
         "01/01/45\tA\t\t\t\t\t1\n01/01/46\tB\t\t\t\t\t1\n",
         {"amount=1; category=; date=2045-01-01; memo=; payee=A; splits=[]",
          "amount=1; category=; date=1946-01-01; memo=; payee=B; splits=[]"}},
    };
    for (const Case &c : cases) {
        const TCFRead read = readTCF(tcf(c.body));
        EXPECT_EQ(read.registers, 1) << c.name;
        EXPECT_EQ(read.transactions, c.transactions) << c.name;
        // An unlisted type label and a missing amount are accepted input: they leave a field out
        // but must not be reported.
        EXPECT_TRUE(read.problems.isEmpty()) << c.name;
    }
}

TEST(TextImportUtility, skipsAndReportsLinesThatDoNotRead)
{
    // Line 1 is the header.
    const TCFRead read = readTCF(tcf("Orpheline\tA\t\tX\t\t-1\n"         // 2: a split with nothing above
                                     "13/45/05\tB\t\t\t\t\t-2\n"          // 3: no roll-over into a date
                                     "Suite\tB\t\tY\t\t-1\n"              // 4: its split goes with it
                                     "\n"
                                     "09/01/05\tC\t\t\t\t\tdix euros\n"   // 6: an amount without a digit
                                     "10/01/05\tD\t\t\t\t\t-3\n"          // 7
                                     "Part\tD\t\tZ\t\t--\n"));            // 8: a split's amount too
    // Only D survives. Its split is dropped for the amount "--", but a bad split does not take its
    // transaction with it.
    EXPECT_EQ(read.transactions,
              QStringList{"amount=-3; category=; date=2005-01-10; memo=; payee=D; splits=[]"});
    const QVTImportProblems expected{
        {2, QStringLiteral("orphan"), QStringLiteral("Orpheline\tA\t\tX\t\t-1")},
        {3, QStringLiteral("date"), QStringLiteral("13/45/05")},
        {4, QStringLiteral("orphan"), QStringLiteral("Suite\tB\t\tY\t\t-1")},
        {6, QStringLiteral("amount"), QStringLiteral("dix euros")},
        {8, QStringLiteral("amount"), QStringLiteral("--")},
    };
    EXPECT_EQ(read.problems, expected);
}

TEST(TextImportUtility, tellsSplitLinesByTheirDateField)
{
    // The lines are handed over directly, so the reader needs no text and no splits map, only the
    // map that says where a transaction has its date.
    TextImportUtility reader(QStringLiteral(""));
    reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    // The shape of the first field decides, not whether the date exists: 31/02/05 must count as a
    // transaction line so that it can be reported as a bad date instead of joining the transaction
    // above. An empty line answers true here, although parsing makes no split of blank lines.
    const struct
    {
        const char *line;
        bool split;
    } cases[] = {
        {"25/12/05\tA", false}, {" 1/ 5/05\tA", false}, {"Légumes\tA", true},
        {"\tA", true},          {"", true},             {"31/02/05\tA", false}, // a bad date, not a split
    };
    for (const auto &c : cases)
        EXPECT_EQ(reader.stringIsSplitLine(QString::fromUtf8(c.line)), c.split) << c.line;
}

TEST(TextImportUtility, tellsTheDelegateOnceEvenWithoutText)
{
    struct Delegate : TextImportUtilityDelegate
    {
        int calls = 0;
        // Starts with a dummy entry so that a callback with an empty list differs from no callback
        // at all.
        QVariantList registers{QStringLiteral("unset")};
        void tcfUtilities(TextImportUtility &, const QVariantList &answered) override
        {
            ++calls;
            registers = answered;
        }
    };
    // A null text gives no register, while a header with one transaction gives one. The delegate
    // is created anew for each text, so its count starts at zero.
    for (const QString &text : {QString(), QStringLiteral("header\n25/12/05\tA\t\t\t\t\t1")}) {
        Delegate delegate;
        TextImportUtility reader(text);
        reader.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
        reader.setDelegate(&delegate);
        reader.parse();
        EXPECT_EQ(delegate.calls, 1);
        EXPECT_EQ(delegate.registers, reader.registers());
        EXPECT_EQ(delegate.registers.size(), text.isNull() ? 0 : 1);
    }
}

} // namespace
