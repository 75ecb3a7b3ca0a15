#pragma once

#include "QVTResponder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class AccountsDocument;

// The controller of one window of a document. It sits in the responder
// chain after the window's widgets and before the document; it commits the
// window's editing when the document closes, and its window may close the
// document with it.
class QVTWindowController : public QObject, public QVTResponder
{
    Q_OBJECT

public:
    using CommitCallback = std::function<void(QVTWindowController *controller, bool committed)>;

    explicit QVTWindowController(QObject *parent = nullptr);
    ~QVTWindowController() override;

    AccountsDocument *document() const { return m_document; }
    // Set by the document when it adds the controller.
    void setDocument(AccountsDocument *document) { m_document = document; }

    // The window, made on first use.
    QWidget *window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    void showWindow();

    // Whether closing the window closes the document (the main window does).
    bool shouldCloseDocument() const { return m_shouldCloseDocument; }
    void setShouldCloseDocument(bool close) { m_shouldCloseDocument = close; }

    // The editor protocol: commit whatever is being edited, or refuse.
    virtual bool commitEditing() { return true; }
    virtual void discardEditing() { }
    virtual void commitEditingWithDelegate(CommitCallback callback) { callback(this, commitEditing()); }

    // Asked when the person closes the window; the document decides for
    // windows that close it.
    void performClose();
    // Closes the window without asking (the document is going).
    void closeWindow();

    bool respondsToAction(const QString &action) const override;
    void performAction(const QString &action, QObject *sender) override;
    QVTResponder *nextResponder() const override;

    // The document's name or place changed (a save under a new name): the
    // window's title follows.
    virtual void synchronizeWindowTitleWithDocumentName() { }

    // Called by the window.
    virtual bool windowShouldClose() { return commitEditing(); }
    virtual void windowWillClose() { }
    bool closingWindow() const { return m_closingWindow; }

protected:
    virtual QWidget *loadWindow() = 0;

private:
    QPointer<QWidget> m_window;
    AccountsDocument *m_document = nullptr;
    bool m_shouldCloseDocument = false;
    bool m_closingWindow = false;
};
