#pragma once

#include "images/QVTMReflectedImageView.h"

namespace mirvo {
class UndoManager;
}

// A reflected image view that takes pasted images. A paste can be undone
// only in name: undoing it beeps and keeps the pasted image, and cutting
// just beeps.
class QVTReflectedImageView : public QVTMReflectedImageView
{
    Q_OBJECT

public:
    explicit QVTReflectedImageView(QWidget *parent = nullptr);
    ~QVTReflectedImageView() override;

    // The window's undo manager; not owned, and it must outlive the view or
    // be set back to null first.
    mirvo::UndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(mirvo::UndoManager *undoManager);

public Q_SLOTS:
    void cut();
    // Registers the undo "Image Paste", then shows the clipboard's image
    // when it holds one.
    void paste();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    mirvo::UndoManager *m_undoManager = nullptr;
};
