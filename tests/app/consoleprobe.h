#ifndef VERDALO_TESTS_CONSOLEPROBE_H
#define VERDALO_TESTS_CONSOLEPROBE_H

#include "evalonedit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>
#include <QtTest>

// A console window the program opened, driven by keys and clicks as the
// user drives it.
class ConsoleProbe
{
public:
    explicit ConsoleProbe(QWidget* console)
        : window(console)
        , edit(console->findChild<EvalonEdit*>())
        , output(console->findChild<QTextEdit*>(QStringLiteral("outputEdit")))
        , scripts(console->findChild<QComboBox*>(QStringLiteral("scriptComboBox")))
    {
    }

    // Types the text on the command line and presses Return.
    void enter(const QString& text)
    {
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(edit, key, modifiers); }
    void click(const char* buttonName)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(QLatin1String(buttonName)), Qt::LeftButton);
    }

    QString text() const { return edit->toPlainText(); }
    // The line above the newest prompt: what the last evaluation printed.
    QString lastResult() const
    {
        const QStringList lines = text().split(QLatin1Char('\n'));
        return lines.value(lines.size() - 2);
    }
    QString scriptsFolder() const
    {
        return window->findChild<QLabel*>(QStringLiteral("scriptsPathLabel"))->text();
    }

    QWidget* window;
    EvalonEdit* edit;
    QTextEdit* output;
    QComboBox* scripts;
};

#endif
