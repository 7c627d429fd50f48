/*
 * Pushes one Qt override cursor per busy request and pops one per release, with depth_ counting
 * this object's own pushes.
 */
#include "halvane/busy_cursor.h"

#include <QApplication>

namespace halvane::gui {

BusyCursor::~BusyCursor() {
    while (depth_ > 0) {
        Set(false);
    }
}

void BusyCursor::Set(bool busy) {
    if (busy) {
        ++depth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (depth_ > 0) {
        --depth_;
        QApplication::restoreOverrideCursor();
    }
}

} // namespace halvane::gui
