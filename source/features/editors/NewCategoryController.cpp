/*
 * Runs a sheet that collects the settings of a new category and creates it in the accounts package
 * once the sheet is accepted. The map m_content is the working copy: updateControls copies it into
 * the widgets, and commitEditing copies the widgets back before anything is created. endSheet
 * hands its tag to newCategorySheetDidEnd, which either reports null to the delegate or creates
 * the category, fills it in, names the undo step, tells the delegate and posts a notification. The
 * sheet is reused, so each run resets the map and a finished run drops the parent category.
 */
#include "NewCategoryController.h"

#include "QVTEditorSupport.h"
#include "TaxItemsController.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTUndoStepName.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewCategoryController::NewCategoryController(QWidget *parent)
    : QVTSheetController(parent)
{
}

NewCategoryController::~NewCategoryController()
{
    // Deleted here, while the members of this sheet still exist. The QPointer reads null if the
    // window is already gone, and deleting null does nothing.
    delete m_taxItemsController.data();
}

QString NewCategoryController::name() const
{
    return m_content.value(QStringLiteral("name")).toString();
}

void NewCategoryController::setName(const QString &name)
{
    // updateControls rewrites all the fields from the map, not just this one, so typed text that
    // has not been committed is replaced.
    m_content.insert(QStringLiteral("name"), name);
    updateControls();
}

bool NewCategoryController::debit() const
{
    return m_content.value(QStringLiteral("debit")).toBool();
}

void NewCategoryController::setDebit(bool debit)
{
    m_content.insert(QStringLiteral("debit"), debit);
    updateControls();
}

void NewCategoryController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("New Category"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(260);
    m_debitBox = new QCheckBox(qvtEditorText("Expense category"));
    m_debitBox->setObjectName(QStringLiteral("debitBox"));
    m_taxableBox = new QCheckBox(qvtEditorText("Tax related"));
    m_taxableBox->setObjectName(QStringLiteral("taxableBox"));
    m_taxCodeField = new QLineEdit;
    m_taxCodeField->setObjectName(QStringLiteral("taxCodeField"));
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(m_taxCodeField, 1);
    auto *taxItemsButton = new QPushButton(qvtEditorText("Tax Codes…"));
    taxItemsButton->setObjectName(QStringLiteral("taxItemsButton"));
    taxRow->addWidget(taxItemsButton);
    m_noteField = new QPlainTextEdit;
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setFixedHeight(60);
    // Tab moves on to the next control instead of being typed into the note.
    m_noteField->setTabChangesFocus(true);
    form->addRow(qvtEditorText("Category Name:"), m_nameField);
    form->addRow(QString(), m_debitBox);
    form->addRow(QString(), m_taxableBox);
    form->addRow(qvtEditorText("Tax Code:"), taxRow);
    form->addRow(qvtEditorText("Note:"), m_noteField);
    layout->addLayout(form);
    addButtons(layout, qvtEditorText("Create"));
    connect(taxItemsButton, &QPushButton::clicked, this, &NewCategoryController::showTaxItems);
}

void NewCategoryController::updateControls()
{
    // Without widgets the values simply wait in m_content.
    if (!m_nameField)
        return;
    m_nameField->setText(m_content.value(QStringLiteral("name")).toString());
    m_debitBox->setChecked(m_content.value(QStringLiteral("debit")).toBool());
    m_taxableBox->setChecked(m_content.value(QStringLiteral("taxable")).toBool());
    m_taxCodeField->setText(m_content.value(QStringLiteral("taxCode")).toString());
    m_noteField->setPlainText(m_content.value(QStringLiteral("note")).toString());
}

void NewCategoryController::commitEditing()
{
    if (!m_nameField)
        return;
    m_content.insert(QStringLiteral("name"), m_nameField->text());
    m_content.insert(QStringLiteral("debit"), m_debitBox->isChecked());
    m_content.insert(QStringLiteral("taxable"), m_taxableBox->isChecked());
    if (!m_taxCodeField->text().isEmpty())
        m_content.insert(QStringLiteral("taxCode"), m_taxCodeField->text());
    if (!m_noteField->toPlainText().isEmpty())
        m_content.insert(QStringLiteral("note"), m_noteField->toPlainText());
}

void NewCategoryController::runAsSheetOnWindow(QWidget *window, NewCategoryControllerDelegate *delegate)
{
    // The widgets have to exist first: updateControls would return early without them, and the
    // focus call below uses m_nameField unchecked.
    ensureLoaded();
    // Replaces the whole map, so nothing of the previous run shows. Values given through setName
    // or setDebit before this call are lost; set them afterwards.
    m_content = {{QStringLiteral("debit"), true}};
    updateControls();
    m_delegate = delegate;
    // The name is what a person types first.
    m_nameField->setFocus(Qt::OtherFocusReason);
    beginSheet(window);
}

void NewCategoryController::endSheet(int tag)
{
    newCategorySheetDidEnd(tag);
}

void NewCategoryController::newCategorySheetDidEnd(int returnCode)
{
    if (m_taxItemsController)
        m_taxItemsController->hide();
    // The delegate may destroy this sheet during its callback; this pointer then turns null and
    // the last step is skipped.
    QPointer<NewCategoryController> self(this);
    if (returnCode != kOKTag) {
        endSheetWithReturnCode(returnCode);
        // Cleared so that the next run does not create its category under this parent.
        m_parentCategory = nullptr;
        if (m_delegate)
            m_delegate->newCategorySheetDidEnd(this, nullptr);
        return;
    }
    commitEditing();
    QVTAccountsPackage *package = m_accountsPackage.get();
    mirvo::Error error;
    QVTCategory *category = nullptr;
    const QString name = m_content.value(QStringLiteral("name")).toString();
    const bool debit = m_content.value(QStringLiteral("debit")).toBool();
    // With a parent, the text is the name of one category below it, and the debit flag is set
    // separately. Without one, the text is a path: "Auto:Fuel" gives Fuel inside Auto, making Auto
    // if it is missing.
    if (package && m_parentCategory) {
        category = package->insertNewCategory(name, m_parentCategory, &error);
        if (category)
            category->setDebit(debit);
    } else if (package) {
        // A full name makes every missing level of the path.
        category = package->insertNewCategoryWithFullName(name, debit, true, &error);
    }
    // Returns before the sheet is ended and before m_parentCategory is cleared, so a second OK
    // tries again under the same parent.
    if (!category) {
        presentError(error);
        return;
    }
    endSheetWithReturnCode(returnCode);
    category->setTaxable(m_content.value(QStringLiteral("taxable")).toBool());
    // A key missing from the map yields an empty string here and for the note.
    category->setTaxCode(m_content.value(QStringLiteral("taxCode")).toString());
    category->setNote(m_content.value(QStringLiteral("note")).toString());
    qvtNameUndoStep(package->managedObjectContext(), "New Category");
    if (m_delegate)
        m_delegate->newCategorySheetDidEnd(this, category);
    // Uses only the local category, since the delegate may have destroyed this sheet by now.
    mirvo::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kNewCategoryControllerDidMakeNewCategory), category);
    if (self)
        m_parentCategory = nullptr;
}

void NewCategoryController::showTaxItems()
{
    if (!m_taxItemsController) {
        m_taxItemsController = new TaxItemsController(this);
        // The chosen code goes only into the field; it reaches m_content when commitEditing runs.
        connect(m_taxItemsController, &TaxItemsController::taxCodeChosen, this, [this](const QString &code) {
            if (m_taxCodeField)
                m_taxCodeField->setText(code);
        });
    }
    m_taxItemsController->show();
    m_taxItemsController->raise();
    m_taxItemsController->activateWindow();
}
