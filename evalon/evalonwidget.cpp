/*
 * Ties the console window's parts to a shared holder that owns the script engine. A reset makes a
 * round trip: the button only asks the holder, whose signal then brings this window the new
 * engine. Running a script reads the chosen file afresh and hands its text to the command line,
 * while a read failure goes to the output pane.
 */
#include "evalonwidget.h"

#include "evalon.h"
#include "evalonedit.h"
#include "scriptfile.h"
#include "ui_evalonwidget.h"

#include <QStringList>

// The holder must not be null here; only the later slots cope with its absence.
EvalonWidget::EvalonWidget(Evalon* evalon, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::EvalonWidget)
    , evalon(evalon)
    , console(nullptr)
    , scriptsFolder(QString())
{
    ui->setupUi(this);

    console = new EvalonEdit(evalon->engine(), this);
    ui->splitter->insertWidget(0, console);

    scriptsFolder = evalon->scriptsFolder();
    ui->scriptsPathLabel->setText(QDir::toNativeSeparators(scriptsFolder.absolutePath()));

    connect(evalon, &Evalon::environmentReset, this, &EvalonWidget::environmentReset);
    loadScriptList();
    publishOutput();
    console->setFocus();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
EvalonWidget::~EvalonWidget() = default;

void EvalonWidget::loadScriptList()
{
    ui->scriptComboBox->clear();

    if (!scriptsFolder.exists()) {
        ui->scriptComboBox->setEnabled(false);
        ui->evaluateButton->setEnabled(false);
        ui->scriptComboBox->addItem(tr("No scripts directory"));
        return;
    }

    // With NoSort the list follows the directory's own order, not the alphabet.
    const QStringList scripts = scriptsFolder.entryList(
        QStringList{QStringLiteral("*.js"), QStringLiteral("*.qs")}, QDir::Files, QDir::NoSort);
    ui->evaluateButton->setEnabled(!scripts.isEmpty());
    ui->scriptComboBox->setEnabled(true);
    ui->scriptComboBox->addItems(scripts);

    // The placeholder is an ordinary item with text, so only the disabled button keeps it from
    // being run as a file name.
    if (scripts.isEmpty()) {
        ui->scriptComboBox->addItem(tr("No scripts found"));
        ui->scriptComboBox->setEnabled(false);
    }
}

void EvalonWidget::publishOutput()
{
    if (evalon)
        evalon->addObject(ui->outputEdit, QStringLiteral("output"));
}

void EvalonWidget::on_resetButton_clicked()
{
    if (!evalon)
        return;
    // The holder resets every window open on it, this one included.
    evalon->reset();
    console->setFocus();
}

void EvalonWidget::on_evaluateButton_clicked()
{
    const QString name = ui->scriptComboBox->currentText();
    if (name.isEmpty() || !scriptsFolder.exists())
        return;

    const QString path = scriptsFolder.absoluteFilePath(name);
    QString text;
    if (!ScriptFile::read(path, text)) {
        ui->outputEdit->clear();
        ui->outputEdit->setPlainText(tr("Failed to open script file: %1").arg(path));
        return;
    }
    console->evaluateScriptFile(name, text);
    console->setFocus();
}

void EvalonWidget::environmentReset()
{
    console->resetConsole(evalon ? evalon->engine() : nullptr);
    ui->outputEdit->clear();
}
