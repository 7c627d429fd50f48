/*
 * Gives a display window its popup menu, its choice of channels, its colour and font, and the
 * banner that marks old values. The constructor makes a hidden action for each channel slot;
 * OpenWith later reveals those the store has and replays a saved mask by triggering them. A
 * replayed choice and a user's click therefore take the same path through RunChannelAction, which
 * updates the mask shared in the main window's state before the subclass reacts. StoredValues
 * gathers the result for saving.
 */
#include "halvane/displays/display_window_base.h"

#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGraphicsOpacityEffect>
#include <QLayout>

#include "halvane/displays/display_style.h"

namespace halvane::gui {

DisplayWindowBase::DisplayWindowBase(const DisplayContext& context, app::DisplayKind kind, QWidget* parent)
    : DisplayWindow(parent), context_(context), kind_(kind) {
    dataNumberArray_.fill(app::kNoChannel);
    popup_ = new QMenu(this);
    // Only the simple display groups its actions, so checking one channel there unchecks the one
    // before; the other kinds can have several checked.
    QActionGroup* exclusive = nullptr;
    if (kind_ == app::DisplayKind::Simple) {
        exclusive = new QActionGroup(this);
        exclusive->setExclusive(true);
    }
    for (int list = 0; list < 3; ++list) {
        sensorLists_[static_cast<std::size_t>(list)] =
            popup_->addMenu(QStringLiteral("Sensor List %1").arg(list + 1));
    }
    for (int slot = 0; slot < app::kChannelSlots; ++slot) {
        auto* action = new QAction(QStringLiteral("Action%1").arg(slot + 1), this);
        action->setObjectName(QStringLiteral("Action%1").arg(slot + 1));
        action->setCheckable(true);
        action->setVisible(false);
        action->setEnabled(false);
        if (exclusive != nullptr) {
            exclusive->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, slot] { RunChannelAction(slot); });
        // Ten slots go to each list: slot 12, named Action13, lands in Sensor List 2.
        sensorLists_[static_cast<std::size_t>(slot / 10)]->addAction(action);
        actions_[static_cast<std::size_t>(slot)] = action;
    }
}

// A window opened from the menu takes the caller's colour and font and leaves the character set
// and font colour as they were; otherwise all four come from the restore buffer.
void DisplayWindowBase::TakeColourAndFont(const QColor& menuColour, const QFont& menuFont) {
    const app::DisplayRestoreBuffer& stored = context_.State.RestoreBuffer;
    if (context_.State.OpenedFromMenu != 0) {
        colour_ = menuColour;
        viewFont_ = menuFont;
        return;
    }
    colour_ = ColorFromWindows(stored.Color);
    viewFont_ = FontFromStored(stored);
    fontCharSet_ = stored.FontCharSet;
    fontColour_ = ColorFromWindows(stored.FontColor);
}

// Call this once, with a non-null view, when the subclass is ready for its hooks: AddViewMenus
// runs here, and the replay at the end calls ChannelActionRun for each slot it triggers. A second
// call would add the menus again and take another screen number.
void DisplayWindowBase::OpenWith(QWidget* view) {
    view_ = view;
    AddViewMenus(*popup_);
    view->setToolTip(QString::fromLatin1(kViewHint));
    view->setStatusTip(QString::fromLatin1(kViewHint));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        // Scroll areas report the position within their viewport.
        const auto* area = qobject_cast<const QAbstractScrollArea*>(view);
        const QWidget* from = area != nullptr ? area->viewport() : view;
        popup_->popup(from->mapToGlobal(pos));
    });
    // The same menu from the keyboard: the context-menu key or Shift+F10 while the window
    // has the focus.
    if (view->focusPolicy() == Qt::NoFocus) {
        view->setFocusPolicy(Qt::StrongFocus);
    }
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("MenuKeyAction"));
    menuKey->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    // Limits the shortcut to focus inside this window, so several open displays do not compete for
    // the same keys.
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this, view] {
        // There is no mouse position to use here, so the menu opens a quarter of the way into the
        // view. The call returns at once, which lets the loop below highlight an entry while the
        // menu is open.
        popup_->popup(view->mapToGlobal(QPoint(view->width() / 4, view->height() / 4)));
        for (QAction* action : popup_->actions()) {
            if (action->isVisible() && action->isEnabled()) {
                popup_->setActiveAction(action); // arrows and Return work at once
                break;
            }
        }
    });

    // Must come before the replay, because RunChannelAction ignores a window that has no screen
    // number.
    screenNumber_ = app::TakeScreenNumber(context_.State);

    const int count = context_.Store.ChannelCount();
    const std::array<bool, 3> shown = app::SensorListsShown(count);
    for (int list = 0; list < 3; ++list) {
        sensorLists_[static_cast<std::size_t>(list)]->menuAction()->setVisible(
            shown[static_cast<std::size_t>(list)]);
    }
    // Slots beyond the store's channels stay hidden and disabled, and ChooseChannel passes over
    // disabled ones.
    for (int slot = 0; slot < count && slot < app::kChannelSlots; ++slot) {
        QAction* action = actions_[static_cast<std::size_t>(slot)];
        action->setText(QString::fromStdString(
            app::ChannelActionCaption(context_.Store.ChannelName(slot), context_.Store.ChannelUnit(slot))));
        action->setVisible(true);
        action->setEnabled(true);
    }

    // This is a local copy, so the changes RunChannelAction makes to the shared masks do not
    // disturb the replay.
    const std::uint32_t mask =
        app::MaskToReplay(context_.State, kind_, context_.Config.CompactFamily == InstrumentFamily::Vesk,
                          static_cast<std::uint32_t>(context_.Config.CompactDisplayMask));
    for (int slot : app::SlotsToChoose(mask, count)) {
        ChooseChannel(slot);
    }
}

// Screen numbers start at 1 and masks at index 0. For screen number 0 the index wraps to a huge
// value, so the sign test has to come first; a window without an entry yet reads as no channels.
std::uint32_t DisplayWindowBase::ChannelMask() const {
    const auto& masks = context_.State.WindowChannelMasks;
    const auto index = static_cast<std::size_t>(screenNumber_ - 1);
    return screenNumber_ > 0 && index < masks.size() ? masks[index] : 0U;
}

void DisplayWindowBase::ChooseChannel(int slot) {
    if (slot < 0 || slot >= app::kChannelSlots) {
        return;
    }
    QAction* action = actions_[static_cast<std::size_t>(slot)];
    if (action->isEnabled()) {
        action->trigger();
    }
}

// Brings the shared mask, the slot array and the subclass up to date, in that order, so
// ChannelActionRun finds the first two already changed.
void DisplayWindowBase::RunChannelAction(int slot) {
    auto& masks = context_.State.WindowChannelMasks;
    const auto index = static_cast<std::size_t>(screenNumber_ - 1);
    if (screenNumber_ <= 0) {
        return;
    }
    if (masks.size() <= index) {
        masks.resize(index + 1, 0);
    }
    masks[index] = app::MaskAfterChannelAction(kind_, masks[index], slot);
    // The simple display keeps one channel at a time, so the earlier slot must be emptied before
    // the new one is entered.
    if (kind_ == app::DisplayKind::Simple) {
        dataNumberArray_.fill(app::kNoChannel);
    }
    // The new mask decides, not the action's check mark: with mask binary 100, slot 2 stores 2 and
    // slot 1 would store kNoChannel.
    dataNumberArray_[static_cast<std::size_t>(slot)] =
        ((masks[index] >> slot) & 1U) != 0 ? slot : app::kNoChannel;
    ChannelActionRun(slot);
}

void DisplayWindowBase::AddColourAndFontMenus(QMenu& popup) {
    QMenu* background = popup.addMenu(QStringLiteral("Background"));
    QAction* colour = background->addAction(QStringLiteral("Select &Color..."));
    colour->setObjectName(QStringLiteral("ColorSelect1"));
    colour->setStatusTip(QStringLiteral("Color Select"));
    connect(colour, &QAction::triggered, this, [this] {
        const QColor chosen = QColorDialog::getColor(colour_, this);
        // Cancelling the dialog returns an invalid colour, which leaves the present one in place.
        if (chosen.isValid()) {
            ApplyColour(chosen);
        }
    });
    QMenu* font = popup.addMenu(QStringLiteral("Font"));
    QAction* fontEdit = font->addAction(QStringLiteral("Select &Font..."));
    fontEdit->setObjectName(QStringLiteral("FontEdit1"));
    fontEdit->setStatusTip(QStringLiteral("Font Select"));
    connect(fontEdit, &QAction::triggered, this, [this] {
        // The dialog starts from the font the window shows, at its size.
        bool accepted = false;
        const QFont chosen = QFontDialog::getFont(&accepted, viewFont_, this);
        if (accepted) {
            ApplyFont(chosen);
        }
    });
}

void DisplayWindowBase::ApplyColour(const QColor& colour) {
    colour_ = colour;
}

void DisplayWindowBase::ApplyFont(const QFont& font) {
    viewFont_ = font;
}

app::DisplayRestoreBuffer DisplayWindowBase::StoredValues() const {
    app::DisplayRestoreBuffer stored;
    stored.ChannelMask = ChannelMask();
    if (app::HasOwnColourAndFont(kind_)) {
        stored.Color = WindowsFromColor(colour_);
        StoreFont(viewFont_, stored);
        stored.FontCharSet = fontCharSet_;
        stored.FontColor = WindowsFromColor(fontColour_);
    } else {
        // Charts store no colour of their own and the main window's font.
        stored.Color = 0;
        StoreFont(font(), stored);
        stored.FontColor = 0;
    }
    return stored;
}

// Handlers for pending events, this window's own included, can run before this returns, so callers
// should not assume their state is unchanged afterwards.
void DisplayWindowBase::LetMessagesRun() {
    QCoreApplication::processEvents();
}

// An empty notice undoes everything a notice did: banner, fading or grey text, and the top margin.
// Repeated notices only replace the text.
void DisplayWindowBase::ShowStale(const QString& notice) {
    if (notice.isEmpty()) {
        if (staleBanner_ != nullptr) {
            staleBanner_->hide();
            // The empty text tells PlaceStaleBanner to do nothing, so a later resize does not push
            // the view down again.
            staleBanner_->clear();
        }
        if (view_ != nullptr) {
            // Removing the effect also deletes it, so the next notice makes a new one.
            view_->setGraphicsEffect(nullptr);
            if (greyedTable_) {
                view_->setPalette(tablePalette_);
                greyedTable_ = false;
            }
        }
        if (layout() != nullptr) {
            layout()->setContentsMargins(0, 0, 0, 0);
        }
        return;
    }
    if (staleBanner_ == nullptr) {
        staleBanner_ = new QLabel(this);
        staleBanner_->setObjectName(QStringLiteral("StaleNotice"));
        staleBanner_->setAlignment(Qt::AlignCenter);
        staleBanner_->setStyleSheet(
            QStringLiteral("QLabel { background: #ffd866; color: #3a2a00; font-weight: bold; "
                           "padding: 2px; border-bottom: 1px solid #b38f00; }"));
        staleBanner_->setAttribute(Qt::WA_TransparentForMouseEvents); // the menu stays reachable
    }
    staleBanner_->setText(notice);
    staleBanner_->setToolTip(QStringLiteral("The values shown are not current"));
    if (qobject_cast<QAbstractScrollArea*>(view_) != nullptr) {
        // Tables draw their cells through a viewport that an opacity effect does not
        // repaint well: their text turns grey instead.
        if (!greyedTable_) {
            // Saved only on the change to grey; saving again at a second notice would keep the
            // grey palette as the one to restore.
            tablePalette_ = view_->palette();
            QPalette grey = tablePalette_;
            grey.setColor(QPalette::Text, QColor(150, 150, 150));
            view_->setPalette(grey);
            greyedTable_ = true;
        }
    } else if (view_ != nullptr && view_->graphicsEffect() == nullptr) {
        auto* faded = new QGraphicsOpacityEffect(view_);
        faded->setOpacity(0.4);
        view_->setGraphicsEffect(faded);
    }
    PlaceStaleBanner();
    staleBanner_->show();
    staleBanner_->raise();
}

QString DisplayWindowBase::StaleNotice() const {
    // Tests isHidden rather than isVisible, so a notice set before the window itself is on screen
    // still counts.
    return staleBanner_ != nullptr && !staleBanner_->isHidden() ? staleBanner_->text() : QString();
}

void DisplayWindowBase::PlaceStaleBanner() {
    if (staleBanner_ == nullptr || staleBanner_->text().isEmpty()) {
        return;
    }
    const int height = staleBanner_->sizeHint().height();
    staleBanner_->setGeometry(0, 0, width(), height);
    // The view moves down below the banner, so a table's header row stays in sight.
    if (layout() != nullptr) {
        layout()->setContentsMargins(0, height, 0, 0);
    }
}

// The banner lies outside the layout, so its width has to follow the window's by hand.
void DisplayWindowBase::resizeEvent(QResizeEvent* event) {
    DisplayWindow::resizeEvent(event);
    PlaceStaleBanner();
}

} // namespace halvane::gui
