#include "settings/ImportDateFormatDescriptions.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using Descriptions = ImportDateFormatDescriptions;

const Descriptions::DateWords english = Descriptions::dateWordsFromTable({});
// A language whose year word is not y-based and whose day and month words
// differ from the letters of the formats.
const Descriptions::DateWords dutch = Descriptions::dateWordsFromTable({{QStringLiteral("yyyy"), QStringLiteral("jjjj")},
                                                                        {QStringLiteral("yy"), QStringLiteral("jj")},
                                                                        {QStringLiteral("y"), QStringLiteral("j")},
                                                                        {QStringLiteral("dd"), QStringLiteral("dd")},
                                                                        {QStringLiteral("d"), QStringLiteral("d")},
                                                                        {QStringLiteral("mm"), QStringLiteral("mm")},
                                                                        {QStringLiteral("m"), QStringLiteral("m")}});

TEST(ImportDateFormatDescriptionsTest, DescriptionsBecomePatterns)
{
    const struct
    {
        const char *description;
        const char *format;
        const Descriptions::DateWords *words;
    } cases[] = {
        {"mm/dd/yy", "M/d/yy", &english},
        {"MM/DD/YYYY", "M/d/yyyy", &english},
        {"dd.mm.yyyy", "d.M.yyyy", &english},
        {"m/d/yy", "M/d/yy", &english},
        // A two-letter day says the lone m is not to be touched.
        {"dd/m/yy", "d/m/yy", &english},
        {"yyyy-mm-dd", "yyyy-M-d", &english},
        {"d/m/y", "d/M/y", &english},
        {"dd-mm-jjjj", "d-M-yyyy", &dutch},
        {"dd-mm-jj", "d-M-yy", &dutch},
        {"d/m/j", "d/M/y", &dutch},
        {"", "", &english},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Descriptions::dateFormatForDateDescription(QString::fromLatin1(c.description), *c.words),
                  QString::fromLatin1(c.format))
            << c.description;
    EXPECT_TRUE(Descriptions::dateFormatForDateDescription(QString(), english).isNull());
}

TEST(ImportDateFormatDescriptionsTest, FormatsBecomeDescriptions)
{
    const struct
    {
        const char *format;
        const char *description;
        const Descriptions::DateWords *words;
    } cases[] = {
        {"%m/%d/%y", "mm/dd/yy", &english},
        {"%d/%m/%Y", "dd/mm/yyyy", &english},
        {"%e/%m/%Y", "d/mm/yyyy", &english},
        // With a two-letter day present the %e stays.
        {"%d %e", "dd %e", &english},
        {"%d.%m.%Y", "dd.mm.jjjj", &dutch},
        {"%m/%d/%y", "mm/dd/jj", &dutch},
        // Patterns carry no percent signs and come back as they are.
        {"M/d/yy", "M/d/yy", &english},
        {"d.M.yyyy", "d.M.yyyy", &dutch},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Descriptions::dateDescriptionForDateFormat(QString::fromLatin1(c.format), *c.words),
                  QString::fromLatin1(c.description))
            << c.format;
    EXPECT_TRUE(Descriptions::dateDescriptionForDateFormat(QString(), english).isNull());
}

TEST(ImportDateFormatDescriptionsTest, StoredFormatSelectsItsEntryElseTheCustomOne)
{
    const QStringList titles{QStringLiteral("mm/dd/yy"), QStringLiteral("dd/mm/yy"), QStringLiteral("mm/dd/yyyy"),
                             QStringLiteral("dd.mm.yyyy"), QStringLiteral("Custom")};
    const QList<int> tags{0, 1, 2, 3, Descriptions::kCustomEntryTag};
    const struct
    {
        const char *format;
        int index;
    } cases[] = {
        // Stored patterns are found by what their entries give.
        {"M/d/yy", 0},
        {"d/M/yy", 1},
        {"M/d/yyyy", 2},
        {"d.M.yyyy", 3},
        // Percent-style formats by their descriptions.
        {"%d/%m/%y", 1},
        // A pattern no entry gives is the user's own.
        {"yyyy-MM-dd", 4},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Descriptions::indexOfEntryForFormat(titles, tags, QString::fromLatin1(c.format), english), c.index)
            << c.format;
    EXPECT_EQ(Descriptions::indexOfEntryForFormat(titles.mid(0, 4), tags.mid(0, 4), QStringLiteral("yyyy-MM-dd"), english),
              -1);
}

// The application's string table with the date words of a language whose
// year word is not y-based.
class DateWordsTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "Localizable") != 0)
            return {};
        static const QHash<QByteArray, QString> words{{"yyyy", QStringLiteral("jjjj")},
                                                      {"yy", QStringLiteral("jj")},
                                                      {"y", QStringLiteral("j")}};
        return words.value(source);
    }
    bool isEmpty() const override { return false; }
};

TEST(ImportDateFormatDescriptionsTest, LocalizedWordsComeFromTheApplicationsStringTable)
{
    EXPECT_EQ(Descriptions::dateDescriptionForDateFormat(QStringLiteral("%d.%m.%Y")), QStringLiteral("dd.mm.yyyy"));
    DateWordsTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // Untranslated keys stand for themselves; the year words come from the table.
    EXPECT_EQ(Descriptions::dateDescriptionForDateFormat(QStringLiteral("%d.%m.%Y")), QStringLiteral("dd.mm.jjjj"));
    EXPECT_EQ(Descriptions::dateFormatForDateDescription(QStringLiteral("dd.mm.jjjj")), QStringLiteral("d.M.yyyy"));
    EXPECT_EQ(Descriptions::dateFormatForDateDescription(QStringLiteral("DD/MM/JJ")), QStringLiteral("d/M/yy"));
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
