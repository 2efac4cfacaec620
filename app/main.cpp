// The program takes no arguments: it builds its one main window, runs the
// event loop until the last window closes, and destroys the window before
// the application object.

#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    auto* window = new VerdaloPro(nullptr, Qt::WindowFlags());
    window->init();
    window->show();
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);

    const int result = application.exec();
    delete window;
    return result;
}
