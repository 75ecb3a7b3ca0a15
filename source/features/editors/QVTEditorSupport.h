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
