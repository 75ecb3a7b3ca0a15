#pragma once
// The base of the export assistant's steps: the step's view and button bar,
// the export info taken from the assistant when the step loads, Cancel,
// Back and each step's own Continue.

#include "QVTAssistantViewController.h"
#include "QVTExportInfo.h"

#include "calendar/Calendar.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
#include "QVTAssistantWindowController.h"

class QVTExportViewControllerBase : public QObject, public QVTAssistantViewController
{
    Q_OBJECT

public:
    explicit QVTExportViewControllerBase(QObject *parent = nullptr);
    ~QVTExportViewControllerBase() override;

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

    const std::shared_ptr<QVTExportInfo> &exportInfo() const { return m_exportInfo; }
    void setExportInfo(std::shared_ptr<QVTExportInfo> info) { m_exportInfo = std::move(info); }
    QVTAssistantWindowController *assistantWindowController() const { return m_assistant; }

    void cancel();
    void goBack();
    virtual void next() = 0;

    // The clock and calendar the steps read (tests set their own).
    static QDateTime now();
    static void setClock(std::function<QDateTime()> clock);
    mirvo::Calendar calendar() const;

protected:
    virtual void loadView(QWidget *view) = 0;
    // Back (when `withBack`), Cancel and the forward button, wired to next().
    QPushButton *makeButtonBar(bool withBack, const QString &forwardTitle = QString());
    void push(std::unique_ptr<QVTExportViewControllerBase> step);
    QWidget *window() const;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_buttonBarView;
    std::shared_ptr<QVTExportInfo> m_exportInfo;
    QPointer<QVTAssistantWindowController> m_assistant;
};
