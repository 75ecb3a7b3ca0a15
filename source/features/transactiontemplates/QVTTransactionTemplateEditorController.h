#pragma once

#include "QVTTransactionTemplateEditSession.h"

// Not self-contained: it needs the error type first.
#include "QVTImportMatchTemplateEditorWindowController.h"
#include "QVTScheduleMatchTemplateEditorWindowController.h"

#include "NewCategoryController.h"

#include "completion/QVTAutoCompleteTextView.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QLineEdit;
class QVTTransactionTemplateEditorView;

// The in-place template editor: shows one template in its frame view and
// hands every change to an edit session, so nothing reaches the document
// before Save; Revert (or leaving without saving) drops the copy and leaves
// the template as it was. A refused change puts the field back and is told.
class QVTTransactionTemplateEditorController : public QObject,
                                               private QVTAutoCompleteTextViewDelegate,
                                               private QVTImportMatchTemplateEditorDelegate,
                                               private NewCategoryControllerDelegate
{
    Q_OBJECT

public:
    explicit QVTTransactionTemplateEditorController(QWidget *parentView);
    ~QVTTransactionTemplateEditorController() override;

    QVTTransactionTemplateEditorView *view() const { return m_view; }
    QVTTransactionTemplateEditSession &session() { return m_session; }

    // Another template (or none) drops any copy without a question.
    void setTransactionTemplate(QVTTransactionTemplate *transactionTemplate);
    QVTTransactionTemplate *transactionTemplate() const { return m_session.transactionTemplate(); }
    // While editing, or while an open schedule or import-rule window is edited.
    bool hasUnsavedEdits() const;

    // Shows or hides the splits area.
    void setShowDetails(bool show);

    bool save();
    void revert();
    // Unsaved edits: asks whether to save them. Save commits (true when the
    // commit went through), Discard drops them (true), Cancel keeps them
    // (false). Without edits: true.
    bool commitEditingAskingUser();
    // What commitEditingAskingUser asks; by default a message box.
    std::function<QMessageBox::StandardButton()> askToSave;

    // The import-rule editor for the document's template (never the copy),
    // attached at the centre of its button; a second open only beeps.
    void showImportMatchWindow();
    QVTImportMatchTemplateEditorWindowController *importMatchWindowController() const { return m_importMatchWindow; }
    // The schedule editor for the document's template, attached at the
    // centre of the schedule button; a second open only beeps. After its
    // Save the editor and its row show the schedules' new date and account.
    void showScheduleWindow();
    QVTScheduleMatchTemplateEditorWindowController *scheduleWindowController() const { return m_scheduleWindow; }

    // Fills every control from the template, or from its copy while editing.
    void reload();
    // Only the schedule button, from the document's template: safe while
    // the user types, as nothing typed is put back.
    void reloadScheduleButton();

    // The sheet that makes a category typed that the document lacks, while it is open.
    NewCategoryController *newCategorySheet() const;

    // The sentence of the last refusal while it shows.
    QMessageBox *refusalAlert() const { return m_refusalAlert; }

signals:
    // The editor's height may have changed: the host re-places it, animated
    // when the splits area opens or closes.
    void needsRelayout(bool animated);
    void changeRefused(const mirvo::Error &error);
    // The schedule editor saved: the template's next date or account may
    // differ from what its row shows.
    void schedulesChanged();

private:
    QStringList completions(QVTAutoCompleteTextView *textView, QVTTextRange range, int *indexOfSelectedItem) override;
    void importMatchTemplateEditorController(QVTImportMatchTemplateEditorWindowController *controller, bool didCommit,
                                             const QList<QVTImportMatchTemplate *> &importMatches) override;
    // The schedule editor's report, kept apart from the rule editor's: both
    // report through the same base.
    class ScheduleWindowReport : public QVTScheduleMatchTemplateEditorDelegate
    {
    public:
        explicit ScheduleWindowReport(QVTTransactionTemplateEditorController *owner) : m_owner(owner) { }
        // What the editor holds typed goes into the template first.
        bool scheduleMatchTemplateEditorControllerShouldSave(QVTScheduleMatchTemplateEditorWindowController *controller) override;
        void scheduleMatchTemplateEditorController(QVTScheduleMatchTemplateEditorWindowController *controller, bool didCommit,
                                                   const QList<QVTScheduleWrapper> &schedules) override;
        // Closed without Save or Cancel (nothing edited): let go as after Cancel.
        void mainSourceListItemEditorWindowDidClose(QVTMainSourceListItemEditorWindowController *controller) override;

    private:
        QVTTransactionTemplateEditorController *m_owner;
    };
    void scheduleWindowDidEnd(QVTScheduleMatchTemplateEditorWindowController *controller, bool didCommit);
    void connectControls();
    // Runs a change of the session; a refusal restores the controls.
    void apply(const std::function<bool(mirvo::Error *)> &change);
    // Tells the refusal (its signal, and its sentence on the window).
    void refuse(const mirvo::Error &error);
    void lineItemChanged(int row, int column);
    // The category field's text, ended: a name the document lacks opens the
    // sheet that makes it, with the text kept; any other goes to the copy.
    void categoryTextEnded();
    // An amount field's text, ended: read into the copy, or refused with the text kept.
    bool amountTextEnded(bool debit);
    // Before a save: every text a field shows is in the copy, else false.
    bool takeTypedText();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void newCategorySheetDidEnd(NewCategoryController *sheet, QVTCategory *category) override;
    void updateEditingState();

    class SplitAccountDelegate;

    QVTTransactionTemplateEditSession m_session;
    QVTTransactionTemplateEditorView *m_view = nullptr;  // owned by the parent view
    QPointer<QVTImportMatchTemplateEditorWindowController> m_importMatchWindow;
    ScheduleWindowReport m_scheduleReport{this};
    QPointer<QVTScheduleMatchTemplateEditorWindowController> m_scheduleWindow;
    // Closes an unedited pop-up window; an edited one asks its own question
    // and the answer is false.
    bool closePopUpWindow(QVTMainSourceListItemEditorWindowController *window);
    void cancelPopUpWindows();
    bool m_loading = false;
    QPointer<QMessageBox> m_refusalAlert;
    QPointer<NewCategoryController> m_categorySheet;
    // Fields whose refused text is kept until it is taken or the edit ends.
    QSet<QLineEdit *> m_keptText;
};
