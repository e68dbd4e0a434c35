// The baseline of the start-up figures: a Qt Widgets program that shows one
// empty dialog and leaves at its first idle turn, as the crash reporter does
// under the idle hook.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Rejected ? 0 : 1;
}
