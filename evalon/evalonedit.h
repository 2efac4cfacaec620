#ifndef EVALON_EVALONEDIT_H
#define EVALON_EVALONEDIT_H

#include "evalonglobal.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextEdit>

class QColor;
class QKeyEvent;
class QScriptEngine;

// The console's command line: numbered prompts, input that may span several
// lines until it forms a complete statement, and a history of what was
// entered. Everything before the current prompt is read-only to the keys.
class EVALON_EXPORT EvalonEdit : public QTextEdit
{
    Q_OBJECT

public:
    EvalonEdit(QScriptEngine* engine, QWidget* parent = nullptr);

    void newPrompt();
    QString promptText() const;
    int inputStart() const;
    QString currentInput() const;
    void selectInput();
    void replaceInput(const QString& text);
    bool historyStep(int delta);
    void resetConsole(QScriptEngine* engine);
    void evaluateInput(const QString& text, bool addToHistory);
    void evaluateScriptFile(const QString& name, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int promptPosition() const;
    void appendParagraph(const QString& text, const QColor& colour);

    // Guarded: the engine belongs to the Evalon and is deleted by a reset or
    // with its holder, possibly while this window stays open.
    QPointer<QScriptEngine> engine;
    int promptCounter;
    QStringList history;
    int historyIndex;
    // The format the console started with; results, prompts and typed text
    // return to it after an error was shown in red.
    QTextCharFormat plainFormat;
};

#endif
