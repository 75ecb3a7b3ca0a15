/*
 * Shared helpers for the editors: they localize a text, match an object to its counterpart in
 * another package's context, end the edits of a window's fields, show an error and validate
 * amounts. The free functions keep no state between calls. Validation and end of editing work as a
 * pair: the validator lets unfinished text stay in a field as Intermediate, and
 * qvtEndEditingInWindow() refuses to finish while an enabled field still holds such text.
 */
#include "QVTEditorSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

QString qvtEditorText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

mirvo::ManagedObject *qvtObjectForForeignObject(QVTAccountsPackage *package, const mirvo::ManagedObject *object)
{
    if (!package || !object || !package->managedObjectContext())
        return nullptr;
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    // Already in the target context, so the object is its own counterpart; the cast only lets it
    // be returned as mutable.
    if (object->managedObjectContext() == context)
        return const_cast<mirvo::ManagedObject *>(object);
    const mirvo::ObjectID id = object->objectID();
    // An unsaved object has only a temporary id, so it skips this lookup and goes straight to the
    // match by unique id or name.
    if (!id.isTemporaryID()) {
        if (mirvo::ManagedObject *found = context->existingObjectWithID(id, nullptr))
            return found;
    }
    if (const auto *category = dynamic_cast<const QVTCategory *>(object)) {
        if (QVTCategory *found = package->categoryForId(category->uniqueID()))
            return found;
        return package->categoryForFullName(category->fullName());
    }
    if (const auto *account = dynamic_cast<const QVTPrimaryAccount *>(object)) {
        if (QVTPrimaryAccount *found = package->primaryAccountForId(account->uniqueID()))
            return found;
        return package->primaryAccountForName(account->name());
    }
    return nullptr;
}

bool qvtEndEditingInWindow(QWidget *window)
{
    if (!window)
        return true;
    // Every field is checked before any edit is ended, so a refusal commits nothing. Disabled
    // fields are passed over because the user could not correct them.
    for (QLineEdit *field : window->findChildren<QLineEdit *>()) {
        if (field->isEnabled() && field->validator() && !field->hasAcceptableInput()) {
            field->setFocus();
            return false;
        }
    }
    // Moving the focus off a field ends its editing (editingFinished).
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == window || window->isAncestorOf(focus)))
        focus->clearFocus();
    // Clearing the focus reaches one field at most; other modified fields get the signal by hand.
    // The field that just lost the focus can get it a second time, so handlers must tolerate a
    // repeat.
    for (QLineEdit *field : window->findChildren<QLineEdit *>()) {
        if (field->isModified()) {
            emit field->editingFinished();
            field->setModified(false);
        }
    }
    return true;
}

namespace {

QString informativeText(const mirvo::Error &error)
{
    QString text = error.localizedFailureReason();
    const QString suggestion = error.localizedRecoverySuggestion();
    // Reason "A" with suggestion "B" gives the two parted by a blank line; either one alone stands
    // without it.
    if (!suggestion.isEmpty())
        text = text.isEmpty() ? suggestion : text + QStringLiteral("\n\n") + suggestion;
    return text;
}

} // namespace

void qvtPresentErrorModally(const mirvo::Error &error)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), error.localizedDescription(),
                    QMessageBox::Ok);
    box.setInformativeText(informativeText(error));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QMessageBox *qvtPresentErrorAsSheet(const mirvo::Error &error, QWidget *window)
{
    // The window owns the box, which also deletes itself on closing. Since open() returns at once,
    // the returned pointer is good only while the alert is up.
    auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                error.localizedDescription(), QMessageBox::Ok, window);
    box->setInformativeText(informativeText(error));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    return box;
}

QVTDecimalValidator::QVTDecimalValidator(std::shared_ptr<const mirvo::NumberFormatter> formatter, QObject *parent)
    : QValidator(parent)
    , m_formatter(std::move(formatter))
{
}

// Never answers Invalid, so no keystroke is rejected. Text of spaces alone counts as empty and is
// acceptable.
QValidator::State QVTDecimalValidator::validate(QString &input, int &) const
{
    // Text that is no amount yet is kept while it is typed (an expression
    // grows through such states); it only cannot end editing.
    if (input.trimmed().isEmpty() || m_formatter->numberFromString(input))
        return Acceptable;
    return Intermediate;
}
