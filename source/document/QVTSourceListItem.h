#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class QVTPrimaryAccount;
class QVTBudget;
class QVTReport;

// What a row of the source list is.
enum class QVTSourceListItemKind : int {
    Heading = 0,
    Account = 1,
    Categories = 2,
    TransactionTemplates = 3,
    ScheduledTransactions = 4,
    ImportRules = 5,
    Website = 6,
    Securities = 7,
    Report = 8,
    Budget = 9,
    SyncSettings = 10,
};

// The five section headings, by the number each answers.
enum class QVTSourceListSectionType : int { Accounts = 1, Reports = 2, Budgets = 3, Manage = 4, Websites = 5 };

// One row of the source list: a heading, a fixed entry, or a model object
// (an account for now; web sites, reports and budgets join with their
// subsystems). Everything the list shows of a row is kept here, balances
// included, so painting never asks the model.
struct QVTSourceListItem
{
    QVTSourceListItemKind kind = QVTSourceListItemKind::Heading;
    QVTSourceListSectionType sectionType = QVTSourceListSectionType::Accounts; // headings only
    QVTPrimaryAccount *account = nullptr;
    QVTReport *report = nullptr; // report rows
    QVTBudget *budget = nullptr; // budget rows
    QUrl websiteURL; // web sites: the address the accounts share
    QString uniqueId;
    QString title;
    QString subtitle;
    // The balance's colour (red below zero, gray outside the totals); invalid: the list's own.
    QColor subtitleColour;
    // Why the balance is marked: the currency pairs counted at a rate of 1.
    QString subtitleNote;
    QImage image;
    QString typeName;   // in the delete question
    QString deleteText; // its informative text
    bool canExpand = false;

    QVTSourceListItem *parent = nullptr;
    std::vector<std::unique_ptr<QVTSourceListItem>> children;
    bool childrenLoaded = false;

    bool isSelectable() const { return kind != QVTSourceListItemKind::Heading; }
    bool isGroup() const;
    bool canDelete() const { return account != nullptr || budget != nullptr || report != nullptr; }
    int row() const;
};
