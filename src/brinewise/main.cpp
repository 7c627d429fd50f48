// Brinewise, the sea-water calculator.
#include "brinewise/main_form.h"
#include "brinewise/program_icon.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    // Must exist before the icon and the form, since pixmaps and widgets both need it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brinewise"));
    QApplication::setWindowIcon(brinewise::ProgramIcon());

    brinewise::TMainForm mainForm;
    if (const QScreen* screen = mainForm.screen()) {
        const QRect desktop = screen->availableGeometry();
        // Subtracting the form's own centre puts its middle, not its corner, at the desktop's
        // centre.
        mainForm.move(desktop.center() - mainForm.rect().center());
    }
    mainForm.show();
    return QApplication::exec();
}
