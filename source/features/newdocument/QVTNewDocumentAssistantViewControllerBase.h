#pragma once

#include "QVTAssistantWindowController.h"
#include "QVTNewDocumentSetupInfo.h"

#include "core/Error.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <memory>

class QHBoxLayout;
class QPushButton;
class QVTAccountsPackage;

// What the new-document assistant works on: the untitled document's
// package, how it is saved as the chosen one and how the document closes.
struct QVTNewDocumentAssistantHost
{
    std::shared_ptr<QVTAccountsPackage> package;
    std::function<bool(const QString &path, mirvo::Error *error)> saveAs;
    // Opens the chosen current document in place of the untitled one (option 6).
    std::function<bool(const QString &path, mirvo::Error *error)> openExisting;
    // Opens a converted package (with the password it kept) in place of the
    // untitled document, which goes; the sheet moves onto the converted
    // document's window and this host serves that document from then on.
    std::function<bool(const QString &path, const std::optional<QString> &password, mirvo::Error *error)> openConverted;
    std::function<void()> closeDocument;
    // Whether closing the document ends the program: it is the only one open.
    std::function<bool()> closingEndsTheProgram;
    std::function<void()> makeNewAccount;
    // The password sheet of a converted document that kept one (null: cancelled).
    std::function<std::optional<QString>(QWidget *window)> askPassword;
    // Opens the window of a conversion's repairs and warnings.
    std::function<void(const QList<std::pair<qint32, QString>> &issues)> showWarnings;
    // A save panel's answer (null: cancelled).
    std::function<QString(QWidget *window)> askSavePath;
};

// The setup info and the host the steps of one run share.
struct QVTNewDocumentRun
{
    QVTNewDocumentSetupInfo info;
    QVTNewDocumentAssistantHost host;
};

// The base of the new-document steps: the view and its button bar, Back
// (a beep on the first step) and Cancel (which closes the untitled document).
class QVTNewDocumentAssistantViewControllerBase : public QObject, public QVTAssistantViewController
{
    Q_OBJECT

public:
    explicit QVTNewDocumentAssistantViewControllerBase(std::shared_ptr<QVTNewDocumentRun> run);
    ~QVTNewDocumentAssistantViewControllerBase() override;

    QWidget *view();
    QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) override;
    QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) override { return view(); }
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override { return view(); }
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override { m_assistant = &assistant; }
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override {}
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return true; }
    // Escape and the close box are the step's Cancel; where that would end
    // the program (the first start), they ask first.
    bool dismissAssistantWindowController(QVTAssistantWindowController &) override;

    const std::shared_ptr<QVTNewDocumentRun> &run() const { return m_run; }
    QVTNewDocumentSetupInfo &setupInfo() const { return m_run->info; }
    QVTAssistantWindowController *assistant() const { return m_assistant; }
    bool canGoBack() const;
    void goBack();
    void closeSheet();
    virtual void cancel();
    // The help book's pages on setting up a new document.
    static constexpr auto kHelpSearchText = "new document setup assistant";
    void openHelp();
    // The step's last alert (message, informative), for whoever watches.
    QStringList lastAlert() const { return m_lastAlert; }
    // Tests answer alerts themselves.
    static void setAlertPresenter(std::function<void(const QString &message, const QString &informative)> presenter);

protected:
    virtual void loadView(QWidget *view) = 0;
    QPushButton *makeButtonBar(bool withBack, const QString &forwardTitle);
    QHBoxLayout *buttonBarLayout() const { return m_barLayout; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    void push(std::unique_ptr<QVTAssistantViewController> step);
    void alert(const QString &message, const QString &informative);
    QWidget *window() const;

private:
    std::shared_ptr<QVTNewDocumentRun> m_run;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_bar;
    QHBoxLayout *m_barLayout = nullptr;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QVTAssistantWindowController> m_assistant;
    QStringList m_lastAlert;
};
