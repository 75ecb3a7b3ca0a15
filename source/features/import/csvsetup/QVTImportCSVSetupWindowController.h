#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QVTImportCSVSetupTableViewController;

// The sheet that asks what each column of a CSV file holds: the file's rows
// in a table, a pop-up above every column, OK and Cancel. It ends with one
// code per column (OK) or none (Cancel), and the caller's context either way.
class QVTImportCSVSetupWindowController : public QDialog
{
    Q_OBJECT

public:
    // The sheet's end: the sheet, the codes (nothing when cancelled) and the
    // context given when it began.
    using EndCallback = std::function<void(QVTImportCSVSetupWindowController *sheet,
                                           const std::optional<QList<int>> &codedColumns, const QVariant &context)>;

    explicit QVTImportCSVSetupWindowController(QWidget *parent = nullptr);
    ~QVTImportCSVSetupWindowController() override;

    // Puts the rows into the sheet; once, before it begins.
    void showStrings(const QList<QStringList> &rows);
    QVTImportCSVSetupTableViewController *tableViewController() const { return m_tableViewController.get(); }

    // Window-modal on the parent (application-modal without one).
    void beginSheetModalForWindow(QWidget *parentWindow, EndCallback end, QVariant context = {});

    // The buttons: end the sheet with return code 1 and 0.
    void ok();
    void cancel();

    QFrame *contentBox() const { return m_contentBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void reject() override; // Escape and the close box cancel
    void accept() override; // Return confirms

private:
    void endSheet(int returnCode);

    std::unique_ptr<QVTImportCSVSetupTableViewController> m_tableViewController;
    QFrame *m_contentBox = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    EndCallback m_end;
    QVariant m_context;
    bool m_running = false;
};
