#pragma once
// A window's menu action by its object name; a test that cannot find it cannot go on.

#include <QAction>
#include <QObject>
#include <QtGlobal>

namespace halvane::test {

inline QAction* NamedAction(const QObject& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) {
        qFatal("no action %s", name);
    }
    return action;
}

} // namespace halvane::test
