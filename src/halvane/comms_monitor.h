#pragma once
// The communications monitor: what the PC sent and what came back on the serial line,
// line by line with times, direction and readable control characters, and a pause
// button. The main window docks it at its bottom (not a child window, so user displays
// never store it); closed by default.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/link_monitor.h"

namespace halvane::gui {

class TCommsMonitor final : public QWidget {
public:
    TCommsMonitor(app::MonitoredLink& link, QWidget* parent);
    ~TCommsMonitor() override;
    QPlainTextEdit* View() const { return view_; }
    bool Paused() const;

    static QString LineFor(const app::LineTraffic& traffic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Append(const app::LineTraffic& traffic);

    app::MonitoredLink& link_;
    QPlainTextEdit* view_;
    QPushButton* pause_;
    // A line left unfinished (a prompt, a reply cut short) is shown once the line is quiet.
    QTimer idle_;
};

} // namespace halvane::gui
