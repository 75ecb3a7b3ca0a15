#pragma once

#include "QVTMainSourceListItemEditorWindowController.h"
#include "QVTScheduleMatchTemplateEditSession.h"

#include <QList>
#include <QPointer>

#include <memory>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVTScheduleMatchTemplate;
class QVTScheduleMatchTemplateCollectionViewItem;
class QVTScheduleMatchTemplateEditorWindowController;
class QVTTransactionTemplate;

// What the schedule editor tells the template editor that opened it.
class QVTScheduleMatchTemplateEditorDelegate : public QVTMainSourceListItemEditorDelegate
{
public:
    // Before a save writes anything: false keeps the window open and edited,
    // nothing written (the delegate has said why).
    virtual bool scheduleMatchTemplateEditorControllerShouldSave(QVTScheduleMatchTemplateEditorWindowController *)
    {
        return true;
    }
    // After a save (YES, with the boxes) or a cancel (NO, nothing).
    virtual void scheduleMatchTemplateEditorController(QVTScheduleMatchTemplateEditorWindowController *, bool didCommit,
                                                       const QList<QVTScheduleWrapper> &schedules)
    {
        Q_UNUSED(didCommit);
        Q_UNUSED(schedules);
    }
};

// The schedules of one transaction template: a row of boxes, one per
// schedule, with + and − to add and delete, Save and Cancel. Its session
// edits copies in the scratch pad; Save writes them back with their
// calendar events and saves the document. A save of the document that
// fails is shown and the editor stays open.
class QVTScheduleMatchTemplateEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    explicit QVTScheduleMatchTemplateEditorWindowController(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                            QObject *parent = nullptr);
    ~QVTScheduleMatchTemplateEditorWindowController() override;

    QVTScheduleMatchTemplateEditSession &session() { return *m_session; }
    void setScheduleMatchTemplates(QList<QVTScheduleMatchTemplate *> schedules);
    void setTransactionTemplate(QVTTransactionTemplate *transactionTemplate);

    QList<QVTScheduleMatchTemplateCollectionViewItem *> itemViews() const { return m_itemViews; }
    int selectionIndex() const { return m_session->selectionIndex(); }
    void setSelectionIndex(int index);

    QString saveChangesDialog() const override;
    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;
    void save() override;
    void cancel() override;
    void discardEditing() override;
    void closeWindow() override;
    void setEdited(bool edited) override;

    void addSchedule();
    void deleteSchedule();

    QPushButton *deleteButton() const { return m_deleteButton; }

protected:
    QWidget *loadContentView() override;

private:
    void rebuildItemViews();
    void reportCommit(bool didCommit);

    std::unique_ptr<QVTScheduleMatchTemplateEditSession> m_session;
    QList<QVTScheduleMatchTemplateCollectionViewItem *> m_itemViews;
    QPointer<QWidget> m_boxesView;
    QHBoxLayout *m_boxesLayout = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
