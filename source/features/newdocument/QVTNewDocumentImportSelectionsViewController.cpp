/*
 * Offers eight ways to start and sends the run down the chosen road. The choice is kept as an
 * option number in the shared setup info, and the radio buttons carry the same number as their id.
 * An empty document goes on to the save location, and imports and updates go to the instructions
 * first. An existing document is opened at once, which ends the assistant.
 */
#include "QVTNewDocumentImportSelectionsViewController.h"

#include "QVTNewDocumentConversion.h"
#include "QVTNewDocumentImportInstructionsViewController.h"
#include "QVTNewDocumentOptions.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include "QVTUserInteraction.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

void QVTNewDocumentImportSelectionsViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("How would you like to start your new document?")));
    m_choices = new QButtonGroup(view);
    const QList<std::pair<qint32, QString>> choices = {
        {QVTNewDocumentEmpty, tr("Start with an empty document")},
        {QVTNewDocumentConvert, tr("Update a document of an earlier version of Mirvo")},
        {QVTNewDocumentQuickenHere, tr("Import from Quicken on this computer")},
        {QVTNewDocumentQuickenElsewhere, tr("Import from Quicken on another computer")},
        {QVTNewDocumentMSMoney, tr("Import from MS Money")},
        {QVTNewDocumentOtherQIF, tr("Import a QIF file of another application")},
        {QVTNewDocumentEssentials, tr("Import from Quicken Essentials")},
        {QVTNewDocumentOpenExisting, tr("Open an existing Mirvo document")},
    };
    for (const auto &[option, title] : choices) {
        auto *button = new QRadioButton(title);
        button->setObjectName(QStringLiteral("option%1").arg(option));
        // With the option as the button's id, the click handler can store the id as it comes, and
        // setSourceFileOption can find the button by the option.
        m_choices->addButton(button, option);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // The group returns null for a number that has no button; then nothing is checked.
    if (QAbstractButton *chosen = m_choices->button(setupInfo().sourceFileOption))
        chosen->setChecked(true);
    // setChecked does not send idClicked, which is why setSourceFileOption stores the option
    // itself.
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int id) { setupInfo().sourceFileOption = id; });
    // The lambda drops the bool that clicked sends, so next() runs with its empty default path and
    // asks in the open panel.
    connect(makeButtonBar(false, tr("Continue")), &QPushButton::clicked, this, [this] { next(); });
}

void QVTNewDocumentImportSelectionsViewController::setSourceFileOption(qint32 option)
{
    view();
    setupInfo().sourceFileOption = option;
    if (QAbstractButton *chosen = m_choices->button(option))
        chosen->setChecked(true);
}

void QVTNewDocumentImportSelectionsViewController::next(const QString &chosenPath)
{
    const qint32 option = setupInfo().sourceFileOption;
    if (option == QVTNewDocumentEmpty) {
        push(std::make_unique<QVTNewDocumentSaveLocationViewController>(run()));
        return;
    }
    if (option != QVTNewDocumentOpenExisting) {
        push(std::make_unique<QVTNewDocumentImportInstructionsViewController>(run()));
        return;
    }
    QString path = chosenPath;
    if (path.isEmpty())
        path = QVTUserInteraction::current().runOpenPanel(window()); // as File > Open: a package is one item
    // Still empty means that the panel was cancelled: the step stays as it is.
    if (path.isEmpty())
        return;
    // A document that must be migrated first is not opened by this road. The user is told so and
    // stays on this step, where the update option can be chosen instead.
    if (QVTNewDocumentConversion::needToMigrateFileAtURL(path)) {
        alert(QVTNewDocumentOptions::incompatibleFileMessage(), QVTNewDocumentOptions::incompatibleFileInformative());
        return;
    }
    mirvo::Error error;
    if (!run()->host.openExisting || !run()->host.openExisting(path, &error)) {
        alert(error.localizedDescription(), error.localizedRecoverySuggestion());
        return;
    }
    closeSheet(); // the document now holds the chosen file and stays open
}
