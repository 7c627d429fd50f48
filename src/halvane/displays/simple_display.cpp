/*
 * Keeps one label in step with the newest stored value of the chosen channel. Choosing a channel
 * sets dataNumber_; a later TakeSample only marks the label as out of date, and ShowTaken reads
 * the store and clears the mark, so several samples between two showings cost one text change.
 * Colour and font changes go to the base class first and are then copied to the label.
 */
#include "halvane/displays/simple_display.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace halvane::gui {

namespace {

QFont LargeArial() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(64);
    return font;
}

} // namespace

TMDIFont::TMDIFont(const DisplayContext& context, QWidget* parent)
    : DisplayWindowBase(context, app::DisplayKind::Simple, parent) {
    setWindowTitle(QString());
    label_ = new ReadingView(QStringLiteral("-0000.000"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);

    TakeColourAndFont(QApplication::palette().color(QPalette::Button), LargeArial());
    ShowColourAndFont();
    OpenWith(label_);
}

void TMDIFont::ShowColourAndFont() {
    QPalette palette = label_->palette();
    palette.setColor(QPalette::Window, colour_);
    palette.setColor(QPalette::WindowText, fontColour_);
    label_->setPalette(palette);
    label_->setFont(viewFont_);
}

void TMDIFont::ChannelActionRun(int slot) {
    setWindowTitle(ChannelAction(slot)->text());
    dataNumber_ = slot;
    if (app::ShowsNewestOnChoice(Kind(), Context().State, Context().Store.SampleCount())) {
        DataUpdate();
    }
}

void TMDIFont::TakeSample() {
    // Until a channel is chosen dataNumber_ equals kNoChannel, so the test is false and ShowTaken
    // leaves the label alone.
    unshown_ = dataNumber_ < app::kNoChannel;
}

// The label shows the newest value however many samples came since it was last shown.
void TMDIFont::ShowTaken() {
    if (!unshown_) {
        return;
    }
    unshown_ = false;
    const ChannelStore& store = Context().Store;
    const int newest = store.SampleCount() - 1;
    // An empty store gives newest = -1; that, or a channel number the store does not have, shows a
    // zero reading.
    if (newest < 0 || dataNumber_ >= store.ChannelCount()) {
        label_->setText(QStringLiteral("0.000"));
    } else {
        label_->setText(QString::fromStdString(store.Value(dataNumber_, newest)));
    }
}

void TMDIFont::ApplyColour(const QColor& colour) {
    DisplayWindowBase::ApplyColour(colour);
    ShowColourAndFont();
}

void TMDIFont::ApplyFont(const QFont& font) {
    DisplayWindowBase::ApplyFont(font);
    ShowColourAndFont();
    LetMessagesRun();
}

} // namespace halvane::gui
