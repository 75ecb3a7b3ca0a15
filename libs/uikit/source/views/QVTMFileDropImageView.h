#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

class QMimeData;
class QVTMFileDropImageView;

// What a file drop view asks and tells. Both operations are optional: the
// defaults accept every file and ignore the drop.
class QVTMFileDropImageViewDelegate
{
public:
    virtual ~QVTMFileDropImageViewDelegate() = default;

    // May these files be dropped.
    virtual bool fileDropImageViewCanAcceptFiles(QVTMFileDropImageView *, const QStringList &) { return true; }
    // These files were dropped.
    virtual void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &) { }
};

// A picture that takes files dragged from the file manager: it accepts a
// drag only when it carries local file URLs and the delegate lets it, and
// hands the dropped paths to the delegate. The picture is drawn centred,
// scaled down to fit.
class QVTMFileDropImageView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTMFileDropImageView(QWidget *parent = nullptr);

    // Not owned.
    QVTMFileDropImageViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTMFileDropImageViewDelegate *delegate) { m_delegate = delegate; }

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

    // The paths of the local files the data carries, in order; empty when
    // it carries none.
    static QStringList filePaths(const QMimeData *data);

    QSize sizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool acceptsDrag(const QMimeData *data) const;

    QVTMFileDropImageViewDelegate *m_delegate = nullptr;
    QImage m_image;
    bool m_dragAccepted = false;
};
