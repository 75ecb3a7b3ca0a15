/*
 * Runs a pop-up editor over a scratch pad package and controls how it is left. Subclasses supply
 * the content, which window() builds on first use. The buttons, the Return and Escape keys and the
 * answers of the save alert all lead to the virtual save() or cancel(); the versions here ask the
 * delegate for permission before closeWindow(). The edited flag decides whether leaving needs the
 * alert at all. Closing releases the scratch pad that the constructor made.
 */
#include "QVTMainSourceListItemEditorWindowController.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "QVTEditorSupport.h"

#include "popup/QVTMPopupWindow.h"
#include "primary/QVTAccountsPackage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMessageBox>
#include <QPalette>
#include <QKeyEvent>
#include <QPushButton>

QVTMainSourceListItemEditorWindowController::QVTMainSourceListItemEditorWindowController(
    std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent)
    : QObject(parent)
    , m_accountsPackage(std::move(accountsPackage))
{
    // Without an accounts package there is no scratch pad either.
    if (m_accountsPackage)
        m_scratchPadAccountsPackage = m_accountsPackage->makeScratchPadAccountsPackage();
}

QVTMainSourceListItemEditorWindowController::~QVTMainSourceListItemEditorWindowController()
{
    // The window shows objects of the scratch pad: it goes first.
    delete m_window.data();
}

QString QVTMainSourceListItemEditorWindowController::saveChangesDialog() const
{
    return qvtEditorText("Would you like to save the changes to this account?");
}

// Built on demand rather than in the constructor, because loadContentView() is virtual and a call
// from the base constructor would not reach the subclass.
QVTMPopupWindow *QVTMainSourceListItemEditorWindowController::window()
{
    if (!m_window) {
        m_window = new QVTMPopupWindow();
        QWidget *view = loadContentView();
        QVTInterfaceLocalizer::localizeInterface(view); // -- interface localisation
        // Return and Escape that no field takes reach the view.
        view->installEventFilter(this);
        m_window->setContentView(view);
    }
    return m_window;
}

void QVTMainSourceListItemEditorWindowController::addCancelAndSaveButtons(QBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(qvtEditorText("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *saveButton = new QPushButton(qvtEditorText("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    // Both calls are virtual, so a subclass's own save() or cancel() runs.
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
}

bool QVTMainSourceListItemEditorWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || watched != m_window->contentView())
        return QObject::eventFilter(watched, event);
    // As the buttons of a sheet: Return saves, Escape cancels.
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Returning true ends the handling here, which matters because save() or cancel() may have
    // just closed the window that the key was sent to.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        save();
        return true;
    }
    if (key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool QVTMainSourceListItemEditorWindowController::isWindowVisible() const
{
    return m_window && m_window->isVisible();
}

void QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow,
                                                                             const QPointF &point)
{
    QVTMPopupWindow *popup = window();
    popup->setPreferredWindowPosition(QVTMPositionRight);
    // Attached to the parent, the pop-up is a tool window of it: it stays in
    // front of it and moves with it.
    popup->setPoint(point, QVTMPositionAutomatic, parentWindow);
    popup->setBackgroundColor(QApplication::palette().color(QPalette::Window));
    popup->popup();
}

void QVTMainSourceListItemEditorWindowController::save()
{
    if (canCloseWindow())
        closeWindow();
}

void QVTMainSourceListItemEditorWindowController::cancel()
{
    // The flag is cleared first, so the delegate hears that editing has ended before it is asked
    // whether the window may close.
    setEdited(false);
    if (canCloseWindow())
        closeWindow();
}

bool QVTMainSourceListItemEditorWindowController::canCloseWindow()
{
    // With no delegate to object, closing is allowed.
    return m_delegate ? m_delegate->mainSourceListItemEditorWindowWillClose(this) : true;
}

void QVTMainSourceListItemEditorWindowController::closeWindow()
{
    if (m_window)
        m_window->hide();
    // The delegate may delete this controller while it handles the call. The guard then turns
    // null, and no member may be touched afterwards.
    QPointer<QVTMainSourceListItemEditorWindowController> self(this);
    if (m_delegate)
        m_delegate->mainSourceListItemEditorWindowDidClose(this);
    if (!self)
        return;
    // Deleted later, not at once, because the close can come from a button or key event of this
    // same window that is still being handled.
    if (m_window)
        m_window->deleteLater();
    m_scratchPadAccountsPackage.reset();
}

bool QVTMainSourceListItemEditorWindowController::makeWindowFirstResponder()
{
    // A window that was never built has no pending text and counts as success.
    return !m_window || qvtEndEditingInWindow(m_window);
}

// Refused text ends the attempt: the callback gets false and no alert appears. Otherwise
// editorDidCommit() decides whether to ask.
void QVTMainSourceListItemEditorWindowController::commitEditingWithDelegate(CommitCallback callback)
{
    if (!makeWindowFirstResponder()) {
        if (callback)
            callback(this, false);
        return;
    }
    editorDidCommit(true, callback);
}

void QVTMainSourceListItemEditorWindowController::editorDidCommit(bool didCommit, const CommitCallback &callback)
{
    // With nothing to ask about, the callback gets didCommit as it came: true for an unedited
    // editor, false for a failed commit.
    if (!didCommit || !m_edited) {
        if (callback)
            callback(this, didCommit);
        return;
    }
    // Application-modal: it runs its own loop, not a sheet.
    QMessageBox alert(QMessageBox::Warning, QApplication::applicationDisplayName(), qvtEditorText("Save Changes"),
                      QMessageBox::NoButton);
    alert.setInformativeText(saveChangesDialog());
    QPushButton *saveButton = alert.addButton(qvtEditorText("Save"), QMessageBox::AcceptRole);
    QPushButton *discardButton = alert.addButton(qvtEditorText("Discard"), QMessageBox::DestructiveRole);
    alert.addButton(qvtEditorText("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(saveButton);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
    const QAbstractButton *clicked = alert.clickedButton();
    // Whatever is neither Save nor Discard counts as 2, so dismissing the alert in another way has
    // the effect of Cancel.
    const int returnCode = clicked == saveButton ? 0 : clicked == discardButton ? 1 : 2;
    saveAlertDidEnd(returnCode, callback);
}

// Code 0 saves and 1 discards, both passing true to the callback; 2 leaves the editor as it is and
// passes false.
void QVTMainSourceListItemEditorWindowController::saveAlertDidEnd(int returnCode, const CommitCallback &callback)
{
    bool committed = false;
    QPointer<QVTMainSourceListItemEditorWindowController> self(this);
    if (returnCode == 0) {
        save();
        committed = true;
    } else if (returnCode == 1) {
        cancel();
        committed = true;
    }
    // Saving or cancelling can close the window, and the delegate may delete this controller in
    // the course of it. The callback is then dropped, as it would receive a dangling pointer.
    if (callback && self)
        callback(this, committed);
}

// True only when the fields accept their text and nothing was edited. After an edit it asks and
// returns false; a later call returns true once the edited flag has been cleared.
bool QVTMainSourceListItemEditorWindowController::commitEditing()
{
    if (!makeWindowFirstResponder())
        return false;
    if (!m_edited)
        return true;
    commitEditingWithDelegate(nullptr);
    // Whatever was chosen: the caller must not go on as if nothing was edited.
    return false;
}

// Clears only the flag and informs the delegate; the values in the scratch pad stay as they are.
void QVTMainSourceListItemEditorWindowController::discardEditing()
{
    setEdited(false);
}

void QVTMainSourceListItemEditorWindowController::setEdited(bool edited)
{
    // The delegate hears changes only: typing three letters sets the flag three times but reports
    // one beginning.
    if (m_edited == edited)
        return;
    // Stored before the delegate is called, so a call back into this editor already finds the new
    // state.
    m_edited = edited;
    if (!m_delegate)
        return;
    if (edited)
        m_delegate->mainSourceListItemEditorDidBeginEditng(this);
    else
        m_delegate->mainSourceListItemEditorDidEndEditng(this);
}
