#pragma once

#include <QDateTime>
#include <QString>

// The steps of the new-account assistant that the institution and OFX steps
// move on to, and what each is opened with.
enum class QVTNewAccountStep {
    None,
    OtherFISetup, // an institution that is not in the list
    OFXSetup, // sign-on at an institution with direct download
    WebImport, // an institution without direct download
    SetBalance, // the opening balance
    InsertLineItems, // inserts the downloaded transactions
    AccountPicker, // the institution's accounts
};

// The class name of the step, as the assistant's steps are known.
QString qvtNewAccountStepClassName(QVTNewAccountStep step);

// The opening-balance step's settings when a step pushes it.
struct QVTNewAccountSetBalanceOptions
{
    QDateTime date; // none: the step's own default
    bool showBackButton = false;
    bool showDateField = false;
};
