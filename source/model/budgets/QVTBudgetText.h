#pragma once

#include <QString>
#include <QStringList>

// How the budget texts are made: looked up in the strings table by their
// English text, then filled.
namespace QVTBudgetText {

QString localized(const char *english);
// Fills "%@" and "%d" in order; what is filled in is not scanned again.
QString format(const QString &text, const QStringList &arguments);

} // namespace QVTBudgetText
