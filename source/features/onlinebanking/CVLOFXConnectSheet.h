#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>

class CVLOFXConnectController;
class QLabel;
class QListView;
class QPushButton;

// The rows of the download sheet: one per transport object of the
// controller, titled by the account's name, with its progress, its status
// image and, after a failure, the error.
class CVLOFXConnectionsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        DownloadSizeRole = Qt::UserRole + 1,
        MaxDownloadSizeRole,
        ButtonImageRole,
        ErrorMessageRole,
        StateTextRole,
    };

    explicit CVLOFXConnectionsModel(CVLOFXConnectController *controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPointer<CVLOFXConnectController> m_controller;
};

// The "OFXConnect" sheet: a window-modal dialog over the document's window
// listing the downloads in progress, with Cancel. It closes when the
// controller says every row completed, and stays open after a failure so
// that the user sees it.
class CVLOFXConnectSheet : public QDialog
{
    Q_OBJECT

public:
    explicit CVLOFXConnectSheet(CVLOFXConnectController *controller, QWidget *parent = nullptr);

    // Begins the sheet on its parent window (window-modal, no end callback).
    void beginSheet();

    QListView *listView() const { return m_list; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void reject() override; // Escape cancels the downloads, as Cancel does

private:
    void updateSummary();

    QPointer<CVLOFXConnectController> m_controller;
    CVLOFXConnectionsModel *m_model;
    QLabel *m_summary;
    QListView *m_list;
    QPushButton *m_cancel;
};
