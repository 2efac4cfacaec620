#ifndef VERDALO_TESTS_EVALON_CONSOLEWINDOW_H
#define VERDALO_TESTS_EVALON_CONSOLEWINDOW_H

#include <QString>
#include <Qt>

#include <memory>

class Evalon;
class EvalonEdit;
class QComboBox;
class QPushButton;
class QTextEdit;
class QWidget;

// A console window made by a holder, shown on the offscreen platform and
// driven the way a user drives it: key clicks on the command line and mouse
// clicks on the buttons.
class ConsoleWindow
{
public:
    explicit ConsoleWindow(Evalon& evalon);
    ~ConsoleWindow();

    void type(const QString& text);
    // Types the text and presses Return.
    void enter(const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(const char* buttonName);
    QPushButton* button(const char* name) const;
    void placeCursor(int position);
    QString text() const;
    // The line that the last evaluation printed.
    QString lastResult() const;

    std::unique_ptr<QWidget> widget;
    EvalonEdit* edit;
    QTextEdit* output;
    QComboBox* scripts;
};

#endif
