#pragma once
// The factories the main window registers, one per display kind.

#include <memory>

#include "halvane/display_window.h"
#include "halvane/displays/display_context.h"

namespace halvane::gui {

// Every window made by these factories reads the context's store, configuration and state,
// which must outlive the factories. Without a scale dialog in the context the factories
// share one of their own.
DisplayFactories MakeDisplayFactories(DisplayContext context);

// One window of a kind, as a factory makes it (for tests and benchmarks).
DisplayWindow* MakeDisplayWindow(app::DisplayKind kind, const DisplayContext& context,
                                 QWidget* parent = nullptr);

} // namespace halvane::gui
