/*
 * Gives the wizard pages their common frame: a stretching body above a button row, plus shared
 * rules for closing, first focus and keys. A derived page fills the body and the row in its
 * constructor; the first show event then assigns the Alt keys and places the focus, when the
 * buttons already exist. Closing goes through the MDI frame to closeEvent(), which refuses while
 * working_ is set and records the request in closeRequested_ instead.
 */
#include "halvane/wizards/wizard_page.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include "app/mnemonics.h"
#include "halvane/main_form.h"
#include "halvane/wizards/progress_area.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {

QLabel* MakeHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // Scales from the label's own font, so a 10 point font gives a 12 point heading.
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
    // The leading stretch pushes the buttons to the right edge; AddButton() appends after it, so
    // they stand from left to right in the order of the calls.
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
}

void WizardPage::closeEvent(QCloseEvent* event) {
    if (working_) {
        // The abort is only a request: the sequence is still running on this page, so the event is
        // ignored to keep the page alive until it ends.
        closeRequested_ = true;
        wizards_.Form().Operations().RequestAbort();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

namespace {

// Gives the page's buttons and check boxes their Alt keys.
void AddMnemonics(QWidget* page) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QPushButton*>(button) != nullptr || qobject_cast<QCheckBox*>(button) != nullptr) {
            buttons.push_back(button);
        }
    }
    // The captions are handed over as one list, so that keys can be chosen for the page as a
    // whole. The result is read back by index and must keep the same length and order.
    std::vector<std::string> captions;
    for (const QAbstractButton* button : buttons) {
        captions.push_back(button->text().toStdString());
    }
    const std::vector<std::string> marked = app::AssignMnemonics(captions);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setText(QString::fromStdString(marked[i]));
    }
}

} // namespace

void WizardPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) {
        return;
    }
    // Set on the first show only: a later show neither marks the captions again nor moves the
    // focus away from where the operator left it.
    shownOnce_ = true;
    AddMnemonics(this);
    // After the MDI frame has been activated, which puts the focus on the first child.
    QPointer<WizardPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self != nullptr) {
            if (QWidget* first = self->FirstFocus()) {
                first->setFocus(Qt::OtherFocusReason);
            }
        }
    });
}

QWidget* WizardPage::FirstFocus() const {
    return DefaultButton();
}

QPushButton* WizardPage::DefaultButton() const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // isVisibleTo(this) tests whether the button would show once the page does, so the search
        // also works before the page is on the screen. Disabled or hidden defaults are passed
        // over.
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(this)) {
            return button;
        }
    }
    return nullptr;
}

void WizardPage::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as a plain
    // key. Shift+Return, for example, is not plain and goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused button that is not the default lets Return through to here.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused != nullptr && focused->isEnabled() ? focused : DefaultButton();
        if (target != nullptr) {
            target->click();
            // The click may have closed the page, so nothing may follow it here.
            return;
        }
    }
    // Escape is consumed only while a progress area is active; otherwise it falls through to the
    // base class.
    if (plain && event->key() == Qt::Key_Escape) {
        // ProgressArea has no meta-object of its own: qobject_cast would take any frame.
        for (QFrame* frame : findChildren<QFrame*>()) {
            auto* area = dynamic_cast<ProgressArea*>(frame);
            if (area != nullptr && area->Active()) {
                area->CancelButton()->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void WizardPage::ClosePage() {
    // The frame passes the close on to the page inside it, so closeEvent() can still refuse. A
    // page without a frame is closed directly.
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
    // Stands for "no icon"; a Plain button leaves it unchanged and so gets none.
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
