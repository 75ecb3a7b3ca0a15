#pragma once

#include "printing/PrintInfo.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QVBoxLayout;

// Page set-up without a printer: the paper size and orientation of a
// PrintInfo, with room below for an accessory view the caller lends (the
// platform's page set-up dialog takes none). Ends with 1 for OK, 0 for
// Cancel; only OK's choices reach printInfo().
class QVTMPageLayoutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QVTMPageLayoutDialog(const PrintInfo &printInfo, QWidget *parent = nullptr);
    ~QVTMPageLayoutDialog() override;

    // The print info with the chosen paper and orientation. The imageable
    // area keeps its distance from each edge of the paper.
    PrintInfo printInfo() const;

    // Shown below the page choices; not owned: the caller takes it back
    // with takeAccessoryView() (it is reparented into the dialog meanwhile).
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return m_accessoryView; }
    QWidget *takeAccessoryView();

    // Window-modal on `window`; `didEnd` runs once with the return code.
    void beginSheetModalForWindow(QWidget *window, std::function<void(int returnCode)> didEnd);
    // Modal for the application until it ends; the return code.
    int runModal();

    QComboBox *paperSizeChoice() const { return m_paperSize; }
    QButtonGroup *orientationChoice() const { return m_orientation; }

private:
    void showPaperDescription();

    PrintInfo m_original;
    QComboBox *m_paperSize;
    QButtonGroup *m_orientation;
    QLabel *m_paperDescription;
    QVBoxLayout *m_accessoryArea;
    QPointer<QWidget> m_accessoryView;
    std::function<void(int)> m_didEnd;
};
