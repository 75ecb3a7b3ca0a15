// The bank browser's rules without a web view: the response decisions in
// order, the saved names, the download folders, the user agents and the
// default target account.
#include "PackageTestSupport.h"

#include "QVTBankWebsiteAccounts.h"
#include "QVTBankWebsiteDownload.h"
#include "QVTBankWebsitePolicy.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTWebsiteInfoPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

using Headers = QList<std::pair<QString, QString>>;

// One row of the decision table: the first fields are the response put to decide(), the last two
// the decision it must give.
struct PolicyCase
{
    // Printed when the row fails, as every row runs through the same two checks and the line
    // number alone would not tell them apart.
    const char *what;
    const char *mimeType;
    const char *url;
    bool isHTTP;
    Headers headers;
    // Set by hand in each row instead of asked from canShowMIMEType(), so the order of the rules
    // is tested apart from the list of types the browser shows.
    bool canShow;
    QVTWebPolicyDecision::Action action;
    // None means that the decision must carry no name at all, which is not the same as an empty
    // one.
    std::optional<QString> filename;
};

// Each row differs from its neighbours in the rule that settles it, so a rule that is moved or
// widened shows up as a wrong action or name in a row of its own.
TEST(BankWebsitePolicy, ResponsesAreDecidedByTheRulesInOrder)
{
    const auto D = QVTWebPolicyDecision::Download;
    const auto S = QVTWebPolicyDecision::Show;
    // Several rows set canShow to true and still expect a download, which proves that the
    // statement rules come before it: "application/qif" downloads by its type and "/files/May.OFX"
    // by its address. The opposite rows guard against rules that reach too far: "May.ofx?x=1" has
    // the extension "ofx?x=1" and is shown, and a file: response is shown although its header
    // names a.ofx, because headers count for HTTP alone. A new rule needs a row on each side.
    const std::vector<PolicyCase> cases{
        {"quoted QFX attachment", "application/octet-stream", "http://127.0.0.1/get", true,
         {{"Content-Disposition", "attachment; filename=\"Statement.QFX\""}}, false, D, QStringLiteral("Statement.QFX")},
        {"attachment naming ofx, no filename", "text/html", "http://127.0.0.1/get", true,
         {{"content-disposition", "attachment; type=ofx"}}, true, D, std::nullopt},
        {"name ends at the semicolon", "text/plain", "http://127.0.0.1/get", true,
         {{"CONTENT-DISPOSITION", "attachment; filename=May.ofx; size=10"}}, true, D, QStringLiteral("May.ofx")},
        {"first spelling wins", "text/html", "http://127.0.0.1/get", true,
         {{"Content-disposition", "attachment; filename=b.ofx"}, {"Content-Disposition", "attachment; filename=a.ofx"}},
         true, D, QStringLiteral("a.ofx")},
        {"other spellings are not headers of the rule", "text/html", "http://127.0.0.1/get", true,
         {{"CoNtEnT-DiSpOsItIoN", "attachment; filename=a.ofx"}}, true, S, std::nullopt},
        {"a disposition without qfx or ofx does not decide", "text/html", "http://127.0.0.1/page", true,
         {{"Content-Disposition", "inline; filename=page.html"}}, true, S, std::nullopt},
        {"path in the name is dropped", "text/plain", "http://127.0.0.1/get", true,
         {{"Content-Disposition", "attachment; filename=\"a/../../x.qfx\""}}, true, D, QStringLiteral("x.qfx")},
        {"headers of a non-HTTP response are not read", "text/html", "file:///tmp/page.html", false,
         {{"Content-Disposition", "attachment; filename=a.ofx"}}, true, S, std::nullopt},
        {"MIME type names ofx", "application/x-ofx", "http://127.0.0.1/get", true, {}, false, D, std::nullopt},
        {"MIME type names QIF in capitals", "APPLICATION/QIF", "http://127.0.0.1/get", true, {}, true, D, std::nullopt},
        {"URL ends in .OFX", "text/plain", "http://127.0.0.1/files/May.OFX", true, {}, true, D, std::nullopt},
        {"a query defeats the extension", "text/plain", "http://127.0.0.1/May.ofx?x=1", true, {}, true, S, std::nullopt},
        {"HTML shows", "text/html", "http://127.0.0.1/", true, {}, true, S, std::nullopt},
        {"ZIP downloads", "application/zip", "http://127.0.0.1/files.zip", true, {}, false, D, std::nullopt},
    };
    // The checks are EXPECT and not ASSERT, so one failing row does not keep the later ones from
    // running.
    for (const PolicyCase &c : cases) {
        QVTWebResponseInfo response;
        response.mimeType = QString::fromLatin1(c.mimeType);
        response.url = QUrl(QString::fromLatin1(c.url));
        response.isHTTP = c.isHTTP;
        response.headers = c.headers;
        response.canShow = c.canShow;
        const QVTWebPolicyDecision decision = QVTBankWebsitePolicy::decide(response);
        EXPECT_EQ(decision.action, c.action) << c.what;
        EXPECT_EQ(decision.filename, c.filename) << c.what;
    }
}

// Runs whole Content-Disposition values through the extraction and the mending together, then the
// length limit through safeFilename() alone.
TEST(BankWebsitePolicy, SavedNamesStayInTheirFolder)
{
    // The two steps share the work, so similar rows test different code. In "../.hidden.qfx" the
    // trim already removes the leading dots and slash; in "x/ . .profile.qfx" the trim stops at
    // the x, so the path cut and then the loop over dots and blanks have to do it. The row with
    // control characters also holds U+200E, an invisible format character. A value of punctuation
    // alone, such as "../", trims to nothing and gives none.
    const std::vector<std::pair<QString, std::optional<QString>>> names{
        {QStringLiteral("attachment; filename=\"Statement.QFX\""), QStringLiteral("Statement.QFX")},
        {QStringLiteral("attachment; filename=  'May statement.ofx' ;"), QStringLiteral("May statement.ofx")},
        {QStringLiteral("attachment; filename=\"a/../../x.qfx\""), QStringLiteral("x.qfx")},
        {QStringLiteral("attachment; filename=\"C:\\\\Users\\\\x\\\\y.ofx\""), QStringLiteral("y.ofx")},
        {QStringLiteral("attachment; filename=\"../.hidden.qfx\""), QStringLiteral("hidden.qfx")},
        {QStringLiteral("attachment; filename=\"bad\u0001\u001bname\u200e.ofx\""), QStringLiteral("badname.ofx")},
        {QStringLiteral("attachment; filename=\"../\""), std::nullopt},
        {QStringLiteral("attachment; filename=\"x/ . .profile.qfx\""), QStringLiteral("profile.qfx")},
        {QStringLiteral("attachment; filename=\"\""), std::nullopt},
        {QStringLiteral("attachment; ofx"), std::nullopt},
        {QStringLiteral("attachment; filename=\"Kontoauszug-Müller.qfx\""), QStringLiteral("Kontoauszug-Müller.qfx")},
    };
    for (const auto &[disposition, expected] : names)
        EXPECT_EQ(QVTBankWebsitePolicy::filenameFromContentDisposition(disposition), expected) << disposition.toStdString();

    // 300 two-byte letters: cut to 127 of them (254 bytes), never inside one.
    const QString longName = QString(300, QChar(0x00e9)) + QStringLiteral(".ofx");
    // The name takes 300 * 2 + 4 = 604 bytes. Characters go from the end, so the extension is
    // dropped first, then letters until 127 * 2 = 254 bytes are left; 128 letters would take 256,
    // one over the limit.
    const auto cut = QVTBankWebsitePolicy::safeFilename(longName);
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->toUtf8().size(), 255);
    // The exact text is compared as well, since the limit alone would also be met by a name cut
    // far too short.
    EXPECT_EQ(*cut, QString(127, QChar(0x00e9)));
    // Four-byte characters stay whole.
    const auto emoji = QVTBankWebsitePolicy::safeFilename(QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70));
    // 70 characters of 4 bytes make 280 bytes; seven are dropped, which leaves 63 * 4 = 252. Each
    // is a surrogate pair in UTF-16, so the valid UTF-16 check fails if half a pair is left at the
    // end.
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->toUtf8().size(), 252);
    EXPECT_TRUE(emoji->isValidUtf16());
}

// Each pair of calls takes one step down the order of choice, ending with the two ways to reach
// the default name.
TEST(BankWebsitePolicy, TheDownloadNameComesFromTheResponseElseTheEngineElseTheDefault)
{
    EXPECT_EQ(QVTBankWebsitePolicy::downloadFilename(QStringLiteral("Statement.QFX"), QStringLiteral("get")),
              QStringLiteral("Statement.QFX"));
    // The suggestion is mended too: everything up to the last slash is dropped, which leaves
    // "passwd".
    EXPECT_EQ(QVTBankWebsitePolicy::downloadFilename(std::nullopt, QStringLiteral("../../etc/passwd")),
              QStringLiteral("passwd"));
    // An empty suggestion takes the early branch, while ".." below is mended to nothing first;
    // both must end at the same default.
    EXPECT_EQ(QVTBankWebsitePolicy::downloadFilename(std::nullopt, QString()), QStringLiteral("mirvo_downloadfile.ofx"));
    EXPECT_EQ(QVTBankWebsitePolicy::downloadFilename(std::nullopt, QStringLiteral("..")),
              QStringLiteral("mirvo_downloadfile.ofx"));
}

// Two downloads of one name are alive at the same time here, the case in which a shared folder
// would let one overwrite the other.
TEST(BankWebsitePolicy, EachDownloadHasItsOwnPrivateFolderGoneWithIt)
{
    // Kept outside the block, because the path is needed after the download that owned the folder
    // has been destroyed.
    QString firstFolder;
    {
        QVTBankWebsiteDownload first(QStringLiteral("Statement.QFX"));
        QVTBankWebsiteDownload second(QStringLiteral("Statement.QFX"));
        ASSERT_TRUE(first.isValid() && second.isValid());
        EXPECT_NE(first.filePath(), second.filePath());
        EXPECT_EQ(QFileInfo(first.filePath()).fileName(), QStringLiteral("Statement.QFX"));
        // Masks out the bits for reading by the group and for reading or writing by others; none
        // of them may be set on the folder.
        EXPECT_EQ(QFileInfo(first.directory()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        // A real file is written so that the last check covers a folder with something in it, not
        // only an empty one.
        QFile file(first.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("OFXHEADER:100");
        file.close();
        firstFolder = first.directory();
        QVTBankWebsiteDownload mended(QStringLiteral("a/../../x.qfx"));
        // The file's parent must be the download's own folder, which would fail if any "a/.." part
        // of the name had survived.
        EXPECT_EQ(QFileInfo(mended.filePath()).dir().path(), mended.directory());
    }
    // The block has ended, so the destructors have run and the folder must be gone together with
    // its file.
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
}

// Checks the mapping by number first, then the same choice read through the user default.
TEST(BankWebsitePolicy, TheUserAgentFollowsTheIdentifierType)
{
    EXPECT_EQ(QVTBankWebsite::applicationNameForIdentifierType(0), QStringLiteral("Version/4 Mirvo/533.16"));
    EXPECT_EQ(QVTBankWebsite::applicationNameForIdentifierType(1), QStringLiteral("Version/5 Safari/533.16"));
    // Any value but 0 gives the same name as 1, so an unknown number stored in the defaults still
    // yields a usable one.
    EXPECT_EQ(QVTBankWebsite::applicationNameForIdentifierType(7), QStringLiteral("Version/5 Safari/533.16"));
    QTemporaryDir dir;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString previousPath = defaults.persistentDomainPath();
    // The defaults object is shared by the whole process, so its path points into a temporary
    // folder for the test and is put back at the end.
    defaults.setPersistentDomainPath(dir.filePath(QStringLiteral("defaults.plist")));
    const QString key = QString::fromLatin1(kQVTWebBrowserUserAgentIdentifierTypeKey);
    defaults.removeObjectForKey(key);
    EXPECT_EQ(QVTBankWebsite::applicationName(), QStringLiteral("Version/5 Safari/533.16")) << "unset is the registered 1";
    // A stored 0 must be honoured and not mistaken for an unset value, which gave the other name
    // just above.
    defaults.setInteger(0, key);
    EXPECT_EQ(QVTBankWebsite::applicationName(), QStringLiteral("Version/4 Mirvo/533.16"));
    // The key is removed while the path still points at the temporary file; only then does the
    // earlier path return.
    defaults.removeObjectForKey(key);
    defaults.setPersistentDomainPath(previousPath);
}

// The site is renamed between the checks while the accounts stay the same, so each result depends
// on the name alone.
TEST(BankWebsitePolicy, TheBestMatchingAccountCarriesTheAddressAndTheSiteName)
{
    QTemporaryDir dir;
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->writeToURL(dir.filePath(QStringLiteral("Doc")), nullptr));
    QVTCurrency *usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
    // Makes an account with the three texts the match looks at: its name, the bank's address and
    // the bank's name.
    auto make = [&](const char *name, const char *url, const char *bank) {
        QVTPrimaryAccount *account = package->insertNewPrimaryAccount(QString::fromLatin1(name), 0, usd, nullptr);
        account->setBankWebSiteURLText(QString::fromLatin1(url));
        account->setBankName(QString::fromLatin1(bank));
        return account;
    };
    QVTPrimaryAccount *a = make("A Checking", "http://127.0.0.1/bank", "");
    QVTPrimaryAccount *b = make("B Savings", "http://127.0.0.1/bank", "Test Bank");
    // Has the right bank name but another address, so it must not be chosen on the name alone.
    make("C Other", "http://127.0.0.1/other", "Test Bank");
    const QList<QVTPrimaryAccount *> accounts = package->orderedActiveSourceAccounts();
    auto site = qvtWebsiteInfoPackage(package.get())->websiteInfoForURL(QStringLiteral("http://127.0.0.1/bank"));
    ASSERT_TRUE(site);
    EXPECT_EQ(site->name(), QStringLiteral("Test Bank"));
    // A has the same address, but neither its name nor its empty bank name is "Test Bank", so the
    // search goes on to B.
    EXPECT_EQ(QVTBankWebsite::bestMatchingPrimaryAccount(site.get(), accounts), b);
    // Now the account's own name matches instead of its bank name, the other half of the
    // condition.
    site->setName(QStringLiteral("A Checking"));
    EXPECT_EQ(QVTBankWebsite::bestMatchingPrimaryAccount(site.get(), accounts), a);
    // The address still fits two accounts, but without a fitting name there is no fallback to the
    // first of them.
    site->setName(QStringLiteral("Nobody"));
    EXPECT_EQ(QVTBankWebsite::bestMatchingPrimaryAccount(site.get(), accounts), nullptr);
    // Braces are needed: with round brackets this line would declare a function instead of an
    // object.
    const QVTWebsiteInfo noAddress{QString()};
    EXPECT_EQ(QVTBankWebsite::bestMatchingPrimaryAccount(&noAddress, accounts), nullptr);
}

// The log lines, caught from Qt's message handler.
QStringList g_logLines;
// A plain function and not a capturing lambda, because Qt takes a bare function pointer as
// handler; the lines therefore go to a global list.
void catchLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logLines << message;
}

// The same response is decided twice, with the switch off and then on, so any difference in the
// log comes from the switch.
TEST(BankWebsitePolicy, DecisionsAreLoggedOnlyWhileTheDefaultIsOnAndCookiesNever)
{
    QTemporaryDir dir;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString previousPath = defaults.persistentDomainPath();
    defaults.setPersistentDomainPath(dir.filePath(QStringLiteral("defaults.plist")));
    QVTWebResponseInfo response;
    response.mimeType = QStringLiteral("application/octet-stream");
    response.url = QUrl(QStringLiteral("http://127.0.0.1/get"));
    response.isHTTP = true;
    // The cookie holds a text that occurs nowhere else in the response, so finding it in a log
    // line can only mean that the header value leaked.
    response.headers = {{QStringLiteral("Set-Cookie"), QStringLiteral("session=s3cr3t")},
                        {QStringLiteral("Content-Disposition"), QStringLiteral("attachment; filename=\"Statement.QFX\"")}};

    g_logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(catchLogLine);
    defaults.setBool(false, QString::fromLatin1(kQVTWebDownloadLogKey));
    QVTBankWebsitePolicy::decide(response);
    // A copy taken now, as the second round adds its lines to the same list.
    const QStringList whileOff = g_logLines;
    defaults.setBool(true, QString::fromLatin1(kQVTWebDownloadLogKey));
    QVTBankWebsitePolicy::decide(response);
    // Adds the line that is written whatever the switch says; with the three from decide() that
    // makes four.
    QVTBankWebsitePolicy::downloadFilename(std::nullopt, QString());
    // The handler and the defaults go back before the first check, because a failing ASSERT leaves
    // the test at once and would skip them.
    qInstallMessageHandler(previous);
    defaults.removeObjectForKey(QString::fromLatin1(kQVTWebDownloadLogKey));
    defaults.setPersistentDomainPath(previousPath);

    EXPECT_TRUE(whileOff.isEmpty()) << whileOff.join(QLatin1Char('\n')).toStdString();
    // Stops the test on a wrong count, since the calls to at() below need all four lines to be
    // there.
    ASSERT_EQ(g_logLines.size(), 4) << g_logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(g_logLines.at(0), QStringLiteral("download MIME type is application/octet-stream and URL is http://127.0.0.1/get"));
    EXPECT_TRUE(g_logLines.at(1).startsWith(QStringLiteral("HEADER FIELDS -> ")));
    EXPECT_FALSE(g_logLines.at(1).contains(QStringLiteral("s3cr3t")));
    // Compared in full to show that the quotes in the header value reach the log without being
    // escaped.
    EXPECT_EQ(g_logLines.at(2), QStringLiteral("found content disposition attachment; filename=\"Statement.QFX\", will try to download."));
    EXPECT_EQ(g_logLines.at(3), QStringLiteral("we got a nil suggested file name for download"));
}

} // namespace
