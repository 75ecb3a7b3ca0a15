/*
 * Edits one transaction template through a session that hands out an editing copy. A control's
 * signal becomes a change to that copy, and the view is then filled again from the session, so the
 * widgets show the copy except where a refused or unanswered text is kept for correction. Saving
 * first takes text still waiting in the fields and then commits the copy; reverting discards it.
 * Schedules and import rules are edited in windows of their own on the document's template, and an
 * unknown category is asked about in a sheet whose answer arrives later. Filling the view runs
 * under a loading flag, so that it is not mistaken for typing.
 */
#include "QVTTransactionTemplateEditorController.h"

#include "QVTTemplateCategoryCompletion.h"
#include "QVTTransactionTemplateEditorView.h"

#include "QVTEditorSupport.h"

#include "base/QVTFNumberFormatter.h"
#include "base/XNSDecimalNumber.h"
#include "controls/QVTMElidingComboBox.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "windows/QVTWindowTitleRoom.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

namespace {

// The amounts read and show as the register's do: in the template's
// currency, grouping separators and expressions included.
QString templateEditorAmountText(const QVTTransactionTemplate &shown, const std::optional<mirvo::Decimal> &amount)
{
    // An absent amount shows as empty text, not as a zero, so a cleared field and an amount of 0
    // stay distinct.
    return amount ? QVTTransactionTemplateDisplay::currencyNumberFormatter(shown).stringFromNumber(*amount) : QString();
}

// Empty text clears the amount; text that is no amount is refused with the
// formatter's sentence.
bool templateEditorParseAmount(const QVTTransactionTemplate &shown, const QString &text,
                               std::optional<mirvo::Decimal> *amount, mirvo::Error *error)
{
    // Spaces alone count as empty. The result is then true with no amount, which callers must tell
    // apart from false, where the text could not be read.
    if (text.trimmed().isEmpty()) {
        *amount = std::nullopt;
        return true;
    }
    return evaluateAmountExpression(QVTTransactionTemplateDisplay::currencyNumberFormatter(shown), text, amount, error);
}

} // namespace

// The account cell of a split completes names as the category field does;
// a parent's name with its colon leaves the caret after the colon.
class QVTTransactionTemplateEditorController::SplitAccountDelegate : public QStyledItemDelegate
{
public:
    // The completions object is borrowed, not owned: it is the editor controller itself, which
    // also answers for the category field.
    SplitAccountDelegate(QVTAutoCompleteTextViewDelegate *completions, QObject *parent)
        : QStyledItemDelegate(parent), m_completions(completions)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *cell = new QVTAutoCompleteTextView(parent);
        cell->setObjectName(QStringLiteral("splitAccountCell"));
        cell->setFrame(false);
        cell->setDelegate(m_completions);
        // The cell is both sender and context, so the connection ends with it and the captured
        // pointer cannot outlive the widget. After a completion to "Auto:", end(false) puts the
        // caret last with nothing selected, so the next letter extends the name instead of
        // replacing it.
        QObject::connect(cell, &QVTAutoCompleteTextView::completedWord, cell, [cell](const QString &word) {
            if (!word.isEmpty() && cell->text().endsWith(QLatin1Char(':')))
                cell->end(false);
        });
        return cell;
    }

private:
    QVTAutoCompleteTextViewDelegate *m_completions;
};

// The destructor still reaches into the view, so the view must not be deleted before this
// controller.
QVTTransactionTemplateEditorController::QVTTransactionTemplateEditorController(QWidget *parentView)
    : QObject(parentView), m_view(new QVTTransactionTemplateEditorView(parentView))
{
    m_view->hide();
    m_view->categoryField->setDelegate(this);
    // A table view takes no ownership of a column's delegate. With the table as its parent, the
    // delegate is deleted along with it.
    m_view->detailsFrameView->setItemDelegateForColumn(QVTTransactionTemplateEditorView::SplitAccountColumn,
                                                       new SplitAccountDelegate(this, m_view->detailsFrameView));
    // Held as a callable, so another can be put in its place; when it is empty,
    // commitEditingAskingUser() takes the answer as Cancel. This one runs its own event loop and
    // returns only once the question is answered.
    askToSave = [this] {
        QMessageBox question(QMessageBox::Question, tr("Save Changes"), tr("Save Changes"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_view);
        question.setObjectName(QStringLiteral("saveChangesQuestion"));
        question.setInformativeText(tr("Would you like to save the changes to this memorized transaction?"));
        question.setDefaultButton(QMessageBox::Save);
        question.setWindowModality(Qt::WindowModal);
        QVTWindowTitleRoom::keep(&question);
        return QMessageBox::StandardButton(question.exec());
    };
    connectControls();
}

QVTTransactionTemplateEditorController::~QVTTransactionTemplateEditorController()
{
    // The category field may live a little longer than this object, so its pointer back is cleared
    // first. The two windows likewise lose their delegates before they are deleted, or closing
    // them could call into a controller that is already being destroyed.
    m_view->categoryField->setDelegate(nullptr);
    delete m_categorySheet.data();
    if (m_importMatchWindow)
        m_importMatchWindow->setDelegate(nullptr);
    delete m_importMatchWindow.data();
    if (m_scheduleWindow)
        m_scheduleWindow->setDelegate(nullptr);
    delete m_scheduleWindow.data();
}

// Opens the window on the document's own template, not on the editing copy, because schedules are
// not edited through the copy. Its result comes back through m_scheduleReport.
void QVTTransactionTemplateEditorController::showScheduleWindow()
{
    QVTTransactionTemplate *shown = m_session.transactionTemplate();
    QVTAccountsPackage *package = m_session.accountsPackage();
    if (!shown || !package)
        return;
    // One schedule window at a time: the pointer stays set until scheduleWindowDidEnd() clears it,
    // so a second click beeps instead of replacing a window that may hold edits.
    if (m_scheduleWindow) {
        QApplication::beep();
        return;
    }
    // A protected template (a loan's payment, say) keeps its schedules; a
    // refusal without an error leaves the button's window to open.
    mirvo::Error refusal;
    if (!m_session.canEdit(&refusal) && !refusal.isNull()) {
        refuse(refusal);
        return;
    }
    m_scheduleWindow = new QVTScheduleMatchTemplateEditorWindowController(package->shared_from_this(), this);
    // The report object turns both a finished edit and a plain close into the same call,
    // scheduleWindowDidEnd(), so the window is let go in one place.
    m_scheduleWindow->setDelegate(&m_scheduleReport);
    m_scheduleWindow->setScheduleMatchTemplates(shown->orderedScheduleMatchTemplates());
    m_scheduleWindow->setTransactionTemplate(shown);
    QWidget *window = m_view->window();
    // geometry() is in the coordinates of the button's parent, so mapping from m_view is right
    // only while the button is a direct child of the view.
    const QRect button = m_view->scheduleButton->geometry();
    m_scheduleWindow->showAccountEditorForWindow(window, QPointF(m_view->mapTo(window, button.center())));
}

// True lets the window go on with its schedules. A window this editor no longer holds, or a
// session with nothing to save, is not held up; otherwise the answer is that of save().
bool QVTTransactionTemplateEditorController::ScheduleWindowReport::scheduleMatchTemplateEditorControllerShouldSave(
    QVTScheduleMatchTemplateEditorWindowController *controller)
{
    // The schedule posts, and its calendar event reads, the template: a
    // payee or amount typed but not yet saved belongs in it. A refusal is
    // told by the editor and keeps the schedules unsaved with it.
    if (controller != m_owner->m_scheduleWindow || !m_owner->m_session.hasUnsavedEdits())
        return true;
    return m_owner->save();
}

void QVTTransactionTemplateEditorController::ScheduleWindowReport::scheduleMatchTemplateEditorController(
    QVTScheduleMatchTemplateEditorWindowController *controller, bool didCommit, const QList<QVTScheduleWrapper> &)
{
    m_owner->scheduleWindowDidEnd(controller, didCommit);
}

// A close counts as not committed. If the commit was reported first, the pointer is already
// cleared and this second report does nothing.
void QVTTransactionTemplateEditorController::ScheduleWindowReport::mainSourceListItemEditorWindowDidClose(
    QVTMainSourceListItemEditorWindowController *controller)
{
    if (auto *schedules = qobject_cast<QVTScheduleMatchTemplateEditorWindowController *>(controller))
        m_owner->scheduleWindowDidEnd(schedules, false);
}

void QVTTransactionTemplateEditorController::scheduleWindowDidEnd(QVTScheduleMatchTemplateEditorWindowController *controller,
                                                                  bool didCommit)
{
    // A late report of a window already let go changes nothing.
    if (controller != m_scheduleWindow)
        return;
    // The delegate goes first, so no further report can arrive. deleteLater() is used because this
    // runs inside a call from the window itself, which has to return before its object is
    // destroyed.
    m_scheduleWindow->setDelegate(nullptr);
    m_scheduleWindow->deleteLater();
    m_scheduleWindow = nullptr;
    if (!didCommit)
        return;
    // Only the schedule button changes: a copy being edited keeps what is typed.
    reloadScheduleButton();
    emit schedulesChanged();
}

// Follows the same course as showScheduleWindow(), on the document's template and with one window
// at a time, but the reports come to this object directly.
void QVTTransactionTemplateEditorController::showImportMatchWindow()
{
    QVTTransactionTemplate *shown = m_session.transactionTemplate();
    QVTAccountsPackage *package = m_session.accountsPackage();
    if (!shown || !package)
        return;
    if (m_importMatchWindow) {
        QApplication::beep();
        return;
    }
    m_importMatchWindow = new QVTImportMatchTemplateEditorWindowController(package->shared_from_this(), this);
    m_importMatchWindow->setDelegate(this);
    m_importMatchWindow->setImportMatchTemplates(shown->orderedImportMatchTemplates());
    m_importMatchWindow->setTransactionTemplate(shown);
    const QRect button = m_view->importRulesButton->geometry();
    QWidget *window = m_view->window();
    m_importMatchWindow->showAccountEditorForWindow(window, QPointF(m_view->mapTo(window, button.center())));
}

// Committed or not, the ending is the same: reload() shows nothing of the import rules, so there
// is nothing in the view to refresh.
void QVTTransactionTemplateEditorController::importMatchTemplateEditorController(
    QVTImportMatchTemplateEditorWindowController *controller, bool, const QList<QVTImportMatchTemplate *> &)
{
    // A late report of a window already let go changes nothing.
    if (controller != m_importMatchWindow)
        return;
    m_importMatchWindow->setDelegate(nullptr);
    m_importMatchWindow->deleteLater();
    m_importMatchWindow = nullptr;
}

// Asks nothing about unsaved edits; commitEditingAskingUser() is the step for that and belongs
// before a change of template. With no template, reload() empties the fields and makes the
// category read-only.
void QVTTransactionTemplateEditorController::setTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
{
    // The same one again (every re-placing of the editor) keeps what is typed.
    if (transactionTemplate == m_session.transactionTemplate())
        return;
    // A category asked about for the template left is not made.
    if (NewCategoryController *sheet = newCategorySheet())
        sheet->endSheet(QVTSheetController::kCancelTag);
    // Cleared after the sheet is ended, not before: a cancelled sheet reports to
    // newCategorySheetDidEnd(), which marks the category text as kept. A mark left over would stop
    // reload() from showing the new template's category.
    m_keptText.clear();
    m_session.setTransactionTemplate(transactionTemplate);
    reload();
    updateEditingState();
}

void QVTTransactionTemplateEditorController::setShowDetails(bool show)
{
    if (m_view->layoutHelper().showDetails() == show)
        return;
    // The helper must be set before the button. setChecked() emits toggled, which is connected
    // back to this method, and the comparison above then ends that second call at once.
    m_view->layoutHelper().setShowDetails(show);
    m_view->detailsDisclosureButton->setChecked(show);
    m_view->detailsDisclosureButton->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
    m_view->relayout();
    emit needsRelayout(true);
}

// Settles one amount field and returns false only when its text cannot be read or the session
// refuses the amount. takeTypedText() relies on that to hold back a save.
bool QVTTransactionTemplateEditorController::amountTextEnded(bool debit)
{
    const QVTTransactionTemplate *shown = m_session.editingTransactionTemplate();
    if (!shown)
        return true;
    QLineEdit *field = debit ? m_view->debitAmountField : m_view->creditAmountField;
    const auto current = debit ? QVTTransactionTemplateDisplay::debitAmount(*shown) : QVTTransactionTemplateDisplay::creditAmount(*shown);
    std::optional<mirvo::Decimal> amount;
    mirvo::Error unread;
    if (!templateEditorParseAmount(*shown, field->text(), &amount, &unread)) {
        // The text stays for the person to correct.
        m_keptText.insert(field);
        refuse(unread);
        return false;
    }
    // Readable text loses its mark, so the reload() that follows rewrites the field: with the same
    // amount in its usual form, with the new amount, or with the old one if the session refuses.
    m_keptText.remove(field);
    // A field can end its editing without a new amount, for instance when the person only tabs
    // through. Stopping here keeps that from reaching the session as a change.
    if (amount == current) {
        reload();
        return true;
    }
    mirvo::Error refusal;
    const bool done = debit ? m_session.setDebitAmount(amount, &refusal) : m_session.setCreditAmount(amount, &refusal);
    reload();
    updateEditingState();
    if (!done)
        refuse(refusal);
    return done;
}

// Returns false when something in the fields still needs the person, such as an unreadable amount
// or an open category question, and save() then stops. The debit comes first, and a refusal there
// leaves the credit untried, so only one alert is raised.
bool QVTTransactionTemplateEditorController::takeTypedText()
{
    // What a field still shows but the copy does not hold (a refused or
    // cancelled entry) is taken, or asked about, before anything is saved.
    if (!amountTextEnded(true) || !amountTextEnded(false))
        return false;
    const QVTTransactionTemplate *shown = m_session.editingTransactionTemplate();
    const QString title = m_view->payeeField->text();
    if (shown && title != shown->title())
        apply([this, title](mirvo::Error *e) { return m_session.setTitle(title, e); });
    // Fetched again because an applied change can alter which object the session hands out; a
    // pointer taken before apply() should not be used after it.
    shown = m_session.editingTransactionTemplate();
    const QString note = m_view->memoField->text();
    if (shown && note != shown->note())
        apply([this, note](mirvo::Error *e) { return m_session.setNote(note, e); });
    shown = m_session.editingTransactionTemplate();
    const auto categoryPending = [this, shown] {
        return shown && !m_view->categoryField->isReadOnly()
            && m_view->categoryField->text() != QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*shown);
    };
    if (categoryPending())
        categoryTextEnded();
    shown = m_session.editingTransactionTemplate();
    return !newCategorySheet() && !categoryPending();
}

bool QVTTransactionTemplateEditorController::eventFilter(QObject *watched, QEvent *event)
{
    // The person leaves the field: not for the completion list, another
    // window coming to the front, or Revert, which drops the text anyway.
    if (watched == m_view->categoryField && event->type() == QEvent::FocusOut && !m_loading) {
        // Qt has already moved the application's focus when FocusOut is delivered, so
        // focusWidget() names the widget being entered. That is how a move to Revert is
        // recognised. The event itself is passed on and not consumed.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
            && QApplication::focusWidget() != m_view->revertButton)
            categoryTextEnded();
    }
    return QObject::eventFilter(watched, event);
}

// Also called by the schedule window's report, which needs the result. If the commit fails,
// neither reload() nor updateEditingState() runs after it, so the fields stay as they are.
bool QVTTransactionTemplateEditorController::save()
{
    if (!takeTypedText())
        return false;
    mirvo::Error error;
    if (!m_session.commitChanges(&error)) {
        refuse(error);
        return false;
    }
    reload();
    updateEditingState();
    return true;
}

// Wider than the session's own answer: edits in an open schedule or import rules window count too,
// although the session knows nothing of them.
bool QVTTransactionTemplateEditorController::hasUnsavedEdits() const
{
    return m_session.hasUnsavedEdits() || (m_scheduleWindow && m_scheduleWindow->edited())
        || (m_importMatchWindow && m_importMatchWindow->edited());
}

// True means the window no longer stands in the way. An edited window decides through
// commitEditing(), and false from it stops the caller. The pointer must not be used after
// cancel(), since the report can already have scheduled the window's deletion.
bool QVTTransactionTemplateEditorController::closePopUpWindow(QVTMainSourceListItemEditorWindowController *window)
{
    if (!window)
        return true;
    if (window->edited())
        return window->commitEditing();
    // Unedited: cancelled, it closes and reports back, which lets it go.
    window->cancel();
    return true;
}

// Each member is tested just before its own call, as cancel() can report back and clear it. Unlike
// closePopUpWindow(), this does not look at edited() first.
void QVTTransactionTemplateEditorController::cancelPopUpWindows()
{
    if (m_scheduleWindow)
        m_scheduleWindow->cancel();
    if (m_importMatchWindow)
        m_importMatchWindow->cancel();
}

void QVTTransactionTemplateEditorController::revert()
{
    if (NewCategoryController *sheet = newCategorySheet())
        sheet->endSheet(QVTSheetController::kCancelTag);
    cancelPopUpWindows();
    m_session.discardEditing();
    // This has to follow the end of the sheet, whose cancel report can add a mark, and come before
    // reload(), which would otherwise leave the refused text standing.
    m_keptText.clear();
    reload();
    updateEditingState();
}

// True tells the caller it may leave this template. False means the person cancelled or something
// could not be saved, and the editor should stay where it is.
bool QVTTransactionTemplateEditorController::commitEditingAskingUser()
{
    // The windows first: an edited one asks its own question.
    if (!closePopUpWindow(m_scheduleWindow) || !closePopUpWindow(m_importMatchWindow))
        return false;
    // Checked only after the windows are closed: committing the schedule window can call save()
    // through ScheduleWindowReport, and the session may then have nothing left to ask about.
    if (!m_session.hasUnsavedEdits())
        return true;
    switch (askToSave ? askToSave() : QMessageBox::Cancel) {
    case QMessageBox::Save:
        return save();
    case QMessageBox::Discard:
        revert();
        return true;
    default:
        return false;
    }
}

// Kept apart from reload() so that a finished schedule window can refresh this button alone.
// Without a template or a valid next date the button reads "Schedule", and in both cases an
// ellipsis follows.
void QVTTransactionTemplateEditorController::reloadScheduleButton()
{
    // Schedules are never edited through the copy: the document's template
    // has the date.
    const QVTTransactionTemplate *original = m_session.transactionTemplate();
    const QDateTime next = original ? original->nextDate() : QDateTime();
    const QString title = next.isValid() ? QLocale().toString(next.date(), QLocale::ShortFormat) : tr("Schedule");
    m_view->scheduleButton->setText(title + QChar(0x2026));
}

void QVTTransactionTemplateEditorController::reload()
{
    // setItem() makes the table emit cellChanged. Without this flag each filled cell would reach
    // lineItemChanged() as an edit, and its apply() would start another reload. The flag is
    // lowered on the last line, so an early return in between would leave the split table deaf to
    // edits.
    m_loading = true;
    const QVTTransactionTemplate *shown = m_session.editingTransactionTemplate();
    QVTTransactionTemplateEditorView &v = *m_view;
    v.payeeField->setText(shown ? shown->title() : QString());
    // A refused text stays for the person to correct, whatever else changes.
    const auto show = [this](QLineEdit *field, const QString &text) {
        if (!m_keptText.contains(field))
            field->setText(text);
    };
    show(v.debitAmountField, shown ? templateEditorAmountText(*shown, QVTTransactionTemplateDisplay::debitAmount(*shown)) : QString());
    show(v.creditAmountField, shown ? templateEditorAmountText(*shown, QVTTransactionTemplateDisplay::creditAmount(*shown)) : QString());
    show(v.categoryField, shown ? QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*shown) : QString());
    // categoryTextEnded() also looks at this state, so a category that cannot be edited is neither
    // taken nor asked about.
    v.categoryField->setReadOnly(!shown || !QVTTransactionTemplateDisplay::canEditFullyQualifiedCategoryDisplayName(*shown));
    v.memoField->setText(shown ? shown->note() : QString());
    const QVTPrimaryAccount *account = shown ? shown->defaultAccount() : nullptr;
    v.accountField->setText(account ? account->fullyQualifiedDisplayName() : QString());
    reloadScheduleButton();
    // Only activated is connected for this pop-up, and Qt sends it for a person's choice alone, so
    // clearing and refilling the list changes nothing in the session.
    v.transactionTypePopUp->clear();
    if (QVTAccountsPackage *package = m_session.editingAccountsPackage()) {
        // A template posts into a bank account: the cash types only, the
        // template's own chosen.
        const QVTTransactionType *current = shown ? shown->transactionType() : nullptr;
        for (const QVTTransactionType *type : package->orderedCashTransactionTypes()) {
            if (type->localizedName().isEmpty())
                continue;
            v.transactionTypePopUp->addItem(type->localizedName(), type->identifier());
            // Types without a name are skipped, so the loop's position is not the pop-up's. The
            // item just added is at count() - 1: if the second of three types has no name, the
            // third one sits at index 1.
            if (type == current)
                v.transactionTypePopUp->setCurrentIndex(v.transactionTypePopUp->count() - 1);
        }
    }
    const QImage image = shown ? QVTTransactionTemplateDisplay::displayImage(*shown) : QImage();
    // An empty pixmap removes the picture of the template shown before. Otherwise the image is
    // fitted with its proportions kept: 200 by 100 in a 50 by 50 view becomes 50 by 25.
    v.imageView->setPixmap(image.isNull() ? QPixmap()
                                          : QPixmap::fromImage(image.scaled(v.imageView->size(), Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation)));

    const QList<QVTLineItemTemplate *> lines = shown ? shown->orderedLineItems() : QList<QVTLineItemTemplate *>();
    using View = QVTTransactionTemplateEditorView;
    // The table owns its items, and setItem() deletes the one it replaces, so an item pointer
    // taken before a reload must not be used after it.
    v.detailsFrameView->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QVTLineItemTemplate &line = *lines.at(row);
        v.detailsFrameView->setItem(row, View::SplitAccountColumn,
                                    new QTableWidgetItem(QVTLineItemTemplateDisplay::fullyQualifiedAccountDisplayName(line)));
        v.detailsFrameView->setItem(row, View::SplitMemoColumn, new QTableWidgetItem(line.memo()));
        const auto amountCell = [&](int column, const std::optional<mirvo::Decimal> &amount) {
            // shown cannot be null here: without a template the list of lines is empty and the
            // loop does not run.
            auto *cell = new QTableWidgetItem(templateEditorAmountText(*shown, amount));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v.detailsFrameView->setItem(row, column, cell);
        };
        amountCell(View::SplitDebitColumn, QVTLineItemTemplateDisplay::debitAmount(line));
        amountCell(View::SplitCreditColumn, QVTLineItemTemplateDisplay::creditAmount(line));
        auto *variable = new QTableWidgetItem;
        // The flags are replaced as a whole and leave out ItemIsEditable, so the cell can be
        // ticked but not typed into.
        variable->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        variable->setCheckState(line.variableAmount() ? Qt::Checked : Qt::Unchecked);
        v.detailsFrameView->setItem(row, View::SplitVariableColumn, variable);
    }
    m_loading = false;
}

void QVTTransactionTemplateEditorController::connectControls()
{
    QVTTransactionTemplateEditorView &v = *m_view;
    // The text is compared first because editing can finish with nothing changed, and that should
    // not reach the session as an edit.
    connect(v.payeeField, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_view->payeeField->text();
        if (m_session.editingTransactionTemplate() && text != m_session.editingTransactionTemplate()->title())
            apply([this, text](mirvo::Error *e) { return m_session.setTitle(text, e); });
    });
    connect(v.memoField, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_view->memoField->text();
        if (m_session.editingTransactionTemplate() && text != m_session.editingTransactionTemplate()->note())
            apply([this, text](mirvo::Error *e) { return m_session.setNote(text, e); });
    });
    connect(v.debitAmountField, &QLineEdit::editingFinished, this, [this] { amountTextEnded(true); });
    connect(v.creditAmountField, &QLineEdit::editingFinished, this, [this] { amountTextEnded(false); });
    // Leaving the category field asks each time its text names nothing,
    // also when the text did not change since the last question.
    v.categoryField->installEventFilter(this);
    connect(v.categoryField, &QLineEdit::editingFinished, this, &QVTTransactionTemplateEditorController::categoryTextEnded);
    connect(v.transactionTypePopUp, &QComboBox::activated, this, [this](int index) {
        const QString identifier = m_view->transactionTypePopUp->itemData(index).toString();
        const QVTTransactionTemplate *shown = m_session.editingTransactionTemplate();
        // Choosing the type the template already has is not a change and stops here.
        if (shown && !identifier.isEmpty() && identifier != shown->transactionTypeID())
            apply([this, identifier](mirvo::Error *e) { return m_session.setTransactionType(identifier, e); });
    });
    connect(v.detailsFrameView, &QTableWidget::cellChanged, this, &QVTTransactionTemplateEditorController::lineItemChanged);
    connect(v.addDetailButton, &QToolButton::clicked, this,
            [this] { apply([this](mirvo::Error *e) { return m_session.addLine(e) != nullptr; }); });
    connect(v.removeDetailButton, &QToolButton::clicked, this, [this] {
        // Every selected split, or the current one when none is selected.
        QList<qsizetype> rows;
        for (const QModelIndex &index : m_view->detailsFrameView->selectionModel()->selectedRows())
            rows.append(index.row());
        if (rows.isEmpty() && m_view->detailsFrameView->currentRow() >= 0)
            rows.append(m_view->detailsFrameView->currentRow());
        // The rows go over in one call because their numbers are those shown now. Removed singly,
        // taking row 1 away would turn row 2 into row 1, and the next removal would hit the wrong
        // split.
        if (!rows.isEmpty())
            apply([this, rows](mirvo::Error *e) { return m_session.removeLines(rows, e); });
    });
    connect(v.detailsDisclosureButton, &QToolButton::toggled, this, &QVTTransactionTemplateEditorController::setShowDetails);
    connect(v.importRulesButton, &QToolButton::clicked, this, &QVTTransactionTemplateEditorController::showImportMatchWindow);
    connect(v.scheduleButton, &QPushButton::clicked, this, &QVTTransactionTemplateEditorController::showScheduleWindow);
    connect(v.saveButton, &QPushButton::clicked, this, &QVTTransactionTemplateEditorController::save);
    connect(v.revertButton, &QPushButton::clicked, this, &QVTTransactionTemplateEditorController::revert);
    connect(m_view, &QVTTransactionTemplateEditorView::resizeDetailsDisplay, this, [this] { emit needsRelayout(false); });
    connect(m_view, &QVTTransactionTemplateEditorView::saveRequested, this, [this] {
        // The field's own end came first: a name it made ask about, or a
        // text it refused, is answered before anything is saved.
        if (!newCategorySheet() && !m_refusalAlert)
            save();
    });
    connect(m_view, &QVTTransactionTemplateEditorView::revertRequested, this, &QVTTransactionTemplateEditorController::revert);
}

// Settles the category text in one of three ways: unchanged text is left alone, an empty or known
// name goes to the session, and an unknown one opens the sheet. In the last case nothing is
// decided on return; the answer comes in newCategorySheetDidEnd().
void QVTTransactionTemplateEditorController::categoryTextEnded()
{
    const QVTTransactionTemplate *shown = m_session.editingTransactionTemplate();
    QVTAccountsPackage *package = m_session.accountsPackage();
    const QString text = m_view->categoryField->text();
    if (!shown || !package || m_view->categoryField->isReadOnly()
        || text == QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(*shown))
        return;
    // Asked once per attempt to leave the field: the sheet's own focus
    // changes end the field again while it is open.
    if (newCategorySheet())
        return;
    const QString name = text.trimmed();
    // Blank text is a choice in its own right and goes to the session like a known name, instead
    // of raising the question about a new category.
    if (name.isEmpty() || package->accountForFullyQualifiedDisplayName(name)) {
        m_keptText.remove(m_view->categoryField);
        apply([this, text](mirvo::Error *e) { return m_session.setCategory(text, e); });
        return;
    }
    // The policy first: a protected template makes no category either.
    mirvo::Error refusal;
    if (!m_session.canEdit(&refusal)) {
        // Passed to the session even though canEdit() said no, so that its answer is handled by
        // apply() like that of other changes.
        apply([this, text](mirvo::Error *e) { return m_session.setCategory(text, e); });
        return;
    }
    // Made in the document: the copy's line can only name a category the
    // document has once the copy goes back.
    QWidget *window = m_view->window();
    // The sheet is made once and used again for later questions, so the package and the name are
    // handed over anew each time.
    if (!m_categorySheet)
        m_categorySheet = new NewCategoryController(window);
    m_categorySheet->setAccountsPackage(package->shared_from_this());
    m_categorySheet->runAsSheetOnWindow(window, this);
    m_categorySheet->setName(name);
}

// The sheet object stays after its question is answered, so a set pointer is not enough: it counts
// only while the sheet is open.
NewCategoryController *QVTTransactionTemplateEditorController::newCategorySheet() const
{
    return m_categorySheet && m_categorySheet->isSheetOpen() ? m_categorySheet.data() : nullptr;
}

// A null category means the sheet was cancelled. The package is taken from the sheet in either
// case, as the sheet itself is kept for the next question.
void QVTTransactionTemplateEditorController::newCategorySheetDidEnd(NewCategoryController *, QVTCategory *category)
{
    if (m_categorySheet)
        m_categorySheet->setAccountsPackage(nullptr);
    // Cancelled: the text stays in the field for the person to correct.
    m_view->categoryField->setFocus(Qt::OtherFocusReason);
    if (!category) {
        // The mark makes reload() leave the text alone. The text still differs from the copy's
        // category, so leaving the field again asks again.
        m_keptText.insert(m_view->categoryField);
        return;
    }
    m_keptText.remove(m_view->categoryField);
    QVTAccountsPackage *package = m_session.accountsPackage();
    mirvo::Error error;
    // Saved, so that the copy's scratch pad knows the new category too.
    if (!package || !package->save(&error)) {
        refuse(error);
        return;
    }
    // The name is read from the category because the sheet can end with a different one from the
    // text that was typed.
    const QString name = category->fullName();
    m_view->categoryField->setText(name);
    apply([this, name](mirvo::Error *e) { return m_session.setCategory(name, e); });
}

// Runs one change on the session and brings the view in line with the result. The reload happens
// whether or not the change was taken, which puts a refused value back. The refusal is told last,
// when the view already shows what the copy holds.
void QVTTransactionTemplateEditorController::apply(const std::function<bool(mirvo::Error *)> &change)
{
    mirvo::Error error;
    const bool done = change(&error);
    reload();
    updateEditingState();
    if (!done)
        refuse(error);
}

// The signal goes out for every refusal, but the alert also needs a visible view to hang on. The
// alert is remembered because the saveRequested handler does not save while it is up.
void QVTTransactionTemplateEditorController::refuse(const mirvo::Error &error)
{
    emit changeRefused(error);
    // A refusal with a reason is told in its sentence; one without (a
    // change simply not taken) puts the field back only.
    if (!error.isNull() && m_view->isVisible())
        m_refusalAlert = qvtPresentErrorAsSheet(error, m_view->window());
}

void QVTTransactionTemplateEditorController::lineItemChanged(int row, int column)
{
    if (m_loading)
        return;
    using View = QVTTransactionTemplateEditorView;
    const QTableWidgetItem *item = m_view->detailsFrameView->item(row, column);
    // Copied out of the item now, since the reload inside apply() replaces the table's items.
    const QString text = item ? item->text() : QString();
    switch (column) {
    case View::SplitAccountColumn:
        apply([this, row, text](mirvo::Error *e) { return m_session.setLineAccount(row, text, e); });
        break;
    case View::SplitMemoColumn:
        // Into the copy: a memo typed here never reaches the document's own line before Save.
        apply([this, row, text](mirvo::Error *e) { return m_session.setLineMemo(row, text, e); });
        break;
    case View::SplitVariableColumn: {
        // A tick arrives through cellChanged like typed text does, but it has to be read from the
        // check state.
        const bool variable = item && item->checkState() == Qt::Checked;
        apply([this, row, variable](mirvo::Error *e) { return m_session.setLineVariableAmount(row, variable, e); });
        break;
    }
    default: {
        // Only the two amount columns come here, so whatever is not the debit column is the credit
        // column.
        const bool debit = column == View::SplitDebitColumn;
        const QVTTransactionTemplate *shown = m_session.editingTransactionTemplate();
        if (!shown)
            return;
        std::optional<mirvo::Decimal> typed;
        mirvo::Error unread;
        if (!templateEditorParseAmount(*shown, text, &typed, &unread)) {
            // Unlike the two amount fields above the splits, a cell does not keep unreadable text:
            // it goes back to the copy's amount before the reason is told.
            reload();
            refuse(unread);
            return;
        }
        const QList<QVTLineItemTemplate *> lines = shown ? shown->orderedLineItems() : QList<QVTLineItemTemplate *>();
        if (row >= lines.size())
            return;
        const QVTLineItemTemplate &line = *lines.at(row);
        std::optional<mirvo::Decimal> amount;
        if (typed) {
            // A line holds one signed amount, with debits negative: 25 typed as a debit becomes
            // -25, and as a credit it stays 25. A minus sign typed in the debit column turns
            // around too, so -25 there becomes 25.
            amount = debit ? -*typed : *typed;
        } else {
            // Emptying the column that holds the amount clears it; the
            // other column is empty anyway.
            const auto shownHere = debit ? QVTLineItemTemplateDisplay::debitAmount(line)
                                         : QVTLineItemTemplateDisplay::creditAmount(line);
            if (!shownHere)
                return;
        }
        // Two absent amounts also compare equal, so a cell left empty is not sent on as a change.
        if (amount == line.transactionAmount())
            return;
        apply([this, row, amount](mirvo::Error *e) { return m_session.setLineAmount(row, amount, e); });
        break;
    }
    }
}

// Compares the layout with the session and lays out again only when editing has begun or ended. It
// must therefore run after anything that can switch that state, as it does after changes, a save,
// a revert or a new template.
void QVTTransactionTemplateEditorController::updateEditingState()
{
    QVTTransactionTemplateEditorLayoutHelper &helper = m_view->layoutHelper();
    if (helper.showEditingControlls() == m_session.isEditing())
        return;
    helper.setShowEditingControlls(m_session.isEditing());
    m_view->relayout();
    emit needsRelayout(false);
}

QStringList QVTTransactionTemplateEditorController::completions(QVTAutoCompleteTextView *textView, QVTTextRange,
                                                                 int *indexOfSelectedItem)
{
    // The index is optional for the caller, and it is set to the first entry even when the list
    // returned is empty.
    if (indexOfSelectedItem)
        *indexOfSelectedItem = 0;
    QVTAccountsPackage *package = m_session.editingAccountsPackage();
    if (!package || !textView)
        return {};
    // The category field and the splits' account cells: the whole text typed.
    return QVTTemplateCategoryCompletion::categoryCompletionNamesForWord(*package, textView->text());
}
