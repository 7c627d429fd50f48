#pragma once
// The newest reading in large type, centred on the window's colour. A QLabel asks its
// window to lay itself out again for every new text, and with it the subwindow and the
// workspace around it, ten times a second; the reading's room does not depend on its
// text, so a new text here only repaints.

#include <QString>
#include <QWidget>

namespace halvane::gui {

class ReadingView : public QWidget {
public:
    explicit ReadingView(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    // Room for a full-width reading ("-0000.000") in the current font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
};

} // namespace halvane::gui
