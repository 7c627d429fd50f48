#pragma once
// The bar above the main window's child windows that shows how an operation ended or what
// went wrong, in full and until the operator dismisses it or the next message replaces
// it: the status bar's first panel is too narrow for a sentence and changes too often.

#include <QFrame>
#include <QLabel>
#include <QToolButton>

namespace halvane::gui {

class MessageBar final : public QFrame {
public:
    enum class Kind { Outcome, Error };

    explicit MessageBar(QWidget* parent);

    void Show(const QString& text, Kind kind);
    void Dismiss();
    QString Text() const { return text_->text(); }
    bool IsError() const { return error_; }
    QToolButton* DismissButton() const { return dismiss_; }

private:
    QLabel* icon_;
    QLabel* text_;
    QToolButton* dismiss_;
    bool error_ = false;
};

} // namespace halvane::gui
