/*
 * Shows the link's traffic in a read-only text view, one formatted line per entry. The constructor
 * registers a listener with the link and starts a timer that asks the link to flush idle text;
 * entries reach the view through Append and LineFor. Showing the window rebuilds the view from the
 * link's notes.
 */
#include "halvane/comms_monitor.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace halvane::gui {

TCommsMonitor::TCommsMonitor(app::MonitoredLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    setObjectName(QStringLiteral("CommsMonitor"));
    setWindowTitle(QStringLiteral("Communications Monitor"));
    auto* layout = new QVBoxLayout(this);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("MonitorView"));
    view_->setReadOnly(true);
    view_->setMaximumBlockCount(5000);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(view_);
    auto* buttons = new QHBoxLayout;
    pause_ = new QPushButton(QStringLiteral("Pause"), this);
    pause_->setObjectName(QStringLiteral("PauseButton"));
    pause_->setCheckable(true);
    connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
        pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    });
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    connect(clear, &QPushButton::clicked, view_, &QPlainTextEdit::clear);
    buttons->addWidget(pause_);
    buttons->addWidget(clear);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setContentsMargins(4, 2, 4, 2);
    setMinimumHeight(120);
    idle_.setInterval(250);
    // Runs while the window is hidden or paused too; only the listener looks at those states.
    connect(&idle_, &QTimer::timeout, this, [this] { link_.FlushIdle(200); });
    idle_.start();
    // Entries arriving during a pause are not queued here: Resume goes on with the next one, and
    // only a reload in showEvent can bring in the others.
    link_.SetListener([this](const app::LineTraffic& traffic) {
        if (isVisible() && !Paused()) {
            Append(traffic);
        }
    });
}

TCommsMonitor::~TCommsMonitor() {
    // The listener captures this object, so it must be gone before the view and button are. The
    // link has to outlive the window.
    link_.SetListener({});
}

bool TCommsMonitor::Paused() const {
    return pause_->isChecked();
}

QString TCommsMonitor::LineFor(const app::LineTraffic& traffic) {
    const char* direction = traffic.Direction == app::LineDirection::Sent       ? "PC  >"
                            : traffic.Direction == app::LineDirection::Received ? "   < "
                                                                                : "  -- ";
    // 12345 ms becomes "12.345" padded to ten characters. Direction and text are filled in
    // together, so a "%2" within the traffic stays as it is.
    return QStringLiteral("%1 s  %2 %3")
        .arg(static_cast<double>(traffic.Ms) / 1000.0, 10, 'f', 3)
        .arg(QLatin1String(direction), QString::fromStdString(traffic.Text));
}

void TCommsMonitor::Append(const app::LineTraffic& traffic) {
    view_->appendPlainText(LineFor(traffic));
}

// What happened while the window was closed is shown when it opens.
void TCommsMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without clearing, lines from an earlier showing would appear twice. The reload ignores the
    // pause.
    view_->clear();
    for (const app::LineTraffic& traffic : link_.Notes()) {
        Append(traffic);
    }
}

} // namespace halvane::gui
