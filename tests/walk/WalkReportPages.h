#pragma once

// A report as the walk reads it: its pages once laid out, and the text of
// the report exported as PDF through the File menu.

#include <QString>
#include <QStringList>

class QMainWindow;
class QVTReportMultiPageView;

namespace walk {

// The pages the window shows, once laid out with their data; null when they
// never are.
QVTReportMultiPageView *laidOutPages(QMainWindow *window);
// Every line of text of a PDF, page by page.
QStringList linesOfPdf(const QString &path);
// File > Export as PDF… answered with `path` in its save panel; the lines
// the written PDF holds (none when it was not written).
QStringList exportedLines(QMainWindow *window, const QString &path);

} // namespace walk
