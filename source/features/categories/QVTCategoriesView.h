#pragma once

#include "QVTResponder.h"

#include <QWidget>

class QVTCategoriesViewController;

// The categories content view's top widget: the responder that hands the
// view's commands ("combine:", "deleteCategory:" ...) to its controller.
class QVTCategoriesView : public QWidget, public QVTResponder
{
    Q_OBJECT

public:
    explicit QVTCategoriesView(QVTCategoriesViewController *controller, QWidget *parent = nullptr);

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;

private:
    QVTCategoriesViewController *m_controller;
};
