/*
 * Offers a centred checkbox and keeps its state as a flag, announcing each change once whether it
 * came from a click or from code.
 */
#include "legacy/QVTImportOpenPanelAccessoryViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include <QCheckBox>
#include <QHBoxLayout>

QVTImportOpenPanelAccessoryViewController::QVTImportOpenPanelAccessoryViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(nibName());
    auto *layout = new QHBoxLayout(this);
    m_switch = new QCheckBox(qvtLocalizedString(QStringLiteral("Create accounts for the file's accounts")), this);
    m_switch->setObjectName(QStringLiteral("createAccounts"));
    layout->addStretch(1);
    layout->addWidget(m_switch);
    layout->addStretch(1);
    connect(m_switch, &QCheckBox::toggled, this, &QVTImportOpenPanelAccessoryViewController::setCreateAccounts);
}

void QVTImportOpenPanelAccessoryViewController::setCreateAccounts(bool create)
{
    // setChecked emits toggled, which calls this method again. Going from false to true, the inner
    // call stores the flag and emits the signal; the outer one then finds them equal and returns.
    if (m_switch->isChecked() != create)
        m_switch->setChecked(create);
    if (m_createAccounts == create)
        return;
    m_createAccounts = create;
    emit createAccountsChanged(create);
}
