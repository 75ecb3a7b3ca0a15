#include "readers/QVTDateFormatInterpreter.h"
#include "readers/QVTQIFDateFormatParser.h"

#include <gtest/gtest.h>

namespace {

QString guess(const QStringList &dates, bool patternStyle = true)
{
    QVTDateFormatInterpreter interpreter(dates);
    interpreter.setUse10_4Style(patternStyle);
    return interpreter.dateFormatByParsing();
}

TEST(DateFormatInterpreter, DecidesTheOrderFromTheFirstTextThatTellsIt)
{
    const struct
    {
        QStringList dates;
        const char *percent; // nullptr: no format
        const char *pattern;
    } cases[] = {
        {{"01/02/05", "13/02/05"}, "%d/%m/%y", "d/M/y"},
        {{"12/25/99"}, "%m/%d/%y", "M/d/y"},
        {{"12/25/1999"}, "%m/%d/%Y", "M/d/y"},
        {{"12/25'05"}, "%m/%d'%y", "M/d'y"},
        {{"12/25'2005"}, "%m/%d'%Y", "M/d'y"},
        // A file that also writes a slash year is month first with slashes.
        {{"12/25'05", "12/25/99"}, "%m/%d/%y", "M/d/y"},
        {{"01/01/99", "12/25'05"}, "%m/%d/%y", "M/d/y"},
        // A day-first apostrophe guess beside slash years is dropped, and the
        // slash dates decide.
        {{"25/12'05", "03/04/05", "04/13/05"}, "%m/%d/%y", "M/d/y"},
        {{"25/12'05", "03/04/05"}, nullptr, nullptr},
        {{"1/5/05", "12/11/10"}, nullptr, nullptr},
        {{"2005-12-25", "2006-01-13"}, nullptr, nullptr},
        {{"25.12.05"}, "%d.%m.%y", "d.M.y"},
        {{"12-25-05"}, "%m-%d-%y", "M-d-y"},
        {{"13-12-2005"}, "%d-%m-%Y", "d-M-y"},
        // The three-part shape refuses a zero second number; the apostrophe
        // form has no such test.
        {{"13/00/05"}, nullptr, nullptr},
        {{"13/00'05"}, "%d/%m'%y", "d/M'y"},
        // A first part of three characters decides nothing.
        {{"013/02/05"}, nullptr, nullptr},
        {{"13 02 05", "13,02,05"}, nullptr, nullptr},
        {{}, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const QString described = c.dates.join(QStringLiteral(" | "));
        EXPECT_EQ(guess(c.dates, false), c.percent ? QString::fromLatin1(c.percent) : QString())
            << described.toStdString();
        EXPECT_EQ(guess(c.dates, true), c.pattern ? QString::fromLatin1(c.pattern) : QString())
            << described.toStdString();
        EXPECT_EQ(guess(c.dates).isNull(), c.pattern == nullptr) << described.toStdString();
    }
}

TEST(DateFormatInterpreter, GivesTheSameAnswerEveryTime)
{
    QVTDateFormatInterpreter interpreter({QStringLiteral("1/2/05"), QStringLiteral("2/13/05")});
    interpreter.setUse10_4Style(true);
    EXPECT_EQ(interpreter.dateFormatByParsing(), QStringLiteral("M/d/y"));
    EXPECT_EQ(interpreter.dateFormatByParsing(), QStringLiteral("M/d/y"));
}

TEST(QIFDateFormatParser, GathersTheTextsBehindEveryCapitalD)
{
    const struct
    {
        const char *qif;
        QStringList dates;
    } cases[] = {
        {"!Type:Bank\nD12/25/05\nT-1.00\n^\nD1/13/06\n^\n", {"12/25/05", "1/13/06"}},
        // A blank inside the date cuts its token short.
        {"D1/ 5'05\n^\nD 12/25/05\n", {}},
        // Lower-case d and short runs are passed over; a D inside a word counts.
        {"d12/25/05\nPDave\nMD123-45\nD1/\n", {"123-45"}},
        {"D12/25'05x\n", {"12/25'05"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QVTQIFDateFormatParser::dateStringsFromQIF(QString::fromLatin1(c.qif)), c.dates) << c.qif;
}

TEST(QIFDateFormatParser, AnswersInPatternStyle)
{
    EXPECT_EQ(QVTQIFDateFormatParser(QStringLiteral("!Type:Bank\nD12/25'05\nT1\n^\n")).formatByParsing(),
              QStringLiteral("M/d'y"));
    EXPECT_EQ(QVTQIFDateFormatParser(QStringLiteral("!Type:Bank\nD25.12.2005\n^\n")).formatByParsing(),
              QStringLiteral("d.M.y"));
    // Dates written with a blank take no part: nothing decides.
    EXPECT_TRUE(QVTQIFDateFormatParser(QStringLiteral("!Type:Bank\nD1/ 5'05\n^\nD12/ 25'05\n^\n"))
                    .formatByParsing()
                    .isNull());
}

TEST(QIFDateFormatParser, FindsTheFirstDateAChosenFormatCannotRead)
{
    // The dates a sheet's format must read: the first it cannot, as written.
    const QString undecided = QStringLiteral("!Type:Bank\nD01/02/05\nT-5\n^\nD03/04/05\nT-6\n^\n");
    const QString later = QStringLiteral("!Type:Bank\nD01/02/05\nT-5\n^\nD25/04/05\nT-6\n^\n");
    struct Case
    {
        QString text;
        const char *format;
        const char *firstUnread; // null: every date reads
    };
    const QList<Case> cases = {
        {undecided, "M/d/yy", nullptr},
        {undecided, "d/M/yy", nullptr},
        {undecided, "d.M.yyyy", "01/02/05"},
        {undecided, "yyyy-MM-dd", "01/02/05"},
        // Only a later date shows the order: month first fails on the 25th month.
        {later, "M/d/yy", "25/04/05"},
        {later, "d/M/yy", nullptr},
        // The apostrophe of a year is read as a slash, in the format too.
        {QStringLiteral("!Type:Bank\nD1/ 5'05\nT-5\n^\n"), "M/d'yy", nullptr},
        // A file without dates leaves nothing unread.
        {QStringLiteral("!Type:Cat\nNFood\nE\n^\n"), "d.M.yyyy", nullptr},
    };
    for (const Case &c : cases) {
        const QString unread = QVTQIFDateFormatParser(c.text).firstDateNotReadIn(QString::fromLatin1(c.format));
        if (c.firstUnread)
            EXPECT_EQ(unread, QString::fromLatin1(c.firstUnread)) << c.format;
        else
            EXPECT_TRUE(unread.isNull()) << c.format << " left " << unread.toStdString();
    }
}

} // namespace
