/*
 * Declares the currency step, which pairs a popup with the list it was filled from.
 */
#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "QVTNewDocumentCurrencyChoice.h"

class QComboBox;

// The document's default currency.
class QVTNewDocumentCurrencyChoiceViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    const QList<QVTCurrencyInfo> &currencies() const { return m_choice.currencies; }
    QComboBox *currencyPopup() const { return m_popup; }
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    // Its currencies must stay in the order of the popup's entries, because the selection is
    // looked up by index, less one for None.
    QVTNewDocumentCurrencyChoice m_choice;
    QComboBox *m_popup = nullptr;
};
