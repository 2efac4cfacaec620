#include "evalonedit.h"

#include "evalonlogging.h"

#include <QColor>
#include <QKeyEvent>
#include <QScriptEngine>
#include <QScriptValue>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

EvalonEdit::EvalonEdit(QScriptEngine* engine, QWidget* parent)
    : QTextEdit(parent)
    , engine(engine)
    , promptCounter(0)
    , historyIndex(-1)
    , plainFormat(currentCharFormat())
{
    newPrompt();
}

void EvalonEdit::newPrompt()
{
    ++promptCounter;
    appendParagraph(QStringLiteral("%1> ").arg(promptCounter), QColor());
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    setCurrentCharFormat(plainFormat);
    ensureCursorVisible();
}

QString EvalonEdit::promptText() const
{
    return QStringLiteral("%1>").arg(promptCounter);
}

// The prompt always opens a paragraph of its own, so only an occurrence at
// the start of a paragraph counts. Without that rule, input that contains
// the prompt's text (at prompt 2, "a = 12>1") would be cut at it and only
// its tail evaluated and recorded.
int EvalonEdit::promptPosition() const
{
    const QString text = toPlainText();
    const QString prompt = promptText();
    int from = -1;
    for (;;) {
        const int found = text.lastIndexOf(prompt, from);
        if (found < 0)
            return -1;
        if (found == 0 || text.at(found - 1) == QLatin1Char('\n'))
            return found;
        from = found - 1;
    }
}

// When the user has removed the prompt with the mouse, whatever is left is
// taken as the input: the usual reason is a console cleared by hand before
// typing a new command, and that command is then what Enter evaluates.
int EvalonEdit::inputStart() const
{
    const int prompt = promptPosition();
    return prompt < 0 ? 0 : prompt + promptText().length();
}

QString EvalonEdit::currentInput() const
{
    return toPlainText().mid(inputStart());
}

void EvalonEdit::selectInput()
{
    // The input normally begins with the blank after the prompt, which the
    // selection leaves out; once the user has deleted that blank, the first
    // character typed belongs to the input and is selected with it.
    int start = inputStart();
    if (promptPosition() >= 0 && toPlainText().mid(start, 1) == QLatin1String(" "))
        ++start;
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void EvalonEdit::replaceInput(const QString& text)
{
    selectInput();
    QTextCursor cursor = textCursor();
    cursor.insertText(text, plainFormat);
    setTextCursor(cursor);
}

bool EvalonEdit::historyStep(int delta)
{
    if (historyIndex == -1 || historyIndex + delta < 0 || historyIndex + delta >= history.size())
        return false;
    historyIndex += delta;
    replaceInput(history.at(historyIndex));
    return true;
}

void EvalonEdit::resetConsole(QScriptEngine* engine)
{
    this->engine = engine;
    clear();
    promptCounter = 0;
    historyIndex = history.size() - 1;
    newPrompt();
}

void EvalonEdit::evaluateInput(const QString& text, bool addToHistory)
{
    if (!engine) {
        qCDebug(lcEvalon) << "NULL ScriptEngine";
        return;
    }
    if (text.isEmpty())
        return;
    // A running script can let events through; a second evaluation started
    // from inside it would interleave its output with the first one's.
    if (engine->isEvaluating()) {
        qCDebug(lcEvalon) << "Evalon: a script is still running";
        return;
    }

    if (addToHistory) {
        history.append(text.trimmed());
        historyIndex = history.size();
    }

    const QScriptValue result = engine->evaluate(text, QString(), 1);
    if (engine->hasUncaughtException()) {
        QString message = tr("Uncaught exception at line %1 : %2")
                              .arg(engine->uncaughtExceptionLineNumber())
                              .arg(result.toString());
        const QStringList backtrace = engine->uncaughtExceptionBacktrace();
        for (const QString& entry : backtrace)
            message += QStringLiteral("\t%1\n").arg(entry);
        appendParagraph(message, QColor(Qt::red));
    } else {
        appendParagraph(result.toString(), QColor());
    }
    newPrompt();
}

void EvalonEdit::evaluateScriptFile(const QString& name, const QString& text)
{
    replaceInput(tr("Evaluating script %1...").arg(name));
    evaluateInput(text, false);
}

void EvalonEdit::keyPressEvent(QKeyEvent* event)
{
    const int position = textCursor().position();
    const bool control = event->modifiers() & Qt::ControlModifier;

    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        if (position > inputStart())
            QTextEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    case Qt::Key_Delete:
        if (position >= inputStart())
            QTextEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (engine && engine->isEvaluating()) {
            event->accept();
            return;
        }
        const QString input = currentInput();
        // Without an engine nothing can be checked; evaluating then reports
        // the missing engine instead of silently growing the input.
        const bool complete = !engine || engine->canEvaluate(input);
        if (!input.trimmed().isEmpty() && complete) {
            evaluateInput(input, true);
            event->accept();
            return;
        }
        break;
    }
    case Qt::Key_A:
        if (control) {
            selectInput();
            event->accept();
            return;
        }
        break;
    case Qt::Key_N:
        if (control && historyStep(+1)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_P:
        if (control && historyStep(-1)) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTextEdit::keyPressEvent(event);
}

// Appended as plain text: results and error messages are script data and
// must be shown as they are, never interpreted as markup.
void EvalonEdit::appendParagraph(const QString& text, const QColor& colour)
{
    QTextCharFormat format = plainFormat;
    if (colour.isValid())
        format.setForeground(colour);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        end.insertBlock(QTextBlockFormat(), format);
    end.insertText(text, format);
}
