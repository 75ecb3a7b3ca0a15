/*
 * Checks the parts of the new-document run that need no window: the rules for each source option,
 * the joining of QIF files, the proposed currency and the building of a document. The tests work
 * on real files in temporary folders that vanish with each test. Those on NewDocumentBuildTest
 * share a fixture that writes a fresh package to disk and hands the builder a save callback, so a
 * build goes through an actual save. Expected steps and file types are written out as literals, so
 * a change to the options must be repeated here.
 */
#include "QVTNewDocumentBuilder.h"
#include "QVTNewDocumentCurrencyChoice.h"
#include "QVTNewDocumentOptions.h"
#include "QVTNewDocumentQIFCombiner.h"

#include "PackageTestSupport.h"

#include "newdocument/QVTQIFImportOperation.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "store/ManagedObjectContext.h"
#include "store/FetchRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test runs on,
// already marked as failed. The file is flushed and closed when it goes out of scope, before the
// caller reads it.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// One row for each option from 0 to 7 holds its file type, whether several files are allowed, and
// the steps before and after the progress step. A new option needs a row of its own here.
TEST(NewDocumentOptionsTest, EachOptionTakesItsFilesAndGoesItsWay)
{
    const QString instructions = QStringLiteral("QVTNewDocumentImportInstructionsViewController");
    const QString save = QStringLiteral("QVTNewDocumentSaveLocationViewController");
    const QString currency = QStringLiteral("QVTNewDocumentCurrencyChoiceViewController");
    const QString categories = QStringLiteral("QVTNewDocumentCategoryOptionsViewController");
    const QString progress = QStringLiteral("QVTNewDocumentProgressViewController");
    const QString types = QStringLiteral("QVTNewDocumentAccountTypeSelectionViewController");
    const QString finished = QStringLiteral("QVTNewDocumentFinishedViewController");
    struct Case
    {
        qint32 option;
        QString type;
        bool multiple;
        QStringList before;
        QStringList after;
    };
    // Only option 4 takes several files. Options 2 to 5 and 7 share the same steps, while 0 swaps
    // the instructions for the categories and 1 has neither a currency nor an account type step.
    const QList<Case> cases = {
        {0, "qif", false, {save, currency, categories, progress}, {finished}},
        {1, "mirvo", false, {instructions, save, progress}, {finished}},
        {2, "qif", false, {instructions, save, currency, progress}, {types, finished}},
        {3, "qif", false, {instructions, save, currency, progress}, {types, finished}},
        {4, "qif", true, {instructions, save, currency, progress}, {types, finished}},
        {5, "qif", false, {instructions, save, currency, progress}, {types, finished}},
        {6, "qif", false, {}, {finished}},
        {7, "qmtf", false, {instructions, save, currency, progress}, {types, finished}},
    };
    // The option number is streamed into each check, so that a failure names the row it came from.
    for (const Case &c : cases) {
        EXPECT_EQ(QVTNewDocumentOptions::allowedSourcePathTypes(c.option), QStringList{c.type}) << c.option;
        EXPECT_EQ(QVTNewDocumentOptions::allowsMultipleFiles(c.option), c.multiple) << c.option;
        EXPECT_EQ(QVTNewDocumentOptions::stepsUpToProgress(c.option, false), c.before) << c.option;
        // Option 6 never reaches the progress step, so the last column of its row is not compared.
        if (c.option != 6)
            EXPECT_EQ(QVTNewDocumentOptions::stepsAfterProgress(c.option), c.after) << c.option;
    }
    // A .qif file opened directly starts at the save location.
    EXPECT_EQ(QVTNewDocumentOptions::stepsUpToProgress(5, true), (QStringList{save, currency, progress}));
}

// The rows cover a wrong type, capitals, a mixed drop where one fitting file suffices, and a QIF
// file offered to option 7, which takes only "qmtf".
TEST(NewDocumentOptionsTest, DroppedFilesAreTakenByTheirExtensionInAnyCase)
{
    EXPECT_FALSE(QVTNewDocumentOptions::canAcceptFiles(2, {QStringLiteral("/tmp/export.csv")}));
    EXPECT_TRUE(QVTNewDocumentOptions::canAcceptFiles(2, {QStringLiteral("/tmp/EXPORT.QIF")}));
    EXPECT_TRUE(QVTNewDocumentOptions::canAcceptFiles(4, {QStringLiteral("/tmp/a.csv"), QStringLiteral("/tmp/b.qif")}));
    EXPECT_FALSE(QVTNewDocumentOptions::canAcceptFiles(7, {QStringLiteral("/tmp/b.qif")}));
    EXPECT_TRUE(QVTNewDocumentOptions::canAcceptFiles(1, {QStringLiteral("/tmp/Old.Mirvo")}));
}

// Only the start or the end of the long texts is compared. Options 0 and 6 are left out of the
// loop because 0 returns a placeholder and 6 an empty string.
TEST(NewDocumentOptionsTest, InstructionsAreTheOptionsOwnTexts)
{
    EXPECT_EQ(QVTNewDocumentOptions::instructions(0), QStringLiteral("shouldn't get here"));
    EXPECT_TRUE(QVTNewDocumentOptions::instructions(4).startsWith(
        QStringLiteral("Launch MS Money. Then choose \"File>Export\"  and export")));
    EXPECT_TRUE(QVTNewDocumentOptions::instructions(2).endsWith(QStringLiteral("to select it.  Click \"Continue\" to go on.")));
    EXPECT_TRUE(QVTNewDocumentOptions::instructions(6).isEmpty());
    for (qint32 option : {1, 2, 3, 4, 5, 7})
        EXPECT_FALSE(QVTNewDocumentOptions::instructions(option).isEmpty()) << option;
}

// The source is a folder here, as a document package is one on disk. This allows three conflicts:
// the same path, a save path that is the package around the source file, and the folder that holds
// the package. A sibling in that folder is allowed, and an empty source conflicts with nothing.
TEST(NewDocumentOptionsTest, TheSavePathMayNotBeTheSourceOrHoldIt)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("Old.mirvo"));
    ASSERT_TRUE(QDir().mkpath(source));
    writeFile(source + QStringLiteral("/accountsData.mirvo"), "x");
    EXPECT_TRUE(QVTNewDocumentOptions::savePathConflictsWithSource(source, source));
    EXPECT_TRUE(QVTNewDocumentOptions::savePathConflictsWithSource(source + QStringLiteral("/accountsData.mirvo"), source));
    EXPECT_TRUE(QVTNewDocumentOptions::savePathConflictsWithSource(source, folder.path()));
    EXPECT_FALSE(QVTNewDocumentOptions::savePathConflictsWithSource(source, folder.filePath(QStringLiteral("New.mirvo"))));
    EXPECT_FALSE(QVTNewDocumentOptions::savePathConflictsWithSource(QString(), folder.path()));
}

// The missing file stands between the two good ones, to show that it leaves neither a header nor a
// gap and does not make the whole call fail. The text is checked twice, in memory and as read back
// from disk.
TEST(NewDocumentCombinerTest, OneAccountFilesCombineInTheirOrderBehindTheirHeaders)
{
    QTemporaryDir folder;
    const QString checking = folder.filePath(QStringLiteral("Checking.qif"));
    const QString savings = folder.filePath(QStringLiteral("Savings.qif"));
    writeFile(checking, "!Type:Bank\nD1/2/24\nT-5.00\n^\n");
    writeFile(savings, "!Type:Bank\nD1/3/24\nT7.00\n^\n");
    mirvo::Error error;
    const auto combined = QVTNewDocumentCombinedQIF::qifFilePathByCombiningQIFFiles(
        {checking, folder.filePath(QStringLiteral("Missing.qif")), savings}, &error);
    ASSERT_TRUE(combined) << error.localizedDescription().toStdString();
    // The account names come from the file names: Checking.qif gives the line "NChecking".
    const QString expected = QStringLiteral("!Account\nNChecking\nD\n^\n!Type:Bank\nD1/2/24\nT-5.00\n^\n"
                                            "!Account\nNSavings\nD\n^\n!Type:Bank\nD1/3/24\nT7.00\n^\n");
    EXPECT_EQ(combined->text(), expected);
    QFile file(combined->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected);
    EXPECT_EQ(QFileInfo(combined->path()).fileName(), QStringLiteral("Combined.qif"));
}

// A link named Combined.qif in the common temporary folder leads to a file with known contents.
// The combined file must end up elsewhere, and the target must keep its contents.
TEST(NewDocumentCombinerTest, ALinkPlantedInTheSharedTemporaryFolderIsNeitherFollowedNorWritten)
{
    QTemporaryDir folder;
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    writeFile(victim, "keep me");
    const QString planted = QDir::temp().filePath(QStringLiteral("Combined.qif"));
    // QFile::link does not replace an existing file, so a leftover of an earlier run has to go
    // first.
    QFile::remove(planted);
    ASSERT_TRUE(QFile::link(victim, planted));
    const QString source = folder.filePath(QStringLiteral("Cash.qif"));
    writeFile(source, "!Type:Cash\nD1/2/24\nT-5.00\n^\n");

    // Both paths are copied out of the block, because the object that knows them is destroyed at
    // its end.
    QString made;
    QString madeFolder;
    {
        // The inner block limits the life of the result. Nothing else holds its folder, so leaving
        // the block removes the folder, which is checked further down. The null error pointer also
        // shows that the argument may be left out.
        const auto combined = QVTNewDocumentCombinedQIF::qifFilePathByCombiningQIFFiles({source}, nullptr);
        ASSERT_TRUE(combined);
        made = combined->path();
        madeFolder = QFileInfo(made).path();
        // canonicalFilePath() resolves links, so the planted name stands for its target here and
        // the two real files are compared.
        EXPECT_NE(QFileInfo(made).canonicalFilePath(), QFileInfo(planted).canonicalFilePath());
        // The mask keeps only the read and write bits of group and others; the result must be
        // empty, whatever the owner may do.
        EXPECT_EQ(QFileInfo(madeFolder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                         | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
    }
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(madeFolder)) << "the run's folder goes with it";
    QFile::remove(planted);
}

// Covers the proposal made from the locale, the order and completeness of the list, and an earlier
// choice that overrides the locale.
TEST(NewDocumentCurrencyTest, TheLocalesCurrencyIsProposedAmongCurrenciesByName)
{
    const auto german = QVTNewDocumentCurrencyChoice::build(QLocale(QStringLiteral("de_DE")), std::nullopt);
    ASSERT_TRUE(german.preselected);
    EXPECT_EQ(german.preselected->code, QStringLiteral("EUR"));
    EXPECT_EQ(german.preselected->symbol, QStringLiteral("€"));
    EXPECT_GT(german.currencies.size(), 100);
    // Comparing each entry with the one before it proves the order of the whole list. Equal names
    // are allowed, since the comparison may give 0.
    for (qsizetype i = 1; i < german.currencies.size(); ++i)
        EXPECT_LE(german.currencies[i - 1].name.compare(german.currencies[i].name, Qt::CaseInsensitive), 0);
    for (const QVTCurrencyInfo &info : german.currencies)
        EXPECT_FALSE(info.code.isEmpty() || info.name.isEmpty() || info.symbol.isEmpty()) << info.code.toStdString();

    // Each locale proposes its own currency; one that names none (C, POSIX) the US Dollar.
    const QList<std::pair<const char *, const char *>> proposals = {
        {"C", "USD"}, {"POSIX", "USD"}, {"en_US", "USD"}, {"en_GB", "GBP"}, {"ja_JP", "JPY"}, {"de_CH", "CHF"}, {"fr_FR", "EUR"}};
    for (const auto &[name, code] : proposals) {
        const auto proposed = QVTNewDocumentCurrencyChoice::build(QLocale(QString::fromLatin1(name)), std::nullopt);
        ASSERT_TRUE(proposed.preselected) << name;
        EXPECT_EQ(proposed.preselected->code, QString::fromLatin1(code)) << name;
        // Asked without an earlier choice, currencyFor falls back to the proposed currency.
        EXPECT_EQ(proposed.currencyFor(std::nullopt)->code, QString::fromLatin1(code)) << name;
    }
    // An earlier choice is proposed again.
    const QVTCurrencyInfo yen{QStringLiteral("JPY"), QStringLiteral("Yen"), QStringLiteral("¥")};
    // The C locale alone would propose USD, so JPY can only come from the choice passed in.
    const auto again = QVTNewDocumentCurrencyChoice::build(QLocale::c(), yen);
    ASSERT_TRUE(again.preselected);
    EXPECT_EQ(again.currencyFor(yen)->code, QStringLiteral("JPY"));
}

// Gives each test a package that has already been written once, as Untitled.mirvo, and the
// callback the builder saves with. The folder, the package and the callback live as long as the
// test.
class NewDocumentBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        package = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(package->writeToURL(folder.filePath(QStringLiteral("Untitled.mirvo")), &error));
        // The write to the new path comes first, and && skips the save when it fails, so the error
        // of the failed write is kept. The callback reads the package member at each call.
        saveAs = [this](const QString &path, mirvo::Error *error) {
            return package->writeToURL(path, error) && package->save(error);
        };
    }
    // Counts through a fetch on the package's context. The error is not asked for, so a failing
    // fetch would show only in the number.
    int count(const char *entity) const
    {
        mirvo::FetchRequest request(QString::fromLatin1(entity));
        return int(package->managedObjectContext()->executeFetchRequest(request, nullptr).size());
    }

    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QVTNewDocumentBuilder::SaveAs saveAs;
};

// Builds twice with the same package. The first run makes no categories at all, since business
// categories are off by default; the second turns both sets on and must find the currency of the
// first instead of adding another.
TEST_F(NewDocumentBuildTest, AnEmptyDocumentGetsItsCurrencyTheChosenCategoriesAndTheTypes)
{
    QVTNewDocumentSetupInfo info;
    info.savePath = folder.filePath(QStringLiteral("New.mirvo"));
    info.currencyInfo = QVTCurrencyInfo{QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("CHF")};
    info.makeHomeCategories = false;
    mirvo::Error error;
    ASSERT_TRUE(QVTNewDocumentBuilder::buildEmptyDocument(*package, info, saveAs, &error));
    EXPECT_EQ(count("Category"), 0);
    EXPECT_EQ(count("Currency"), 1);
    EXPECT_TRUE(package->currencyForCurrencyCode(QStringLiteral("CHF")));
    EXPECT_EQ(package->documentCurrency(), package->currencyForCurrencyCode(QStringLiteral("CHF")))
        << "the chosen currency is the document's, whatever the locale";
    EXPECT_GT(count("TransactionType"), 5);
    // The save path is a folder, and the data file inside it shows that the package was really
    // written.
    EXPECT_TRUE(QFileInfo::exists(info.savePath + QStringLiteral("/accountsData.mirvo")));

    // The same info is used again with a new save path, so the currency choice stays CHF for the
    // second build.
    info.makeHomeCategories = true;
    info.makeBusinessCategories = true;
    info.savePath = folder.filePath(QStringLiteral("Both.mirvo"));
    ASSERT_TRUE(QVTNewDocumentBuilder::buildEmptyDocument(*package, info, saveAs, &error));
    EXPECT_TRUE(package->categoryForName(QStringLiteral("Mortgage Int"), nullptr));
    EXPECT_TRUE(package->categoryForName(QStringLiteral("Advertising"), nullptr));
    EXPECT_EQ(count("Currency"), 1) << "the currency is not added twice";
}

// Goes through all starter categories of both sets. A sub-category must show the picture of its
// parent, and a top-level one a built-in picture that no other top-level category uses.
TEST_F(NewDocumentBuildTest, EveryStarterCategoryShowsABuiltInPictureAndItsSubCategoriesShowTheirs)
{
    QVTNewDocumentSetupInfo info;
    info.savePath = folder.filePath(QStringLiteral("Pictures.mirvo"));
    info.currencyInfo = QVTCurrencyInfo{QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€")};
    info.makeHomeCategories = true;
    info.makeBusinessCategories = true;
    mirvo::Error error;
    ASSERT_TRUE(QVTNewDocumentBuilder::buildEmptyDocument(*package, info, saveAs, &error));
    // QImage compares by content, so a picture enters the list only once even when two categories
    // load it separately. With 28 top-level categories, 28 entries mean that no two share a
    // picture.
    QList<QImage> seen;
    int topLevel = 0;
    for (QVTCategory *category : QVTCategory::categoriesForManagedObjectContext(package->managedObjectContext())) {
        const QImage picture = category->displayImage();
        ASSERT_FALSE(picture.isNull()) << category->fullName().toStdString();
        // Sub-categories leave the loop here, so they count neither as top-level nor among the
        // distinct pictures.
        if (QVTCategory *parent = category->parentCategory()) {
            EXPECT_EQ(picture, parent->displayImage()) << category->fullName().toStdString();
            continue;
        }
        ++topLevel;
        // A built-in picture, not a file the document carries.
        EXPECT_TRUE(category->imageURL().startsWith(QVTCategory::builtInImageFolder())) << category->fullName().toStdString();
        if (!seen.contains(picture))
            seen.append(picture);
    }
    EXPECT_EQ(topLevel, 28);
    EXPECT_EQ(seen.size(), topLevel) << "each starter category has a picture of its own";
}

// The save path lies below an ordinary file, where no folder can be made, so the write fails
// whatever rights the user has. The builder must report false with an error and leave nothing at
// the path.
TEST_F(NewDocumentBuildTest, AShellThatCannotBeSavedEndsTheRoadBeforeTheImport)
{
    const QString notAFolder = folder.filePath(QStringLiteral("file.txt"));
    writeFile(notAFolder, "x");
    QVTNewDocumentSetupInfo info;
    info.sourceFileOption = QVTNewDocumentOtherQIF;
    info.savePath = notAFolder + QStringLiteral("/New.mirvo");
    mirvo::Error error;
    EXPECT_FALSE(QVTNewDocumentBuilder::prepareQIFShell(*package, info, saveAs, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(QFileInfo::exists(info.savePath));
}

// In 12/31/2023 the 31 cannot be a month, which settles the order of day and month. The second
// file has no date line at all, so there is nothing to judge by and the answer is empty.
TEST_F(NewDocumentBuildTest, TheDateFormatIsFoundOrLeftToTheSheet)
{
    const QString clear = folder.filePath(QStringLiteral("clear.qif"));
    writeFile(clear, "!Type:Bank\nD12/31/2023\nT-5.00\n^\nD1/15/2024\nT3.00\n^\n");
    EXPECT_FALSE(QVTNewDocumentBuilder::dateFormatForQIFFile(clear).isEmpty());
    const QString unclear = folder.filePath(QStringLiteral("unclear.qif"));
    writeFile(unclear, "!Type:Bank\nT-5.00\n^\n");
    EXPECT_TRUE(QVTNewDocumentBuilder::dateFormatForQIFFile(unclear).isEmpty());
}

} // namespace
