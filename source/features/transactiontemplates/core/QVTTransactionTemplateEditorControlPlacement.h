#pragma once

#include <QRectF>

class QVTTransactionTemplateEditorLayoutHelper;

// Where the template editor's controls go, from its layout helper's frames:
// what the editor view applies on every layout, without a widget.
struct QVTTransactionTemplateEditorControlFrames
{
    QRectF payeeField;         // the payee frame less the import-rules button and a gap of 2
    QRectF importRulesButton;  // its own width, ending where the payee frame ends
    QRectF categoryField, memoField, debitAmountField, creditAmountField, accountField;
    QRectF detailsFrameView, addDetailButton, removeDetailButton;
    QRectF imageView;          // the picture frame inset by 4
    QRectF scheduleButton;     // in the date's place: it shows the next date
    QRectF detailsDisclosureButton;
    QRectF transactionTypePopUp;
    QRectF saveButton, revertButton;
    QRectF adjustDetailsView;  // never hidden; below the view with the splits hidden
    bool buttonsShown = false;  // Save and Revert: only while editing
    bool detailsShown = false;  // the splits area and its add and remove buttons
};

namespace QVTTransactionTemplateEditorControlPlacement {

// An animated resize lasts this long, or 5 seconds while Control is held
// (slow motion, to watch the controls move).
inline constexpr int kResizeAnimationMilliseconds = 250;
inline constexpr int kSlowResizeAnimationMilliseconds = 5000;

QVTTransactionTemplateEditorControlFrames placeControls(const QVTTransactionTemplateEditorLayoutHelper &helper,
                                                        double importRulesButtonWidth);

int resizeAnimationMilliseconds(bool controlHeld);

// A drag of the strip under the splits by dy points (positive downwards):
// the splits area grows or shrinks by it, never below its base height; the
// helper keeps and stores the new extra height.
void dragSplitsArea(QVTTransactionTemplateEditorLayoutHelper &helper, double dy);

} // namespace QVTTransactionTemplateEditorControlPlacement
