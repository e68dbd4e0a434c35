// The baseline of the IDE window's time to its first paint: a Qt Widgets
// program that shows one empty dialog of the given size ("1200x800") and
// ends when it first paints. `startup_firstpaintdialog WxH text` puts a line
// of text in the dialog, so that it loads the fonts as any window with text
// does.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

class FirstpaintDialog : public QDialog
{
public:
    bool painted = false;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, this, &QDialog::reject);
        }
        return QDialog::event(event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstpaintDialog dialog;
    const QStringList size = argc > 1 ? QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x')) : QStringList();
    dialog.resize(size.size() == 2 ? size.at(0).toInt() : 1200, size.size() == 2 ? size.at(1).toInt() : 800);
    if (argc > 2 && QByteArray(argv[2]) == "text")
        new QLabel(QStringLiteral("A line of text"), &dialog);
    // A dialog that never paints ends the run as a failure.
    QTimer::singleShot(30000, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Rejected && dialog.painted ? 0 : 1;
}
