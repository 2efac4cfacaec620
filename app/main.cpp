// The program takes no arguments: it builds its one main window, runs the
// event loop until the last window closes, and destroys the window before
// the application object.

#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char* argv[])
{
#ifdef QT_NO_DEBUG
    // A release build keeps the libraries' and its own debug lines to itself;
    // QT_LOGGING_RULES ("verdalo.raylink.debug=true") still switches them on,
    // as it takes precedence over these rules.
    QLoggingCategory::setFilterRules(QStringLiteral("verdalo.*.debug=false"));
#endif
    QApplication application(argc, argv);

    auto* window = new VerdaloPro(nullptr, Qt::WindowFlags());
    window->init();
    window->show();
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);

    const int result = application.exec();
    delete window;
    return result;
}
