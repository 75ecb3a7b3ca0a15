#pragma once

#include "QVTExportViewControllerBase.h"

class QButtonGroup;
class QLabel;

// The first step: QIF or TXF, with the chosen type's description.
class QVTExportTypeViewController : public QVTExportViewControllerBase
{
    Q_OBJECT

public:
    using QVTExportViewControllerBase::QVTExportViewControllerBase;

    QString fileTypeDescription() const;
    void chooseExportType(qint32 type);
    void next() override;

protected:
    void loadView(QWidget *view) override;

private:
    void update();

    QButtonGroup *m_types = nullptr;
    QLabel *m_exportInfoField = nullptr;
};
