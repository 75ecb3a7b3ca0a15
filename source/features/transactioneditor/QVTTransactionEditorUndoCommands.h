#pragma once

#include "QVTResponder.h"

class QLineEdit;
class QVTTransactionEditorController;

// Edit > Undo and Redo, and their keys in a pop-up or the split table,
// while a transaction is being edited: the typing still in the focused
// field is taken back first, then the changes kept in the copy, each under
// its name. With no edit open the chain goes on to the document.
class QVTTransactionEditorUndoCommands : public QVTResponder
{
public:
    explicit QVTTransactionEditorUndoCommands(QVTTransactionEditorController &controller) : m_controller(controller) { }

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;
    void updateItemForAction(const QString &action, QAction *item) override;

    // What Undo (or Redo) would take back now, by name; empty with nothing.
    QString actionName(bool redo) const;

private:
    // The focused field of the editor while it has typing of its own to
    // take back (or put again), else null.
    QLineEdit *fieldWithOwnStep(bool redo) const;
    bool copyHasStep(bool redo) const;

    QVTTransactionEditorController &m_controller;
};
