#include "QVTNewAccountStatusViewController.h"

#include "QVTNewAccountEnterCostBasisViewController.h"
#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountFinishedViewController.h"
#include "QVTNewAccountPositions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString QVTNewAccountStatusViewController::reportString() const
{
    return newAccountSetupInfo() ? QVTNewAccountPositions::investmentPositionsReportString(*newAccountSetupInfo()) : QString();
}

void QVTNewAccountStatusViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("Your institution reports shares that the downloaded transactions do not explain.")));
    m_text = new QPlainTextEdit(reportString());
    m_text->setObjectName(QStringLiteral("textView"));
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    QPushButton *enter = makeButtonBar(false, tr("Enter Cost Basis"));
    auto *later = new QPushButton(tr("Do It Later"));
    later->setObjectName(QStringLiteral("laterButton"));
    buttonBarLayout()->insertWidget(buttonBarLayout()->count() - 1, later);
    connect(enter, &QPushButton::clicked, this, &QVTNewAccountStatusViewController::enterCostBasisInfo);
    connect(later, &QPushButton::clicked, this, &QVTNewAccountStatusViewController::doItLater);
}

void QVTNewAccountStatusViewController::doItLater()
{
    const auto info = newAccountSetupInfo();
    if (!info)
        return;
    QVTNewAccountFinishedController::createLineItemForBalance(info->accountBalance, QDateTime(), scratchPadAccount());
    mirvo::Error error;
    if (!QVTNewAccountFinishedController::commitAccount(scratchPadAccount(), &error)) {
        showAlert({error.localizedDescription(), error.localizedRecoverySuggestion()}, QVTNewAccountAlerts::Kind::Critical);
        return;
    }
    push(std::make_unique<QVTNewAccountFinishedViewController>());
}

void QVTNewAccountStatusViewController::enterCostBasisInfo()
{
    push(std::make_unique<QVTNewAccountEnterCostBasisViewController>());
}
