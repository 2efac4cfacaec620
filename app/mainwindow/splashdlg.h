#ifndef VERDALO_SPLASHDLG_H
#define VERDALO_SPLASHDLG_H

#include <QDialog>

#include <memory>

namespace Ui {
class SplashDlg;
}

// The picture with the program's version that stands over the main window
// while it starts. The window shows it, not modal, and deletes it when the
// start-up is over.
class SplashDlg : public QDialog
{
    Q_OBJECT

public:
    SplashDlg(QWidget* parent, Qt::WindowFlags f);
    ~SplashDlg() override;

private:
    std::unique_ptr<Ui::SplashDlg> ui;
};

#endif
