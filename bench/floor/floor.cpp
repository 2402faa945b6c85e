// The toolkit's floor: a bare main window with a plain-text editor showing a
// UTF-8 file, and nothing else. The benchmarks measure the editor against it.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setGeometry(100, 100, 1000, 640);
    auto *editor = new QPlainTextEdit;
    window.setCentralWidget(editor);
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            editor->setPlainText(QString::fromUtf8(file.readAll()));
    }
    window.show();
    editor->setFocus();
    return app.exec();
}
