/*
 * Builds three dialogs that share one look: a standard icon beside the text, and buttons that
 * accept or reject. Two helpers make the icon row and the buttons and put off the icon lookup with
 * an event filter. TCommunicate4 and TCommunicate5 also write to the shared TInstrumentConfig,
 * which they hold by reference, so it has to outlive them. TWarning1 changes no data; its dialog
 * result is the answer.
 */
#include "halvane/wizards/comms_dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

#include "app/summary_lines.h"
#include "halvane/wizards/wizard_page.h"

namespace halvane::gui {
namespace {

// These dialogs are made at start-up but seldom shown: the style's icons, which take a
// while to look up and draw, are set when the widget is first shown.
class OnFirstShow final : public QObject {
public:
    // The widget becomes the parent, so Qt deletes this helper with it and callers can drop the
    // pointer from `new`. That is also why the work may capture the widget as a raw pointer.
    OnFirstShow(QWidget* widget, std::function<void()> work) : QObject(widget), work_(std::move(work)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && work_) {
            watched->removeEventFilter(this);
            // The work is moved out and work_ cleared before the call, so a Show event raised
            // while the icon is being set cannot run it again. The explicit nullptr is needed
            // because a moved-from std::function has an unspecified state.
            const auto work = std::move(work_);
            work_ = nullptr;
            work();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

// The label belongs to `parent`, but the returned row has no owner until the caller adds it to a
// layout. The row adopts `content`, whose stretch of 1 gives it the spare width.
QHBoxLayout* IconBeside(QWidget* parent, QStyle::StandardPixmap icon, QLayout* content) {
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(parent);
    picture->setMinimumSize(40, 40);
    new OnFirstShow(picture, [picture, icon] {
        picture->setPixmap(picture->style()->standardIcon(icon).pixmap(40, 40));
    });
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    row->addSpacing(10);
    row->addLayout(content, 1);
    return row;
}

// Does not make the button the default: callers do that with setDefault. TWarning1 builds both its
// buttons here and makes only Next the default.
QPushButton* DefaultButton(const QString& text, const QString& name, QStyle::StandardPixmap icon,
                           QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    new OnFirstShow(button, [button, icon] { button->setIcon(button->style()->standardIcon(icon)); });
    button->setObjectName(name);
    button->setMinimumWidth(90);
    return button;
}

} // namespace

TCommunicate4::TCommunicate4(TInstrumentConfig& config, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Communicate4"));
    setWindowTitle(QStringLiteral("Connect Communications Hardware"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QVBoxLayout;
    auto* label =
        new QLabel(QStringLiteral("Disconnect Y-Lead and attach communications hardware and connect "
                                  "communications hardware (fsk adaptor or 485 adaptor) adaptor now. "),
                   this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    text->addWidget(label);
    layout->addLayout(IconBeside(this, QStyle::SP_MessageBoxInformation, text));
    ok_ = DefaultButton(QStringLiteral("OK"), QStringLiteral("OKButton"), QStyle::SP_DialogOkButton, this);
    ok_->setDefault(true);
    // Only a click on OK clears the mark. Esc or the title bar's close button rejects the dialog
    // and leaves CommsModeMismatch as it was.
    connect(ok_, &QPushButton::clicked, this, [this, &config] {
        config.CommsModeMismatch = 0;
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

TCommunicate5::TCommunicate5(TInstrumentConfig& config, QWidget* parent) : QDialog(parent), config_(config) {
    setObjectName(QStringLiteral("Communicate5"));
    setWindowTitle(QStringLiteral("Instrument Error!"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QVBoxLayout;
    label1_ = new QLabel(QStringLiteral("Error Text. "), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setWordWrap(true);
    label1_->setMinimumHeight(60);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->addWidget(label1_, 1);
    layout->addLayout(IconBeside(this, QStyle::SP_MessageBoxWarning, text), 1);
    auto* support = new QLabel(QString::fromLatin1(kSupportLine), this);
    support->setObjectName(QStringLiteral("Label6"));
    support->setAlignment(Qt::AlignCenter);
    layout->addWidget(support);
    ok_ = DefaultButton(QStringLiteral("OK"), QStringLiteral("OKButton"), QStyle::SP_DialogOkButton, this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// The dialog is reused, so the text is rebuilt from the current InstrumentErrors at each show,
// replacing the constructor's filler. RestoreDefaults is set by the showing itself, so the request
// stands however the dialog is closed.
void TCommunicate5::showEvent(QShowEvent* event) {
    config_.RestoreDefaults = 1;
    label1_->setText(QString::fromStdString(app::InstrumentErrorLabel(config_.InstrumentErrors)));
    QDialog::showEvent(event);
}

TWarning1::TWarning1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Warning1"));
    setWindowTitle(QStringLiteral("Exit Display Screen Warning!"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QVBoxLayout;
    auto* label = new QLabel(
        QStringLiteral(
            "Are you sure you wish to leave the display screens? All data values will be cleared."),
        this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    text->addWidget(label);
    layout->addLayout(IconBeside(this, QStyle::SP_MessageBoxWarning, text));
    back_ = DefaultButton(QStringLiteral("Back"), QStringLiteral("BitBtn2"), QStyle::SP_ArrowBack, this);
    next_ = DefaultButton(QStringLiteral("Next"), QStringLiteral("BitBtn1"), QStyle::SP_ArrowForward, this);
    next_->setDefault(true);
    // QDialog treats Esc as reject, so it counts as Back here.
    connect(next_, &QPushButton::clicked, this, &QDialog::accept);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

} // namespace halvane::gui
