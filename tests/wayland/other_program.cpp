// Another program beside the client under a Wayland compositor, for the tests: a window of one
// colour that says, a line at a time on its standard output, when it gets and loses the keyboard
// (as Qt hears it from the compositor), when a button is pressed in it and each key typed into
// it, so a test can tell where the person's keys went.
// Usage: quillet_other_wayland_program WIDTH HEIGHT
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

namespace
{

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class OtherWindow final : public QRasterWindow
{
  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(0x00, 0xa0, 0x80));
    }
    void keyPressEvent(QKeyEvent *event) override { say("key " + event->text().toUtf8()); }
    void mousePressEvent(QMouseEvent *) override { say("pressed"); }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    OtherWindow window;
    window.setTitle(QStringLiteral("another program"));
    window.resize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
    QObject::connect(&app, &QGuiApplication::focusWindowChanged,
                     [](QWindow *now) { say(now ? "keyboard in" : "keyboard out"); });
    window.show();
    return app.exec();
}
