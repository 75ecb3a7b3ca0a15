#pragma once

#include "readers/QVTImportProblem.h"

#include <QString>

class QMessageBox;
class QWidget;

// The alert that lists the records a reader could not read and left out,
// each by its line, so the person can mend the file or enter them by hand.
namespace QVTImportProblemsAlert {

// "Line 7: the date “13/45/05” could not be read."
QString descriptionOfProblem(const QVTImportProblem &problem);
// Each problem's description, a line each.
QString descriptionsOfProblems(const QVTImportProblems &problems);

// Shown as a sheet on the window (application-modal without one); nothing
// when there are no problems.
QMessageBox *show(QWidget *window, const QVTImportProblems &problems);

} // namespace QVTImportProblemsAlert
