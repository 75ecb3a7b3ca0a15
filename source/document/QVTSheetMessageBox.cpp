/*
 * Builds a message box whose texts are shown literally and leaves opening it to the caller, who
 * must not keep the pointer past its closing.
 */
#include "QVTSheetMessageBox.h"

#include <QLabel>

QMessageBox *qvtMakeSheetMessageBox(QWidget *window, QMessageBox::Icon icon, const QString &message,
                                    const QString &informative)
{
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    // Must come before the lookup below: Qt creates the informative label only when a text is set,
    // hence the null test.
    box->setInformativeText(informative);
    // The box's own format setting does not reach its informative label.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    return box;
}
