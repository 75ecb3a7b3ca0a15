#pragma once

#include <QPointF>
#include <QRectF>

namespace mirvo {
class UserDefaults;
}

// Extra height of the template editor's splits area, a float of 0 or more.
inline constexpr auto kQVTTransactionTemplateEditorDetailsViewAdditionalHeight =
    "TransactionTemplateEditorDetailsViewAdditionalHeight";

// Where every field of a template row and of the in-place template editor
// sits for a width, an offset and three switches. The row cell, the list's
// header and the editor each ask one of these, configured alike, so their
// fields, texts and titles line up to the point.
//
// Frames are in flipped coordinates (y grows downwards) and are computed
// lazily: a setter that changes a value marks them stale, the next frame
// getter recomputes all of them once. The amount columns and the buttons are
// anchored to the width and ignore the offset's x; nothing is clamped, so
// narrow widths give negative spans.
//
// A value: a copy has the same settings and frames and writes to the same
// user defaults. Not thread-safe; used on the main thread.
class QVTTransactionTemplateEditorLayoutHelper
{
public:
    // Reads the process's defaults: pictures unless the register hides its
    // picture column, the splits height the user last dragged (0 unset).
    QVTTransactionTemplateEditorLayoutHelper();
    // Reads and later writes the given defaults, which must outlive the
    // helper and its copies.
    explicit QVTTransactionTemplateEditorLayoutHelper(mirvo::UserDefaults &defaults);
    // Reads no defaults (pictures shown, no extra height) and never writes
    // the extra height: for tools and tests that must leave the user's
    // preferences alone.
    static QVTTransactionTemplateEditorLayoutHelper withoutUserDefaults();

    // The height of a closed editor at offset 0, which is a row's pitch.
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
    bool showTransactionIcons() const { return m_showTransactionIcons; }
    void setShowTransactionIcons(bool show);
    bool showEditingControlls() const { return m_showEditingControlls; }
    void setShowEditingControlls(bool show);
    bool showDetails() const { return m_showDetails; }
    void setShowDetails(bool show);

    double lineItemTableExtraHeight() const { return m_lineItemTableExtraHeight; }
    // A negative height is raised to 0; a real change marks the layout stale
    // and is written to the defaults, so the next editor opens as tall. The
    // same value again writes nothing; not a number changes nothing.
    void setLineItemTableExtraHeight(double height);

    // 48 plus the offset's y, plus the splits area (extra height + 94) when
    // it is shown, else the buttons' row (21) while editing. From the
    // switches, not from the frames.
    double editorHeight() const;

    QRectF imageFrame() const { return frames().image; }
    QRectF dateFrame() const { return frames().date; }
    QRectF payeeFrame() const { return frames().payee; }
    QRectF debitFrame() const { return frames().debit; }
    QRectF creditFrame() const { return frames().credit; }
    QRectF accountFrame() const { return frames().account; }
    QRectF transactionTypeFrame() const { return frames().transactionType; }
    QRectF lineItemsDisclosureFrame() const { return frames().lineItemsDisclosure; }
    QRectF categoryFrame() const { return frames().category; }
    QRectF memoFrame() const { return frames().memo; }
    QRectF commitButtonFrame() const { return frames().commitButton; }
    QRectF revertButtonFrame() const { return frames().revertButton; }
    QRectF addLineItemButtonFrame() const { return frames().addLineItemButton; }
    QRectF removeLineItemButtonFrame() const { return frames().removeLineItemButton; }
    QRectF lineItemTableFrame() const { return frames().lineItemTable; }
    QRectF adjustDetailsViewFrame() const { return frames().adjustDetailsView; }

private:
    explicit QVTTransactionTemplateEditorLayoutHelper(mirvo::UserDefaults *defaults);

    struct Frames
    {
        QRectF image, date, payee, debit, credit, account, transactionType, lineItemsDisclosure, category, memo;
        QRectF commitButton, revertButton, addLineItemButton, removeLineItemButton, lineItemTable, adjustDetailsView;
    };

    const Frames &frames() const
    {
        layoutIfNeeded();
        return m_frames;
    }
    void invalidate() { m_needsLayout = true; }

    mirvo::UserDefaults *m_defaults = nullptr;  // not owned; null: none
    double m_editorWidth = 0;
    QPointF m_offset;
    bool m_showTransactionIcons = true;
    bool m_showEditingControlls = false;
    bool m_showDetails = false;
    double m_lineItemTableExtraHeight = 0;
    // The cache behind the const getters.
    mutable bool m_needsLayout = true;
    mutable Frames m_frames;
};
