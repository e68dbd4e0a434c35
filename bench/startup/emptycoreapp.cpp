// The baseline of the script runner's start-up: a Qt Core program that
// starts and ends.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
