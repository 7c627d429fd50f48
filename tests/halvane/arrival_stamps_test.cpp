// A modal message box opened while a sample is being shown must not squeeze the times of
// the samples that arrive meanwhile: the serial port stamps each line as its bytes arrive,
// before anything can hold them up. The instrument is played by the test on a
// pseudo-terminal; its clock moves half a second per line.
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include "app/instrument_operations.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_serial_link.h"
#include "pty_pair.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

using namespace halvane;

namespace {

// The first sample opens a message box, as a window that warns the operator would; the
// box stays open until the test closes it.
class MessageBoxOnFirstSample final : public SampleSink {
public:
    void OnSample(const ChannelStore&) override {
        if (shown_) {
            return;
        }
        shown_ = true;
        box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Halvane"),
                              QStringLiteral("Check the instrument's cable."));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->exec();
        box = nullptr;
    }
    QMessageBox* box = nullptr;

private:
    bool shown_ = false;
};

} // namespace

class ArrivalStampsTest : public QObject {
    Q_OBJECT

private slots:
    void samplesKeepTheirArrivalTimesWhileAMessageBoxIsOpen() {
        test::TempFolder home;
        test::PtyPair pty;
        const DateTime start = EncodeDateTime({2024, 3, 15, 10, 0, 0, 0});
        const DateTime halfSecond = 0.5 / 86400.0;
        FixedClock clock(start);
        QtEventPump pump;
        QtSerialLink link(pty.Path(), &clock);
        test::RecordingUi ui;
        app::ProgramState state;
        TInstrumentConfig& config = state.Instrument.Config;
        config.CompactFamily = InstrumentFamily::Vesk;
        config.SamplingMode = "CONT";
        config.SampleRate = "2";
        config.BaudRate = 115200;
        state.Instrument.Store.Empty(EncodeDate(2024, 3, 15), 0);
        state.Instrument.Store.DefineChannel("PRESSURE", "dBar", 11);
        state.Instrument.Store.DefineChannel("TEMPERATURE", "C", 14);
        app::InstrumentOperations ops(state, {link, pump, pump, clock, ui}, ProgramFolders{home.Path()});

        // The instrument answers every interrupt with "ERROR".
        QSocketNotifier listener(pty.Master(), QSocketNotifier::Read);
        connect(&listener, &QSocketNotifier::activated, this, [&] {
            if (pty.ReadAvailable().find('#') != std::string::npos) {
                pty.Write("ERROR\r\n");
            }
        });
        const app::RunStartOutcome run = ops.Run().StartRun(app::DataUse::Displayed, {});
        QVERIFY(run.Ok());
        const std::filesystem::path recorded = home.Path() / "run.000";
        QVERIFY(ops.Run().StartRecording(recorded).FileCreated);

        MessageBoxOnFirstSample warning;
        ops.Chain().FanOut().AddDisplay(&warning);
        // The first line opens the box; six more follow, half a second apart by the
        // instrument's clock, while it is open; then the operator closes it.
        int sent = 0;
        QTimer player;
        connect(&player, &QTimer::timeout, this, [&] {
            if (sent == 7) {
                if (warning.box != nullptr) {
                    warning.box->close();
                    player.stop();
                }
                return;
            }
            if (sent > 0 && warning.box == nullptr) {
                return; // the box is not up yet
            }
            clock.Set(start + sent * halfSecond);
            pty.Write(QStringLiteral("%1\t20.%2\r\n").arg(10 + sent).arg(sent).toStdString());
            ++sent;
        });
        player.start(250);
        const ChannelStore& store = state.Instrument.Store;
        QTRY_COMPARE_WITH_TIMEOUT(store.SampleCount(), 7, 20000);
        QCOMPARE(sent, 7);

        for (int row = 0; row < 7; ++row) {
            const double offsetMs = (store.SampleTime(row) - start) * 86400000.0;
            QVERIFY2(
                std::abs(offsetMs - row * 500.0) < 1.0,
                qPrintable(QStringLiteral("sample %1 stamped %2 ms after the first").arg(row).arg(offsetMs)));
            QCOMPARE(store.Value(0, row), QStringLiteral("%1.000").arg(10 + row).toStdString());
        }
        ops.Run().StopRecording();
        ops.Halt();

        // The recording carries the same times (one line per sample, 10:00:00 to 10:00:03).
        QFile file(QString::fromStdString(recorded.string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 7);
        QVERIFY2(lines.last().startsWith(QStringLiteral("15/03/2024 10:00:03\t")), qPrintable(lines.last()));
        QVERIFY2(lines.at(lines.size() - 7).startsWith(QStringLiteral("15/03/2024 10:00:00\t")),
                 qPrintable(lines.at(lines.size() - 7)));
    }
};

QTEST_MAIN(ArrivalStampsTest)
#include "arrival_stamps_test.moc"
