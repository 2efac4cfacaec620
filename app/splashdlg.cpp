/*
 * Fills the splash form: the version goes into its label after setupUi() has made it, and the
 * background style comes from the About dialog.
 */
#include "splashdlg.h"

#include "ui_splashdlg.h"

#include "aboutdialog.h"
#include "programversion.h"

SplashDlg::SplashDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , ui(new Ui::SplashDlg)
{
    ui->setupUi(this);
    ui->versionLabel->setText(tr("Version %1").arg(ProgramVersion::text()));
    setStyleSheet(AboutDialog::backgroundStyleSheet());
}

SplashDlg::~SplashDlg() = default;
