/*
 * Lets the user tick the starter categories and then hands the run over to the progress step. Both
 * check boxes are filled from the run's shared setup info and write each change straight back to
 * it. Nothing is built here: the progress step does that later from the same info.
 */
#include "QVTNewDocumentCategoryOptionsViewController.h"

#include "QVTNewDocumentProgressViewController.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void QVTNewDocumentCategoryOptionsViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("Which categories would you like to start with?")));
    m_home = new QCheckBox(tr("Home categories"));
    m_home->setObjectName(QStringLiteral("makeHomeCategories"));
    m_home->setChecked(setupInfo().makeHomeCategories);
    m_business = new QCheckBox(tr("Business categories"));
    m_business->setObjectName(QStringLiteral("makeBusinessCategories"));
    m_business->setChecked(setupInfo().makeBusinessCategories);
    layout->addWidget(m_home);
    layout->addWidget(m_business);
    layout->addStretch(1);
    connect(m_home, &QCheckBox::toggled, this, [this](bool on) { setupInfo().makeHomeCategories = on; });
    connect(m_business, &QCheckBox::toggled, this, [this](bool on) { setupInfo().makeBusinessCategories = on; });
    connect(makeButtonBar(true, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewDocumentCategoryOptionsViewController::next);
}

void QVTNewDocumentCategoryOptionsViewController::next()
{
    auto progress = std::make_unique<QVTNewDocumentProgressViewController>(run());
    // push takes over the ownership, so the step is followed through a QPointer. Should push
    // destroy it, the pointer turns null and the work is not started.
    QPointer<QVTNewDocumentProgressViewController> pushed = progress.get();
    push(std::move(progress));
    if (pushed)
        pushed->applySetupInfoLater();
}
