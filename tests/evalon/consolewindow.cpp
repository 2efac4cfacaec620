/*
 * Drives a console widget through simulated user input. The constructor gets a parentless widget
 * from the holder, finds its parts by type or object name and shows it. Keys then go to the edit,
 * and the plain text that the checks read comes from there too.
 */
#include "consolewindow.h"

#include "evalon.h"
#include "evalonedit.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

ConsoleWindow::ConsoleWindow(Evalon& evalon)
    : widget(evalon.createEvalonWidget(nullptr))
    , edit(widget->findChild<EvalonEdit*>())
    , output(widget->findChild<QTextEdit*>("outputEdit"))
    , scripts(widget->findChild<QComboBox*>("scriptComboBox"))
{
    widget->show();
}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::type(const QString& text)
{
    QTest::keyClicks(edit, text);
}

void ConsoleWindow::enter(const QString& text)
{
    type(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void ConsoleWindow::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(edit, key, modifiers);
}

void ConsoleWindow::click(const char* buttonName)
{
    QTest::mouseClick(button(buttonName), Qt::LeftButton);
}

QPushButton* ConsoleWindow::button(const char* name) const
{
    return widget->findChild<QPushButton*>(name);
}

void ConsoleWindow::placeCursor(int position)
{
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
}

QString ConsoleWindow::text() const
{
    return edit->toPlainText();
}

QString ConsoleWindow::lastResult() const
{
    // The last line is the open prompt, so the result sits one above it: "1> 1+1\n2\n2> " splits
    // into three lines and gives "2".
    const QStringList lines = text().split('\n');
    return lines.size() >= 2 ? lines.at(lines.size() - 2) : QString();
}
