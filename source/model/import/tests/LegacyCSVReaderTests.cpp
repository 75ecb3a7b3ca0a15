/*
 * Feeds short CSV texts to LegacyCSVReader and compares the dictionaries and the problems that
 * come back. A reader is first given its import order, separator and date format; items then reads
 * the text, and problems is looked at after that. Each dictionary is flattened to one line of
 * text, so a case can state a whole row. Rows that cannot become a transaction must be missing
 * from the items and listed, with their line, among the problems.
 */
#include "readers/LegacyCSVReader.h"

#include "LegacyReaderTestSupport.h"

#include <gtest/gtest.h>

namespace {

LegacyCSVReader reader(const QStringList &order, const QString &separator = QStringLiteral(","),
                       const QString &dateFormat = QStringLiteral("%m/%d/%y"))
{
    LegacyCSVReader csv;
    csv.setImportOrder(order);
    csv.setSeparatorString(separator);
    csv.setDateFormat(dateFormat);
    csv.setTimeZone(QTimeZone::utc());
    // Today and the zone are fixed, so the results do not depend on the machine or the day of the
    // run.
    csv.setToday(QDate(2026, 3, 15));
    return csv;
}

QStringList texts(const QList<QVariantMap> &items)
{
    QStringList list;
    for (const QVariantMap &item : items)
        list.append(legacyReaderText(item));
    return list;
}

TEST(LegacyCSVReader, keysFieldsByTheImportOrder)
{
    const QStringList dpa{"date", "payee", "amount"};
    struct Case
    {
        const char *name;
        QStringList order;
        const char *separator;
        const char *text;
        // Keys stand in the alphabetical order of QVariantMap, not in the import order.
        QStringList items;
    };
    // A comma in an amount is read both ways here: "-1,234.56" is -1234.56 and "3,50" is 3.5. In
    // the last case "1042x" gives check number 1042, the field under the empty order name is
    // dropped, and the one past the order goes under "unknown key".
    const Case cases[] = {
        {"quoted separators stay in the field", dpa, ",", "12/25/05,\"Smith, John\",\"-1,234.56\"\n",
         {"amount=-1234.56; date=2005-12-25; payee=Smith, John"}},
        {"the first row is a row, blank rows are skipped", dpa, ",", "01/02/05,A,1\n\n , \n01/03/05,B,2\n",
         {"amount=1; date=2005-01-02; payee=A", "amount=2; date=2005-01-03; payee=B"}},
        {"the importer's separator, not the text's", dpa, ";", "01/02/05;\"a;b\";3,50\n",
         {"amount=3.5; date=2005-01-02; payee=a;b"}},
        {"a tab separator keeps empty fields", {"date", "memo", "payee", "amount"}, "\t", "01/02/05\t\tShop\t-4\n",
         {"amount=-4; date=2005-01-02; memo=; payee=Shop"}},
        {"fields past the order, blank columns, check numbers",
         {"checkNumber", "", "payee"}, ",", "1042x,skip,Rent,extra\n",
         {"checkNumber=1042; payee=Rent; unknown key=extra"}},
    };
    for (const Case &c : cases) {
        LegacyCSVReader csv = reader(c.order, QString::fromUtf8(c.separator));
        EXPECT_EQ(texts(csv.items(QString::fromUtf8(c.text))), c.items) << c.name;
        EXPECT_TRUE(csv.problems().isEmpty()) << c.name;
    }
}

TEST(LegacyCSVReader, readsPatternAndPercentFormats)
{
    const QStringList dpa{"date", "payee", "amount"};
    EXPECT_EQ(texts(reader(dpa, ",", QStringLiteral("d.M.yyyy")).items(QStringLiteral("25.12.2005,A,1"))),
              QStringList{"amount=1; date=2005-12-25; payee=A"});
    EXPECT_EQ(texts(reader(dpa, ",", QStringLiteral("%Y%m%d")).items(QStringLiteral("20051225,A,1"))),
              QStringList{"amount=1; date=2005-12-25; payee=A"});
}

TEST(LegacyCSVReader, withoutADateFormatEveryRowIsToday)
{
    // With no date format the field's text does not matter: "whenever" becomes the day the helper
    // gave to setToday.
    EXPECT_EQ(texts(reader({"date", "payee"}, ",", QString()).items(QStringLiteral("whenever,A"))),
              QStringList{"date=2026-03-15; payee=A"});
}

// A row without a date or an amount is no transaction (never one of 0,
// never one dated today): a footer, a note, a number the decimal cannot hold.
TEST(LegacyCSVReader, skipsAndReportsRowsWithoutADateOrAnAmount)
{
    LegacyCSVReader csv = reader({"date", "amount", "payee"});
    const QList<QVariantMap> items = csv.items(QStringLiteral(", ,Gift\n"
                                                              "01/02/05,,Shop\n"
                                                              "01/03/05,777777777777777777777777777777777777777,Big\n"
                                                              "01/04/05\n"
                                                              "01/05/05,-3,Kept\n"
                                                              ",-3,Total\n"));
    EXPECT_EQ(texts(items), QStringList{"amount=-3; date=2005-01-05; payee=Kept"});
    const QVTImportProblems expected{
        {1, QStringLiteral("date"), QString()},
        {2, QStringLiteral("amount"), QString()},
        {3, QStringLiteral("amount"), QStringLiteral("777777777777777777777777777777777777777")},
        {4, QStringLiteral("amount"), QString()},
        {6, QStringLiteral("date"), QString()},
    };
    EXPECT_EQ(csv.problems(), expected);
}

TEST(LegacyCSVReader, skipsAndReportsRowsThatDoNotRead)
{
    LegacyCSVReader csv = reader({"date", "payee", "amount"});
    // The header is read as an ordinary row, so "Date" is reported as a date that does not read.
    // The quoted payee runs over a line break, which puts "n/a" one line below the start of its
    // row.
    const QList<QVariantMap> items = csv.items(QStringLiteral("Date,Payee,Amount\n"
                                                              "13/45/05,A,1\n"
                                                              "01/02/05,\"two\nlines\",n/a\n"
                                                              "01/03/05,B,2\n"));
    EXPECT_EQ(texts(items), QStringList{"amount=2; date=2005-01-03; payee=B"});
    const QVTImportProblems expected{
        {1, QStringLiteral("date"), QStringLiteral("Date")},
        {2, QStringLiteral("date"), QStringLiteral("13/45/05")},
        {4, QStringLiteral("amount"), QStringLiteral("n/a")}, // the field's own line
    };
    EXPECT_EQ(csv.problems(), expected);
}

} // namespace
