/*
 * Offers the two file types as radio buttons with a description of the chosen one. The type in the
 * export info is the only state: a click writes it there, and the button and the text are then set
 * from it. Going on branches on that type: TXF leads to the tax year, anything else to a free
 * period.
 */
#include "QVTExportTypeViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTExportDateSelectionViewController.h"
#include "QVTExportStartEndDateSelectionViewController.h"
#include "QVTExportStepRules.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

QString QVTExportTypeViewController::fileTypeDescription() const
{
    return exportInfo() ? QVTExportStepRules::fileTypeDescription(exportInfo()->exportType()) : QString();
}

void QVTExportTypeViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *title = new QLabel(qvtLocalizedString(QStringLiteral("Choose the kind of file to export:")));
    layout->addWidget(title);
    m_types = new QButtonGroup(view);
    auto *qif = new QRadioButton(qvtLocalizedString(QStringLiteral("QIF file")));
    qif->setObjectName(QStringLiteral("qifButton"));
    auto *txf = new QRadioButton(qvtLocalizedString(QStringLiteral("TXF tax file")));
    txf->setObjectName(QStringLiteral("txfButton"));
    // The button ids are the export types themselves, so a clicked id can be stored as it is and a
    // stored type finds its button again.
    m_types->addButton(qif, QVTExportInfo::QIF);
    m_types->addButton(txf, QVTExportInfo::TXF);
    layout->addWidget(qif);
    layout->addWidget(txf);
    m_exportInfoField = new QLabel;
    m_exportInfoField->setObjectName(QStringLiteral("exportInfoField"));
    m_exportInfoField->setWordWrap(true);
    m_exportInfoField->setTextFormat(Qt::PlainText);
    layout->addWidget(m_exportInfoField);
    layout->addStretch(1);
    // Only real clicks emit idClicked, so update() can check a button without ending up in
    // chooseExportType() again.
    connect(m_types, &QButtonGroup::idClicked, this, &QVTExportTypeViewController::chooseExportType);
    makeButtonBar(false);
    update();
}

void QVTExportTypeViewController::chooseExportType(qint32 type)
{
    if (!exportInfo())
        return;
    exportInfo()->setExportType(type);
    update();
}

void QVTExportTypeViewController::update()
{
    // A type chosen before the view is loaded is only stored; loadView() shows it later through
    // its own call here.
    if (!m_types || !exportInfo())
        return;
    // A type without a button leaves the buttons as they are, while the text still follows the
    // type.
    if (QAbstractButton *button = m_types->button(exportInfo()->exportType()))
        button->setChecked(true);
    m_exportInfoField->setText(fileTypeDescription());
}

void QVTExportTypeViewController::next()
{
    if (!exportInfo())
        return;
    if (exportInfo()->exportType() == QVTExportInfo::TXF)
        push(std::make_unique<QVTExportDateSelectionViewController>());
    else
        push(std::make_unique<QVTExportStartEndDateSelectionViewController>());
}
