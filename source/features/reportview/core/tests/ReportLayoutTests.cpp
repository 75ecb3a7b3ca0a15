// Layout files as the report views read them: the region tree, the values of
// params, the orientation, and malformed files that must yield no layout.
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"

#include "locale/Locale.h"

#include <QLocale>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The directory macro has to be a string literal, because the compiler joins it to "/reports/"
// before QStringLiteral sees it.
QString testFile(const char *name)
{
    return QStringLiteral(MIRVO_TESTDATA_DIR "/reports/") + QLatin1String(name);
}

// Gives the caller ownership of the layout, or null when the file cannot be read or parsed. The
// reason goes to error, which may be left out.
std::unique_ptr<QVTReportLayout> readFile(const char *name, mirvo::Error *error = nullptr)
{
    return QVTReportLayout::reportLayoutWithContentsOfURL(QUrl::fromLocalFile(testFile(name)), error);
}

// Takes the same reading path from memory, which lets a test keep its XML next to the result it
// expects.
std::unique_ptr<QVTReportLayout> readText(const char *xml, mirvo::Error *error = nullptr)
{
    return QVTReportLayout::reportLayoutWithData(QByteArray(xml), error);
}

// Locale-dependent number reading would read "0.75" as 75 or 0 here.
class ForeignLocale
{
public:
    // Both the Qt default and the application's own locale are switched, since number reading
    // could go through either. The initializers save the old values before the body replaces them.
    ForeignLocale() : m_qt(QLocale()), m_user(mirvo::Locale::current())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("de_DE")));
    }
    // Restoring in the destructor also covers a test that leaves early through a fatal assertion,
    // so German settings do not leak into the tests that follow.
    ~ForeignLocale()
    {
        QLocale::setDefault(m_qt);
        mirvo::Locale::setCurrent(m_user);
    }

private:
    QLocale m_qt;
    mirvo::Locale m_user;
};

TEST(ReportLayoutTests, NestedRegionsComeBackAsATreeInFileOrderWithTheirParams)
{
    // Has to exist before the file is read, because the numbers are parsed during readFile().
    const ForeignLocale german;
    mirvo::Error error;
    const auto layout = readFile("nested_regions.xml", &error);
    ASSERT_TRUE(layout) << error.localizedDescription().toStdString();
    EXPECT_TRUE(layout->landscape());
    EXPECT_EQ(layout->reportLayoutId(), QStringLiteral("summary"));
    ASSERT_EQ(layout->regions().size(), 1u);

    const QVTReportObjectRegion &page = *layout->regions()[0];
    EXPECT_EQ(page.reportObjectId(), QStringLiteral("page"));
    EXPECT_EQ(page.superregion(), nullptr);
    EXPECT_EQ(page.reportLayout(), layout.get());
    EXPECT_DOUBLE_EQ(page.width(), 1.0); // the layout's own param went nowhere
    // Widths up to 1 are a share of the width on offer and larger ones are points. Here 1.0 and
    // 0.75 are shares, while 180 and 1.5 are absolute.
    EXPECT_FALSE(page.widthAbsolute());
    EXPECT_TRUE(page.repeatable());
    // Written after the nested regions closed: the outer region's.
    EXPECT_DOUBLE_EQ(page.bottomMargin(), 12);
    EXPECT_DOUBLE_EQ(page.remainingHeight(), 40);
    // A region with subregions counts as a group: true for this page, false for the chart below,
    // which has none.
    EXPECT_TRUE(page.isGroupRegion());
    // The <group> element around "table" is looked through.
    ASSERT_EQ(page.subregions().size(), 2u);

    const QVTReportObjectRegion &sides = *page.subregions()[0];
    EXPECT_EQ(sides.reportObjectId(), QStringLiteral("side_by_side"));
    // The link upwards names the direct parent, while reportLayout() gives the same layout at
    // every depth checked here.
    EXPECT_EQ(sides.superregion(), &page);
    EXPECT_TRUE(sides.layoutHorizontal());
    EXPECT_TRUE(sides.drawBackground());
    EXPECT_DOUBLE_EQ(sides.topMargin(), 8);
    EXPECT_DOUBLE_EQ(sides.width(), 0); // offered no width at all
    ASSERT_EQ(sides.subregions().size(), 2u);

    const QVTReportObjectRegion &chart = *sides.subregions()[0];
    EXPECT_EQ(chart.reportObjectId(), QStringLiteral("chart"));
    EXPECT_EQ(chart.superregion(), &sides);
    EXPECT_EQ(chart.reportLayout(), layout.get());
    EXPECT_DOUBLE_EQ(chart.width(), 180);
    EXPECT_TRUE(chart.widthAbsolute());
    EXPECT_TRUE(chart.constrainsHeight());
    // The fraction must survive the German locale set above, where the decimal sign is a comma.
    EXPECT_DOUBLE_EQ(chart.expanse(), 150.5);
    EXPECT_DOUBLE_EQ(chart.leftMargin(), 4);
    EXPECT_FALSE(chart.isGroupRegion());
    EXPECT_DOUBLE_EQ(chart.topMargin(), 0); // the group's margin is its own

    const QVTReportObjectRegion &legend = *sides.subregions()[1];
    EXPECT_EQ(legend.reportObjectId(), QStringLiteral("legend"));
    EXPECT_DOUBLE_EQ(legend.width(), 0.75);
    EXPECT_FALSE(legend.widthAbsolute());
    EXPECT_DOUBLE_EQ(legend.rightMargin(), 2.25);

    const QVTReportObjectRegion &table = *page.subregions()[1];
    EXPECT_EQ(table.reportObjectId(), QStringLiteral("table"));
    EXPECT_EQ(table.superregion(), &page);
    EXPECT_DOUBLE_EQ(table.width(), 1.5);
    EXPECT_TRUE(table.widthAbsolute()); // 1.5 points, not one and a half widths
    EXPECT_DOUBLE_EQ(table.maxHeight(), 300);
}

TEST(ReportLayoutTests, AParamTakesItsStringThenItsNumberThenItsBool)
{
    mirvo::Error error;
    const auto layout = readFile("param_values.xml", &error);
    ASSERT_TRUE(layout) << error.localizedDescription().toStdString();
    EXPECT_FALSE(layout->landscape());
    // A missing id is reported as no value, which a caller can tell apart from an id that is an
    // empty string.
    EXPECT_FALSE(layout->reportLayoutId().has_value());
    ASSERT_EQ(layout->regions().size(), 3u);

    const QVTReportObjectRegion &text = *layout->regions()[0];
    EXPECT_DOUBLE_EQ(text.width(), 0.25);
    EXPECT_DOUBLE_EQ(text.topMargin(), 0); // an empty string is still the value
    // Leading blanks, a plus sign and zeros are skipped, and the 7 that follows makes it true.
    EXPECT_TRUE(text.repeatable());        // "  +007"
    EXPECT_FALSE(text.drawBackground());   // "no" as text: not Y, T or 1-9
    // The first letter decides, so the words after it do not matter.
    EXPECT_TRUE(text.layoutHorizontal());  // "Yes please"

    const QVTReportObjectRegion &number = *layout->regions()[1];
    EXPECT_FALSE(number.constrainsHeight()); // 0 beats bool="yes"
    EXPECT_TRUE(number.repeatable());        // any number but 0
    EXPECT_DOUBLE_EQ(number.leftMargin(), 1); // "three" is no number: bool true
    // When the string is absent and neither the number nor the bool can be read, the param still
    // counts as given and comes out as 0.
    EXPECT_DOUBLE_EQ(number.rightMargin(), 0); // neither "12.5pt" nor "maybe" is a value
    EXPECT_DOUBLE_EQ(number.bottomMargin(), -3.5); // a text's leading number
    EXPECT_DOUBLE_EQ(number.maxHeight(), 100);

    const QVTReportObjectRegion &ignored = *layout->regions()[2];
    // Compared with a newly built region instead of fixed numbers, so the test keeps holding if
    // the defaults change.
    const QVTReportObjectRegion fresh(QStringLiteral("fresh"));
    EXPECT_DOUBLE_EQ(ignored.width(), fresh.width());
    EXPECT_DOUBLE_EQ(ignored.leftMargin(), fresh.leftMargin());
    EXPECT_FALSE(ignored.isGroupRegion());
}

TEST(ReportLayoutTests, LandscapeTakesTheFourWordsInAnyCase)
{
    struct Case
    {
        const char *xml;
        bool landscape;
    };
    // The words must match whole apart from case: " yes" with a leading blank and "1" both leave
    // the layout in portrait, although region params are read more loosely. The <x> element is
    // there because XML allows a single root, and two wrappers need something around them.
    const Case cases[] = {
        {"<report_layout landscape=\"Yes\"/>", true},
        {"<report_layout landscape=\"TRUE\"/>", true},
        {"<report_layout landscape=\"true\"/>", true},
        {"<report_layout landscape=\"NO\"/>", false},
        {"<report_layout landscape=\"False\"/>", false},
        {"<report_layout/>", false},
        {"<report_layout landscape=\"1\"/>", false},
        {"<report_layout landscape=\" yes\"/>", false},
        {"<report_layout landscape=\"\"/>", false},
        // A later wrapper with an unknown word leaves what the first set.
        {"<x><report_layout landscape=\"yes\"/><report_layout landscape=\"sideways\"/></x>", true},
        {"<x><report_layout landscape=\"yes\"/><report_layout landscape=\"no\"/></x>", false},
    };
    for (const Case &c : cases) {
        const auto layout = readText(c.xml);
        // Even a wrapper without regions is a valid layout; null is kept for input that cannot be
        // read.
        ASSERT_TRUE(layout) << c.xml;
        EXPECT_EQ(layout->landscape(), c.landscape) << c.xml;
    }
}

TEST(ReportLayoutTests, RegionsWithoutTheWrapperStillRead)
{
    const auto layout = readFile("unwrapped_regions.xml");
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->landscape());
    EXPECT_FALSE(layout->reportLayoutId().has_value());
    ASSERT_EQ(layout->regions().size(), 2u);
    EXPECT_EQ(layout->regions()[0]->reportObjectId(), QStringLiteral("title"));
    EXPECT_DOUBLE_EQ(layout->regions()[0]->width(), 1.0);
    EXPECT_EQ(layout->regions()[1]->reportObjectId(), QStringLiteral("body"));
    // Regions found outside a wrapper are still tied to the layout, just like wrapped ones.
    EXPECT_EQ(layout->regions()[1]->reportLayout(), layout.get());
}

TEST(ReportLayoutTests, AMalformedOrMissingFileGivesNoLayoutAndTheReason)
{
    for (const char *name : {"malformed_unclosed.xml", "malformed_mismatched.xml",
                             "malformed_duplicate_attribute.xml", "malformed_empty.xml"}) {
        // A new error for each file, so the reason left by one file cannot satisfy the checks for
        // the next.
        mirvo::Error error;
        EXPECT_FALSE(readFile(name, &error)) << name;
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kXMLParserErrorDomain)) << name;
        EXPECT_NE(error.code(), 0) << name;
    }
    mirvo::Error error;
    EXPECT_FALSE(readFile("no_such_layout.xml", &error));
    // A missing file fails before any parsing, so the domain differs from the parser's and a
    // caller can tell the two cases apart. In Cocoa's numbering 260 means that there is no such
    // file.
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 260);
    // Callers that do not care why may pass no error.
    EXPECT_FALSE(readFile("malformed_unclosed.xml"));

    // A layout the application does not ship is missing too.
    error = mirvo::Error();
    EXPECT_FALSE(qvtShippedReportLayout(QStringLiteral("no_such_layout"), &error));
    // The error was cleared just before this call, since it still held 260 from the missing file
    // and would have passed this check unchanged.
    EXPECT_EQ(error.code(), 260);
}

TEST(ReportLayoutTests, MarginsInsetARectangleOnEachSide)
{
    QVTReportObjectRegion region(QStringLiteral("r"));
    region.setLeftMargin(10);
    region.setRightMargin(5);
    region.setTopMargin(3);
    region.setBottomMargin(7);
    // Four different margins reveal any mixed-up sides. The left edge is 100 + 10 and the top 200
    // + 3; the width is 300 - 10 - 5 = 285 and the height 400 - 3 - 7 = 390.
    EXPECT_EQ(region.insetRectWithMargins(QRectF(100, 200, 300, 400)), QRectF(110, 203, 285, 390));
    // A region offered no width keeps its margins as a negative width.
    EXPECT_EQ(region.insetRectWithMargins(QRectF(0, 0, 0, 0)), QRectF(10, 3, -15, -10));
}

TEST(ReportLayoutTests, ATreeBuiltInCodeKnowsItsLayoutOnceAdded)
{
    auto group = std::make_unique<QVTReportObjectRegion>(QStringLiteral("group"));
    // The group takes ownership and hands back a plain pointer. It stays valid when the group is
    // moved into the layout below, because the region itself does not move in memory.
    QVTReportObjectRegion *leaf = group->addSubregion(std::make_unique<QVTReportObjectRegion>(QStringLiteral("leaf")));
    EXPECT_EQ(leaf->superregion(), group.get());
    EXPECT_EQ(leaf->reportLayout(), nullptr);
    QVTReportLayout layout;
    QVTReportObjectRegion *added = layout.addRegion(std::move(group));
    EXPECT_EQ(added->reportLayout(), &layout);
    // Adding the root also reaches the regions already nested in it, so a tree can be built
    // completely before it is given to a layout.
    EXPECT_EQ(leaf->reportLayout(), &layout);

    QVTReportObjectRegion::Regions replacements;
    replacements.push_back(std::make_unique<QVTReportObjectRegion>(QStringLiteral("other")));
    // This replaces the children the group owned, so leaf must not be used from here on. The new
    // region gets both its parent and the layout, since the group already belongs to one.
    added->setSubregions(std::move(replacements));
    ASSERT_EQ(added->subregions().size(), 1u);
    EXPECT_EQ(added->subregions()[0]->superregion(), added);
    EXPECT_EQ(added->subregions()[0]->reportLayout(), &layout);
}

} // namespace
