#pragma once

#include "core/Error.h"
#include "locale/NumberFormatter.h"

#include <QString>
#include <QValidator>

#include <memory>

class QMessageBox;
class QVTAccountsPackage;
class QWidget;

namespace mirvo {
class ManagedObject;
}

// The localized text of an English key.
QString qvtEditorText(const char *english);

// The object with the same identity in the package's context: by object id
// for saved objects, then, for accounts and categories, by unique id and
// then by full name. Creates nothing; null when there is none.
mirvo::ManagedObject *qvtObjectForForeignObject(QVTAccountsPackage *package, const mirvo::ManagedObject *object);

template <typename T>
T *qvtObjectForForeignObject(QVTAccountsPackage *package, const T *object)
{
    return dynamic_cast<T *>(qvtObjectForForeignObject(package, static_cast<const mirvo::ManagedObject *>(object)));
}

// Ends the text editing in the window, as making the window its own first
// responder does: false (and the focus stays) when a field holds text that
// its validator does not accept.
bool qvtEndEditingInWindow(QWidget *window);

// The error as an application-modal alert (runs its own modal loop).
void qvtPresentErrorModally(const mirvo::Error &error);
// The error as an alert sheet on the window; the window stays open.
QMessageBox *qvtPresentErrorAsSheet(const mirvo::Error &error, QWidget *window);

// Accepts what the formatter reads as a number, the empty text, and
// partial input while it is typed.
class QVTDecimalValidator : public QValidator
{
public:
    QVTDecimalValidator(std::shared_ptr<const mirvo::NumberFormatter> formatter, QObject *parent);
    State validate(QString &input, int &pos) const override;
    const mirvo::NumberFormatter &formatter() const { return *m_formatter; }

private:
    std::shared_ptr<const mirvo::NumberFormatter> m_formatter;
};
