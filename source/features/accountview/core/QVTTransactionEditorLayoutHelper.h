#pragma once

#include "QVTLineItemLayoutStyle.h"

#include <QPointF>
#include <QRectF>

namespace mirvo {
class UserDefaults;
}

// Narrow picture column without pictures in rows, header and editor.
inline constexpr auto kQVTRegisterImageColumnHiddenPrefKey = "RegisterImageColumnHidden";
// Extra height of the editor's split-items area, a float from 0 to 540.
inline constexpr auto kQVTTransactionEditorDetailsViewAdditionalHeight = "TransactionEditorDetailsViewAdditionalHeight";

// Where every field of a register entry sits for a width, an offset and a
// layout style. Rows, the header and the in-place editor all ask one of
// these, configured alike, so they line up to the point.
//
// Frames are in flipped coordinates (y grows downwards) and are computed
// lazily: a setter that changes the geometry marks them stale, the next
// frame getter recomputes all of them once. The right-hand group (balance,
// credit, debit, the fields below them, the buttons) is anchored to the
// width and ignores the offset's x; nothing is clamped, so narrow widths
// give negative spans.
//
// A value: a copy has the same settings, frames and stale flag, and writes
// to the same user defaults. Not thread-safe; used on the main thread.
class QVTTransactionEditorLayoutHelper
{
public:
    // Reads the two user defaults of the process (absent: icons shown, no
    // extra height).
    QVTTransactionEditorLayoutHelper();
    // Reads and later writes the given defaults, which must outlive the
    // helper and its copies.
    explicit QVTTransactionEditorLayoutHelper(mirvo::UserDefaults &defaults);
    // Reads no defaults (icons shown, no extra height) and never writes the
    // extra height anywhere: for tools and tests that must leave the
    // user's preferences alone.
    static QVTTransactionEditorLayoutHelper withoutUserDefaults();

    // The pitch of a register row and the height of a closed editor.
    static constexpr double defaultEditorHeight() { return 48.0; }

    void layout() const;
    void layoutIfNeeded() const
    {
        if (m_needsLayout)
            layout();
    }
    bool needsLayout() const { return m_needsLayout; }

    double editorWidth() const { return m_editorWidth; }
    void setEditorWidth(double width);
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF &offset);
    int editorLayoutStyle() const { return m_editorLayoutStyle; }
    void setEditorLayoutStyle(int style);
    bool showRunningBalance() const { return m_showRunningBalance; }
    void setShowRunningBalance(bool show);
    bool showEditingControlls() const { return m_showEditingControlls; }
    void setShowEditingControlls(bool show);
    bool showDetails() const { return m_showDetails; }
    void setShowDetails(bool show);
    bool showTransactionIcons() const { return m_showTransactionIcons; }
    void setShowTransactionIcons(bool show);
    // The type column: 102 wide unless the register asks for more room, so
    // that its longest type name in the shown language fits.
    static constexpr double defaultTransactionTypeWidth() { return 102.0; }
    double transactionTypeWidth() const { return m_transactionTypeWidth; }
    void setTransactionTypeWidth(double width);
    // The amount and balance columns: 95 wide unless the register asks for
    // more room, so that its longest amount shows whole. The payee gives
    // way, down to 150 points between the type and the amounts.
    static constexpr double defaultAmountWidth() { return 95.0; }
    double amountWidth() const { return m_amountWidth; }
    void setAmountWidth(double width);

    // These three move nothing, so they never mark the layout stale.
    bool showCurrencyControlls() const { return m_showCurrencyControlls; }
    void setShowCurrencyControlls(bool show) { m_showCurrencyControlls = show; }
    void setShowSecurityIncome(bool show) { m_showSecurityIncome = show; }
    void setShowDistributionControlls(bool show) { m_showDistributionControlls = show; }

    double lineItemTableExtraHeight() const { return m_lineItemTableExtraHeight; }
    // Clamped to 0..540; a real change is stored, marks the layout stale and
    // is written to the defaults, so the next editor opens as tall. Not a
    // number changes nothing.
    void setLineItemTableExtraHeight(double height);

    // 48 plus the offset's y, plus the details (extra height + 90) when they
    // are open, else the buttons' row (21) when they are shown.
    double editorHeight() const;

    // Which of the fields that share places the style shows.
    bool showTransactionNumber() const { return m_editorLayoutStyle != QVTLayoutStyleInvestment; }
    bool showPayee() const { return m_editorLayoutStyle != QVTLayoutStyleInvestment; }
    bool showSecurity() const { return m_editorLayoutStyle == QVTLayoutStyleInvestment; }
    bool showSecurityPrice() const { return m_editorLayoutStyle == QVTLayoutStyleInvestment; }
    bool showSecurityShares() const { return m_editorLayoutStyle == QVTLayoutStyleInvestment; }
    bool showSecurityCommission() const { return m_editorLayoutStyle == QVTLayoutStyleInvestment && !m_showSecurityIncome; }
    bool showSecurityIncome() const { return m_editorLayoutStyle == QVTLayoutStyleInvestment && m_showSecurityIncome; }
    bool showExchangeRate() const { return m_editorLayoutStyle == QVTLayoutStyleForeignCurrency; }
    bool showTransactionAmount() const { return m_editorLayoutStyle == QVTLayoutStyleForeignCurrency; }
    bool showAccount() const { return !m_showRunningBalance; }
    bool showDistributionControlls() const { return m_editorLayoutStyle == QVTLayoutStyleInvestment && m_showDistributionControlls; }

    QRectF imageFrame() const { return frames().image; }
    QRectF dateFrame() const { return frames().date; }
    QRectF transactionNumberFrame() const { return frames().transactionNumber; }
    QRectF transactionTypeFrame() const { return frames().transactionType; }
    QRectF securityFrame() const { return frames().security; }
    QRectF payeeFrame() const { return frames().payee; }
    QRectF securityPriceFrame() const { return frames().securityPrice; }
    QRectF securityCommissionFrame() const { return frames().securityCommission; }
    QRectF securityIncomeFrame() const { return frames().securityCommission; }
    QRectF debitFrame() const { return frames().debit; }
    QRectF creditFrame() const { return frames().credit; }
    QRectF balanceFrame() const { return frames().balance; }
    QRectF accountFrame() const { return frames().balance; }
    QRectF clearedFrame() const { return frames().cleared; }
    QRectF lineItemsDisclosureFrame() const { return frames().lineItemsDisclosure; }
    QRectF categoryFrame() const { return frames().category; }
    QRectF memoFrame() const { return frames().memo; }
    QRectF transactionAmountFrame() const { return frames().sharesInOrAmount; }
    QRectF exchangeRateFrame() const { return frames().sharesOutOrRate; }
    QRectF securitySharesOutFrame() const { return frames().sharesOutOrRate; }
    QRectF securitySharesInFrame() const { return frames().sharesInOrAmount; }
    QRectF distributionFrame() const { return frames().currency; }
    QRectF currecnyFrame() const { return frames().currency; }
    QRectF commitButtonFrame() const { return frames().commitButton; }
    QRectF revertButtonFrame() const { return frames().revertButton; }
    QRectF lineItemTableFrame() const { return frames().lineItemTable; }

private:
    explicit QVTTransactionEditorLayoutHelper(mirvo::UserDefaults *defaults);

    // Fields that share a place share one rectangle.
    struct Frames
    {
        QRectF image, date, transactionType, balance, currency, credit, sharesInOrAmount, debit, sharesOutOrRate;
        QRectF payee, security, category, memo, securityPrice, securityCommission;
        QRectF cleared, lineItemsDisclosure, transactionNumber, lineItemTable, commitButton, revertButton;
    };

    const Frames &frames() const
    {
        layoutIfNeeded();
        return m_frames;
    }
    void invalidate() { m_needsLayout = true; }

    mirvo::UserDefaults *m_defaults = nullptr;  // not owned; null: none
    int m_editorLayoutStyle = 0;
    double m_editorWidth = 0;
    QPointF m_offset;
    bool m_showRunningBalance = false;
    bool m_showEditingControlls = false;
    bool m_showCurrencyControlls = false;
    bool m_showDetails = false;
    bool m_showDistributionControlls = false;
    bool m_showSecurityIncome = false;
    bool m_showTransactionIcons = true;
    double m_transactionTypeWidth = defaultTransactionTypeWidth();
    double m_amountWidth = defaultAmountWidth();
    double m_lineItemTableExtraHeight = 0;
    // The cache behind the const getters.
    mutable bool m_needsLayout = true;
    mutable Frames m_frames;
};
