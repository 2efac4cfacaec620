/*
 * Puts the version text into the form's label, once setupUi() has created it, and shares the About
 * dialog's background style.
 */
#include "mainwindow/splashdlg.h"

#include "ui_splashdlg.h"

#include "mainwindow/aboutdialog.h"
#include "update/programversion.h"

SplashDlg::SplashDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , ui(new Ui::SplashDlg)
{
    ui->setupUi(this);
    ui->versionLabel->setText(tr("Version %1").arg(ProgramVersion::text()));
    setStyleSheet(AboutDialog::backgroundStyleSheet());
}

SplashDlg::~SplashDlg() = default;
