/*
 * Words the records a reader left out and shows them in one alert. show() counts the problems for
 * the main sentence and puts the details below it, where descriptionsOfProblems() joins one line
 * per problem and descriptionOfProblem() picks the wording by the problem's code. The alert does
 * not block its caller.
 */
#include "entrypoints/QVTImportProblemsAlert.h"

#include "primary/QVTAccountModelErrors.h"

#include <QMessageBox>

namespace QVTImportProblemsAlert {

QString descriptionOfProblem(const QVTImportProblem &problem)
{
    // For "date" and "amount" the empty text is tested first, or the sentence would quote nothing.
    // A code not listed gets the general wording at the end.
    QString what;
    if (problem.code == QLatin1String("date") && problem.text.isEmpty())
        what = qvtLocalizedString(QStringLiteral("the date is missing."));
    else if (problem.code == QLatin1String("date"))
        what = qvtLocalizedString(QStringLiteral("the date \u201C%1\u201D could not be read.")).arg(problem.text);
    else if (problem.code == QLatin1String("amount") && problem.text.isEmpty())
        what = qvtLocalizedString(QStringLiteral("the amount is missing."));
    else if (problem.code == QLatin1String("amount"))
        what = qvtLocalizedString(QStringLiteral("the amount \u201C%1\u201D holds no number.")).arg(problem.text);
    else if (problem.code == QLatin1String("unterminated"))
        what = qvtLocalizedString(QStringLiteral("the last record does not end; \u201C%1\u201D may be cut short."))
                   .arg(problem.text);
    else if (problem.code == QLatin1String("section"))
        what = qvtLocalizedString(QStringLiteral("the \u201C%1\u201D records are not imported.")).arg(problem.text);
    else if (problem.code == QLatin1String("orphan"))
        what = qvtLocalizedString(QStringLiteral("the split \u201C%1\u201D has no transaction above it."))
                   .arg(problem.text);
    else
        what = qvtLocalizedString(QStringLiteral("\u201C%1\u201D could not be read.")).arg(problem.text);
    return qvtLocalizedString(QStringLiteral("Line %1: %2")).arg(problem.line).arg(what);
}

QString descriptionsOfProblems(const QVTImportProblems &problems)
{
    QStringList lines;
    for (const QVTImportProblem &problem : problems)
        lines.append(descriptionOfProblem(problem));
    // Joined with newlines between the entries, so there is no empty line at the end.
    return lines.join(u'\n');
}

QMessageBox *show(QWidget *window, const QVTImportProblems &problems)
{
    // Callers must expect null here.
    if (problems.isEmpty())
        return nullptr;
    // Only the plural has a placeholder: three problems give "3 records could not be read and were
    // left out."
    const QString message = problems.size() == 1
        ? qvtLocalizedString(QStringLiteral("One record could not be read and was left out."))
        : qvtLocalizedString(QStringLiteral("%1 records could not be read and were left out.")).arg(problems.size());
    auto *box = new QMessageBox(QMessageBox::Warning, qvtLocalizedString(QStringLiteral("Records Left Out")), message,
                                QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(descriptionsOfProblems(problems));
    box->setDefaultButton(QMessageBox::Ok);
    // The box frees itself on closing; the returned pointer must not be kept beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

} // namespace QVTImportProblemsAlert
