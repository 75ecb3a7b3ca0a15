#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include "views/QVTMFileDropImageView.h"

class QLabel;

// The account's recent history from a statement file: chosen, dropped or
// downloaded from the institution's site, then read for the review.
class QVTNewAccountWebImportViewController : public QVTNewAccountAssistantViewController,
                                             private QVTMFileDropImageViewDelegate
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    void setBankFIInfo(const QVTNewAccountFIInfo &info);
    QString importFileSourcePath() const { return m_importFileSourcePath; }
    QString nextButtonTitle() const { return m_nextButtonTitle; }
    bool useDraggedFile() const { return m_useDraggedFile; }
    // The file was dropped (or chosen): Next reads it.
    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &files) override;
    // Reads the file by its extension; another kind of file does nothing.
    void next();
    void skip();

protected:
    void loadView(QWidget *view) override;

private:
    void goForward();
    void goForwardWithBalance(const std::optional<mirvo::Decimal> &balance);

    QVTNewAccountFIInfo m_bankFIInfo;
    QString m_importFileSourcePath;
    QString m_nextButtonTitle;
    bool m_useDraggedFile = false;
    QPushButton *m_forward = nullptr;
    QLabel *m_file = nullptr;
};
