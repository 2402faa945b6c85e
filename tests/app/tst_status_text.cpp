// The status bar's text: drawn and sized as the label it replaces, and a
// change repainting only what differs.
#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include <memory>

#include "app/status_text.h"
#include "support/paint_probe.h"
#include "support/test_support.h"

namespace {

// A typical status line, used in both tests. The character indices in the repaint rows count into
// strings of this shape: L is 0, the figures of Col sit at 11 and 12, and the last figure of Chars
// sits at 25.
const QString status_line = QStringLiteral("LN 21  Col 45  Chars 20123  |  Zoom 100%");

// Middle of character `index` of `text` as `widget` lays it out, left-aligned.
QPoint middle_of(const QWidget *widget, const QString &text, int index)
{
    // The metrics are built with the widget as paint device, so the advances follow the widget's
    // own resolution, as its text is drawn.
    const QFontMetricsF metrics(widget->font(), widget);
    const qreal left = metrics.horizontalAdvance(text.left(index));
    const qreal right = metrics.horizontalAdvance(text.left(index + 1));
    // The point is halfway between the advance before the character and the advance after it, and
    // at half the widget's height. For example, advances of 30.0 and 36.5 give x = 33, which lands
    // inside that character's cell even in a proportional font.
    return QPoint(int((left + right) / 2), widget->height() / 2);
}

}  // namespace

// Each test function runs against a fresh TestHome, made in init and dropped in cleanup.
class TestStatusText : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // Side by side in a status-bar-like host, the two must be the same size
    // and the same pixels, centred the same way in a taller slot.
    void looks_like_a_label_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("point_size");
        // extra_height is added to the label's height hint to leave vertical room. The odd 5
        // checks that both widgets round an uneven margin the same way, and 0 leaves no margin at
        // all.
        QTest::addColumn<int>("extra_height");
        QTest::addColumn<QString>("sheet");
        const QString themed = QStringLiteral("background-color: #203040; color: #e0d090;");
        QTest::newRow("status line") << status_line << 9 << 6 << themed;
        QTest::newRow("odd room to centre in") << status_line << 9 << 5 << themed;
        QTest::newRow("tight") << status_line << 9 << 0 << themed;
        QTest::newRow("selection, large font")
            << QStringLiteral("Selection: 3 chars") << 15 << 7 << themed;
        // With an empty sheet, both widgets paint with the default palette and no themed
        // background.
        QTest::newRow("no style sheet")
            << QStringLiteral("LN - Col - Chars  |  Zoom 90%") << 9 << 4 << QString();
        QTest::newRow("accents and ink below the line")
            << QStringLiteral("Ωµ fjord, ÉÀ q|g (y)") << 11 << 3 << themed;
        QTest::newRow("trailing spaces") << QStringLiteral("Zoom 100%   ") << 9 << 2 << themed;
        QTest::newRow("empty") << QString() << 9 << 3 << themed;
    }
    void looks_like_a_label()
    {
        QFETCH(QString, text);
        QFETCH(int, point_size);
        QFETCH(int, extra_height);
        QFETCH(QString, sheet);
        // Both widgets share one host and one layout, so they inherit the same style sheet and get
        // comparable slots.
        QWidget host;
        host.setStyleSheet(sheet);
        auto *row = new QHBoxLayout(&host);
        auto *label = new QLabel;
        auto *status = new StatusText;
        row->addWidget(label);
        row->addWidget(status);
        // Both get the same explicit font, so any pixel difference comes from how each draws, not
        // from what it draws with.
        const QFont font(QStringLiteral("Segoe UI"), point_size);
        label->setFont(font);
        status->setFont(font);
        // A label that never had a text has a size of its own; one whose
        // text was taken away is measured as the text is.
        label->setText(QStringLiteral("x"));
        label->setText(text);
        status->set_text(text);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // The hints are compared while the layout still sizes both freely. The fixed size is then
        // derived from the label's hint, so it gives both widgets exactly the same slot.
        QCOMPARE(status->sizeHint(), label->sizeHint());
        QCOMPARE(status->minimumSizeHint(), label->minimumSizeHint());
        // The slot is 12 pixels wider than the hint and extra_height taller; for example, a 250x17
        // hint with extra_height 6 gives 262x23.
        const QSize size(label->sizeHint().width() + 12, label->sizeHint().height() + extra_height);
        label->setFixedSize(size);
        status->setFixedSize(size);
        // QTRY waits for the layout pass that applies the fixed size, so the grab below sees both
        // widgets at their final size.
        QTRY_COMPARE(status->size(), size);
        // The images are equal only if font, colour, background, horizontal alignment and vertical
        // centring all agree.
        QTRY_COMPARE(on_screen(status), on_screen(label));
    }

    // Which characters a change repaints, and that what shows afterwards is
    // what repainting the whole widget shows.
    void repaints_what_changed_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QVector<int>>("repainted");  // characters of `after`
        QTest::addColumn<QVector<int>>("kept");
        // Col 45 becomes 46 at index 12, and Chars 20123 becomes 20124 at index 25. The kept
        // indices (L, C, the a of Chars, the o of Zoom, a 0 of 100) sample unchanged characters
        // before, between and after the changes.
        QTest::newRow("two figures change")
            << status_line << QStringLiteral("LN 21  Col 46  Chars 20124  |  Zoom 100%")
            << QVector<int>{12, 25} << QVector<int>{0, 7, 17, 33, 38};
        QTest::newRow("one figure changes")
            << QStringLiteral("Selection: 3 chars") << QStringLiteral("Selection: 4 chars")
            << QVector<int>{11} << QVector<int>{0, 5, 15};
        // Col 45 becomes 54, so the adjacent indices 11 and 12 both change, while index 20, the
        // space after Chars, must stay unpainted.
        QTest::newRow("figures next to each other")
            << status_line << QStringLiteral("LN 21  Col 54  Chars 20123  |  Zoom 100%")
            << QVector<int>{11, 12} << QVector<int>{0, 20, 38};
        // The expected repaint includes index 0, which is unchanged. A change of length is
        // therefore expected to repaint from the start, since every later character shifts.
        QTest::newRow("the text grows")
            << QStringLiteral("LN 9  Col 9") << QStringLiteral("LN 10  Col 10")
            << QVector<int>{0, 4, 12} << QVector<int>{};
        // No character positions can be checked for an empty result; only the text and the final
        // full-repaint comparison apply.
        QTest::newRow("the text goes") << QStringLiteral("Selection: 3 chars") << QString()
                                       << QVector<int>{} << QVector<int>{};
    }
    void repaints_what_changed()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QVector<int>, repainted);
        QFETCH(QVector<int>, kept);
        QWidget host;
        // The themed background makes a missed or partial repaint visible in the grabbed pixels.
        host.setStyleSheet(QStringLiteral("background-color: #203040; color: #e0d090;"));
        auto *row = new QHBoxLayout(&host);
        auto *status = new StatusText;
        status->setFont(QFont(QStringLiteral("Segoe UI"), 9));
        row->addWidget(status);
        // The stretch keeps the status at its hint width instead of letting it fill the 600-pixel
        // host, so its width follows the text.
        row->addStretch();
        status->set_text(before);
        host.resize(600, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The test waits for the width to settle and then flushes pending paints. This keeps the
        // first full paint out of what PaintedArea gathers after set_text.
        QTRY_COMPARE(status->width(), status->sizeHint().width());
        QCoreApplication::processEvents();

        PaintedArea painted(status);
        status->set_text(after);
        QCOMPARE(status->text(), after);
        if (!after.isEmpty())  // else the widget has no room left to paint
            QTRY_VERIFY(!painted.area.isEmpty());
        // A new text can change the hint, so the test waits for the resize to the new width before
        // grabbing.
        QTRY_COMPARE(status->width(), status->sizeHint().width());
        QCoreApplication::processEvents();
        // The image is taken before the forced full repaint below, so it holds what the partial
        // repaints alone produced.
        const QImage shown = on_screen(status);
        // On failure, the message shows the text up to the offending character, which names it.
        for (int index : repainted)
            QVERIFY2(painted.area.contains(middle_of(status, after, index)),
                     qPrintable(after.left(index + 1)));
        for (int index : kept)
            QVERIFY2(!painted.area.contains(middle_of(status, after, index)),
                     qPrintable(after.left(index + 1)));
        // repaint() redraws the whole widget at once. An equal image proves the partial repaints
        // left nothing stale, for example a remnant of a wider old figure.
        status->repaint();
        QCOMPARE(shown, on_screen(status));
    }

    void reads_out_as_static_text()
    {
        // No host and no show are needed; the accessible interface is queried from the bare
        // widget.
        StatusText status;
        status.set_text(status_line);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&status);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QCOMPARE(accessible->text(QAccessible::Name), status_line);
        // The same interface pointer is read again after the change, so its name is expected to
        // follow set_text rather than being a copy from when it was queried.
        status.set_text(QStringLiteral("LN 1  Col 1  Chars 0  |  Zoom 100%"));
        QCOMPARE(accessible->text(QAccessible::Name),
                 QStringLiteral("LN 1  Col 1  Chars 0  |  Zoom 100%"));
    }
};

QTEST_MAIN(TestStatusText)
#include "tst_status_text.moc"
