#include "QVTNewDocumentAssistant.h"

#include "QVTNewDocumentImportSelectionsViewController.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMigrationWarningsWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

QVTAssistantWindowController *qvtBeginNewDocumentAssistant(QWidget *window, QVTNewDocumentAssistantHost host,
                                                           std::function<void(qint64 returnCode)> didEnd,
                                                           const QString &openedFilePath)
{
    auto run = std::make_shared<QVTNewDocumentRun>();
    run->host = std::move(host);
    auto *assistant = new QVTAssistantWindowController(window);
    assistant->setRepresentedObject(run);
    if (openedFilePath.isEmpty()) {
        assistant->pushViewController(std::make_unique<QVTNewDocumentImportSelectionsViewController>(run));
    } else {
        run->info.sourceFilePath = openedFilePath;
        // What is not a QIF file was sent here to be converted (an older
        // document, or one of the XML kind, whose metadata may not be readable).
        run->info.sourceFileOption = QFileInfo(openedFilePath).suffix().compare(QLatin1String("qif"), Qt::CaseInsensitive) == 0
            ? QVTNewDocumentOtherQIF
            : QVTNewDocumentConvert;
        assistant->pushViewController(std::make_unique<QVTNewDocumentSaveLocationViewController>(run));
    }
    assistant->beginSheetModalForWindow(window, [didEnd](QVTAssistantWindowController &sheet, qint64 code) {
        if (didEnd)
            didEnd(code);
        sheet.deleteLater();
    });
    return assistant;
}

namespace {

// The document a run serves: the untitled one, until a converted package
// takes its place.
struct QVTNewDocumentBinding
{
    QPointer<AccountsDocument> document;
    QPointer<QVTAssistantWindowController> assistant;
    std::function<void(qint64)> didEnd;
    bool givenUp = false;
};

// The run given up, once whatever asks (a step's Cancel, Escape, a failed
// step): the untitled document closes, and what the run placed on disk
// goes with it.
void giveUp(QVTNewDocumentBinding &binding)
{
    if (binding.givenUp)
        return;
    binding.givenUp = true;
    if (AccountsDocument *target = binding.document)
        CVLDocumentController::sharedDocumentController().newDocumentSetupDidEnd(target, false);
}

void bindHost(QVTNewDocumentAssistantHost &host, const std::shared_ptr<QVTNewDocumentBinding> &binding);

// Opens the converted package with its own window, moves the sheet onto it
// and lets the untitled document go.
bool openConvertedDocument(const std::shared_ptr<QVTNewDocumentBinding> &binding, const QString &path,
                           const std::optional<QString> &password, mirvo::Error *error)
{
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    AccountsDocument *converted = controller.openDocumentWithContentsOfURL(path, true, error, password);
    if (!converted)
        return false;
    QPointer<AccountsDocument> untitled = binding->document;
    binding->document = converted;
    // In the untitled window's place, so that to the eye the window now holds the converted document.
    if (QWidget *before = untitled ? untitled->windowForSheet() : nullptr; before && converted->windowForSheet())
        converted->windowForSheet()->setGeometry(before->geometry());
    if (QVTAssistantWindowController *sheet = binding->assistant) {
        if (auto run = sheet->representedObject<QVTNewDocumentRun>()) {
            run->host.package = converted->sharedAccountsPackage();
            bindHost(run->host, binding);
        }
        sheet->hide();
        sheet->beginSheetModalForWindow(converted->windowForSheet(), [binding](QVTAssistantWindowController &ended, qint64 code) {
            if (binding->didEnd)
                binding->didEnd(code);
            ended.deleteLater();
        });
    }
    if (untitled && untitled != converted)
        controller.discardUntitledDocument(untitled);
    return true;
}

void bindHost(QVTNewDocumentAssistantHost &host, const std::shared_ptr<QVTNewDocumentBinding> &binding)
{
    const std::weak_ptr<QVTNewDocumentBinding> weak = binding;
    const auto document = [weak]() -> AccountsDocument * {
        const auto bound = weak.lock();
        return bound ? bound->document.data() : nullptr;
    };
    host.saveAs = [document](const QString &path, mirvo::Error *error) {
        AccountsDocument *target = document();
        if (!target)
            return false;
        const QString untitledPath = target->fileURL();
        const bool placedHere = !QFileInfo::exists(path);
        if (!target->writeToURL(path, false, error))
            return false;
        target->setFileURL(path);
        if (!target->accountsPackage()->save(error))
            return false;
        // The untitled package was only ever this run's: the chosen one replaces it.
        if (QFileInfo(untitledPath).isDir() && QFileInfo(untitledPath).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
            CVLDocumentController::removeUntitledPackage(untitledPath);
        // Until the run is done the package is only the run's: given up, it goes.
        if (placedHere)
            CVLDocumentController::sharedDocumentController().setUntitledPackage(target, path);
        CVLDocumentController::sharedDocumentController().noteNewRecentDocumentURL(path);
        return true;
    };
    host.openExisting = [weak](const QString &path, mirvo::Error *error) {
        if (!CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, error))
            return false;
        // The untitled document makes way for the one opened.
        if (const auto bound = weak.lock())
            giveUp(*bound);
        return true;
    };
    host.openConverted = [weak](const QString &path, const std::optional<QString> &password, mirvo::Error *error) {
        const auto bound = weak.lock();
        return bound && openConvertedDocument(bound, path, password, error);
    };
    host.closeDocument = [weak] {
        if (const auto bound = weak.lock())
            giveUp(*bound);
    };
    host.closingEndsTheProgram = [document] {
        AccountsDocument *target = document();
        const QList<AccountsDocument *> open = CVLDocumentController::sharedDocumentController().documents();
        return target && std::all_of(open.cbegin(), open.cend(), [target](const AccountsDocument *d) { return d == target; });
    };
    host.makeNewAccount = [document] {
        AccountsDocument *target = document();
        if (QVTMainAccountsWindowController *main = target ? target->mainAccountsWindowController() : nullptr)
            main->performAction(QStringLiteral("makeNewAccount:"), nullptr);
    };
    host.showWarnings = [document](const QList<std::pair<qint32, QString>> &issues) {
        AccountsDocument *target = document();
        if (!target)
            return;
        QVTMigrationIssues log;
        for (const auto &[type, message] : issues)
            log.append(QVTMigrationIssue(type, message));
        auto *window = new QVTMigrationWarningsWindowController(log, target);
        window->setDocument(target);
        target->addWindowController(window);
        window->showWindow();
    };
}

} // namespace

void qvtRegisterNewDocumentAssistant()
{
    CVLDocumentController::setNewDocumentAssistant([](AccountsDocument *document, const QString &openedFilePath) {
        auto binding = std::make_shared<QVTNewDocumentBinding>();
        binding->document = document;
        const std::weak_ptr<QVTNewDocumentBinding> weak = binding;
        binding->didEnd = [weak](qint64 code) {
            const auto bound = weak.lock();
            if (!bound || !bound->document)
                return;
            CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
            if (code == 1) {
                controller.newDocumentSetupDidEnd(bound->document, true);
                return;
            }
            // However the sheet went, an untitled document is not left behind
            // without it (a document opened in its place is not this run's).
            if (controller.isUntitledDocument(bound->document))
                QTimer::singleShot(0, bound->document.data(), [bound] { giveUp(*bound); });
        };
        QVTNewDocumentAssistantHost host;
        host.package = document->sharedAccountsPackage();
        bindHost(host, binding);
        // The sheet keeps the binding through its end callback; the host's callbacks only look at it.
        binding->assistant = qvtBeginNewDocumentAssistant(
            document->windowForSheet(), host,
            [binding](qint64 code) {
                if (binding->didEnd)
                    binding->didEnd(code);
            },
            openedFilePath);
    });
}
