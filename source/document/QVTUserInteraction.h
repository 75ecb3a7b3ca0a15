#pragma once

#include "core/Error.h"

#include <QString>

#include <functional>

class QPrinter;
class QVTPrintOperation;
class QWidget;

// What the document machinery asks of the person at the screen: alerts,
// the save-changes question, the open panel and the beep. The default asks
// through real dialogs; a test installs its own answers.
class QVTUserInteraction
{
public:
    enum class SaveChangesAnswer { Save, DontSave, Cancel };

    virtual ~QVTUserInteraction();

    static QVTUserInteraction &current();
    // Not owned; null restores the dialogs.
    static void setCurrent(QVTUserInteraction *interaction);

    // The application's error presentation: a sheet on `window`, or an
    // application-modal alert without one. The error is shown in its
    // presentation form (qvtErrorForPresentation). A change the person was
    // asked about and took back is not shown at all.
    virtual void presentError(const mirvo::Error &error, QWidget *window);
    // One failed save, one box: the failure in a person's words
    // (QVTSaveFailure::forPresentation; an error worded already keeps its
    // words), the store's own text in the box's details. While a box for a
    // failed save of the same document shows, a further failure of it (the
    // autosave after the command's own save) shows none. presentError comes
    // here for every failed save.
    virtual void presentSaveFailure(const mirvo::Error &error, QWidget *window);
    // An application-modal alert with a message and an informative text.
    virtual void runAlert(const QString &message, const QString &informativeText);
    // A sheet on `window`; `answer` runs once with the choice.
    virtual void askSaveChanges(const QString &documentName, QWidget *window,
                                std::function<void(SaveChangesAnswer)> answer);
    // The chosen document package or data file, or empty when cancelled.
    virtual QString runOpenPanel(QWidget *parent);
    // Where to write a new file: the save panel titled `title`, starting at
    // `suggestedName` and showing files of `filter` ("PDF (*.pdf)"); empty
    // when cancelled.
    virtual QString runSavePanel(QWidget *parent, const QString &title, const QString &suggestedName,
                                 const QString &filter);
    // A confirmation sheet of a destructive command: the destructive button
    // first, Return on Cancel; `done` runs once, YES only for the first button.
    virtual void confirmDestructive(const QString &message, const QString &informativeText,
                                    const QString &destructiveTitle, QWidget *window, std::function<void(bool)> done);
    // The sheet of a change to a document that cannot be written: the
    // sentence that names it and the cause, with Save a Copy… (the default)
    // and Cancel. Answers, once chosen, whether to save a copy.
    virtual bool askToSaveACopy(const QString &message, QWidget *window);
    // An informational sheet with only an OK button.
    virtual void showInformation(const QString &message, const QString &informativeText, QWidget *window);
    virtual void beep();
    // The print panel for the job, then the job on the chosen printer.
    virtual void runPrintOperation(QVTPrintOperation &operation, QWidget *window);
    // The printer set up for the job before its panel shows: its page and
    // its name.
    static void preparePrinter(QPrinter &printer, const QVTPrintOperation &operation);
};
