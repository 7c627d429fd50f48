// The calculator window driven headless: real widgets, the message box replaced by a
// recorder so nothing blocks.
#include "brinewise/about_box.h"
#include "brinewise/locale_numbers.h"
#include "brinewise/main_form.h"
#include "seawater/seawater.h"

#include <QAction>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace brinewise;

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// every run starts with a new form in its default state. A test finds widgets by object name,
// types into them, clicks the button and reads the panels back as text.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TMainForm> form_;
    // Collects what the form would have shown in its message box; a test that expects success
    // checks that it is empty.
    QStringList errors_;

    // Looks the widget up by object name and type. A missing one ends the whole run, since QVERIFY
    // returns without a value and cannot be used in a function that has to return a pointer.
    template <typename T> T* child(const char* name) const {
        T* widget = form_->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no child %s", name);
        }
        return widget;
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QString panel(const char* name) const { return child<QLabel>(name)->text(); }
    // The order is relied on by index in the tests: 0 density anomaly, 1 salinity or conductivity,
    // 2 sound speed, 3 depth.
    QStringList allPanels() const {
        return {panel("DensityAnomalyPanel"), panel("SalinityPanel"), panel("SoundSpeedPanel"),
                panel("DepthPanel")};
    }
    // Fills in the entries without calculating. The first value goes into the same edit for both
    // input kinds, so the kind decides whether it means conductivity or salinity. Scale 0 is
    // IPTS-90 and 1 is IPTS-68. The numbers are typed as text and must suit the current locale.
    void enter(const char* kind, const char* first, const char* pressure, const char* temperature,
               const char* latitude, int scale = 0) {
        child<QComboBox>("InputKindComboBox")->setCurrentText(QString::fromLatin1(kind));
        child<QComboBox>("TemperatureScaleComboBox")->setCurrentIndex(scale);
        edit("ConductivityEdit")->setText(QString::fromLatin1(first));
        edit("PressureEdit")->setText(QString::fromLatin1(pressure));
        edit("TemperatureEdit")->setText(QString::fromLatin1(temperature));
        edit("LatitudeEdit")->setText(QString::fromLatin1(latitude));
    }
    // Goes through the button, so the signal connection is tested along with the calculation.
    void calculate() { QTest::mouseClick(child<QPushButton>("CalculateButton"), Qt::LeftButton); }
    void makeForm() {
        form_ = std::make_unique<TMainForm>();
        // The recorder has to be in place before the first calculation, since a real message box
        // would wait for a click that never comes.
        form_->setErrorReporter([this](const QString& message) { errors_ << message; });
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

private slots:
    void init() {
        // The locale is set before the form is built because the form writes its default entries
        // in it. The literals in most tests, such as 42.914, need a decimal point.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        errors_.clear();
        makeForm();
    }
    void cleanup() {
        // The form goes first, so no widget outlives the locale it was made under.
        form_.reset();
        QLocale::setDefault(QLocale::c());
    }

    void showsCaptionsItemsAndDefaults() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Brinewise"));
        const QStringList formulas = {"Chen & Millero 1977",    "Del Grosso 1974",
                                      "McKenzie 1981",          "Medwin 1975",
                                      "Wilson (Full) Oct 1960", "Wilson (Simple) Oct 1960"};
        // Reads the texts in display order, so the comparisons below fix the order of the items as
        // well as their wording. Other tests select items by index and depend on it.
        const auto items = [](QComboBox* combo) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
            return texts;
        };
        QCOMPARE(items(child<QComboBox>("FormulaComboBox")), formulas);
        QCOMPARE(items(child<QComboBox>("InputKindComboBox")), QStringList({"Conductivity", "Salinity"}));
        QCOMPARE(items(child<QComboBox>("TemperatureScaleComboBox")),
                 QStringList({"Temperature IPTS-90", "Temperature IPTS-68"}));
        for (const char* combo : {"FormulaComboBox", "InputKindComboBox", "TemperatureScaleComboBox"}) {
            QCOMPARE(child<QComboBox>(combo)->currentIndex(), 0);
        }
        // The form hands out the formula as the text of the selected item.
        QCOMPARE(form_->soundVelocityFormula(), std::string("Chen & Millero 1977"));

        QCOMPARE(edit("ConductivityEdit")->text(), QStringLiteral("42.914"));
        for (const char* name : {"PressureEdit", "TemperatureEdit", "LatitudeEdit"}) {
            QCOMPARE(edit(name)->text(), QStringLiteral("0"));
        }
        const std::pair<const char*, const char*> captions[] = {
            {"FormulaLabel", "Select Speed of Sound Formula"},
            {"InputKindLabel", "Select Conductivity or Salinity"},
            {"TemperatureScaleLabel", "Select Temperature Scale"},
            {"EnterValuesHeading", "Enter Values"},
            {"ConductivityUnit", "mS/cm"},
            {"PressureCaption", "Pressure"},
            {"PressureUnit", "dBar"},
            {"TemperatureUnit", "deg. C"},
            {"LatitudeCaption", "Latitude"},
            {"LatitudeUnit", "degrees"},
            {"DensityAnomalyHeading", "Density Anomaly [kg/m3]"},
            {"SalinityHeading", "Salinity [PSU]"},
            {"SoundSpeedHeading", "Sound Speed [m/s]"},
            {"DepthHeading", "UNESCO Standard Depth [m]"},
        };
        // The object names are part of the check: a renamed label stops the run in child() instead
        // of failing a comparison.
        for (const auto& [name, text] : captions) {
            QCOMPARE(child<QLabel>(name)->text(), QString::fromLatin1(text));
        }
        QCOMPARE(child<QPushButton>("CalculateButton")->text(), QStringLiteral("Calculate"));
        QCOMPARE(child<QLabel>("StatusPanel0")->width(), 210);
        QCOMPARE(child<QLabel>("StatusPanel1")->width(), 210);
        QCOMPARE(child<QLabel>("StatusPanel2")->width(), 50);

        const QList<QAction*> menus = form_->menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0]->text(), QStringLiteral("Help"));
        QCOMPARE(menus[0]->menu()->actions().size(), 1);
        QCOMPARE(menus[0]->menu()->actions()[0]->text(), QStringLiteral("About"));
    }

    // Each hint is the widget's tool tip, shown in the first status panel while the mouse is over
    // the widget and removed when it leaves.
    void showsTheHintUnderTheMouseInStatusPanelZero() {
        const std::pair<const char*, const char*> hints[] = {
            {"FormulaComboBox", "Select speed of sound formula to use."},
            {"InputKindComboBox", "Select conductivity or salinity from drop down list."},
            {"TemperatureScaleComboBox", "Select IPTS-90 or IPTS-68 temperature scale."},
            {"ConductivityEdit", "Enter Conductivity or Salinity as required."},
            {"PressureEdit", "Enter pressure in dBar."},
            {"TemperatureEdit", "Enter temperature in degrees C."},
            {"LatitudeEdit", "Enter latitude in degrees."},
            {"CalculateButton", "Select to perform required calculation."},
            {"DensityAnomalyPanel", "Displays Density Anomaly in kg/m3."},
            {"SalinityPanel", "Displays Salinity or Conductivity."},
            {"SoundSpeedPanel", "Displays speed of sound in m/s"},
            {"DepthPanel", "Displays UNESCO standard depth in m."},
        };
        QLabel* status = child<QLabel>("StatusPanel0");
        for (const auto& [name, hint] : hints) {
            QWidget* widget = child<QWidget>(name);
            QCOMPARE(widget->toolTip(), QString::fromLatin1(hint));
            const QPointF inside(2, 2);
            // The event takes the same point three times: within the widget, within the window and
            // on the screen. Sending it directly delivers it at once and needs no real pointer
            // movement.
            QEnterEvent entering(inside, widget->mapTo(form_.get(), inside), widget->mapToGlobal(inside));
            QApplication::sendEvent(widget, &entering);
            QCOMPARE(status->text(), QString::fromLatin1(hint));
            QEvent leaving(QEvent::Leave);
            QApplication::sendEvent(widget, &leaving);
            // The panel must be empty again before the next widget is entered, or an old hint
            // could pass for a new one.
            QCOMPARE(status->text(), QString());
        }
    }

    // The default conductivity belongs to salinity 35 at 15 degrees, but the default temperature
    // is 0. Colder water conducts less, so the same reading needs much more salt, about 54 PSU.
    void defaultsGiveSalinityFarOutsideTheScaleAndZeroDepth() {
        calculate();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        const double salinity = panel("SalinityPanel").toDouble();
        QVERIFY2(salinity > 53.5 && salinity < 54.5, qPrintable(panel("SalinityPanel")));
        QCOMPARE(panel("DepthPanel"), QStringLiteral("0.000"));
        // The expected text is computed with the same library and formatter, so this checks which
        // inputs reach the formula, not the formula itself. PracticalSalinity takes temperature,
        // pressure and conductivity in that order.
        QCOMPARE(panel("SoundSpeedPanel"),
                 FormatResult(halvane::ChenMillero1977(0, 0, halvane::PracticalSalinity(0, 0, 42.914)),
                              QLocale()));
        QCOMPARE(child<QLabel>("SalinityHeading")->text(), QStringLiteral("Salinity [PSU]"));
        QCOMPARE(edit("ConductivityEdit")->text(), QStringLiteral("42.914")); // conductivity is not clamped
        // ... but the salinity is warned of, beside the results.
        const QLabel* warning = child<QLabel>("WarningLabel");
        // isVisibleTo asks whether the label would show with its window, so the result does not
        // depend on the state of the window on the screen.
        QVERIFY(warning->isVisibleTo(form_.get()));
        QVERIFY2(warning->text().startsWith(QStringLiteral("Salinity 5")), qPrintable(warning->text()));
        QVERIFY(warning->text().contains(QStringLiteral("outside 2 to 42 PSU")));
        // Entries within range: the warning goes.
        enter("Conductivity", "42.914", "0", "15", "0");
        calculate();
        QVERIFY(!warning->isVisibleTo(form_.get()));
    }

    // A value out of range is a warning, not an error: the results are still shown. Salinity 35
    // and temperature 15 are in range and add no line, so two lines remain, pressure before
    // latitude.
    void warnsOfEachEntryOutsideTheEquationsRange() {
        enter("Salinity", "35", "12000", "15", "95");
        calculate();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QVERIFY(!panel("DepthPanel").isEmpty()); // computed all the same
        const QStringList lines = child<QLabel>("WarningLabel")->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        // Only the first digits are compared, which leaves the formatting of the rest open.
        QVERIFY2(lines[0].startsWith(QStringLiteral("Pressure 12")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Latitude 95")), qPrintable(lines[1]));
    }

    // The reverse of the default case: salinity 35 at 15 degrees and no pressure gives back the
    // conductivity 42.914.
    void salinityThirtyFiveAtFifteenIpts68GivesStandardConductivity() {
        enter("Salinity", "35", "0", "15", "0", 1);
        // The captions follow the input kind only when calculating.
        QCOMPARE(child<QLabel>("SalinityHeading")->text(), QStringLiteral("Salinity [PSU]"));
        QCOMPARE(child<QLabel>("ConductivityUnit")->text(), QStringLiteral("mS/cm"));
        calculate();
        QVERIFY(errors_.isEmpty());
        // In this direction the salinity panel holds the conductivity; the heading and the unit
        // beside the entry swap with it.
        QCOMPARE(panel("SalinityPanel"), QStringLiteral("42.914"));
        QCOMPARE(child<QLabel>("SalinityHeading")->text(), QStringLiteral("Conductivity [mS/cm]"));
        QCOMPARE(child<QLabel>("ConductivityUnit")->text(), QStringLiteral("PSU"));
        // The library is given IPTS-90 temperatures, so 15 on the older scale goes in as 15 /
        // 1.00024, about 14.9964.
        QCOMPARE(panel("DensityAnomalyPanel"),
                 FormatResult(halvane::DensityAnomaly(15 / 1.00024, 0, 35), QLocale()));

        // Choosing the other kind leaves the old captions standing, so they keep describing the
        // results on display until the next calculation.
        child<QComboBox>("InputKindComboBox")->setCurrentIndex(0);
        QCOMPARE(child<QLabel>("SalinityHeading")->text(), QStringLiteral("Conductivity [mS/cm]"));
        calculate();
        QCOMPARE(child<QLabel>("SalinityHeading")->text(), QStringLiteral("Salinity [PSU]"));
        QCOMPARE(child<QLabel>("ConductivityUnit")->text(), QStringLiteral("mS/cm"));
    }

    // Qt Test pairs this function with the test of the same name and runs that test once for each
    // row. The last two columns hold what the edits must show after the calculation.
    void clampsEntriesOnlyWhenComputingConductivity_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("salinity");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("salinityAfter");
        QTest::addColumn<QString>("temperatureAfter");
        QTest::newRow("salinity below range") << "Salinity"
                                              << "0.01"
                                              << "10" << 0 << "0.02"
                                              << "10";
        QTest::newRow("zero salinity") << "Salinity"
                                       << "0"
                                       << "10" << 0 << "0.02"
                                       << "10";
        // The upper limit itself is out of range and is replaced by a value just below it, 41.99;
        // 41.98 in the next row is left as typed.
        QTest::newRow("salinity 42") << "Salinity"
                                     << "42"
                                     << "10" << 0 << "41.99"
                                     << "10";
        QTest::newRow("salinity in range") << "Salinity"
                                           << "41.98"
                                           << "10" << 0 << "41.98"
                                           << "10";
        QTest::newRow("temperature 40") << "Salinity"
                                        << "35"
                                        << "40" << 0 << "35"
                                        << "34.99";
        // On IPTS-90 this entry would be 35 / 1.00024, about 34.9916, which is below the limit. It
        // is still replaced, so the limit applies to the number as typed, before the scale is
        // converted.
        QTest::newRow("temperature 35 as typed on IPTS-68") << "Salinity"
                                                            << "35"
                                                            << "35" << 1 << "35"
                                                            << "34.99";
        // The lower limit is itself allowed, so -3 becomes exactly -2.
        QTest::newRow("temperature below -2") << "Salinity"
                                              << "35"
                                              << "-3" << 0 << "35"
                                              << "-2";
        // Both values would be changed if this were a salinity entry; when salinity is computed
        // from conductivity they stay as typed.
        QTest::newRow("conductivity direction") << "Conductivity"
                                                << "0.01"
                                                << "40" << 0 << "0.01"
                                                << "40";
    }

    void clampsEntriesOnlyWhenComputingConductivity() {
        QFETCH(QString, kind);
        QFETCH(QString, salinity);
        QFETCH(QString, temperature);
        QFETCH(int, scale);
        QFETCH(QString, salinityAfter);
        QFETCH(QString, temperatureAfter);
        enter(kind.toLatin1(), salinity.toLatin1(), "100", temperature.toLatin1(), "0", scale);
        calculate();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QCOMPARE(edit("ConductivityEdit")->text(), salinityAfter);
        QCOMPARE(edit("TemperatureEdit")->text(), temperatureAfter);
        // The result has to come from the replaced values, not from those typed first. The
        // temperature is converted after the replacement, the same order as in the form.
        if (kind == QStringLiteral("Salinity")) {
            const double t = temperatureAfter.toDouble() / (scale == 1 ? 1.00024 : 1.0);
            QCOMPARE(
                panel("SalinityPanel"),
                FormatResult(halvane::ConductivityFromSalinity(salinityAfter.toDouble(), t, 100), QLocale()));
        }
    }

    void switchingTheFormulaChangesOnlyTheSoundSpeed() {
        enter("Conductivity", "35", "1000", "10", "45");
        calculate();
        const QStringList before = allPanels();
        // Index 3 is Medwin 1975 in the list checked by the captions test.
        child<QComboBox>("FormulaComboBox")->setCurrentIndex(3);
        QCOMPARE(form_->soundVelocityFormula(), std::string("Medwin 1975"));
        QCOMPARE(allPanels(), before); // nothing changes until "Calculate"
        // Index -1 leaves the box with nothing selected; the form then keeps the last formula
        // chosen, so a calculation always has one.
        child<QComboBox>("FormulaComboBox")->setCurrentIndex(-1);
        QCOMPARE(form_->soundVelocityFormula(), std::string("Medwin 1975"));

        calculate();
        const QStringList after = allPanels();
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1], before[1]);
        // Density, salinity and depth do not use the formula, so their texts must match exactly.
        QVERIFY(after[2] != before[2]);
        QCOMPARE(after[3], before[3]);
        const double salinity = halvane::PracticalSalinity(10, 1000, 35);
        // The salinity here is the one computed from the conductivity entry, not the 35 typed in,
        // and this formula also takes the latitude.
        QCOMPARE(after[2], FormatResult(halvane::Medwin1975(10, 1000, salinity, 45), QLocale()));
    }

    // One row for each edit, so every entry is tried as the bad one while the other three are
    // valid.
    void anEntryThatIsNotANumberIsReportedAndStops_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("conductivity") << QByteArray("ConductivityEdit");
        QTest::newRow("pressure") << QByteArray("PressureEdit");
        QTest::newRow("temperature") << QByteArray("TemperatureEdit");
        QTest::newRow("latitude") << QByteArray("LatitudeEdit");
    }

    void anEntryThatIsNotANumberIsReportedAndStops() {
        QFETCH(QByteArray, entry);
        // A first calculation that works fills the panels, so that there are old results to
        // remove. The salinity 0.01 is raised to 0.02 without an error.
        enter("Salinity", "0.01", "1000", "10", "45");
        calculate();
        const QStringList before = allPanels();
        QVERIFY(errors_.isEmpty());
        // Temperature 40 would be replaced by 34.99 if the calculation got that far, so finding 40
        // afterwards shows that all entries are read before any of them is changed.
        enter("Salinity", "0.01", "1000", "40", "45");
        // The second character is the letter O, not a zero.
        edit(entry.constData())->setText(QStringLiteral("1O"));
        calculate();
        // Exactly one message: the calculation stops at the bad entry.
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(QStringLiteral("'1O'")), qPrintable(errors_[0]));
        // The message names the entry; no result of the earlier entries stays.
        const QString field = entry == "ConductivityEdit"
                                  ? QStringLiteral("Salinity")
                                  : QString::fromLatin1(entry).remove(QStringLiteral("Edit"));
        QVERIFY2(errors_[0].startsWith(field + QStringLiteral(": ")), qPrintable(errors_[0]));
        // Guards the next check: the panels did hold results before, so empty ones now mean they
        // were cleared.
        QVERIFY(before != QStringList(4, QString()));
        QCOMPARE(allPanels(), QStringList(4, QString()));
        // In the temperature row the edit holds the bad text itself, so there is no 40 to look
        // for.
        if (entry != "TemperatureEdit") {
            QCOMPARE(edit("TemperatureEdit")->text(), QStringLiteral("40")); // stopped before clamping
        }
    }

    void panelsFilledBeforeAFailureKeepTheirNewValuesTheOthersAreEmptied() {
        // Gives every panel a result from ordinary entries, which the failing run must either
        // replace or remove.
        enter("Conductivity", "35", "1000", "10", "45");
        calculate();
        const QStringList before = allPanels();
        // Depth overflows at this pressure; the panels before it are already filled.
        edit("PressureEdit")->setText(QStringLiteral("1e82"));
        // A fourth power of 1e82 would be 1e328, beyond the largest double of about 1.8e308, while
        // a cube still fits. The entry itself is a finite number and is accepted.
        calculate();
        QCOMPARE(errors_.size(), 1);
        const QStringList after = allPanels();
        // The salinity shown belongs to the new pressure, which proves that this panel was filled
        // again before the failure.
        QCOMPARE(after[1], FormatResult(halvane::PracticalSalinity(10, 1e82, 35), QLocale()));
        QVERIFY(after[0] != before[0]);
        QVERIFY(after[2] != before[2]);
        QCOMPARE(after[3], QString()); // emptied, not left from the earlier entries
    }

    void followsTheSystemLocaleForNumbers() {
        // The form from init was built under the English locale, so it is dropped and a new one is
        // made once the default has changed.
        form_.reset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        makeForm();
        // The default entry is written with the locale's decimal comma; otherwise the form could
        // not read back its own text.
        QCOMPARE(edit("ConductivityEdit")->text(), QStringLiteral("42,914"));
        calculate();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QVERIFY2(panel("SalinityPanel").startsWith(QStringLiteral("54,")),
                 qPrintable(panel("SalinityPanel")));
        QCOMPARE(panel("DepthPanel"), QStringLiteral("0,000"));

        // The temperature 34,995 lies between the replacement 34,99 and the limit 35 and is kept,
        // so only values from 35 upwards are replaced.
        enter("Salinity", "0,01", "0", "34,995", "0");
        calculate();
        // The replacement is written in the locale too.
        QCOMPARE(edit("ConductivityEdit")->text(), QStringLiteral("0,02"));
        QCOMPARE(edit("TemperatureEdit")->text(), QStringLiteral("34,995"));
        QVERIFY(errors_.isEmpty());

        edit("PressureEdit")->setText(QStringLiteral("1.5")); // a group separator here, not a decimal point
        calculate();
        QCOMPARE(errors_.size(), 1);
    }

    // Group separators are refused in both locales, so 1,000 in English and 1.000 in German are
    // errors instead of being read as a thousand or as one.
    void readsOnlyFiniteLocaleNumbers() {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // Spaces around the number are ignored.
        QCOMPARE(ReadLocaleNumber(QStringLiteral(" -2.5 "), english), std::optional<double>(-2.5));
        QCOMPARE(ReadLocaleNumber(QStringLiteral("1e3"), english), std::optional<double>(1000.0));
        QCOMPARE(ReadLocaleNumber(QStringLiteral("-2,5"), german), std::optional<double>(-2.5));
        // Besides plain text this covers the special words nan and inf, a number too large for a
        // double (1e999) and trailing characters after a valid number (2.5x).
        for (const char* bad : {"", "abc", "1,5", "1,000", "nan", "inf", "1e999", "2.5x"}) {
            QVERIFY2(!ReadLocaleNumber(QString::fromLatin1(bad), english), bad);
        }
        QVERIFY(!ReadLocaleNumber(QStringLiteral("1.000"), german));
        // A large value switches to seven significant digits and an exponent of three digits; the
        // smaller one below keeps three decimals and has no group separator.
        QCOMPARE(FormatResult(12345678.9, german), QStringLiteral("1,234568E+007"));
        QCOMPARE(FormatResult(-1000.0, english), QStringLiteral("-1000.000"));
    }

    // Triggering the menu action does not return until the dialog closes, so everything that has
    // to happen while it is open is queued beforehand.
    void aboutShowsTheAboutBoxModally() {
        TAboutBox* box = form_->aboutBox();
        bool shownModal = false;
        // The zero timer fires once the dialog's own event loop runs. It may capture the locals by
        // reference because the trigger below keeps this function on the stack until then.
        QTimer::singleShot(0, box, [&] {
            shownModal = box->isVisible() && box->isModal();
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        });
        QTimer::singleShot(5000, box, [box] { box->reject(); }); // never hang if OK fails
        form_->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
        // Starts as false, so this also fails if the first timer never ran.
        QVERIFY(shownModal);
        QVERIFY(!box->isVisible());
        // Accepted comes from the OK button; had the five-second timer closed the box, the result
        // would be Rejected.
        QCOMPARE(box->result(), int(QDialog::Accepted));
        QCOMPARE(box->windowTitle(), QStringLiteral("About"));
        // Gathers the text of every label, so the checks for unwanted texts cover the whole box
        // and not just one named label.
        QStringList texts;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Product Name: Brinewise")));
        // The version of this build, not a design-time placeholder.
        const QString version = box->findChild<QLabel*>(QStringLiteral("Version"))->text();
        // At least two numbers separated by a dot must follow; what comes after them is left open.
        QVERIFY2(QRegularExpression(QStringLiteral("^Version: \\d+\\.\\d+")).match(version).hasMatch(),
                 qPrintable(version));
        QVERIFY(!texts.contains(QStringLiteral("Comments")));
        QVERIFY(!texts.contains(QStringLiteral("Build 1")));
        // The default button is the one that Enter presses in a dialog.
        QVERIFY(box->findChild<QPushButton*>(QStringLiteral("OkButton"))->isDefault());
    }
};

// Supplies main with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT in a .cpp file gets its generated code from there.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
