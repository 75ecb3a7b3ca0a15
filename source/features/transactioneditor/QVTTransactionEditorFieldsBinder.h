#pragma once

#include "QVTEditorControl.h"
#include "QVTEditorEditedFlags.h"
#include "QVTPayeeAutofill.h"

#include "NewCategoryController.h"
#include "QVTNewSecurityWindowController.h"
#include "notifications/ObserverToken.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QLineEdit;
class QVTAutoCompleteTextView;
class QVTLineItem;
class QVTTransactionEditorController;
class QVTTransactionEditorFrameView;
class QWidget;

namespace mirvo {
class Error;
class ManagedObjectContext;
} // namespace mirvo

// Binds the editor's text fields to the line item it shows: fills them from
// the display keys of the controller's editorItem (again whenever the store
// reports changes), writes a field back into the copy through its key's
// validator when its editing ends, keeps the edited flags and autofill
// tints, completes payees, categories and securities, autofills a new
// transaction from a memorized payee, opens the new-category and
// new-security sheets for names that match nothing, and handles the
// fields' arrow keys.
class QVTTransactionEditorFieldsBinder : public QObject, private NewCategoryControllerDelegate
{
    Q_OBJECT

public:
    // Lives as long as the view, its parent; the controller outlives both.
    QVTTransactionEditorFieldsBinder(QVTTransactionEditorController &controller, QVTTransactionEditorFrameView &view);
    ~QVTTransactionEditorFieldsBinder() override;

    // A pale yellow-green.
    static QColor autofillBackgroundColor();

    // The controller showed a line item or a new copy.
    void lineItemShown();
    // Fills every field from editorItem; a field being typed in keeps its text.
    void refreshFields();

    // Hooks of the controller.
    static void updatePayee(const QString &payee, QVTLineItem *mainLineItem);
    void clearAutofillColors();
    // Writes the focused field back; false, the focus kept, when it refuses.
    bool endFieldEditing();
    void discardFieldEditing();
    // Some field holds typing not yet written back into the copy.
    bool hasTypedText() const { return !m_typedFields.isEmpty(); }

    const QVTEditorEditedFlags &editedFlags() const { return m_edited; }
    // Shared with the pop-ups and the details, which touch fields too.
    QVTEditorEditedFlags &editedFlags() { return m_edited; }
    QVTAutofillFields tintedFields() const { return m_tinted; }
    QVTNewSecurityWindowController *newSecuritySheet() const { return m_securitySheet; }
    NewCategoryController *newCategorySheet() const { return m_categorySheet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void newCategorySheetDidEnd(NewCategoryController *sheet, QVTCategory *category) override;

    QVTTransactionEditorFrameView &view() const;
    QVTEditorControl controlFor(const QWidget *widget) const;
    QList<QLineEdit *> fields() const;
    void watchContext(QVTLineItem *lineItem);

    void fieldTextEdited(QLineEdit *field, const QString &text);
    void fieldEditingFinished(QLineEdit *field);
    // Writes the field's text into the copy; false when it refused.
    bool commitField(QLineEdit *field);
    bool writeField(QLineEdit *field, QVTLineItem &lineItem, mirvo::Error *error);
    bool categoryNameEnds(QLineEdit *field);
    bool securityNameEnds(QLineEdit *field);
    void refuse(QLineEdit *field, const mirvo::Error &error);
    bool sheetIsOpen() const;

    // Runs a change of the copy made by typing as the field's one step.
    void recordTyping(const std::function<void()> &change);
    void autofill(const QString &payee);
    void tint(QVTAutofillFields fields);
    void setFieldTint(QWidget *field, bool tinted);
    QWidget *widgetFor(QVTAutofillField field) const;
    void categoryCompleted(const QString &word);
    void completionPicked(QVTAutoCompleteTextView *field, int movement, bool isFinal);
    void applyPickedCompletion(QVTAutoCompleteTextView *field, const QString &picked);
    // Moves the date by days, through the gate while not editing.
    void stepDate(int days);

    QVTTransactionEditorController &m_controller;
    QVTEditorEditedFlags m_edited;
    // Typed in since last filled or written back (a completion's text
    // clears the line edit's own modified flag).
    QSet<QLineEdit *> m_typedFields;
    QVTAutofillFields m_tinted;
    // The step of the typing in the field being typed in, or 0.
    quint64 m_typingStep = 0;
    QVTTransactionEditorFrameView &m_view;
    QVTLineItem *m_shownOriginal = nullptr;
    mirvo::ManagedObjectContext *m_watchedContext = nullptr;
    mirvo::ObserverToken m_contextObserver;
    QPointer<NewCategoryController> m_categorySheet;
    QPointer<QLineEdit> m_categorySheetField;
    QPointer<QVTNewSecurityWindowController> m_securitySheet;
    QPointer<QWidget> m_errorBox;
    // While a field's focus-out is delivered: why it lost the focus.
    std::optional<Qt::FocusReason> m_focusOutReason;
};
