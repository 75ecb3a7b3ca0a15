/*
 * Shows a rule question in a message box that does not block the caller, and passes the button and
 * the check box state to the pending table once the box finishes.
 */
#include "review/QVTImportRuleQuestionSheet.h"

#include "QVTPendingTransactions.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

void qvtAskImportRuleQuestion(const QVTImportRuleQuestion &question, QVTPendingTransactions &pending, QWidget *window)
{
    auto *box = new QMessageBox(QMessageBox::Question, QString(), question.message, QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("importRuleSheet"));
    box->setTextFormat(Qt::PlainText);
    if (question.informativeText)
        box->setInformativeText(*question.informativeText);
    auto *always = new QCheckBox(question.suppressionTitle, box);
    box->setCheckBox(always);
    // The titles come in a fixed order, the one that creates the rule first and the refusal
    // second. value() gives an empty title for a list that is too short.
    QPushButton *create = box->addButton(question.buttonTitles.value(0), QMessageBox::AcceptRole);
    box->addButton(question.buttonTitles.value(1), QMessageBox::RejectRole);
    box->setDefaultButton(create);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The question is a reference and may be gone when the box finishes, so its identifier is
    // copied for the callback.
    const int identifier = question.identifier;
    QPointer<QVTPendingTransactions> answered(&pending);
    QObject::connect(box, &QMessageBox::finished, &pending, [answered, box, create, always, identifier] {
        if (!answered)
            return;
        // Whatever ends the box other than the create button, Escape included, counts as not
        // creating the rule.
        const int code = box->clickedButton() == create ? QVTImportRuleQuestionCreateRule
                                                        : QVTImportRuleQuestionDontCreateRule;
        answered->ruleSheetDidEnd(identifier, code, always->isChecked());
    });
    box->open();
}
