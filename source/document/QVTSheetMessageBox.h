#pragma once

#include <QMessageBox>

// A message box run as a sheet on `window` (application-modal without one),
// deleted when it closes. Its texts are shown as they are, never read as
// markup: they may hold a payee or a statement's title.
QMessageBox *qvtMakeSheetMessageBox(QWidget *window, QMessageBox::Icon icon, const QString &message,
                                    const QString &informative);
