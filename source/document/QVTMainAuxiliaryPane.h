#pragma once

#include <memory>

class QVTAccountsPackage;
class QWidget;

// The pane a feature puts under the source list of every document window: the
// window makes it with its window, gives it the document's package, and null
// when the window goes.
class QVTMainAuxiliaryPane
{
public:
    virtual ~QVTMainAuxiliaryPane() = default;
    // Made on first use; the window takes it into its layout.
    virtual QWidget *view() = 0;
    virtual void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) = 0;
};
