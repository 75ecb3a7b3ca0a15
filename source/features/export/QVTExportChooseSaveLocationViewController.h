#pragma once

#include "QVTExportViewControllerBase.h"

#include "core/Error.h"

#include <functional>

// The last step: a save panel for a "qif" or "txf" file, then the file
// written whole. A cancelled panel or a failed write keeps the assistant on
// this step; amounts without an exchange rate are named and asked about
// before anything is written.
class QVTExportChooseSaveLocationViewController : public QVTExportViewControllerBase
{
    Q_OBJECT

public:
    using QVTExportViewControllerBase::QVTExportViewControllerBase;

    // The chosen path, or empty when the person cancelled.
    using SavePanel = std::function<QString(QWidget *window, const QString &fileType, const QString &suggestedName)>;
    // True to write with the named pairs converted at 1.
    using MissingRatesQuestion = std::function<bool(QWidget *window, const QString &pairs)>;
    using ErrorPresenter = std::function<void(QWidget *window, const mirvo::Error &error)>;
    // Null restores the real panel and alerts.
    static void setSavePanel(SavePanel panel);
    static void setMissingRatesQuestion(MissingRatesQuestion question);
    static void setErrorPresenter(ErrorPresenter presenter);

    QString allowedFileType() const;
    // Writes the chosen export there; true when the file was written.
    bool writeToPath(const QString &path);
    void next() override;

protected:
    void loadView(QWidget *view) override;
};
