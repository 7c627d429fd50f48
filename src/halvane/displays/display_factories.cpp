/*
 * Ties each display kind to the window class that shows it, and wraps that choice in one callable
 * per kind. The callables carry their own copy of the context, so a window is built only when its
 * callable runs. They share one scale dialog, either the caller's or one made here.
 */
#include "halvane/displays/display_factories.h"

#include "halvane/displays/chart_scale_dialog.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/profile_display.h"
#include "halvane/displays/scroll_display.h"
#include "halvane/displays/simple_display.h"

namespace halvane::gui {

DisplayWindow* MakeDisplayWindow(app::DisplayKind kind, const DisplayContext& context, QWidget* parent) {
    switch (kind) {
    case app::DisplayKind::Simple:
        return new TMDIFont(context, parent);
    case app::DisplayKind::Scroll:
        return new TMDIScroll(context, parent);
    case app::DisplayKind::LastData:
        return new TMDILast(context, parent);
    case app::DisplayKind::Graph:
        return new TMDIGraph(context, parent);
    case app::DisplayKind::Profile:
        return new TMDIBathyGraph(context, parent);
    }
    return nullptr;
}

DisplayFactories MakeDisplayFactories(DisplayContext context) {
    std::shared_ptr<TChartScaleDlg> ownDialog;
    if (context.ScaleDialog == nullptr) {
        ownDialog = std::make_shared<TChartScaleDlg>();
        context.ScaleDialog = ownDialog.get();
    }
    DisplayFactories factories;
    for (app::DisplayKind kind :
         {app::DisplayKind::Simple, app::DisplayKind::Scroll, app::DisplayKind::LastData,
          app::DisplayKind::Graph, app::DisplayKind::Profile}) {
        // The context holds only a raw pointer to the dialog; capturing ownDialog as well keeps
        // that dialog alive while a copy of a factory remains.
        factories[kind] = [kind, context, ownDialog](TMainForm&) { return MakeDisplayWindow(kind, context); };
    }
    return factories;
}

} // namespace halvane::gui
