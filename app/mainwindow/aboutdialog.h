#ifndef VERDALO_ABOUTDIALOG_H
#define VERDALO_ABOUTDIALOG_H

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class AboutDialog;
}

class DeviceManager;

// The about box: the program's, the device library's and the toolkit's
// versions over the splash picture. It has no buttons; a click anywhere on
// it closes it.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog(DeviceManager* deviceManager, QWidget* parent, Qt::WindowFlags f);
    ~AboutDialog() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The splash picture behind the dialog and white label texts; the
    // splash uses the same.
    static QString backgroundStyleSheet();

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};

#endif
