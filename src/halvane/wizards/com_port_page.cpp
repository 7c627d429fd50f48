/*
 * Lets the operator choose the serial port, the type of link, the baud rate and whether readings
 * are verified, and hands the choices to the program's state and operations. The port and baud
 * buttons are made once as fixed sets and then renamed, shown or hidden, so a hidden button counts
 * as an item that is not offered. FillAndPreselect sets the page from the stored state. Choosing a
 * type writes its link modes at once and replaces the baud list, while the other choices wait for
 * Next, which moves on only if there is a port and the link is accepted.
 */
#include "halvane/wizards/com_port_page.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <algorithm>

#include "app/com_port_choices.h"
#include "halvane/wizards/wizards.h"
#include "platform/port_discovery.h"
#include "protocol/link_choices.h"

namespace halvane::gui {
namespace {

// The design list of "Baud Rate" before any type is chosen, "19200" selected.
const std::vector<std::string>& DesignBaudItems() {
    // Built on the first call and kept, so the returned reference stays valid. The length of this
    // list also fixes how many baud buttons the page has.
    static const std::vector<std::string> items = BaudChoicesFor("RS232");
    return items;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives an empty string when no button is checked; Next relies on this to notice that no port was
// chosen.
QString SelectedText(const QButtonGroup* group) {
    const QAbstractButton* button = group->checkedButton();
    return button != nullptr ? button->text() : QString();
}

QStringList VisibleTexts(const QButtonGroup* group) {
    QStringList texts;
    for (const QAbstractButton* button : group->buttons()) {
        // isHidden is true only for a button that was itself hidden. isVisible would also be false
        // while the page has not been shown yet, and the list would come out empty.
        if (!button->isHidden()) {
            texts << button->text();
        }
    }
    return texts;
}

void Click(QButtonGroup* group, const QString& text) {
    for (QAbstractButton* button : group->buttons()) {
        if (!button->isHidden() && button->text() == text) {
            // click() acts like the operator's mouse and makes the group emit idClicked, so
            // choosing a type this way also runs TypeChanged. A text that is not offered does
            // nothing.
            button->click();
            return;
        }
    }
}

} // namespace

TCommunicate1::TCommunicate1(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Communicate1"), QStringLiteral("Setup Com Port")) {
    AddHeading(QStringLiteral("Choose the port, the type of link and the baud rate of your instrument."));
    auto* groups = new QHBoxLayout;
    groups->setSpacing(12);

    portGroup_ = new QGroupBox(QStringLiteral("Com Port"), this);
    portGroup_->setObjectName(QStringLiteral("RadioGroup1"));
    auto* portLayout = new QVBoxLayout(portGroup_);
    ports_ = new QButtonGroup(this);
    // All the port buttons are made here, hidden and without text; FillAndPreselect names and
    // shows as many as there are ports.
    for (std::size_t i = 0; i < kMaxListedPorts; ++i) {
        auto* button = new QRadioButton(portGroup_);
        button->hide();
        ports_->addButton(button, static_cast<int>(i));
        portLayout->addWidget(button);
        portButtons_.push_back(button);
    }
    portLayout->addStretch();
    connect(ports_, &QButtonGroup::idClicked, this, [] { QCoreApplication::processEvents(); });
    groups->addWidget(portGroup_, 3);

    typeGroup_ = new QGroupBox(QStringLiteral("Type"), this);
    typeGroup_->setObjectName(QStringLiteral("RadioGroup2"));
    const QString typeHint = QStringLiteral("Standard Communications use RS232, only select one of the other "
                                            "options if you are using the relevant "
                                            "adaptor supplied with the instrument.");
    typeGroup_->setToolTip(typeHint);
    typeGroup_->setStatusTip(typeHint);
    auto* typeLayout = new QVBoxLayout(typeGroup_);
    types_ = new QButtonGroup(this);
    int id = 0;
    for (const std::string& type : LinkTypes()) {
        auto* button = new QRadioButton(Text(type), typeGroup_);
        types_->addButton(button, id++);
        typeLayout->addWidget(button);
    }
    typeLayout->addStretch();
    // setChecked does not emit idClicked, so this selects the first type without writing link
    // modes or marking the type as clicked. The baud list is therefore filled separately below.
    types_->button(0)->setChecked(true);
    connect(types_, &QButtonGroup::idClicked, this, [this](int item) { TypeChanged(item); });
    groups->addWidget(typeGroup_, 2);

    baudGroup_ = new QGroupBox(QStringLiteral("Baud Rate"), this);
    baudGroup_->setObjectName(QStringLiteral("RadioGroup3"));
    const QString baudHint = QStringLiteral(
        "If you know the instrument baud rate select it here. If not, select 'Don't Know' and Halvane will "
        "attempt to find the correct rate. This may take some time.");
    baudGroup_->setToolTip(baudHint);
    baudGroup_->setStatusTip(baudHint);
    auto* baudLayout = new QVBoxLayout(baudGroup_);
    bauds_ = new QButtonGroup(this);
    // SetBaudItems never adds buttons, so no type may offer more rates than this list holds; items
    // past the last button would not appear.
    for (std::size_t i = 0; i < DesignBaudItems().size(); ++i) {
        auto* button = new QRadioButton(baudGroup_);
        bauds_->addButton(button, static_cast<int>(i));
        baudLayout->addWidget(button);
        baudButtons_.push_back(button);
    }
    baudLayout->addStretch();
    SetBaudItems(DesignBaudItems(), "19200");
    groups->addWidget(baudGroup_, 2);
    Body()->addLayout(groups, 1);

    verifyReadings_ = new QCheckBox(QStringLiteral("Verify readings"), this);
    verifyReadings_->setObjectName(QStringLiteral("VerifyReadings"));
    const QString verifyHint = QStringLiteral(
        "On a noisy link, ask for each reading whose damage cannot otherwise be seen (serial number, "
        "names, labels, memory and file table) until two replies agree. Reading takes longer.");
    verifyReadings_->setToolTip(verifyHint);
    verifyReadings_->setStatusTip(verifyHint);
    Body()->addWidget(verifyReadings_);

    back_ = AddButton(QStringLiteral("Back"), QStringLiteral("BitBtn2"), ButtonKind::Back);
    next_ = AddButton(QStringLiteral("Next"), QStringLiteral("BitBtn1"), ButtonKind::Next);
    connect(back_, &QPushButton::clicked, this, [this] { Wizards().OpenStartPage(this); });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    setMinimumWidth(600);
    // Filled at once, so the page is complete before it is first painted or looked at.
    FillAndPreselect();
}

void TCommunicate1::showEvent(QShowEvent* event) {
    WizardPage::showEvent(event);
    if (!filled_) {
        FillAndPreselect();
    }
}

void TCommunicate1::FillAndPreselect() {
    filled_ = true;
    TMainForm& form = Wizards().Form();
    const app::MainWindowState& window = form.State().Window;
    TInstrumentConfig& config = form.State().Instrument.Config;

    const std::vector<std::string> listed = app::PortItems(window.AvailablePorts, portButtons_.size());
    for (std::size_t i = 0; i < portButtons_.size(); ++i) {
        // Buttons beyond the list get an empty name and are hidden: with two ports listed, buttons
        // 0 and 1 are shown and the rest are passed over by VisibleTexts and Click.
        const std::string name = i < listed.size() ? listed[i] : std::string();
        portButtons_[i]->setText(Text(name));
        portButtons_[i]->setVisible(!name.empty());
    }
    const int portItem = app::PortItemToPreselect(listed, window.NamedPorts, window.PortName, config.ComPort);
    // A negative item means there is nothing to preselect. No button is checked then, and Next
    // asks for a port until the operator picks one.
    if (portItem >= 0 && !portButtons_[static_cast<std::size_t>(portItem)]->isHidden()) {
        portButtons_[static_cast<std::size_t>(portItem)]->setChecked(true);
    }

    // A stored type other than the first item is chosen as the operator's click would.
    const std::string type = app::LinkTypeOfStoredMode(config.CommsMode);
    const auto& types = LinkTypes();
    // A type that is not found gives types.size(), which the range test below rejects. Item 0
    // needs no action because the constructor has already checked it.
    const int typeItem = static_cast<int>(std::find(types.begin(), types.end(), type) - types.begin());
    if (typeItem > 0 && typeItem < static_cast<int>(types.size()) && types_->checkedId() != typeItem) {
        types_->button(typeItem)->setChecked(true);
        // Called by hand because setChecked emits no idClicked. It has to run before the baud step
        // below, since it replaces the texts that the stored rate is compared with.
        TypeChanged(typeItem);
    }

    verifyReadings_->setChecked(window.VerifyReadings);

    // The first baud item, then the one of the stored rate if it is offered.
    baudButtons_[0]->setChecked(true);
    // Compared as text, since the buttons hold nothing else: a stored 9600 selects the button
    // "9600". If the rate is not offered for this type, the first item stays selected, not the
    // default that SetBaudItems picked.
    const QString stored = QString::number(config.BaudRate);
    for (QRadioButton* button : baudButtons_) {
        if (!button->isHidden() && button->text() == stored) {
            button->setChecked(true);
            break;
        }
    }
}

// `item` is both the button id and the index into LinkTypes(), as the constructor numbers the
// buttons in that order. The range test also covers -1, which a button group uses for no button.
void TCommunicate1::TypeChanged(int item) {
    const auto& types = LinkTypes();
    if (item < 0 || item >= static_cast<int>(types.size())) {
        return;
    }
    // A click sets the link modes at once; moving on confirms them with the rest.
    app::ProgramState& state = Wizards().Form().State();
    ApplyLinkType(types[static_cast<std::size_t>(item)], state.Instrument.Config, state.Instrument.Flags);
    // Stays set for the life of the page and is passed to UseLink, which thus learns whether a
    // type was applied here or the first item was merely left selected.
    typeClicked_ = true;
    SetBaudItems(BaudChoicesFor(types[static_cast<std::size_t>(item)]),
                 DefaultBaudChoiceFor(types[static_cast<std::size_t>(item)]));
}

// Reuses the existing buttons for a new list: the first items.size() get a text and are shown, the
// others are emptied and hidden. `selected` should be one of `items`; otherwise the check stays on
// whichever button had it, now under its new text.
void TCommunicate1::SetBaudItems(const std::vector<std::string>& items, const std::string& selected) {
    for (std::size_t i = 0; i < baudButtons_.size(); ++i) {
        QRadioButton* button = baudButtons_[i];
        const bool used = i < items.size();
        button->setText(used ? Text(items[i]) : QString());
        button->setVisible(used);
        if (used && items[i] == selected) {
            button->setChecked(true);
        }
    }
}

QStringList TCommunicate1::PortItems() const {
    return VisibleTexts(ports_);
}
QString TCommunicate1::SelectedPort() const {
    return SelectedText(ports_);
}
QStringList TCommunicate1::TypeItems() const {
    return VisibleTexts(types_);
}
QString TCommunicate1::SelectedType() const {
    return SelectedText(types_);
}
QStringList TCommunicate1::BaudItems() const {
    return VisibleTexts(bauds_);
}
QString TCommunicate1::SelectedBaud() const {
    return SelectedText(bauds_);
}
void TCommunicate1::ClickPort(const QString& text) {
    Click(ports_, text);
}
void TCommunicate1::ClickType(const QString& text) {
    Click(types_, text);
}
void TCommunicate1::ClickBaud(const QString& text) {
    Click(bauds_, text);
}

void TCommunicate1::Next() {
    TMainForm& form = Wizards().Form();
    const std::string port = SelectedPort().toStdString();
    if (port.empty()) {
        form.Dialogs().ShowError(QStringLiteral(
            "No serial port is selected. Connect the instrument's port (or start Halvane with --port) and "
            "choose it under \"Com Port\"."));
        return;
    }
    // Stored as the command line stores it: a COM number (UseLink keeps it), or the device path.
    form.State().Window.PortName = app::StoredPortName(port);
    // An open port is closed before it is given another name. If the same port is chosen again, it
    // stays open and only the settings below are applied.
    if (form.Port().IsOpen() && form.Port().PortName() != port) {
        form.Port().Close();
    }
    form.Port().SetPortName(port);
    // Kept in two places: the window state, from which FillAndPreselect sets the box the next time
    // a page is made, and the operations, which do the reading.
    form.State().Window.VerifyReadings = verifyReadings_->isChecked();
    form.Operations().SetVerifyReadings(verifyReadings_->isChecked());
    // On failure the page stays open so that another rate can be chosen. The port name and the
    // verify choice have already been stored by then, and pressing Next again simply writes them
    // anew.
    if (!form.Operations().UseLink(port, app::ComPortNumber(port), SelectedType().toStdString(), typeClicked_,
                                   SelectedBaud().toStdString())) {
        form.Dialogs().ShowError(QStringLiteral("The baud rate %1 cannot be used.").arg(SelectedBaud()));
        return;
    }
    // Lets waiting events, such as repaints, be handled before this page gives way to the next
    // one.
    QCoreApplication::processEvents();
    Wizards().OpenCommunicate(this);
}

} // namespace halvane::gui
