/*
 * Shows one message at a time in a coloured strip with an icon and a dismiss button. The
 * constructor builds the strip hidden; Show sets icon, colours and text for the kind of message
 * and makes it visible, replacing what was there. Dismiss, called by the button or by code,
 * empties the text and hides the strip again.
 */
#include "halvane/message_bar.h"

#include <QHBoxLayout>
#include <QStyle>

namespace halvane::gui {

MessageBar::MessageBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("MessageBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // Needed for the Window colour that Show puts in the palette to be painted.
    setAutoFillBackground(true);
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("MessageText"));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dismiss_ = new QToolButton(this);
    dismiss_->setObjectName(QStringLiteral("DismissButton"));
    dismiss_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    dismiss_->setAutoRaise(true);
    dismiss_->setToolTip(QStringLiteral("Dismiss this message"));
    connect(dismiss_, &QToolButton::clicked, this, [this] { Dismiss(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    layout->addWidget(dismiss_, 0, Qt::AlignTop);
    hide();
}

void MessageBar::Show(const QString& text, Kind kind) {
    // Dismiss leaves this flag alone, so IsError() goes on answering for the last message shown.
    error_ = kind == Kind::Error;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon_->setPixmap(
        style()
            ->standardIcon(error_ ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation)
            .pixmap(size, size));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, error_ ? QColor(0xFD, 0xE2, 0xE1) : QColor(0xE3, 0xF0, 0xFB));
    // Black is set outright because a dark desktop theme's light text would be hard to read on
    // these pale colours.
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    text_->setText(text);
    show();
}

void MessageBar::Dismiss() {
    text_->clear();
    hide();
}

} // namespace halvane::gui
