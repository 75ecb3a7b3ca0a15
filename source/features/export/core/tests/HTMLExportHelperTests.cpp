/*
 * Checks the helper that turns a list of securities into an HTML page by putting generated script
 * in place of a template's marker comment. A small delegate supplies the title and the rows;
 * options, sort order and filter are set on the helper, and the tests read columns, symbols and
 * title back out of the result. The last tests cover the folder proposed for saving, which must be
 * a real folder open to its owner alone. One of them redirects TMPDIR for the process and restores
 * it before its final checks.
 */
#include "CVLHTMLExportHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Public fields let a test change the answers between calls. An unset title means the delegate has
// no name to offer, which differs from an empty one.
class Securities : public CVLHTMLExportHelperDelegate
{
public:
    std::optional<QString> title;
    QList<CVLHTMLExportSecurity> rows;
    std::optional<QString> name() const override { return title; }
    QList<CVLHTMLExportSecurity> securities() const override { return rows; }
};

// Builds a row from a map whose keys are also the names that the sort descriptors and the filter
// text refer to, so they have to be spelled alike.
CVLHTMLExportSecurity security(const char *symbol, const char *name, int isIndex, int type)
{
    return CVLHTMLExportSecurity(QVariantMap{{QStringLiteral("symbol"), QString::fromUtf8(symbol)},
                                             {QStringLiteral("name"), QString::fromUtf8(name)},
                                             {QStringLiteral("isIndex"), isIndex},
                                             {QStringLiteral("type"), type}});
}

// The symbols in the order the page lists them.
QStringList symbolsOnPage(const QString &page)
{
    QStringList symbols;
    // Captures up to the next quote, which suits the plain symbols of these tests; it does not
    // undo escapes.
    static const QRegularExpression entry(QStringLiteral("stocks\\[\\d+\\] = \\{symbol:\"([^\"]*)\""));
    for (auto it = entry.globalMatch(page); it.hasNext();)
        symbols.append(it.next().captured(1));
    return symbols;
}

// The smallest page with one marker. The slicing of the page in the script test depends on its
// exact text.
const QString kTemplate = QStringLiteral("<html><script>/*REPLACE WITH DYNAMIC CODE*/</script></html>");

} // namespace

// The column order is fixed and does not follow the order in which options are set. With nothing
// chosen the symbol is shown, showName alone puts the company name in its place, and the quote is
// there in each case.
TEST(HTMLExportHelper, ColumnsFollowTheDefaults)
{
    const struct {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*set)(CVLHTMLExportOptions &);
        const char *columns;
    } cases[] = {
        {[](CVLHTMLExportOptions &) {}, R"("symbol","quote")"},
        {[](CVLHTMLExportOptions &o) { o.showName = true; }, R"("coName","quote")"},
        {[](CVLHTMLExportOptions &o) {
             o.showNotes = o.includeNumberOfShares = o.includeCost = o.includeAtRisk = o.includeValue = true;
             o.includeGainLoss = o.includeGainLossPercentage = o.includeChange = o.includePercentChange = true;
         },
         R"("symbol","notes","shares","cost","atrisk","val","gainLoss","gainLossPercent","quote","c1","p2")"},
        {[](CVLHTMLExportOptions &o) { o.includePercentChange = o.includeCost = true; }, R"("symbol","cost","quote","p2")"},
    };
    for (const auto &c : cases) {
        CVLHTMLExportOptions options;
        c.set(options);
        CVLHTMLExportHelper helper;
        helper.setOptions(options);
        EXPECT_EQ(helper.displayParametersString(),
                  QLatin1String("\n\n\nvar displayParams = new Array(") + QLatin1String(c.columns) + QLatin1String(");\n\n\n"));
    }
}

// The filter drops ^DJI, an index, and SPX, which has type 6. Turning indices on brings both back
// behind the rows that passed, not at their sorted place.
TEST(HTMLExportHelper, SortedThenFilteredWithIndicesBroughtBack)
{
    Securities delegate;
    delegate.rows = {security("MSFT", "Microsoft", 0, 1), security("^DJI", "Dow", 1, 0), security("AAPL", "Apple", 0, 1),
                     security("SPX", "S&P 500", 0, 6), security("BND", "Bonds", 0, 3)};
    CVLHTMLExportHelper helper(&delegate);
    helper.setTemplateText(kTemplate);
    helper.setSortDescriptors({{QStringLiteral("symbol"), true}});
    helper.setFilterPredicate(mirvo::Predicate::parse(QStringLiteral("type != 6 AND isIndex == 0")));
    CVLHTMLExportOptions options;
    helper.setOptions(options);
    EXPECT_EQ(symbolsOnPage(helper.HTMLString()), (QStringList{"AAPL", "BND", "MSFT"}));
    options.includeIndices = 1;
    helper.setOptions(options);
    EXPECT_EQ(symbolsOnPage(helper.HTMLString()), (QStringList{"AAPL", "BND", "MSFT", "^DJI", "SPX"}));
    helper.setSortDescriptors({{QStringLiteral("name"), false}});
    helper.setFilterPredicate(std::nullopt);
    // Without a filter nothing has been dropped, so nothing is brought back: the two indices stand
    // once, at their place in the order by name, S&P 500 down to Apple.
    EXPECT_EQ(symbolsOnPage(helper.HTMLString()), (QStringList{"SPX", "MSFT", "^DJI", "BND", "AAPL"}));
}

// The title is chosen in steps: the delegate's name wins over the title in the options, and a
// built-in one serves when neither is set.
TEST(HTMLExportHelper, TitleAndTemplateMarkers)
{
    Securities delegate;
    CVLHTMLExportHelper helper(&delegate);
    CVLHTMLExportOptions options;
    helper.setOptions(options);
    EXPECT_EQ(helper.pageTitle(), QStringLiteral("Mirvo Portfolio"));
    options.pageTitle = QStringLiteral("Ours");
    helper.setOptions(options);
    EXPECT_EQ(helper.pageTitle(), QStringLiteral("Ours"));
    // The helper is not told of the change; the next call has to ask the delegate again.
    delegate.title = QStringLiteral("Family");
    EXPECT_EQ(helper.pageTitle(), QStringLiteral("Family"));

    // Empty: the title, the empty array and the columns; the marker in any case, every time.
    helper.setTemplateText(QStringLiteral("A/*replace WITH dynamic CODE*/B/*REPLACE WITH DYNAMIC CODE*/C"));
    const QString script = QStringLiteral("var pageTitle = \"Family\";\nvar stocks = new Array();\n")
        + helper.displayParametersString();
    EXPECT_EQ(helper.HTMLString(), QLatin1Char('A') + script + QLatin1Char('B') + script + QLatin1Char('C'));
    // A template without the marker comes back as it is, and the generated script goes nowhere.
    helper.setTemplateText(QStringLiteral("no marker"));
    EXPECT_EQ(helper.HTMLString(), QStringLiteral("no marker"));

    // The shipped page has the marker once, inside its script.
    const QString shipped = CVLHTMLExportHelper::shippedTemplate();
    EXPECT_EQ(shipped.count(QLatin1String("/*REPLACE WITH DYNAMIC CODE*/")), 1);
    // With no template text set the helper still has to find a page that contains the marker, or
    // the title would be missing.
    helper.setTemplateText(std::nullopt);
    EXPECT_TRUE(helper.HTMLString().contains(QLatin1String("var pageTitle = \"Family\";")));
}

TEST(HTMLExportHelper, NoTitleOrNameCanEndTheScript)
{
    const QString hostile = QStringLiteral("\"</script><script>alert(1)</script>");
    Securities delegate;
    delegate.title = hostile;
    delegate.rows = {security("X</script>", "<img src=x onerror=alert(2)>\u2028", 0, 1)};
    CVLHTMLExportHelper helper(&delegate);
    helper.setOptions(CVLHTMLExportOptions{});
    helper.setTemplateText(kTemplate);
    const QString page = helper.HTMLString();
    // Index 8 lies just past the < of the opening script tag and the closing tags are cut from the
    // end. Thus any < found below comes from the generated script and not from the template.
    const QString script = page.mid(8, page.size() - 8 - QStringLiteral("</script></html>").size());
    EXPECT_FALSE(script.contains(QLatin1String("</script"), Qt::CaseInsensitive));
    EXPECT_FALSE(script.contains(QLatin1Char('<')));
    // 16 is the length of the searched text, so start is the opening quote of the title. The
    // literal runs up to the first semicolon followed by a line feed, which the title does not
    // contain.
    const qsizetype start = script.indexOf(QLatin1String("var pageTitle = ")) + 16;
    const QString literal = script.mid(start, script.indexOf(QLatin1String(";\n")) - start);
    const QJsonDocument decoded = QJsonDocument::fromJson((QLatin1Char('[') + literal + QLatin1Char(']')).toUtf8());
    ASSERT_TRUE(decoded.isArray()) << qPrintable(literal);
    EXPECT_EQ(decoded.array().at(0).toString(), hostile);
}

// Asking for the path creates the folder but not the file.
TEST(HTMLExportHelper, TheProposedFileIsInAPrivateFolder)
{
    CVLHTMLExportHelper helper;
    EXPECT_EQ(CVLHTMLExportHelper::usableFileName(), QStringLiteral("index.html"));
    const QString folder = helper.savePath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(helper.fullSavePath(), folder + QStringLiteral("/index.html"));
    struct stat info {};
    // lstat does not follow links, so a link to a folder would fail the check for a folder.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_FALSE(QFileInfo::exists(helper.fullSavePath())); // proposed, not written
}

TEST(HTMLExportHelper, AFolderOthersCouldEnterIsNeverProposed)
{
    QTemporaryDir temporary;
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional<QByteArray>(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // The usual name taken by a folder anyone may read, then by a link.
    const QString usual = QDir(temporary.path()).filePath(QStringLiteral("mirvo-export-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkdir(usual));
    ASSERT_TRUE(QFile::setPermissions(usual, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString open = CVLHTMLExportHelper().savePath();
    // rmdir takes an empty folder only, so this also shows that nothing was put into the open one.
    ASSERT_TRUE(QDir().rmdir(usual));
    ASSERT_TRUE(QFile::link(temporary.path(), usual));
    const QString linked = CVLHTMLExportHelper().savePath();
    // Restored before the loop, because its ASSERTs leave the test when they fail.
    if (saved)
        qputenv("TMPDIR", *saved);
    else
        qunsetenv("TMPDIR");
    for (const QString &folder : {open, linked}) {
        ASSERT_FALSE(folder.isEmpty());
        // The helper has to move to another folder, still below the temporary one, instead of
        // tightening the one it found or following the link.
        EXPECT_NE(folder, usual);
        EXPECT_TRUE(folder.startsWith(temporary.path()));
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}
