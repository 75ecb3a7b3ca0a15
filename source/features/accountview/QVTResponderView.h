#pragma once

#include "QVTResponder.h"

#include <QWidget>

// A plain container widget that takes its place in the responder chain for
// a controller that is no widget itself (the account view): the commands
// sent from the widgets inside it reach the controller's responder.
class QVTResponderView : public QWidget, public QVTResponder
{
public:
    // `target` is not owned and must outlive the view or be cleared first.
    explicit QVTResponderView(QVTResponder *target, QWidget *parent = nullptr);

    void setTarget(QVTResponder *target) { m_target = target; }
    QVTResponder *target() const { return m_target; }

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;
    std::optional<bool> stateForAction(const QString &action) const override;
    void updateItemForAction(const QString &action, QAction *item) override;

private:
    QVTResponder *m_target = nullptr;
};
