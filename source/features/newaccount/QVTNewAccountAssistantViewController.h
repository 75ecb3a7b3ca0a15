#pragma once

#include "QVTAssistantWindowController.h"
#include "QVTNewAccountFIInfo.h"
#include "QVTNewAccountOFXAnswer.h"
#include "QVTNewAccountSetupInfo.h"
#include "QVTNewAccountSteps.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QVTAccountsPackage;
class QVTAssistantWindowController;

// Makes the new-account assistant's steps that these steps move on to but
// do not build themselves (the opening balance, the insertion of downloaded
// transactions, the other-institution and web-import steps). Null when the
// step is not there: nothing is pushed.
class QVTNewAccountStepFactory
{
public:
    virtual ~QVTNewAccountStepFactory() = default;
    virtual std::unique_ptr<QVTAssistantViewController> makeStep(QVTNewAccountStep step,
                                                                 const QVTNewAccountFIInfo &institution,
                                                                 const QVTNewAccountSetBalanceOptions &options) = 0;
    // After the push: the insertion step starts here.
    virtual void stepWasPushed(QVTNewAccountStep, QVTAssistantViewController &) {}
};

// How the steps show an alert: a modal message box whose texts are plain
// text (they may hold a server's words). Tests install their own.
class QVTNewAccountAlerts
{
public:
    enum class Kind { Critical, Warning, Information };
    using Presenter =
        std::function<void(QWidget *window, const QVTNewAccountAlert &alert, Kind kind, const QString &buttonTitle)>;

    // The alert's one button says OK unless it is given a title.
    static void run(QWidget *window, const QVTNewAccountAlert &alert, Kind kind, const QString &buttonTitle = {});
    // Null restores the message boxes.
    static void setPresenter(Presenter presenter);
};

// The base of the new-account steps: the step's view and its button bar,
// the assistant's setup info taken when the step loads, Cancel and Back.
class QVTNewAccountAssistantViewController : public QObject, public QVTAssistantViewController
{
    Q_OBJECT

public:
    explicit QVTNewAccountAssistantViewController(QObject *parent = nullptr);
    ~QVTNewAccountAssistantViewController() override;

    QWidget *view();
    QWidget *buttonBarView();

    QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) override
    {
        return buttonBarView();
    }
    QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) override { return view(); }
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override { return view(); }
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override {}
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return true; }

    const std::shared_ptr<QVTNewAccountSetupInfo> &newAccountSetupInfo() const { return m_newAccountSetupInfo; }
    void setNewAccountSetupInfo(std::shared_ptr<QVTNewAccountSetupInfo> info) { m_newAccountSetupInfo = std::move(info); }
    QVTPrimaryAccount *scratchPadAccount() const;
    QVTAccountsPackage *scratchPadAccountsPackage() const;
    QVTAccountsPackage *accountsPackage() const;
    QString clientOFXUID() const;

    const std::shared_ptr<QVTNewAccountStepFactory> &stepFactory() const { return m_stepFactory; }
    void setStepFactory(std::shared_ptr<QVTNewAccountStepFactory> factory) { m_stepFactory = std::move(factory); }

    QVTAssistantWindowController *assistant() const { return m_assistant; }

    void cancel();
    void goBack();

protected:
    // Builds the step's view (once, on first use).
    virtual void loadView(QWidget *view) = 0;
    // A bar with Back (when `withBack`), Cancel and the forward button.
    QPushButton *makeButtonBar(bool withBack, const QString &forwardTitle);
    QHBoxLayout *buttonBarLayout() const { return m_buttonBarLayout; }
    // Pushes a step on the assistant; a new-account step inherits the factory.
    void push(std::unique_ptr<QVTAssistantViewController> step);
    // Pushes one of the steps the factory makes; false when it makes none.
    bool pushFactoryStep(QVTNewAccountStep step, const QVTNewAccountFIInfo &institution = {},
                         const QVTNewAccountSetBalanceOptions &options = {});
    void showAlert(const QVTNewAccountAlert &alert, QVTNewAccountAlerts::Kind kind, const QString &buttonTitle = {});
    QWidget *window() const;
    // Tab crosses the button bar as it stands, left to right, whatever
    // buttons a step put into it after it was made.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void orderButtonBarTabs();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_buttonBarView;
    QHBoxLayout *m_buttonBarLayout = nullptr;
    std::shared_ptr<QVTNewAccountSetupInfo> m_newAccountSetupInfo;
    std::shared_ptr<QVTNewAccountStepFactory> m_stepFactory;
    QPointer<QVTAssistantWindowController> m_assistant;
};
