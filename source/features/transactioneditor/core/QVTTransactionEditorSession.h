#pragma once

#include "core/Error.h"

#include <QString>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTLineItem;

namespace mirvo {
class UndoManager;
}

// One edit of a register line item's transaction: a deep copy in a scratch
// pad of its own while editing, dropped unless committed. The register line
// item itself (the original) stays in the document's package; committing
// copies the copy back onto it in one undo group of the document's context,
// taken back whole when the copy fails, so that a failed commit leaves the
// document as it was.
class QVTTransactionEditorSession
{
public:
    // Makes `destination`'s transaction match `source`'s; false with an
    // error when it could not finish.
    using TransactionCopier = std::function<bool(QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error)>;

    QVTTransactionEditorSession();
    // Copies back with `copyBack` instead of the package's transaction copy.
    explicit QVTTransactionEditorSession(TransactionCopier copyBack);
    ~QVTTransactionEditorSession();
    QVTTransactionEditorSession(const QVTTransactionEditorSession &) = delete;
    QVTTransactionEditorSession &operator=(const QVTTransactionEditorSession &) = delete;

    QVTLineItem *originalItem() const { return m_originalItem; }
    // Ends an edit without committing it.
    void setOriginalItem(QVTLineItem *lineItem);
    // The copy while editing, else the original.
    QVTLineItem *editorItem() const { return m_copy ? m_copy : m_originalItem; }
    QVTAccountsPackage *editingPackage() const { return m_scratchPad.get(); }
    bool isEditing() const { return m_copy != nullptr; }
    // The scratch pad's, while editing: undo inside the editor undoes
    // changes to the copy only.
    mirvo::UndoManager *undoManager() const;

    // Makes the scratch pad and the copy; false (and nothing kept) when the
    // copy cannot be made. A transaction that was never saved is copied
    // onto a fresh one in the scratch pad. Categories and securities new
    // since the last save are made there too, so that they can be chosen.
    bool beginEditing();
    // Throws the copy and its scratch pad away.
    void endEditing();

    // Drops the copy's empty split lines (no account, no memo, a zero
    // amount), in order, while more than one split line is left; the number
    // dropped. A line that cannot be deleted is left in place.
    int dropEmptySplitLines();
    // Not editing: nothing to copy, true. Otherwise drops the empty split
    // lines and copies the copy back onto the original; then the payee
    // memory hears of the original's payee. On failure the copy stays (less
    // the lines dropped) and the original and the memory are as before.
    bool commitChanges(mirvo::Error *error);

    // The payee memory, told after every copy back that succeeded.
    std::function<void(const QString &payee, QVTLineItem *mainLineItem)> updatePayee;
    // Told when empty split lines were dropped (the controls' enabling).
    std::function<void()> didDropSplitLines;

private:
    QVTLineItem *makeCopyLineItem(QVTAccountsPackage &scratchPad, mirvo::Error *error) const;
    void bringUnsavedChoicesInto(QVTAccountsPackage &scratchPad) const;
    bool copyBack(mirvo::Error *error);

    TransactionCopier m_copyBack;
    QVTLineItem *m_originalItem = nullptr;
    QVTLineItem *m_copy = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
};
