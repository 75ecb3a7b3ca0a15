#pragma once

// The editor's controls the field rules tell apart; the widget layer maps
// its widgets onto these.
enum class QVTEditorControl {
    DateField,
    PayeeField,
    CategoryField,
    TransactionNumberField,
    TransactionAmountField,
    CreditField,
    DebitField,
    SecuritySymbolField,
    DetailsTable,
    // Every other control (shares, price, commission, pop-ups...).
    Other,
};

// The fields that complete what is typed from a list.
constexpr bool qvtEditorControlCompletes(QVTEditorControl control)
{
    return control == QVTEditorControl::CategoryField || control == QVTEditorControl::PayeeField
        || control == QVTEditorControl::SecuritySymbolField;
}
