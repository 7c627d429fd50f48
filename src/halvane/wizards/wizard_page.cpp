#include "halvane/wizards/wizard_page.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QStyle>

#include "halvane/main_form.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {

QLabel* MakeHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

WizardPage::WizardPage(TWizards& wizards, const QString& formName, const QString& caption)
    : wizards_(wizards) {
    setObjectName(formName);
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 14, 18, 12);
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    outer->addLayout(body_, 1);
    outer->addSpacing(10);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
}

void WizardPage::closeEvent(QCloseEvent* event) {
    if (working_) {
        closeRequested_ = true;
        wizards_.Form().Operations().RequestAbort();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void WizardPage::ClosePage() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
}

QLabel* WizardPage::AddHeading(const QString& text) {
    QLabel* label = MakeHeading(text, this);
    body_->addWidget(label);
    return label;
}

QLabel* WizardPage::AddText(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    if (!objectName.isEmpty()) {
        label->setObjectName(objectName);
    }
    body_->addWidget(label);
    return label;
}

QPushButton* WizardPage::AddButton(const QString& text, const QString& objectName, ButtonKind kind) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setMinimumWidth(96);
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (kind) {
    case ButtonKind::Back:
        icon = QStyle::SP_ArrowBack;
        break;
    case ButtonKind::Next:
        icon = QStyle::SP_ArrowForward;
        button->setDefault(true);
        break;
    case ButtonKind::Ok:
        icon = QStyle::SP_DialogOkButton;
        button->setDefault(true);
        break;
    case ButtonKind::Cancel:
        icon = QStyle::SP_DialogCancelButton;
        break;
    case ButtonKind::Plain:
        break;
    }
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(style()->standardIcon(icon));
    }
    buttons_->addWidget(button);
    return button;
}

} // namespace halvane::gui
