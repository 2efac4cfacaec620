#ifndef EVALON_EVALONWIDGET_H
#define EVALON_EVALONWIDGET_H

#include "evalonglobal.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <memory>

class Evalon;
class EvalonEdit;

namespace Ui {
class EvalonWidget;
}

// The console window: the command line above a read-only output pane that
// scripts reach as "output", the scripts of the holder's scripts folder with
// a button to run one, and a button that resets the environment.
class EVALON_EXPORT EvalonWidget : public QWidget
{
    Q_OBJECT

public:
    EvalonWidget(Evalon* evalon, QWidget* parent = nullptr);
    ~EvalonWidget() override;

    void loadScriptList();
    void publishOutput();

private Q_SLOTS:
    void on_resetButton_clicked();
    void on_evaluateButton_clicked();
    // The holder was reset, whichever window asked for it: the window takes
    // the new engine, restarts its prompt numbering and empties its output.
    void environmentReset();

private:

    std::unique_ptr<Ui::EvalonWidget> ui;
    // Guarded: the holder belongs to the main window and may go first.
    QPointer<Evalon> evalon;
    EvalonEdit* console;
    QDir scriptsFolder;
};

#endif
