#pragma once

#include "securities/QVTCurrencyInfo.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What a new document is made from.
enum QVTNewDocumentSourceOption : qint32 {
    QVTNewDocumentEmpty = 0, // nothing: an empty document with categories
    QVTNewDocumentConvert = 1, // a document of an earlier version, converted
    QVTNewDocumentQuickenHere = 2, // a QIF export of another program on this computer
    QVTNewDocumentQuickenElsewhere = 3, // all data of another computer in one QIF file
    QVTNewDocumentMSMoney = 4, // one QIF file per account
    QVTNewDocumentOtherQIF = 5, // any other QIF export (and a .qif file opened directly)
    QVTNewDocumentOpenExisting = 6, // a current document, opened as it is
    QVTNewDocumentEssentials = 7, // a transfer-format export; account names cut to 31
};

// The choices of one new-document run, shared by its steps.
struct QVTNewDocumentSetupInfo
{
    QString sourceFilePath;
    qint32 sourceFileOption = QVTNewDocumentEmpty;
    QString savePath;
    std::optional<QVTCurrencyInfo> currencyInfo;
    bool makeHomeCategories = true;
    bool makeBusinessCategories = false;
    // The private folder of a combined QIF file; it goes with the run.
    std::shared_ptr<QTemporaryDir> combinedFolder;
};
