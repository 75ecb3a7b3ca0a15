#pragma once

#include <QWidget>

class QCheckBox;

// The switch an import open panel can carry below its file list: whether
// the file's accounts are to be made in the document.
class QVTImportOpenPanelAccessoryViewController : public QWidget
{
    Q_OBJECT

public:
    explicit QVTImportOpenPanelAccessoryViewController(QWidget *parent = nullptr);

    // The interface's name.
    static QString nibName() { return QStringLiteral("QVTImportOpenPanelAccessoryView"); }

    bool createAccounts() const { return m_createAccounts; }
    void setCreateAccounts(bool create);

    QCheckBox *createAccountsSwitch() const { return m_switch; }

signals:
    void createAccountsChanged(bool create);

private:
    QCheckBox *m_switch = nullptr;
    bool m_createAccounts = false;
};
