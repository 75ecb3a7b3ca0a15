// The institution step's Continue and the probe's ofx.fiInfo, fed the same
// list row: what the step pushes is what the probe answers.

#include "QVTNewAccountAssistant.h"
#include "QVTNewAccountFIListController.h"
#include "QVTNewAccountFIListViewController.h"
#include "QVTNewAccountSteps.h"

#include "PackageTestSupport.h"
#include "ProbeClient.h"

#include "QVTNewAccountNameTypeSetupViewController.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "primary/QVTPrimaryAccount.h"

#include <QComboBox>
#include <QLineEdit>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Input for both sides of the comparison. An empty record switches two things together: the window
// side selects the list's own row, and the probe is sent otherEntry instead of record.
struct FIChoiceCase
{
    const char *name;
    QJsonObject record; // a directory list row; empty: the list's own other-institution row
    // Goes only to the probe, and only when not empty; the window side never sees it. A case with
    // details therefore passes only if they leave the probe's choice the same as the step's.
    QJsonObject details;
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FIChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class NewAccountProbeRoadTest : public ::testing::TestWithParam<FIChoiceCase>
{
protected:
    void SetUp() override
    {
        // Alerts are swallowed, because the ordinary presenter opens a modal message box that
        // would hold up the test.
        QVTNewAccountAlerts::setPresenter(
            [](QWidget *, const QVTNewAccountAlert &, QVTNewAccountAlerts::Kind, const QString &) {});
        document = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(document->writeToURL(folder.filePath(QStringLiteral("Books.mirvo")), &error));
        ASSERT_TRUE(document->setupDefaultTransactionTypes(&error));
        ASSERT_TRUE(document->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error));
        ASSERT_TRUE(document->save(&error));
        // A directory on this machine that never answers (the list is
        // filled by hand, as its download would fill it), its password in
        // a memory keychain; the defaults are this test's own file.
        previousKeychain = qvtfSetKeychainBackend(std::make_shared<QVTFMemoryKeychainBackend>());
        // The path has to change before the next call, so that the directory address is written to
        // the temporary file and not to the defaults of whoever runs the tests.
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(folder.filePath(QStringLiteral("defaults.ini")));
        mirvo::UserDefaults::standardUserDefaults().setString(QStringLiteral("https://127.0.0.1:1/"),
                                                              QString::fromLatin1(kQVTOFXDirectoryBaseURLKey));
        window.show();
        assistant = qvtBeginNewAccountAssistant(&window, document, QStringLiteral("client"),
                                                [](QVTPrimaryAccount *) {});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    }
    void TearDown() override
    {
        QVTNewAccountAlerts::setPresenter(nullptr);
        // The pointer is null if SetUp stopped at a failed assertion before the assistant was
        // made, or if the assistant has already been destroyed.
        if (assistant)
            delete assistant.data();
        // Done while the defaults still point into the temporary folder, which is deleted only
        // with the fixture's members, after TearDown.
        mirvo::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(kQVTOFXDirectoryBaseURLKey));
        qvtfSetKeychainBackend(previousKeychain);
    }

    // The step pushed after Continue on the list step, or null when it stays.
    QJsonValue windowsNextStep(const FIChoiceCase &c)
    {
        // The early returns in this method hand back a sentence instead of a class name. It cannot
        // equal a step the probe names, so the final comparison fails and shows how far the window
        // got.
        auto *first = dynamic_cast<QVTNewAccountNameTypeSetupViewController *>(assistant->currentViewController());
        if (!first)
            return QStringLiteral("no first step");
        first->nameField()->setText(QStringLiteral("Checking"));
        // Picks the account type by the value stored with the entry, so the order of the popup
        // does not matter.
        first->accountTypePopup()->setCurrentIndex(first->accountTypePopup()->findData(0));
        first->next();
        auto *list = dynamic_cast<QVTNewAccountFIListViewController *>(assistant->currentViewController());
        if (!list)
            return QStringLiteral("no institution step");
        // Lets work queued by the newly pushed step run before a row is added by hand.
        QApplication::processEvents();
        if (!c.record.isEmpty())
            list->controller()->model()->addListRecords({c.record.toVariantMap()});
        int row = -1;
        // Takes the first row whose isOtherFIInfo agrees with the record being empty. An empty
        // record looks for a row answering true; a record named "Other Financial Institution"
        // looks for one answering false, so the shared name plays no part here. The row stays -1
        // if none agrees.
        for (int candidate = 0; candidate < list->controller()->model()->rowCount() && row < 0; ++candidate)
            if (list->controller()->model()->isOtherFIInfo(candidate) == c.record.isEmpty())
                row = candidate;
        list->tableView()->selectionModel()->select(
            list->controller()->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QWidget *buttons = list->bottomButtonBarViewForAssistantWindowController(*assistant);
        auto *forward = buttons ? buttons->findChild<QPushButton *>(QStringLiteral("continueButton")) : nullptr;
        if (!forward)
            return QStringLiteral("no Continue button");
        // A real click, so a disabled button does nothing, the list step stays current and the
        // result is null.
        QTest::mouseClick(forward, Qt::LeftButton);
        QApplication::processEvents();
        // The class name comes from the meta-object, so the step is cast across to QObject first.
        auto *shown = dynamic_cast<QObject *>(assistant->currentViewController());
        if (shown == list)
            return QJsonValue();
        return shown ? QString::fromLatin1(shown->metaObject()->className()) : QStringLiteral("no step");
    }

    // Declared first and so destroyed last: the document's package and the defaults file lie
    // inside it.
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> document;
    QMainWindow window;
    QPointer<QVTAssistantWindowController> assistant;
    std::shared_ptr<QVTFKeychainBackend> previousKeychain;
};

// Asks the probe first, then walks the window through the same choice, and compares the two values
// of next.
TEST_P(NewAccountProbeRoadTest, TheProbesChoiceIsTheStepsContinue)
{
    const FIChoiceCase &c = GetParam();
    QJsonObject request {{QStringLiteral("op"), QStringLiteral("ofx.fiInfo")}};
    if (c.record.isEmpty())
        request.insert(QStringLiteral("otherEntry"), true);
    else
        request.insert(QStringLiteral("record"), c.record);
    if (!c.details.isEmpty())
        request.insert(QStringLiteral("details"), c.details);
    const QList<QJsonObject> answers = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {request});
    ASSERT_EQ(answers.size(), 1);
    ASSERT_TRUE(answers.first().value(QStringLiteral("ok")).toBool()) << c.name;
    const QJsonValue probed = answers.first().value(QStringLiteral("result")).toObject().value(QStringLiteral("next"));
    // A step that stays gives a JSON null. A key missing from the probe's result reads as
    // undefined, which is not equal to null, so the probe has to state the null explicitly.
    EXPECT_EQ(windowsNextStep(c), probed) << c.name;
}

// The same words the list shows for its own row, so that a directory entry can collide with it.
const QString kOther = QStringLiteral("Other Financial Institution");

// Tests are numbered by index because the case names hold spaces, commas and an apostrophe, which
// googletest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewAccountProbeRoadTest,
    ::testing::Values(
        // A directory entry that is named as the list's own row: no guid, nothing fetched.
        FIChoiceCase {"named other, no guid", {{QStringLiteral("name"), kOther}, {QStringLiteral("supportsOFX"), true}}, {}},
        // A guid that cannot name a detail file: the step fetches nothing, whatever detail there is.
        FIChoiceCase {"guid climbing out",
                      {{QStringLiteral("name"), QStringLiteral("Acme Bank")},
                       {QStringLiteral("guid"), QStringLiteral("../etc")},
                       {QStringLiteral("supportsOFX"), true}},
                      {{QStringLiteral("ProviderURL"), QStringLiteral("https://ofx.acme.test/")}}},
        FIChoiceCase {"no guid", {{QStringLiteral("name"), QStringLiteral("Corner Credit Union")}}, {}},
        // The list's own row, whatever it is called in the window's language.
        FIChoiceCase {"the list's other row", {}, {}}),
    [](const ::testing::TestParamInfo<FIChoiceCase> &info) { return std::to_string(info.index); });

} // namespace
