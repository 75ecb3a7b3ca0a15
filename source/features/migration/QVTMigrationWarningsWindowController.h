#pragma once

#include "QVTWindowController.h"
#include "core/Error.h"
#include "migration/QVTMigrationIssue.h"

#include <QFileDialog>
#include <QImage>
#include <QPointer>

class QListWidget;

// The picture of an issue: a warning sign for warnings (type 2), a check
// for changes made (type 1), none for any other type.
QImage qvtMigrationIssueImage(const QVTMigrationIssue &issue);

// The list of what a conversion or repair changed and warns about, with
// the log saved as text on request.
class QVTMigrationWarningsWindowController : public QVTWindowController
{
    Q_OBJECT

public:
    explicit QVTMigrationWarningsWindowController(const QVTMigrationIssues &issues, QObject *parent = nullptr);

    static QString windowNibName() { return QStringLiteral("QVTMigrationWarningsWindow"); }
    // Documents show their repair log in this window: added to the
    // document's windows, centred and brought to the front.
    static void installInDocuments();
    static QVTMigrationWarningsWindowController *showForDocument(AccountsDocument *document, const QVTMigrationIssues &issues);
    const QVTMigrationIssues &issues() const { return m_issues; }

    // Actions of the window's buttons.
    void ok();
    // Opens the save sheet (types "txt" and "rtf"; the text is plain either way).
    void save();
    void showLogExplanation();

    // The end of the save sheet: writes the log when it was confirmed
    // (return code 1); a failure is shown on the window.
    void savePanelDidEnd(int returnCode, const QString &path);
    // Each message followed by a blank line, UTF-8, replaced whole.
    bool writeLog(const QString &path, mirvo::Error *error) const;

    QListWidget *issueList() const { return m_list; }
    QFileDialog *savePanel() const { return m_savePanel; }

signals:
    void logSaveFailed(const QString &message);

protected:
    QWidget *loadWindow() override;

private:
    QVTMigrationIssues m_issues;
    QListWidget *m_list = nullptr;
    QPointer<QFileDialog> m_savePanel;
};
