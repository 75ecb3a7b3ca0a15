/*
 * Offers a list of currencies with None in front and keeps the selected one in the run's setup
 * info. The road forks in next(): an empty document goes on to the category options, while the
 * other options go straight to the progress step, which is then told to start.
 */
#include "QVTNewDocumentCurrencyChoiceViewController.h"

#include "QVTNewDocumentCategoryOptionsViewController.h"
#include "QVTNewDocumentProgressViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

void QVTNewDocumentCurrencyChoiceViewController::loadView(QWidget *view)
{
    QVTNewDocumentSetupInfo &info = setupInfo();
    m_choice = QVTNewDocumentCurrencyChoice::build(QLocale(), info.currencyInfo);
    // The stored currency can change before the user touches anything: the answer of currencyFor
    // replaces it, and that answer is what the loop below selects.
    info.currencyInfo = m_choice.currencyFor(info.currencyInfo);
    auto *form = new QFormLayout(view);
    form->addRow(new QLabel(tr("Choose the currency the document's amounts are in.")));
    m_popup = new QComboBox;
    m_popup->setObjectName(QStringLiteral("currencyPopup"));
    m_popup->addItem(tr("None"), QString());
    for (const QVTCurrencyInfo &currency : m_choice.currencies) {
        m_popup->addItem(QStringLiteral("%1 (%2)").arg(currency.name, currency.symbol), currency.code);
        if (info.currencyInfo && info.currencyInfo->code == currency.code)
            m_popup->setCurrentIndex(m_popup->count() - 1);
    }
    form->addRow(tr("Currency:"), m_popup);
    connect(m_popup, &QComboBox::currentIndexChanged, this, [this](int index) {
        QVTNewDocumentSetupInfo &chosen = setupInfo();
        chosen.currencyInfo.reset();
        // Entry 0 is None and leaves the currency unset, so index 3 takes entry 2 of the list.
        if (index > 0)
            chosen.currencyInfo = m_choice.currencies.value(index - 1);
    });
    connect(makeButtonBar(true, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewDocumentCurrencyChoiceViewController::next);
}

void QVTNewDocumentCurrencyChoiceViewController::next()
{
    if (setupInfo().sourceFileOption == QVTNewDocumentEmpty) {
        push(std::make_unique<QVTNewDocumentCategoryOptionsViewController>(run()));
        return;
    }
    auto progress = std::make_unique<QVTNewDocumentProgressViewController>(run());
    QPointer<QVTNewDocumentProgressViewController> pushed = progress.get();
    push(std::move(progress));
    if (pushed)
        pushed->applySetupInfoLater();
}
