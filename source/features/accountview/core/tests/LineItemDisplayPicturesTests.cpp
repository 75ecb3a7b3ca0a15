// The row's picture and colour, and the transaction's default pictures and attachment.
#include "DisplayTestSupport.h"

#include "QVTTransactionFeatureDisplay.h"

#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace mirvo;
namespace Display = QVTLineItemFeatureDisplay;
namespace TransactionDisplay = QVTTransactionFeatureDisplay;

namespace {

const QString kDefaultImage = QString::fromLatin1(TransactionDisplay::kDefaultTransactionImageURL);
const QString kSecurityImage = QString::fromLatin1(TransactionDisplay::kDefaultSecurityTransactionImageURL);

// The categories cover each way to get a picture: Food and Travel have their own, Flights has none
// but sits under Travel, and Plain has neither a picture nor a parent.
class DisplayPicturesTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"), 1);
        food = pictured(categoryNamed(QStringLiteral("Food")), Qt::red);
        travel = pictured(categoryNamed(QStringLiteral("Travel")), Qt::blue);
        flights = categoryNamed(QStringLiteral("Flights"), travel);
        plain = categoryNamed(QStringLiteral("Plain"));
        // Guards the comparisons in the tests: were the default address empty, a lookup that finds
        // nothing could pass for one that finds the default.
        ASSERT_FALSE(TransactionDisplay::imageURL(*transactionOf(checking, "1", {})->transaction()).isEmpty());
    }

    // Gives the category a picture of its own, as a file in the package.
    QVTCategory *pictured(QVTCategory *category, Qt::GlobalColor colour)
    {
        // The size of 8 by 8 differs from the 46 by 46 of the default pictures, so a test can tell
        // from the size alone which one was loaded.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        Error error;
        // EXPECT is used because the fatal ASSERT macros need a function returning void. The
        // picture is stored under the category's name, so a second call for the same category
        // replaces the first picture.
        EXPECT_TRUE(category->setImage(image, category->name(), &error)) << error.localizedDescription().toStdString();
        return category;
    }

    // Attaches a file to the line item's transaction.
    QVTTransactionFileAttachment *attach(QVTLineItem *lineItem, const QString &fileID, bool displayImage)
    {
        QVTTransactionFileAttachment *attachment = lineItem->transaction()->transactionFileAttachmentCreate(true);
        // This records a file name and writes no file, so the attachment can point at something
        // that does not exist until a test creates it.
        attachment->setFileID(fileID);
        attachment->setUseAsDisplayImage(displayImage);
        return attachment;
    }

    // Builds the path from the file name within the package's attachments group. Tests use it both
    // as the expected address and as the place to write a file.
    QString attachmentPath(const QString &fileID) const
    {
        return package->packageURLForFileName(fileID, QString::fromLatin1(kQVTTransactionAttachmentsGroup), false);
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *travel = nullptr;
    QVTCategory *flights = nullptr;
    QVTCategory *plain = nullptr;
};

TEST_F(DisplayPicturesTest, TheDefaultPicturesAreApplicationResources)
{
    // The ":/" prefix makes QImage read from the Qt resources compiled into the program. A missing
    // resource gives a null image, not an exception, hence the explicit check.
    for (const QString &url : {kDefaultImage, kSecurityImage}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_TRUE(url.startsWith(QLatin1String(":/accountview/images/")));
        const QImage image(url);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(46, 46));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST_F(DisplayPicturesTest, TheRowShowsTheOtherSidesPicture)
{
    QVTLineItem *buy = account(QStringLiteral("Brokerage"), 4, usd)->insertNewTransaction(dayAt(2024, 5, 1));
    // The last row of the table relies on this: the new brokerage line must already have a type
    // that requires shares, since the test sets none itself.
    ASSERT_TRUE(buy->transaction()->transactionType()->securitySharesRequired());
    const QString foodImage = food->imageURL();
    const QString travelImage = travel->imageURL();
    ASSERT_FALSE(foodImage.isEmpty());
    ASSERT_FALSE(travelImage.isEmpty());

    struct Case {
        const char *name;
        QVTLineItem *lineItem;
        QString imageURL;
    };
    // With several other lines, the largest amount regardless of sign decides: of -40 and -60 the
    // second wins, and its category Flights borrows Travel's picture. Equal amounts go to the
    // first line. An account can win as well: Savings with 70 beats Food with 30, and the row
    // shows the default although Food has a picture.
    const Case cases[] = {
        {"a transfer between source accounts", transactionOf(checking, "-10", {{savings, "10"}}), kDefaultImage},
        {"uncategorised", transactionOf(checking, "-10", {}), kDefaultImage},
        {"a category with a picture", transactionOf(checking, "-10", {{food, "10"}}), foodImage},
        {"the only other side, whatever its sign", transactionOf(checking, "10", {{food, "-10"}}), foodImage},
        {"a category without one, under a parent with one", transactionOf(checking, "-10", {{flights, "10"}}), travelImage},
        {"a category and no parent without pictures", transactionOf(checking, "-10", {{plain, "10"}}), kDefaultImage},
        {"the largest amount decides", transactionOf(checking, "-100", {{food, "40"}, {flights, "60"}}), travelImage},
        {"a refund's largest amount decides", transactionOf(checking, "100", {{food, "-40"}, {flights, "-60"}}), travelImage},
        {"equal amounts: the first", transactionOf(checking, "-100", {{food, "50"}, {travel, "50"}}), foodImage},
        {"equal amounts, the other first", transactionOf(checking, "-100", {{travel, "50"}, {food, "50"}}), travelImage},
        {"a source account with the largest amount", transactionOf(checking, "-100", {{savings, "70"}, {food, "30"}}), kDefaultImage},
        {"a security trade", buy, kSecurityImage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Display::imageURL(*c.lineItem), c.imageURL);
    }
}

TEST_F(DisplayPicturesTest, AnAttachmentShownAsThePictureWinsOverEveryOther)
{
    QVTLineItem *line = transactionOf(checking, "-10", {{food, "10"}});
    QVTTransaction *transaction = line->transaction();
    EXPECT_FALSE(TransactionDisplay::hasFileAttachment(*transaction));
    // This must come before the attach call below. It shows that neither the query above nor this
    // getter creates an attachment as a side effect.
    EXPECT_EQ(transaction->fileAttachment(), nullptr) << "asking makes no attachment";

    QVTTransactionFileAttachment *attachment = attach(line, QStringLiteral("receipt.png"), false);
    EXPECT_TRUE(TransactionDisplay::hasFileAttachment(*transaction));
    EXPECT_EQ(Display::imageURL(*line), food->imageURL()) << "an attachment not marked as the picture";
    // The transaction's own picture does not look at categories, so it falls back to the default
    // where the row falls back to Food's picture.
    EXPECT_EQ(TransactionDisplay::imageURL(*transaction), kDefaultImage);

    attachment->setUseAsDisplayImage(true);
    // No file was written, yet the path is returned: the address follows from the attachment's
    // name and mark, not from whether the file exists.
    EXPECT_EQ(Display::imageURL(*line), attachmentPath(QStringLiteral("receipt.png")));
    // The attachment belongs to the transaction, so the line on the category's side shows the same
    // picture.
    EXPECT_EQ(Display::imageURL(*otherLineItem(line)), attachmentPath(QStringLiteral("receipt.png")));
    EXPECT_EQ(TransactionDisplay::imageURL(*transaction), attachmentPath(QStringLiteral("receipt.png")));

    // Without a file name there is no file to show (not the attachments' folder).
    attachment->setFileID(QString());
    EXPECT_EQ(Display::imageURL(*line), food->imageURL());
    EXPECT_EQ(TransactionDisplay::imageURL(*transaction), kDefaultImage);
}

TEST_F(DisplayPicturesTest, TheDisplayImageIsReadFromTheImageFileEachTime)
{
    QVTLineItem *dining = transactionOf(checking, "-10", {{food, "10"}});
    const QImage foodImage = Display::displayImage(*dining);
    ASSERT_FALSE(foodImage.isNull());
    EXPECT_EQ(foodImage.size(), QSize(8, 8));
    // The sample is taken well inside the evenly filled square. Building a QColor from a pixel
    // value drops the alpha, so just red, green and blue are compared.
    EXPECT_EQ(QColor(foodImage.pixel(4, 4)), QColor(Qt::red));

    // Nothing is cached: a picture set again under the same name is read anew.
    const QString path = food->imageURL();
    pictured(food, Qt::green);
    // The path has to stay the same for the next check to mean anything. With a new path, even a
    // cache keyed by path would load the green picture.
    ASSERT_EQ(food->imageURL(), path);
    EXPECT_EQ(QColor(Display::displayImage(*dining).pixel(4, 4)), QColor(Qt::green));

    const QImage defaultImage = Display::displayImage(*transactionOf(checking, "-10", {{plain, "10"}}));
    EXPECT_EQ(defaultImage.size(), QSize(46, 46)) << "the default picture, from the resources";

    // An attachment shown as the picture that is missing, or not a picture: none.
    QVTLineItem *receipt = transactionOf(checking, "-10", {{food, "10"}});
    // The attachment is marked as the picture before its file exists. The result is a null image,
    // with no fallback to Food's picture.
    attach(receipt, QStringLiteral("receipt.png"), true);
    EXPECT_TRUE(Display::displayImage(*receipt).isNull()) << "no such file";
    QFile notAPicture(attachmentPath(QStringLiteral("receipt.png")));
    // QFile does not create missing folders when it opens a file for writing, so the attachments'
    // folder is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(notAPicture).path()));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a picture");
    // Closing flushes the buffered text to disk, so the next read meets a file with content that
    // is not a picture, rather than an empty one.
    notAPicture.close();
    EXPECT_TRUE(Display::displayImage(*receipt).isNull()) << "a file that is no picture";

    QVTLineItem *lonely = transactionOf(checking, "-10", {});
    lonely->transaction()->setTransactionType(nullptr);
    EXPECT_FALSE(Display::displayImage(*lonely).isNull()) << "the default picture of a transaction without a type";
}

TEST_F(DisplayPicturesTest, TheRowTakesTheColourOfTheCategoryThatTakesTheMostMoney)
{
    food->setColor(QColor(200, 40, 40));
    travel->setColor(QColor(40, 40, 200));
    // Flights was given no colour of its own. The row below where Flights wins expects Travel's
    // colour, which depends on this inheritance.
    ASSERT_EQ(flights->color(), travel->color()) << "the colour passes down";

    struct Case {
        const char *name;
        QVTLineItem *lineItem;
        QColor colour; // invalid: none
    };
    // The rule differs from the one for pictures. Among several other lines the most negative
    // category amount wins, so 60 and 40 give no colour at all, and an account is passed over:
    // with Savings at -70 and Food at -30, Food's colour is used. A single category on the other
    // side counts whatever its sign.
    const Case cases[] = {
        {"-60 and -40: the -60 category", transactionOf(checking, "100", {{food, "-60"}, {travel, "-40"}}), food->color()},
        {"-40 and -60", transactionOf(checking, "100", {{food, "-40"}, {flights, "-60"}}), travel->color()},
        {"equal amounts: the first", transactionOf(checking, "100", {{travel, "-50"}, {food, "-50"}}), travel->color()},
        {"all positive: none", transactionOf(checking, "-100", {{food, "60"}, {travel, "40"}}), QColor()},
        {"a source account is no candidate", transactionOf(checking, "100", {{savings, "-70"}, {food, "-30"}}), food->color()},
        {"the only other side, spent", transactionOf(checking, "-10", {{food, "10"}}), food->color()},
        {"the only other side, refunded", transactionOf(checking, "10", {{food, "-10"}}), food->color()},
        {"a transfer", transactionOf(checking, "-10", {{savings, "10"}}), QColor()},
        {"a category without a colour", transactionOf(checking, "-10", {{plain, "10"}}), QColor()},
        {"uncategorised", transactionOf(checking, "-10", {}), QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor colour = Display::displayColor(*c.lineItem);
        // Validity is compared first because an invalid QColor still reports black as its value,
        // so comparing values alone could not tell "no colour" from black.
        EXPECT_EQ(colour.isValid(), c.colour.isValid());
        if (c.colour.isValid()) {
            EXPECT_EQ(colour.rgba(), c.colour.rgba());
        }
    }
}

} // namespace
