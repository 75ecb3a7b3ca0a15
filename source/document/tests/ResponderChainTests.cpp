/*
 * Checks how a command finds its receiver and how menu items follow it. The first test opens a
 * real document and walks the chain from a focused widget through the shown content, window
 * controller and document to the application; the second uses a bare window to follow the router's
 * enabling of actions. Two small responders stand at the ends of the chain and count what they
 * perform. They share one action name, so the tests can tell which of them was chosen.
 */
#include "DocumentTestSupport.h"

#include "QVTMainAccountsWindowController.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTResponder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Registers itself as the application's responder for its own lifetime, so each test starts and
// leaves with a chain that does not point to a dead object. The enabled flag is the answer to
// every validation.
class ApplicationResponder : public QVTResponder
{
public:
    ApplicationResponder() { QVTResponderChain::setApplicationResponder(this); }
    ~ApplicationResponder() override { QVTResponderChain::setApplicationResponder(nullptr); }
    bool respondsToAction(const QString &action) const override { return action == QStringLiteral("appAction:"); }
    bool validateAction(const QString &, bool) override { return enabled; }
    void performAction(const QString &, QObject *) override { ++performed; }
    bool enabled = true;
    int performed = 0;
};

// A widget that is itself a responder. It also claims "appAction:", so that it hides the
// application's handler whenever the chain starts at it.
class ResponderField : public QLineEdit, public QVTResponder
{
public:
    using QLineEdit::QLineEdit;
    bool respondsToAction(const QString &action) const override
    {
        return action == QStringLiteral("fieldAction:") || action == QStringLiteral("appAction:");
    }
    void performAction(const QString &, QObject *) override { ++performed; }
    int performed = 0;
};

} // namespace

TEST(ResponderChainTest, RunsFromTheFocusWidgetThroughTheWindowControllerAndDocumentToTheApplication)
{
    TempHome home;
    ScriptedInteraction interaction;
    ApplicationResponder application;
    mirvo::Error error;
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
        makeDocumentPackage(home.path(QStringLiteral("Chain.mirvo"))), true, &error);
    ASSERT_TRUE(document);
    auto *controller = document->mainAccountsWindowController();
    // Both fields go into the window's main view, not into the shown content, to prove that the
    // content joins the chain regardless of where the focus is.
    auto *field = new ResponderField(controller->mainView());
    controller->mainView()->layout()->addWidget(field);
    auto *plain = new QLineEdit(controller->mainView());
    controller->mainView()->layout()->addWidget(plain);

    // The shown content answers after the window's widgets, wherever the
    // focus is, and before the window's controller.
    QVTResponder *content = controller->currentViewController() ? controller->currentViewController()->responder() : nullptr;
    ASSERT_TRUE(content) << "the window shows an (empty) register";
    const QList<QVTResponder *> chain = QVTResponderChain::chainFrom(field);
    ASSERT_EQ(chain.size(), 5);
    EXPECT_EQ(chain.at(0), static_cast<QVTResponder *>(field));
    EXPECT_EQ(chain.at(1), content);
    EXPECT_EQ(chain.at(2), static_cast<QVTResponder *>(controller));
    EXPECT_EQ(chain.at(3), static_cast<QVTResponder *>(document));
    EXPECT_EQ(chain.at(4), static_cast<QVTResponder *>(&application));
    // A plain line edit is no responder, so the chain begins with the content. Using value(0)
    // gives nullptr for an empty chain instead of failing on the access.
    EXPECT_EQ(QVTResponderChain::chainFrom(plain).value(0), content) << "also from a widget outside the content";

    // The first responder that carries the action takes it.
    EXPECT_EQ(QVTResponderChain::targetForAction(QStringLiteral("appAction:"), field), static_cast<QVTResponder *>(field));
    EXPECT_EQ(QVTResponderChain::targetForAction(QStringLiteral("appAction:"), plain),
              static_cast<QVTResponder *>(&application));
    EXPECT_EQ(QVTResponderChain::targetForAction(QStringLiteral("changePassword:"), plain),
              static_cast<QVTResponder *>(controller));
    EXPECT_EQ(QVTResponderChain::targetForAction(QStringLiteral("saveDocument:"), plain),
              static_cast<QVTResponder *>(document));
    EXPECT_EQ(QVTResponderChain::targetForAction(QStringLiteral("nobodysAction:"), plain), nullptr);
    // Commands whose subsystems are missing stay disabled.
    EXPECT_FALSE(document->validateAction(QStringLiteral("makeNewCategory:"), false));
    EXPECT_FALSE(QVTResponderChain::sendAction(QStringLiteral("makeNewForecast:"), nullptr, plain));
    // The account view answers New Statement; without one nothing in the chain does.
    EXPECT_FALSE(QVTResponderChain::sendAction(QStringLiteral("makeNewStatement:"), nullptr, plain));
}

TEST(ResponderChainTest, ItemsAreValidatedWhenMenusShowWhenFocusMovesAndAgainWhenTheyFire)
{
    ApplicationResponder application;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new ResponderField(&window);
    auto *plain = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(plain);
    window.show();
    // A widget reports focus only in an active window, so the window is activated before the focus
    // is set.
    QApplication::setActiveWindow(&window);
    plain->setFocus();
    ASSERT_TRUE(waitFor([&] { return plain->hasFocus(); }));

    QVTActionRouter router;
    QMenu menu;
    QAction *appAction = router.addAction(&menu, QStringLiteral("App"), QStringLiteral("appAction:"));
    QAction *fieldAction = router.addAction(&menu, QStringLiteral("Field"), QStringLiteral("fieldAction:"));
    // Items are validated as they are added; no menu has been shown yet.
    EXPECT_TRUE(appAction->isEnabled());
    EXPECT_FALSE(fieldAction->isEnabled()) << "nobody in the chain carries it";

    application.enabled = false;
    // Emitting the signal stands in for opening the menu. Changing the flag alone does not reach
    // the action; this is what makes the router ask again.
    emit menu.aboutToShow();
    EXPECT_FALSE(appAction->isEnabled());

    // Focus on the field: it carries both actions now.
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    EXPECT_TRUE(fieldAction->isEnabled());
    // The application still refuses, so being enabled here shows that the field has become the
    // target.
    EXPECT_TRUE(appAction->isEnabled());
    appAction->trigger();
    EXPECT_EQ(field->performed, 1);

    // A shortcut fires without the menu: the target is asked again first.
    plain->setFocus();
    ASSERT_TRUE(waitFor([&] { return plain->hasFocus(); }));
    application.enabled = true;
    // The action has to be enabled at this point, because QAction ignores trigger() on a disabled
    // action and the router would not get to ask the target again.
    router.validateAll();
    EXPECT_TRUE(appAction->isEnabled());
    application.enabled = false; // changed behind the router's back
    appAction->trigger();
    // Also shows that the earlier trigger went to the field alone, as this count has never risen.
    EXPECT_EQ(application.performed, 0);
    EXPECT_FALSE(appAction->isEnabled());
    application.enabled = true;
    // The refused trigger left the action disabled, so it must be validated once more before it
    // can fire.
    router.noteSelectionChanged();
    appAction->trigger();
    EXPECT_EQ(application.performed, 1);
}
