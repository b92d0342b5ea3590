// The yardstick of the start benchmark: a bare Qt Widgets program showing one window of the
// login window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(496, 350);
    window.show();
    return app.exec();
}
