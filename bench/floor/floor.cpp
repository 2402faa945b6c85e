// The toolkit's floor: a bare main window with a plain-text editor showing a
// UTF-8 file, and nothing else. The benchmarks measure the editor against it.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>

#include "app/bench_probe.h"
#include "app/zoom_math.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    install_bench_probe();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setGeometry(100, 100, 1000, 640);
    auto *editor = new QPlainTextEdit;
    // The editor font of the program measured, at its start-up zoom for this
    // screen, in place before the text as there.
    QFont font = editor->font();
    font.setFamily(QStringLiteral("Consolas"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    const QScreen *screen = QGuiApplication::primaryScreen();
    font.setPointSize(
        editor_point_size(zoom_from_dpi(screen ? screen->logicalDotsPerInch() : 96.0)));
    editor->setFont(font);
    window.setCentralWidget(editor);
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            editor->setPlainText(QString::fromUtf8(file.readAll()));
    }
    window.show();
    // FLOOR_TEXT_WIDTH: a text area as wide as another program's, so that
    // lines wrap at the same place in both.
    const int text_width = qEnvironmentVariableIntValue("FLOOR_TEXT_WIDTH");
    if (text_width > 0)
        window.resize(window.width() + text_width - editor->viewport()->width(), window.height());
    editor->setFocus();
    return app.exec();
}
