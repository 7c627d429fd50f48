#pragma once
// The first display window of one kind among the main window's children.

#include <QMdiArea>
#include <QMdiSubWindow>

namespace halvane::test {

template <typename Window> Window* FindDisplay(QMdiArea* area) {
    for (QMdiSubWindow* child : area->subWindowList()) {
        if (auto* window = dynamic_cast<Window*>(child->widget())) {
            return window;
        }
    }
    return nullptr;
}

} // namespace halvane::test
