// The About box: its items in order, their fonts and link options, the logo.
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "support/test_support.h"

namespace {

// A copy of one label's properties, taken while the dialog is still open, so the test can check
// them after OK has closed it.
struct LabelView {
    QString name;
    QString text;
    QFont font;
    Qt::TextFormat format = Qt::AutoText;
    Qt::Alignment alignment;
    bool word_wrap = false;
    bool external_links = false;
    QSize pixmap_size;  // invalid when the label shows no pixmap
};

// What read_and_close records of the whole box, with labels in the order the dialog's top-level
// layout holds them.
struct AboutView {
    bool is_modal = false;
    QFont font;
    QMargins margins;
    Qt::Alignment layout_alignment;
    QList<LabelView> labels;  // in layout order
    // Stays empty when the layout holds no button box; with several, the last one read wins.
    QDialogButtonBox::StandardButtons buttons;
};

// Reads the open dialog, then presses its OK button.
ModalAnswerer::Action read_and_close(AboutView *view)
{
    // The action keeps the raw pointer, so the AboutView must still exist when the answerer fires;
    // open_about keeps it on its own stack across show_about_dialog.
    return [view](QWidget *widget) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        view->is_modal = dialog->isModal();
        view->font = dialog->font();
        view->margins = dialog->layout()->contentsMargins();
        view->layout_alignment = dialog->layout()->alignment();
        // Only the dialog's top-level layout is walked. Items that are sub-layouts give a null
        // widget(); qobject_cast of null is null, so they are skipped.
        for (int i = 0; i < dialog->layout()->count(); ++i) {
            QWidget *item = dialog->layout()->itemAt(i)->widget();
            if (auto *label = qobject_cast<QLabel *>(item)) {
                LabelView seen;
                seen.name = label->objectName();
                seen.text = label->text();
                seen.font = label->font();
                seen.format = label->textFormat();
                seen.alignment = label->alignment();
                seen.word_wrap = label->wordWrap();
                seen.external_links = label->openExternalLinks();
                // The ReturnByValue overload returns a QPixmap, which is null when the label has
                // none; pixmap_size then stays invalid.
                const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
                if (!pixmap.isNull())
                    seen.pixmap_size = pixmap.size();
                view->labels.append(seen);
            } else if (auto *box = qobject_cast<QDialogButtonBox *>(item)) {
                view->buttons = box->standardButtons();
            }
        }
        // OK is pressed only after everything is copied, so every read happens on the open,
        // laid-out dialog.
        ModalAnswerer::click(QStringLiteral("OK"))(widget);
    };
}

}  // namespace

// Each test builds its own window against a fresh TestHome, so a logo file exists only when a test
// writes one.
class TestAbout : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    // Arms the answerer before showing the box, because the box is modal and must be read while it
    // is on screen.
    AboutView open_about(SimpleEditor &window, ModalAnswerer &answerer)
    {
        AboutView view;
        answerer.arm(read_and_close(&view));
        window.show_about_dialog();
        return view;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        // LOGO_PATH is pointed into the new home for each test, so a logo written by one data row
        // is not seen by the next.
        LOGO_PATH = home->file(QStringLiteral("logo.png"));
    }
    void cleanup() { home.reset(); }

    void items_in_order_with_fonts_and_links()
    {
        SimpleEditor window;
        ModalAnswerer answerer;
        const AboutView view = open_about(window, answerer);

        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("About Scribolt++"));
        QVERIFY(view.is_modal);
        QCOMPARE(view.font.family(), QStringLiteral("Segoe UI"));
        QCOMPARE(view.font.pointSize(), 10);
        // QMargins takes left, top, right, bottom: 18 at the sides and 12 above and below.
        QCOMPARE(view.margins, QMargins(18, 12, 18, 12));
        QCOMPARE(view.layout_alignment, Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(view.buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));

        // No logo file: the box starts with the name line.
        const QStringList expected = {
            QStringLiteral("Scribolt++"),
            QStringLiteral("Version 2.4  \u00B7  November 2025"),
            QStringLiteral("A lightweight, customizable notepad app for developers, writers, "
                           "and productivity nerds.\nPlain text, fast and safe."),
            QStringLiteral("<b>-Developer-</b><br>The Scribolt++ Team"),
            QStringLiteral("<b>-Company-</b><br><a href='https://scribolt.example.org'>"
                           "The Scribolt++ Team</a>"),
            QStringLiteral("<b>-Website-</b><br><a href='https://scribolt.example.org'>"
                           "https://scribolt.example.org</a>"),
            QStringLiteral("<b>-Feedback-</b><br><a href='mailto:support@scribolt.example.org'>"
                           "support@scribolt.example.org</a>"),
            QStringLiteral("Thank you for using Scribolt++!"),
        };
        // Only the texts are gathered, so one comparison shows the whole order and any missing or
        // extra item.
        QStringList texts;
        for (const LabelView &label : view.labels)
            texts << label.text;
        QCOMPARE(texts, expected);

        for (const LabelView &label : view.labels)
            QCOMPARE(label.alignment, Qt::Alignment(Qt::AlignCenter));

        // The name line is at index 0 because this test's home has no logo file.
        const LabelView &name = view.labels.at(0);
        QCOMPARE(name.font.family(), QStringLiteral("Segoe UI"));
        QCOMPARE(name.font.pointSize(), 14);
        QVERIFY(name.font.bold());
        QCOMPARE(name.format, Qt::PlainText);
        const LabelView &version = view.labels.at(1);
        QCOMPARE(version.font.pointSize(), 10);
        QVERIFY(!version.font.bold());
        QCOMPARE(version.format, Qt::PlainText);

        // Description to thanks: wrapped, in the dialog's font; only the three
        // credits with anchors open links, and only those are rich text.
        for (int i = 2; i < view.labels.size(); ++i) {
            const LabelView &label = view.labels.at(i);
            QVERIFY2(label.word_wrap, qPrintable(label.name));
            QCOMPARE(label.font.pointSize(), 10);
            QVERIFY(!label.font.bold());
            // Links and rich text are checked separately because they differ for one label. The
            // four credits start with <b> and are rich text. The developer credit has no anchor,
            // so it must be rich text that opens no links.
            const bool has_link = label.text.contains(QStringLiteral("<a href="));
            QCOMPARE(label.external_links, has_link);
            const bool credit = label.text.startsWith(QStringLiteral("<b>"));
            QCOMPARE(label.format, credit ? Qt::RichText : Qt::PlainText);
        }
    }

    void logo_scaled_to_fit_data()
    {
        QTest::addColumn<QSize>("image");     // invalid: no image file
        QTest::addColumn<QByteArray>("raw");  // written instead when not empty
        QTest::addColumn<QSize>("shown");     // invalid: no logo label

        QTest::newRow("no logo file") << QSize() << QByteArray() << QSize();
        // Scaled to fit 128 by 128 with the aspect ratio kept: 512x256 times 128/512 gives 128x64.
        QTest::newRow("wide logo reduced") << QSize(512, 256) << QByteArray() << QSize(128, 64);
        // Small logos are enlarged too: 64x64 times 2 gives 128x128.
        QTest::newRow("small logo enlarged") << QSize(64, 64) << QByteArray() << QSize(128, 128);
        // The taller side sets the factor: 100x400 times 128/400 (0.32) gives 32x128.
        QTest::newRow("tall logo reduced") << QSize(100, 400) << QByteArray() << QSize(32, 128);
        // Bytes that do not load as an image give no logo label at all, the same as a missing
        // file.
        QTest::newRow("unreadable logo left out")
            << QSize() << QByteArray("not a png at all") << QSize();
    }

    void logo_scaled_to_fit()
    {
        QFETCH(QSize, image);
        QFETCH(QByteArray, raw);
        QFETCH(QSize, shown);
        // An image row takes precedence over raw bytes; with neither, no logo file is written.
        if (image.isValid()) {
            QImage picture(image, QImage::Format_ARGB32);
            picture.fill(Qt::darkCyan);
            // Saving must succeed, or the row would silently test the no-file case instead.
            QVERIFY(picture.save(LOGO_PATH, "PNG"));
        } else if (!raw.isEmpty()) {
            write_all(LOGO_PATH, raw);
        }

        SimpleEditor window;
        ModalAnswerer answerer;
        const AboutView view = open_about(window, answerer);
        QVERIFY(answerer.fired());
        // Without a logo, first() is the name line; its invalid pixmap_size matches the invalid
        // 'shown'.
        QCOMPARE(view.labels.first().pixmap_size, shown);
        // With or without the logo, the name line follows and nothing else changes.
        const int name_at = shown.isValid() ? 1 : 0;
        // Worked counts: 9 labels with a logo (1 + 8), 8 without.
        QCOMPARE(view.labels.size(), name_at + 8);
        QCOMPARE(view.labels.at(name_at).text, QStringLiteral("Scribolt++"));
    }

    void escape_closes_the_box()
    {
        SimpleEditor window;
        ModalAnswerer answerer;
        // Escape takes the place of OK; the box must still close.
        answerer.arm(ModalAnswerer::press_escape());
        window.show_about_dialog();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("About Scribolt++"));
        // After closing, the window has no child dialog named about_dialog.
        QVERIFY(!window.findChild<QDialog *>(QStringLiteral("about_dialog")));
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests here need.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
