// The new-account assistant that the window's New Account… starts, signing
// on to an HTTPS bank on 127.0.0.1 that asks for a client id: the request
// carries the document's own id, as the document read back from disk
// holds it in its attributes record.
#include "DocumentTestSupport.h"
#include "NewAccountTestSupport.h"

#include "QVTAssistantWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewAccountAssistantViewController.h"
#include "QVTNewAccountOFXSetupViewController.h"
#include "QVTNewAccountSetupInfo.h"

#include "PackageTestSupport.h"
#include "primary/QVTAccountsPackageMigration.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace newaccounttesting;
using mirvo::testing::TlsCannedServer;

namespace {

// Walks the application's top-level widgets, because starting the action hands no pointer back
// here. A hidden assistant is passed over, so null means "not on screen yet" and a caller can
// simply poll.
QVTAssistantWindowController *shownAssistant()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *sheet = qobject_cast<QVTAssistantWindowController *>(top); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

// The CLIENTUID of an OFX request; null when it sends none.
QString clientUIDOf(const QByteArray &request)
{
    // The capture ends at the next tag or line break, so a value is found with or without a
    // closing tag: "<CLIENTUID>abc" followed by a line break gives "abc".
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("<CLIENTUID>([^<\\r\\n]*)")).match(QString::fromUtf8(request));
    return found.hasMatch() ? found.captured(1) : QString();
}

TEST(MainWindowNewAccountSignOnTest, TheWindowsAssistantSignsOnWithTheDocumentsClientId)
{
    ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid()) << "openssl made no test certificates";
    const auto trust = mirvo::testing::TlsTestCertificates::shared().trust();
    // Any alert raised during the sign-on fails the test with its own text instead of being shown.
    QVTNewAccountAlerts::setPresenter([](QWidget *, const QVTNewAccountAlert &alert, QVTNewAccountAlerts::Kind,
                                         const QString &) { ADD_FAILURE() << alert.text.toStdString(); });
    TempHome home;
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Bank.mirvo")));
    mirvo::Error error;
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    QVTMainAccountsWindowController *controller = document->mainAccountsWindowController();
    controller->window()->resize(1000, 700);
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));

    // The bank's profile asks for a client id; its account list offers one account.
    TlsCannedServer bank([](const QByteArray &request) {
        // Type 5 gets the profile; every other type, including the 6 looked for below, gets the
        // account list.
        const int type = requestTypeOf(TlsCannedServer::body(request));
        return TlsCannedServer::reply(ofxHttp(type == 5 ? profileAnswer("Y")
                                                        : accountsAnswer({{"11-22", "121000248", "CHECKING", "ACTIVE"}})));
    });
    ASSERT_TRUE(bank.isListening());

    ASSERT_TRUE(controller->validateAction(QStringLiteral("makeNewAccount:"), false));
    controller->performAction(QStringLiteral("makeNewAccount:"), nullptr);
    QVTAssistantWindowController *assistant = nullptr;
    // The predicate assigns as it polls, so the pointer is already set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (assistant = shownAssistant()) != nullptr; })) << "New Account… shows its assistant";
    // Held until the end, because the id in it is compared after the assistant has been cancelled.
    const auto info = assistant->representedObject<QVTNewAccountSetupInfo>();
    ASSERT_TRUE(info);

    // The sign-on step of the online road, on the assistant the window made.
    auto step = std::make_unique<QVTNewAccountOFXSetupViewController>();
    // The plain pointer is taken before the move, which leaves step empty; the assistant owns the
    // controller from then on.
    QVTNewAccountOFXSetupViewController *signOn = step.get();
    assistant->pushViewController(std::move(step));
    QVTNewAccountFIInfo institution;
    institution.name = QStringLiteral("Acme Bank");
    institution.bankName = institution.name;
    institution.serverURL = bank.url(QStringLiteral("/ofx"));
    institution.supportsOFX = true;
    signOn->setFiInfo(institution);
    // Real key events go through the fields' own editing path, so the check on the Continue button
    // covers what typing does to it.
    QTest::keyClicks(signOn->usernameField(), QStringLiteral("jane"));
    QTest::keyClicks(signOn->passwordField(), QStringLiteral("1234"));
    ASSERT_TRUE(signOn->continueButton()->isEnabled());
    QTest::mouseClick(signOn->continueButton(), Qt::LeftButton);
    // Asks the bank afresh on each call and returns the body of the first type 6 request, or an
    // empty array while none has come. The wait relies on that emptiness.
    const auto accountRequest = [&]() -> QByteArray {
        for (const QByteArray &request : bank.requests())
            if (requestTypeOf(TlsCannedServer::body(request)) == 6)
                return TlsCannedServer::body(request);
        return {};
    };
    ASSERT_TRUE(waitUntil([&] { return !accountRequest().isEmpty(); }, 15000))
        << bank.requests().size() << " requests, none for the accounts";
    saveScreenshot(assistant, QStringLiteral("mainwindow-new-account-signon"));
    const QString sent = clientUIDOf(accountRequest());
    assistant->cancel();

    // The id the document keeps, read from its file.
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    // A second document object reads the saved file, so the id compared comes from disk and not
    // from the first document's memory. The save has to come before this.
    auto readBack = makeDocumentPackage();
    ASSERT_TRUE(readBack->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    const QList<mirvo::ManagedObject *> attributes = qvtAllDocumentAttributes(readBack.get());
    ASSERT_EQ(attributes.size(), 1);
    const QString kept = attributes.first()->stringValue(QStringLiteral("uniqueID"));
    // Without this check, a request with no id and a record with no id would compare equal, and
    // the test would pass.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(sent, kept) << accountRequest().toStdString();
    EXPECT_EQ(info->clientOFXUID, kept);
    // The presenter is set through a static call and outlives the test body, so it is reset here.
    QVTNewAccountAlerts::setPresenter(nullptr);
}

} // namespace
