#pragma once
// A widget that shows one kept image and reports mouse presses and releases on it.

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace dorvash {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The kept image; what is painted into it stays until it is replaced.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // Replaces the kept image and schedules a repaint.
    void SetImage(const QImage& image);
    // Schedules a repaint after the kept image was painted into.
    void Refresh() { update(); }

signals:
    void MousePressed(Qt::MouseButton button, QPointF position);
    void MouseReleased(Qt::MouseButton button, QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

// The outline that marks the selected piece; it never takes the mouse from the board.
class SelectionOutline : public QWidget {
    Q_OBJECT
public:
    explicit SelectionOutline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dorvash
