#pragma once
// What the five display windows share: the screen number, the right-click menu with its
// thirty channel entries in "Sensor List 1" to "Sensor List 3", the channel mask kept in
// the main window's table, and the colour and font a user display stores.

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QMenu>

#include <array>
#include <cstdint>

#include "app/display_opening.h"
#include "halvane/display_window.h"
#include "halvane/displays/display_context.h"

namespace halvane::gui {

inline constexpr const char* kViewHint = "Right Click for sensor list.";

class DisplayWindowBase : public DisplayWindow {
public:
    app::DisplayKind Kind() const override { return kind_; }
    void DataUpdate() final {
        TakeSample();
        ShowTaken();
    }
    void TakeSample() override = 0;
    void ShowTaken() override = 0;
    app::DisplayRestoreBuffer StoredValues() const override;

    int ScreenNumber() const { return screenNumber_; }
    // The window's entry of WindowChannelMasks.
    std::uint32_t ChannelMask() const;
    QMenu* PopupMenu() const { return popup_; }
    // "Sensor List 1" .. "Sensor List 3" (index 0 .. 2).
    QMenu* SensorList(int index) const { return sensorLists_.at(static_cast<std::size_t>(index)); }
    QAction* ChannelAction(int slot) const { return actions_.at(static_cast<std::size_t>(slot)); }
    // Runs a channel's action as the operator's choice from the menu does; a slot
    // without a channel does nothing.
    void ChooseChannel(int slot);

    // Colour and font of simple, scroll and last-data windows ("Select &Color..." and
    // "Select &Font..." accepted).
    virtual void ApplyColour(const QColor& colour);
    virtual void ApplyFont(const QFont& font);
    QColor ViewColour() const { return colour_; }
    QFont ViewFont() const { return viewFont_; }

    // A banner over the top of the window with the notice, and the values greyed out,
    // while they are not current.
    void ShowStale(const QString& notice) override;
    // The banner's text; empty while the values are current.
    QString StaleNotice() const;

protected:
    DisplayWindowBase(const DisplayContext& context, app::DisplayKind kind, QWidget* parent);

    // The opening steps that follow the colour and font: the screen number, the channel
    // entries for the defined channels, and the replay of the mask to apply.
    void OpenWith(QWidget* view);
    // After an action changed the window's mask.
    virtual void ChannelActionRun(int slot) = 0;
    // "Background"/"Font" or "Chart" items below the sensor lists.
    virtual void AddViewMenus(QMenu& popup) = 0;
    void AddColourAndFontMenus(QMenu& popup);

    // The colour and font the window starts with: the restore buffer's unless opened from
    // the menu (then the given defaults).
    void TakeColourAndFont(const QColor& menuColour, const QFont& menuFont);

    // Lets the user interface process pending messages, as every update ends.
    static void LetMessagesRun();
    void resizeEvent(QResizeEvent* event) override;

    const DisplayContext& Context() const { return context_; }
    bool ChannelChosen(int slot) const { return dataNumberArray_[static_cast<std::size_t>(slot)] == slot; }

    QColor colour_ = Qt::white;
    QFont viewFont_;
    int fontCharSet_ = 1;
    QColor fontColour_ = Qt::black;

private:
    void RunChannelAction(int slot);

    void PlaceStaleBanner();

    DisplayContext context_;
    app::DisplayKind kind_;
    QWidget* view_ = nullptr;
    QLabel* staleBanner_ = nullptr;
    bool greyedTable_ = false;
    QPalette tablePalette_; // a table's own, while its text is greyed
    int screenNumber_ = 0;
    QMenu* popup_ = nullptr;
    std::array<QMenu*, 3> sensorLists_{};
    std::array<QAction*, app::kChannelSlots> actions_{};
    // Entry k is k when slot k is chosen, 30 when not.
    std::array<int, app::kChannelSlots> dataNumberArray_{};
};

} // namespace halvane::gui
