#pragma once
// A started main window with the wizard pages plugged in, in a temporary program folder;
// the operator's dialogs answered by the test (modal pages are recorded and accepted, or
// rejected when asked).

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

#include "halvane/main_form.h"
#include "halvane/wizards/wizard_page.h"
#include "halvane/wizards/wizards.h"
#include "support/temp_folder.h"

namespace halvane::test {

class WizardFixture {
public:
    std::unique_ptr<TempFolder> home;
    ProgramFolders folders;
    std::unique_ptr<gui::TMainForm> form;
    gui::TWizards* wizards = nullptr;
    QStringList errors;
    QStringList modalShown;
    QStringList modalTexts; // the "Label1" text of each modal page when shown
    bool rejectModal = false;
    // The protocol's waits the window is started with (as its command line sets them).
    ProtocolBounds bounds;

    void Create() {
        bounds = {};
        errors.clear();
        modalShown.clear();
        modalTexts.clear();
        rejectModal = false;
        home = std::make_unique<TempFolder>("halvane-wizards");
        folders.Root = home->Path();
        qputenv("HALVANE_HOME", QByteArray::fromStdString(home->Path().string()));
        QVERIFY(folders.CreateMissing().empty());
    }

    // `ports`: the ports the "Com Port" group lists.
    void Start(const std::vector<std::string>& ports) {
        gui::MainFormOptions options;
        options.Folders = folders;
        options.NamedPorts = ports;
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        options.Bounds = bounds;
        form = std::make_unique<gui::TMainForm>(options);
        form->SetDialogs(Dialogs());
        wizards = new gui::TWizards(*form);
        gui::MainFormHooks hooks;
        wizards->AddTo(hooks);
        form->SetHooks(hooks);
        form->resize(1100, 760);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(form->StartUpDone());
    }

    void Destroy() {
        if (form) {
            form->close();
            form.reset();
        }
        home.reset();
    }

    template <typename Page> Page* Current() const { return dynamic_cast<Page*>(wizards->CurrentPage()); }
    // The captions of the wizard pages that are open (closing ones already gone).
    QStringList OpenPages() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList captions;
        for (QMdiSubWindow* child : form->MdiArea()->subWindowList()) {
            if (auto* page = dynamic_cast<gui::WizardPage*>(child->widget()); page && child->isVisible()) {
                captions << page->windowTitle();
            }
        }
        return captions;
    }

    // Saves a picture of the page's frame to the build's artefacts folder.
    static void SaveScreenshot(QWidget* widget, const QString& name) {
        const QString folder = QStringLiteral(HALVANE_ARTEFACTS);
        QDir().mkpath(folder);
        QWidget* frame =
            qobject_cast<QMdiSubWindow*>(widget->parentWidget()) ? widget->parentWidget() : widget;
        QVERIFY(frame->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private:
    gui::OperatorDialogs Dialogs() {
        gui::OperatorDialogs d;
        d.ChooseFile = [](const gui::FileDialogRequest&) { return QString(); };
        d.ShowError = [this](const QString& text) { errors << text; };
        d.ShowMessage = [this](const QString&, const QString& text) { errors << text; };
        d.Ask = [](const QString&, const QString&, Buttons) { return Answer::Cancel; };
        d.RunModal = [this](QDialog& dialog) {
            modalShown << dialog.windowTitle();
            dialog.show(); // its show handler runs as when it is shown modally
            if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"))) {
                modalTexts << label->text();
            }
            if (rejectModal) {
                dialog.reject();
                return int(QDialog::Rejected);
            }
            if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))) {
                ok->click();
            } else {
                dialog.accept();
            }
            return dialog.result();
        };
        d.OpenUrl = [](const QUrl&) { return true; };
        return d;
    }
};

} // namespace halvane::test
