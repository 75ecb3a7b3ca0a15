/*
 * Shows the list of issues from a document's migration in a window of its own, and can save that
 * list as a text log. Once the handler is installed, the migration code reaches showForDocument,
 * which makes a controller for the document, places its window over the document's and shows it.
 * The window's list and the saved log are both built from the same m_issues. Saving runs without
 * blocking: the panel opens, its finished signal brings the chosen path, and a failed write is
 * reported by a signal and an alert.
 */
#include "QVTMigrationWarningsWindowController.h"

#include "AccountsDocument.h"
#include "AccountsDocumentMigration.h"
#include "primary/QVTAccountModelErrors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString localized(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}
} // namespace

// Types other than Warning and Change give a null image, which loadWindow checks for, leaving such
// a row without an icon.
QImage qvtMigrationIssueImage(const QVTMigrationIssue &issue)
{
    switch (issue.type()) {
    case QVTMigrationIssue::Warning:
        return QImage(QStringLiteral(":/migration/warning_issue.png"));
    case QVTMigrationIssue::Change:
        return QImage(QStringLiteral(":/migration/blue_check.png"));
    default:
        return {};
    }
}

QVTMigrationWarningsWindowController::QVTMigrationWarningsWindowController(const QVTMigrationIssues &issues, QObject *parent)
    : QVTWindowController(parent), m_issues(issues)
{
}

namespace {

// Tab goes from the list to the buttons as they stand on the screen (the
// platform orders a button box), and round again; Space presses the button
// with the keys.
class ChangesWindow : public QDialog
{
public:
    // Replaces the earlier set. The order of the views given here does not matter, since each Tab
    // sorts them by position. StrongFocus lets them take focus by Tab and by click, whatever the
    // platform's style gives buttons by default.
    void setKeyViews(const QList<QWidget *> &views)
    {
        m_keyViews.clear();
        for (QWidget *view : views) {
            view->setFocusPolicy(Qt::StrongFocus);
            m_keyViews.append(view);
        }
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        // The round is rebuilt on each key press, so views that have been deleted, hidden or
        // disabled since the last one drop out.
        QList<QWidget *> round;
        for (const QPointer<QWidget> &view : std::as_const(m_keyViews))
            if (view && view->isVisible() && view->isEnabled())
                round.append(view);
        if (round.isEmpty())
            return QDialog::focusNextPrevChild(next);
        // Row by row, left to right: the list above, then the buttons.
        std::stable_sort(round.begin(), round.end(), [this](const QWidget *a, const QWidget *b) {
            // Positions are mapped to the dialog, because the buttons sit inside the button box
            // and their own coordinates are relative to it.
            const QPoint pa = a->mapTo(this, QPoint());
            const QPoint pb = b->mapTo(this, QPoint());
            // A view that ends above the other's top comes first, whatever its x: a list at y 40
            // with height 250 ends at 290, before a button at y 300. Views whose heights overlap
            // count as one row, and there the smaller x wins.
            return pa.y() + a->height() <= pb.y() || (pb.y() + b->height() > pa.y() && pa.x() < pb.x());
        });
        const qsizetype at = round.indexOf(focusWidget());
        const qsizetype count = round.size();
        // Adding count - 1 steps back without going negative: with four views, going back from 0
        // gives (0 + 3) % 4 = 3. When the focus is outside the round, at is -1, and Tab starts at
        // the first view, Backtab at the last.
        const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
        round.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    // QPointer turns null when its widget is destroyed, so the list never holds a dangling
    // pointer.
    QList<QPointer<QWidget>> m_keyViews;
};

} // namespace

QWidget *QVTMigrationWarningsWindowController::loadWindow()
{
    auto *window = new ChangesWindow;
    window->setObjectName(windowNibName());
    window->setWindowTitle(localized("Document Upgrade"));
    window->setModal(false);
    auto *layout = new QVBoxLayout(window);
    auto *heading = new QLabel(localized("Mirvo made these changes while it updated your document. Items marked with a warning need your attention."));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("issues"));
    m_list->setIconSize(QSize(16, 16));
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QVTMigrationIssue &issue : m_issues) {
        // Passing the list as parent both appends the item and gives the list ownership of it.
        auto *item = new QListWidgetItem(issue.message(), m_list);
        const QImage image = qvtMigrationIssueImage(issue);
        if (!image.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    layout->addWidget(m_list, 1);
    auto *buttons = new QDialogButtonBox;
    QPushButton *help = buttons->addButton(localized("Explain"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    QPushButton *saveButton = buttons->addButton(localized("Save..."), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("save"));
    QPushButton *okButton = buttons->addButton(localized("OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("ok"));
    okButton->setDefault(true);
    // Each button's own clicked signal is connected, not the box's accepted or rejected, so what a
    // button does here does not depend on its role. The role only guides where the platform places
    // it.
    connect(help, &QPushButton::clicked, this, [this] { showLogExplanation(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    layout->addWidget(buttons);
    window->setKeyViews({m_list, help, saveButton, okButton});
    window->resize(560, 360);
    return window;
}

// Registers the window as a handler, so the migration code can call it without knowing this class.
// Migrations that finish before this call do not reach showForDocument through it.
void QVTMigrationWarningsWindowController::installInDocuments()
{
    AccountsDocumentMigration::setShowMigrationWarningsHandler(
        [](AccountsDocument *document, const QVTMigrationIssues &issues) { showForDocument(document, issues); });
}

QVTMigrationWarningsWindowController *QVTMigrationWarningsWindowController::showForDocument(AccountsDocument *document,
                                                                                           const QVTMigrationIssues &issues)
{
    // The document is the QObject parent, so the controller is destroyed with it at the latest.
    auto *controller = new QVTMigrationWarningsWindowController(issues, document);
    document->addWindowController(controller);
    QWidget *window = controller->window();
    // Centres on the document's window before showing, so it does not jump. A 1000 by 700 window
    // at (100, 100) has its centre at (599, 449); a 560 by 360 one has (279, 179), so it moves to
    // (320, 270). With no such window the position is left alone.
    if (QWidget *over = document->windowForSheet())
        window->move(over->geometry().center() - window->rect().center());
    controller->showWindow();
    window->raise();
    window->activateWindow();
    return controller;
}

// Only hides the window; the controller stays registered with the document.
void QVTMigrationWarningsWindowController::ok()
{
    if (isWindowLoaded())
        window()->hide();
}

void QVTMigrationWarningsWindowController::save()
{
    // A second click while the panel is up does nothing, so two panels never compete for one log.
    if (m_savePanel)
        return;
    auto *panel = new QFileDialog(window());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setWindowModality(Qt::WindowModal);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setNameFilters({localized("Text (*.txt)"), localized("Rich Text (*.rtf)")});
    panel->setDefaultSuffix(QStringLiteral("txt"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    m_savePanel = panel;
    // finished comes for both accepting and cancelling, so the result is passed on as 1 or 0 and
    // savePanelDidEnd decides. The panel deletes itself on close, so its path is read here, while
    // it still exists.
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QStringList files = panel->selectedFiles();
        savePanelDidEnd(result == QDialog::Accepted ? 1 : 0, files.isEmpty() ? QString() : files.first());
    });
    panel->open();
}

void QVTMigrationWarningsWindowController::savePanelDidEnd(int returnCode, const QString &path)
{
    if (returnCode != 1 || path.isEmpty())
        return;
    mirvo::Error error;
    if (writeLog(path, &error))
        return;
    // A log that could not be written says so, instead of seeming saved.
    const QString message = localized("The log could not be saved to \"%1\": %2").arg(path, error.localizedDescription());
    emit logSaveFailed(message);
    // Opened without blocking, so this function returns at once and the alert deletes itself when
    // closed.
    auto *alert = new QMessageBox(QMessageBox::Warning, localized("Document Upgrade"), message, QMessageBox::Ok, window());
    alert->setObjectName(QStringLiteral("saveFailed"));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failure leaves
// an existing log as it was. A short write counts as failure too, since the count must match the
// whole text. The caller may pass a null error.
bool QVTMigrationWarningsWindowController::writeLog(const QString &path, mirvo::Error *error) const
{
    const QByteArray text = qvtMigrationLogText(m_issues).toUtf8();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    if (error)
        *error = mirvo::Error(QStringLiteral("QVTMigrationLogErrorDomain"), int(file.error()), file.errorString());
    return false;
}

void QVTMigrationWarningsWindowController::showLogExplanation()
{
    // The help book's page on the log, here as the window's own words.
    auto *explanation = new QMessageBox(QMessageBox::Information, localized("Document upgrade message log"),
                                        localized("A check marks a change Mirvo made while it updated your document. A warning "
                                           "marks something you should look at and correct where needed. Save keeps the "
                                           "list as a text file."),
                                        QMessageBox::Ok, window());
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setAttribute(Qt::WA_DeleteOnClose);
    explanation->open();
}
