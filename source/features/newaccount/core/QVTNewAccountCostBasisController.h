#pragma once

#include "QVTNewAccountInvestmentPositionFixup.h"
#include "QVTNewAccountSetupInfo.h"

#include "core/Error.h"

#include <QString>

#include <memory>

// The cost-basis step without its window: one position after another, each
// explained by purchases or skipped; when every remaining position is
// explained the purchases are written, the opening balance follows and the
// account is committed.
class QVTNewAccountCostBasisController
{
public:
    using Fixup = std::shared_ptr<QVTNewAccountInvestmentPositionFixup>;
    using CostBasis = std::shared_ptr<QVTNewAccountCostBasisInfo>;

    // Takes the setup info's fix-ups; the first is current.
    explicit QVTNewAccountCostBasisController(QVTNewAccountSetupInfo &info);

    const QList<Fixup> &investmentPositionFixups() const { return m_fixups; }
    Fixup currentInvestmentPosition() const { return m_current; }
    void setCurrentInvestmentPosition(const Fixup &fixup);
    // The purchase being entered for the current position (none once it is explained).
    CostBasis editingCostBasisInfo() const { return m_editing; }
    QString skipButtonTitle() const { return m_skipButtonTitle; }

    // Whether the typed field with its text, and the other values of the
    // edited purchase, make a purchase that may be added. Tags: 0 date,
    // 1 shares, 2 total price, 3 commission.
    bool costBasisFieldsHaveValues(int tag, const QString &text) const;

    enum class Outcome { Stayed, MovedOn, Committed, Failed };
    // Adds the edited purchase to the current position (its shares checked
    // first), then moves on to the next position that needs it, or commits
    // when all are explained.
    Outcome commitCostBasisInfo(mirvo::Error *error);
    // Leaves the current position unexplained.
    Outcome skip(mirvo::Error *error);
    // Writes the purchases and the opening balance and commits the account.
    bool next(mirvo::Error *error);

    bool allPositionsBalanced() const;
    void nextPosition();
    void previousPosition();
    void nextPositionThatNeedsFixing();
    void insertCostBasisLineItems();
    QDateTime firstDateForACostBasis() const;

private:
    void beginNewCostBasisInfo();

    QVTNewAccountSetupInfo &m_info;
    QList<Fixup> m_fixups;
    Fixup m_current;
    CostBasis m_editing;
    QString m_skipButtonTitle;
};
