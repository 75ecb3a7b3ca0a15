/*
 * Checks that a check layout survives being turned into bytes and back, and that other bytes are
 * refused. A layout is a map with the style, the frame as a string, the print settings and a list
 * of field maps. The first test sends a filled layout through archive() and unarchive() and
 * compares the parts. The second builds damaged or wrongly typed archives and expects no layout
 * and an error, except for an unknown field key, which is dropped.
 */
#include "CheckLayoutArchive.h"
#include "QVTCheckTextAttributes.h"

#include "archive/KeyedArchiver.h"

#include <gtest/gtest.h>

namespace {

// Builds a layout whose values can be told apart after the round trip: four different margins, a
// font size with a fraction, and a picture wider than it is high. Swapped sides or rounding would
// show up in the comparisons.
QVariantMap sampleLayout()
{
    CheckPrintInfo info;
    info.paperSize = QSizeF(595, 842);
    info.margins = QMarginsF(10, 20, 30, 40);
    QVariantMap text = QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("DejaVu Sans"), 14.5));
    text.insert(QLatin1String(QVTCheckText::kColorKey), QVariant::fromValue(QColor(200, 10, 20)));
    text.insert(QLatin1String(QVTCheckText::kParagraphStyleKey), QVariant::fromValue(QVTParagraphStyle{Qt::AlignRight}));
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(QColor(1, 2, 3));
    return {{QStringLiteral("checkStyle"), 3},
            {QStringLiteral("checkFrame"), QStringLiteral("{{18, 36}, {576, 252}}")},
            {QStringLiteral("printInfo"), QVariant::fromValue(info)},
            {QStringLiteral("graphicsAttributes"),
             QVariantList{QVariantMap{{QStringLiteral("identifier"), QStringLiteral("payee")},
                                      {QStringLiteral("boundsFromString"), QStringLiteral("{{1, 2}, {3, 4}}")},
                                      {QStringLiteral("frameType"), 0},
                                      {QStringLiteral("textAttributes"), text}},
                          QVariantMap{{QStringLiteral("identifier"), QStringLiteral("customImageGraphic")},
                                      {QStringLiteral("boundsFromString"), QStringLiteral("{{5, 6}, {7, 8}}")},
                                      {QStringLiteral("frameType"), 0},
                                      {QStringLiteral("image"), picture}}}}};
}

TEST(CheckLayoutArchiveTest, ALayoutComesBackWithFontsColoursAlignmentAndPictures)
{
    mirvo::Error error;
    const QVariantMap layout = sampleLayout();
    // The archive is made and read in one expression with the same error object, so the message
    // below can come from either half.
    const std::optional<QVariantMap> back =
        QVTCheckLayoutArchive::unarchive(QVTCheckLayoutArchive::archive(layout, &error), &error);
    ASSERT_TRUE(back) << error.localizedDescription().toStdString();
    EXPECT_EQ(back->value(QStringLiteral("printInfo")).value<CheckPrintInfo>(),
              layout.value(QStringLiteral("printInfo")).value<CheckPrintInfo>());
    const QVariantList graphics = back->value(QStringLiteral("graphicsAttributes")).toList();
    // Must stop the test on failure, because the lines below index both entries.
    ASSERT_EQ(graphics.size(), 2);
    const QVariantMap text = graphics[0].toMap().value(QStringLiteral("textAttributes")).toMap();
    EXPECT_EQ(QVTCheckText::font(text)->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QVTCheckText::font(text)->pointSizeF(), 14.5);
    EXPECT_EQ(QVTCheckText::color(text), QColor(200, 10, 20));
    EXPECT_EQ(QVTCheckText::alignment(text), Qt::AlignRight);
    const QImage picture = graphics[1].toMap().value(QStringLiteral("image")).value<QImage>();
    EXPECT_EQ(picture.size(), QSize(4, 3));
    // A pixel away from the corner shows that the picture's content came back and not just its
    // size.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(1, 2, 3));
    EXPECT_EQ(back->value(QStringLiteral("checkFrame")), layout.value(QStringLiteral("checkFrame")));
}

// Covers both bytes that are no archive and proper archives with wrong content. The latter matter
// because decoding them succeeds, so the layout's own checks on types and ranges have to refuse
// them.
TEST(CheckLayoutArchiveTest, DamagedOrForeignDataReadsAsNoLayout)
{
    mirvo::Error error;
    const QByteArray good = QVTCheckLayoutArchive::archive(sampleLayout(), &error);
    // Archives any root object directly with KeyedArchiver, going round
    // QVTCheckLayoutArchive::archive(), which is how a well-formed archive with the wrong content
    // is made.
    const auto archived = [](const QVariant &root) {
        return mirvo::KeyedArchiver::archivedDataWithRootObject(root, nullptr);
    };
    // The garbage gives its length explicitly because it starts with a zero byte, where a plain C
    // string would end. In the bad frame 1e300 is a valid number, so it takes a range check and
    // not just parsing to refuse it. The date is a value the archiver can store but of another
    // type than CheckPrintInfo.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"garbage", QByteArray("\x00\x01not an archive", 16)},
        {"truncated", good.left(good.size() / 2)},
        {"not a dictionary", archived(QVariantList{1, 2})},
        {"unknown style", archived(QVariantMap{{QStringLiteral("checkStyle"), 9}})},
        {"bad frame", archived(QVariantMap{{QStringLiteral("checkFrame"), QStringLiteral("{{0, 0}, {1e300, 2}}")}})},
        {"field not a dictionary",
         archived(QVariantMap{{QStringLiteral("graphicsAttributes"), QVariantList{QStringLiteral("x")}}})},
        {"a date where a print info goes",
         archived(QVariantMap{{QStringLiteral("printInfo"), QDateTime::currentDateTimeUtc()}})},
    };
    for (const auto &[what, data] : cases) {
        // Cleared for each case; otherwise an error left by an earlier one would satisfy the check
        // below.
        error = mirvo::Error();
        EXPECT_EQ(QVTCheckLayoutArchive::unarchive(data, &error), std::nullopt) << what;
        EXPECT_FALSE(error.isNull()) << what;
    }
    // Keys a field does not have are dropped, not applied.
    const std::optional<QVariantMap> cleaned = QVTCheckLayoutArchive::unarchive(
        archived(QVariantMap{{QStringLiteral("graphicsAttributes"),
                              QVariantList{QVariantMap{{QStringLiteral("identifier"), QStringLiteral("memo")},
                                                       {QStringLiteral("resizeConstraints"), 0}}}}}),
        &error);
    // The stray key does not cost the user the layout: the archive is accepted and the field keeps
    // its identifier.
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->value(QStringLiteral("graphicsAttributes")).toList().first().toMap().keys(),
              QStringList{QStringLiteral("identifier")});
}

} // namespace
