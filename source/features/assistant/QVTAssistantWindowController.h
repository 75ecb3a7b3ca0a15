#pragma once

#include "QVTAssistantViewController.h"

#include <QDialog>
#include <QPointer>
#include <QSize>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QStackedLayout;
class QVariantAnimation;
class QVTAutoCompleteTextView;

// The sheet every guided set-up runs in: a stack of steps over one shared
// setup info, the current step's main view beside the assistant's icon and
// its button bar below, or a step's full-window view instead. It ends with
// 1 (done) or 0 (cancelled) and calls the starter's callback once.
class QVTAssistantWindowController : public QDialog
{
    Q_OBJECT

public:
    using DidEnd = std::function<void(QVTAssistantWindowController &assistant, qint64 returnCode)>;

    explicit QVTAssistantWindowController(QWidget *parent = nullptr);
    ~QVTAssistantWindowController() override;

    // The setup info all steps of the run share.
    template<typename T>
    void setRepresentedObject(std::shared_ptr<T> object)
    {
        m_representedObject = std::move(object);
    }
    template<typename T>
    std::shared_ptr<T> representedObject() const
    {
        const auto *object = std::any_cast<std::shared_ptr<T>>(&m_representedObject);
        return object ? *object : nullptr;
    }

    // Runs the sheet window-modal on the window, centred over it.
    void beginSheetModalForWindow(QWidget *window, DidEnd didEnd);

    // Shows the step on top (the current step must commit its editing first).
    void pushViewController(std::unique_ptr<QVTAssistantViewController> step);
    // Removes the current step and shows the one below; never the last one.
    void popViewController();
    bool canGoBack() const { return m_viewControllers.size() > 1; }
    QList<QVTAssistantViewController *> viewControllers() const;
    QVTAssistantViewController *currentViewController() const;

    void done(); // ends with 1
    void cancel(); // ends with 0 when the step allows it, else beeps

    bool iconShown() const;
    bool showingFullWindowView() const;

    // The completion editor for a client whose cell completes as one types
    // (a table whose current cell, or a field whose cell, is a
    // QVTAutoCompleteTextFieldCell); none for every other client, which
    // keeps its own editor.
    static QVTAutoCompleteTextView *windowWillReturnFieldEditor(QObject *client);
    // A field names its completing cell through this property.
    static constexpr auto kAutoCompleteCellProperty = "qvtAutoCompleteTextFieldCell";

protected:
    void reject() override; // Escape and the close box: the step's way, else Cancel

private:
    void setupViewsForViewController(QVTAssistantViewController &step);
    void centreOverParentWindow();
    void growToWrappedTexts();
    void showIconView();
    static void placeView(QWidget *box, QWidget *view);
    void makeStepDefaultButtonTheWindows();
    // Grows or shrinks the sheet, animated while it is on screen.
    void resizeAnimated(const QSize &size);

    std::any m_representedObject;
    std::vector<std::unique_ptr<QVTAssistantViewController>> m_viewControllers;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_normalContent = nullptr;
    QWidget *m_fullWindowBox = nullptr;
    QWidget *m_mainContentBox = nullptr;
    QWidget *m_bottomBarBox = nullptr;
    QLabel *m_iconView = nullptr;
    QSize m_previousContentSize;
    QVariantAnimation *m_frameAnimation = nullptr;
    DidEnd m_didEnd;
    bool m_ended = false;
};
