#pragma once

namespace mirvo {
class UserDefaults;
}

class QVTLineItem;
class QVTTransactionEditorLayoutHelper;

// The layout choices the line item makes for the editor's helper: its
// layout style and which of the optional controls show.
struct QVTEditorLayoutFlags
{
    int editorLayoutStyle = 0;
    // Two or more distributions to choose from and a security.
    bool showDistributionControlls = false;
    // An income type (dividend, interest, distributions, gains).
    bool showSecurityIncome = false;
    // More than one active currency, and a type that needs no security.
    bool showCurrencyControlls = false;

    static QVTEditorLayoutFlags forLineItem(const QVTLineItem &lineItem);

    // Sets the flags on the helper; true when that changed what the editor
    // shows, so the view lays out again and the host hears of it. A flag
    // that only matters in another style counts once that style is shown.
    bool applyTo(QVTTransactionEditorLayoutHelper &helper) const;

    bool operator==(const QVTEditorLayoutFlags &) const = default;
};

namespace QVTEditorLayoutPreferences {
// The pictures column shows unless "RegisterImageColumnHidden" is YES.
bool showTransactionIcons(const mirvo::UserDefaults &defaults);
} // namespace QVTEditorLayoutPreferences
