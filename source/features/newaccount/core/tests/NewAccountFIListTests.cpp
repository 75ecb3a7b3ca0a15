/*
 * Checks the new-account assistant's choice of an institution, from the rows of the list to the
 * step that follows. The model and the institution's data are tested alone with hand-made records;
 * the controller runs against a directory server that holds a list file and detail files. A run
 * there goes from loadList() to next() with a visible row, then to the detail download, and ends
 * with nextStepChosen. Signals are collected in local lists, and waitUntil holds the test until
 * the awaited result has arrived.
 */
#include "QVTNewAccountFIListController.h"
#include "QVTNewAccountFIListModel.h"

#include "NewAccountTestSupport.h"
#include "OFXTestSupport.h"

#include <gtest/gtest.h>


using namespace newaccounttesting;

namespace {

const QString kOther = QStringLiteral("Other Financial Institution");

// Builds a list record with the three keys the tests need; supportsOFX decides between "Direct"
// and "Web" in the connection column.
QVariantMap record(const char *name, const char *guid, bool supportsOFX)
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("guid"), QString::fromUtf8(guid)},
            {QStringLiteral("supportsOFX"), supportsOFX}};
}

TEST(NewAccountFIListModel, OtherEntrySortsByNameAndSurvivesEverySearch)
{
    QVTNewAccountFIListModel model;
    // The entry for unlisted institutions is there before a record has been added.
    EXPECT_EQ(model.visibleNames(), QStringList {kOther});
    model.addListRecords({record("Zenith Credit Union", "z", true), record("Acme Bank", "a", false)});
    // A second call adds to the first one's rows, and the result is sorted as a whole: the records
    // come in as Zenith, Acme, Pacific and are shown as Acme, Other, Pacific, Zenith.
    model.addListRecords({record("Pacific Savings", "p", true)});
    EXPECT_EQ(model.visibleNames(),
              (QStringList {QStringLiteral("Acme Bank"), kOther, QStringLiteral("Pacific Savings"),
                            QStringLiteral("Zenith Credit Union")}));
    // Row 0 is Acme Bank, added with false, and row 3 is Zenith Credit Union, added with true.
    EXPECT_EQ(model.index(0, QVTNewAccountFIListModel::ConnectionColumn).data().toString(), QStringLiteral("Web"));
    EXPECT_EQ(model.index(3, QVTNewAccountFIListModel::ConnectionColumn).data().toString(), QStringLiteral("Direct"));

    struct Case
    {
        const char *search;
        QStringList visible;
    };
    // Matching ignores case and looks inside the name, so "BANK" finds "Acme Bank". The last case,
    // an empty search, brings back the rows that earlier searches hid.
    const QList<Case> cases = {
        {"BANK", {QStringLiteral("Acme Bank"), kOther}},
        {"credit", {kOther, QStringLiteral("Zenith Credit Union")}},
        {"nothing like it", {kOther}},
        {"a", {QStringLiteral("Acme Bank"), kOther, QStringLiteral("Pacific Savings")}},
        {"", {QStringLiteral("Acme Bank"), kOther, QStringLiteral("Pacific Savings"),
              QStringLiteral("Zenith Credit Union")}},
    };
    for (const Case &c : cases) {
        model.setSearchString(QString::fromUtf8(c.search));
        EXPECT_EQ(model.visibleNames(), c.visible) << c.search;
    }
    // Row numbers refer to the filtered rows: with "zen", row 0 is the Other entry and row 1 is
    // Zenith, which was row 3 unfiltered.
    model.setSearchString(QStringLiteral("zen"));
    EXPECT_TRUE(model.isOtherFIInfo(0));
    EXPECT_FALSE(model.isOtherFIInfo(1));
    EXPECT_EQ(model.fiInfoAt(1).guid, QStringLiteral("z"));
}

TEST(NewAccountFIInfo, DetailFillsTheInstitution)
{
    QVTNewAccountFIInfo info = QVTNewAccountFIInfo::fromListRecord(record("Acme", "g1", true));
    // Both values are set beforehand to show the two rules for a missing key: the server address
    // stays, the phone number is cleared.
    info.serverURL = QUrl(QStringLiteral("https://earlier.test/ofx"));
    info.phoneNumber = QStringLiteral("old");
    info.applyDetail({{QStringLiteral("Name"), QStringLiteral("Acme Bank N.A.")},
                      {QStringLiteral("PasswordString"), QStringLiteral("PIN")},
                      {QStringLiteral("Website1"), QStringLiteral("https://acme.test/")},
                      {QStringLiteral("Org"), QStringLiteral("ACME")},
                      {QStringLiteral("FID"), QStringLiteral("1234")},
                      {QStringLiteral("UsesWebPwd"), QStringLiteral(" +0Yes")}});
    EXPECT_EQ(info.name, QStringLiteral("Acme")); // the list's name stays
    EXPECT_EQ(info.bankName, QStringLiteral("Acme Bank N.A."));
    EXPECT_EQ(info.passwordDescription, QStringLiteral("PIN"));
    EXPECT_TRUE(info.userIDDescription.isNull());
    EXPECT_TRUE(info.phoneNumber.isNull()); // absent clears
    EXPECT_EQ(info.serverURL, QUrl(QStringLiteral("https://earlier.test/ofx"))); // absent keeps
    EXPECT_EQ(info.websiteLoginURL, QUrl(QStringLiteral("https://acme.test/")));
    EXPECT_TRUE(info.usesWebCredentials);
    EXPECT_TRUE(info.supportsOFX);

    // A second detail on the same object: StatementLogonURL wins over Website1, ProviderURL
    // replaces the kept address, and the missing Name and UsesWebPwd reset their fields.
    info.applyDetail({{QStringLiteral("Website1"), QStringLiteral("https://acme.test/")},
                      {QStringLiteral("StatementLogonURL"), QStringLiteral("https://acme.test/login")},
                      {QStringLiteral("ProviderURL"), QStringLiteral("https://ofx.acme.test/")}});
    EXPECT_EQ(info.websiteLoginURL, QUrl(QStringLiteral("https://acme.test/login")));
    EXPECT_EQ(info.serverURL, QUrl(QStringLiteral("https://ofx.acme.test/")));
    EXPECT_TRUE(info.bankName.isNull());
    EXPECT_FALSE(info.usesWebCredentials);

    // Version 200 asks for the warning, while 220 and a detail without a version do not.
    EXPECT_TRUE(QVTNewAccountFIInfo::detailWantsUnsupportedWarning({{QStringLiteral("OFXHeaderVer"), "200"}}));
    EXPECT_FALSE(QVTNewAccountFIInfo::detailWantsUnsupportedWarning({{QStringLiteral("OFXHeaderVer"), "220"}}));
    EXPECT_FALSE(QVTNewAccountFIInfo::detailWantsUnsupportedWarning({}));
}

TEST(NewAccountFIInfo, BooleanReadingOfTexts)
{
    // Texts are read from the front: blanks, a sign and zeros are passed over, and the next
    // character decides. So "  -007" is true through its 7, but "0x1" is false because x follows
    // the zero.
    const QList<QPair<QVariant, bool>> cases = {
        {QStringLiteral("Y"), true},     {QStringLiteral("yes"), true}, {QStringLiteral("true"), true},
        {QStringLiteral("  -007"), true}, {QStringLiteral("0"), false}, {QStringLiteral("N"), false},
        {QStringLiteral(""), false},     {QStringLiteral("0x1"), false}, {QVariant(), false},
        {true, true},                    {0, false},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(qvtNewAccountBoolValue(value), expected) << value.toString().toStdString();
}

TEST(NewAccountFIList, AccountTypeChoosesTheList)
{
    using Kind = QVTNewAccountFIListController::ListKind;
    // Types 4 and 13 get the brokerage list and 2 the card list; the other types tried here, 7
    // among them, fall to banking.
    const QList<QPair<qint32, Kind>> cases = {{4, Kind::Brokerage}, {13, Kind::Brokerage}, {2, Kind::CreditCard},
                                              {12, Kind::Banking},  {11, Kind::Banking},   {0, Kind::Banking},
                                              {1, Kind::Banking},   {7, Kind::Banking}};
    for (const auto &[type, kind] : cases)
        EXPECT_EQ(QVTNewAccountFIListController::listKindForAccountType(type), kind) << type;
}

class NewAccountFIListDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid());
        trust = mirvo::testing::TlsTestCertificates::shared().trust();
        // The three entries cover different results of next(): a direct institution, a web-only
        // one, and one without a guid, which ends in NoGuid instead of a detail download.
        directory.files.insert("/mirvo/fis/creditcard.xml",
                               listFile({prov("Card Co", "cc1", "2"), prov("Paper Bank", "web1", "0"),
                                         prov("No Guid Bank", "", "1")}));
        directory.files.insert("/mirvo/fis/fi/cc1.xml",
                               "<fi><Name>Card Company</Name><ProviderURL>https://ofx.card.test/</ProviderURL>"
                               "<OFXHeaderVer>200</OFXHeaderVer><Org>CC</Org><FID>77</FID></fi>");
        directory.files.insert("/mirvo/fis/fi/web1.xml",
                               "<fi><Name>Paper</Name><ProviderURL>https://ofx.paper.test/</ProviderURL></fi>");
    }

    // Finds the row as currently filtered, so it has to be called again after a search. An absent
    // name gives -1, which next() answers with Beep.
    int rowNamed(QVTNewAccountFIListController &controller, const QString &name)
    {
        return int(controller.model()->visibleNames().indexOf(name));
    }

    // Held as a member so that the trust in the test certificates lasts for the whole test.
    std::unique_ptr<mirvo::testing::TlsTestCertificates::TrustGuard> trust;
    DirectoryServer directory;
};

TEST_F(NewAccountFIListDirectory, CardListThenDetailChoosesTheNextStepFromTheList)
{
    QVTNewAccountFIListController controller(2, directory.configuration());
    QList<QPair<QVTNewAccountStep, QVTNewAccountFIInfo>> chosen;
    QStringList warnings;
    QObject::connect(&controller, &QVTNewAccountFIListController::nextStepChosen,
                     [&](QVTNewAccountStep step, const QVTNewAccountFIInfo &info) { chosen.append({step, info}); });
    QObject::connect(&controller, &QVTNewAccountFIListController::warningRequested,
                     [&](const QVTNewAccountAlert &alert) { warnings.append(alert.title); });

    // The Other entry needs no download, so it can be chosen before the list is loaded.
    EXPECT_EQ(controller.next(rowNamed(controller, kOther)), QVTNewAccountFIListController::ContinueResult::OtherFI);
    controller.loadList();
    EXPECT_TRUE(controller.downloading());
    ASSERT_TRUE(waitUntil([&] { return !controller.downloading(); }));
    EXPECT_EQ(directory.paths(), QList<QByteArray> {"/mirvo/fis/creditcard.xml"});
    EXPECT_EQ(controller.model()->visibleNames(),
              (QStringList {QStringLiteral("Card Co"), QStringLiteral("No Guid Bank"), kOther,
                            QStringLiteral("Paper Bank")}));

    EXPECT_EQ(controller.next(-1), QVTNewAccountFIListController::ContinueResult::Beep);
    EXPECT_EQ(controller.next(rowNamed(controller, QStringLiteral("No Guid Bank"))),
              QVTNewAccountFIListController::ContinueResult::NoGuid);
    // Starts a download and returns at once; the step arrives later through nextStepChosen.
    EXPECT_EQ(controller.next(rowNamed(controller, QStringLiteral("Card Co"))),
              QVTNewAccountFIListController::ContinueResult::FetchingDetail);
    EXPECT_EQ(controller.downloadProgressMessage(), QStringLiteral("Getting info..."));
    ASSERT_TRUE(waitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(directory.paths().last(), QByteArray("/mirvo/fis/fi/cc1.xml"));
    // The warning comes from the 200 in cc1.xml and does not stop the step from being chosen.
    EXPECT_EQ(warnings, QStringList {QStringLiteral("Unsupported Bank")});
    EXPECT_EQ(chosen.at(0).first, QVTNewAccountStep::OFXSetup);
    EXPECT_EQ(chosen.at(0).second.bankName, QStringLiteral("Card Company"));
    EXPECT_EQ(chosen.at(0).second.fid, QStringLiteral("77"));
    EXPECT_EQ(chosen.at(0).second.serverURL, QUrl(QStringLiteral("https://ofx.card.test/")));
    EXPECT_FALSE(controller.downloading());

    // A detail file with a server does not make a web-only institution direct.
    controller.setSearchString(QStringLiteral("paper"));
    EXPECT_EQ(controller.next(rowNamed(controller, QStringLiteral("Paper Bank"))),
              QVTNewAccountFIListController::ContinueResult::FetchingDetail);
    ASSERT_TRUE(waitUntil([&] { return chosen.size() == 2; }));
    EXPECT_EQ(chosen.at(1).first, QVTNewAccountStep::WebImport);
    // Still the one from Card Co, as web1.xml names no header version.
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(NewAccountFIListDirectory, FailedListIsReportedAndEndsTheActivity)
{
    QVTNewAccountFIListController controller(0, directory.configuration()); // no bank.xml: 404
    QList<mirvo::Error> errors;
    QObject::connect(&controller, &QVTNewAccountFIListController::errorOccurred,
                     [&](const mirvo::Error &error) { errors.append(error); });
    controller.loadList();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(directory.paths(), QList<QByteArray> {"/mirvo/fis/bank.xml"});
    EXPECT_FALSE(controller.downloading());
    // The Other entry remains after the failure, and it can be chosen without a list.
    EXPECT_EQ(controller.model()->visibleNames(), QStringList {kOther});
}

} // namespace
