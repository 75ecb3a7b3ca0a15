#pragma once

class QVTAssistantWindowController;
class QWidget;

// A step of an assistant sheet. The sheet asks the step for its views and
// tells it when it is shown for the first time and when the step above it
// was removed; every argument is the asking assistant.
class QVTAssistantViewController
{
public:
    virtual ~QVTAssistantViewController() = default;

    virtual QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) = 0;
    virtual QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) = 0;
    virtual QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) = 0;
    virtual bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) = 0;
    virtual void assistantWindowControllerWillLoadView(QVTAssistantWindowController &) = 0;
    virtual void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) = 0;
    virtual bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) = 0;
    virtual bool viewWantsIconForAssistantWindowController(QVTAssistantWindowController &) { return true; }
    // Escape and the close box on this step: true when the step ended the
    // sheet its own way (as its Cancel, or a last step as its Done does);
    // false leaves them to the assistant's cancel.
    virtual bool dismissAssistantWindowController(QVTAssistantWindowController &) { return false; }

    // Ends the editing in progress; false keeps the step current.
    virtual bool commitEditing() { return true; }
    virtual void discardEditing() {}
};
