#pragma once

#include <QString>

#include <memory>

class QVTAccountsPackage;
class QVTCurrency;
class QWidget;

// A view of the pane under the source list: its title on the pane's button,
// and the document and currency it is computed for. Each recomputes itself
// after every save of its document.
class QVTMainAuxiliaryViewControllerProtocol
{
public:
    virtual ~QVTMainAuxiliaryViewControllerProtocol() = default;
    virtual QString topBarButtonTitleForMainAuxiliaryViewController() const = 0;
    virtual QWidget *view() = 0;
    virtual void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) = 0;
    virtual void setBaseCurrency(QVTCurrency *currency) = 0;
};
