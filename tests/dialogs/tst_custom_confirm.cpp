// The question box: answers, buttons and the fade-in.
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

#include "dialogs/custom_confirm.h"
#include "dialogs/message_box.h"
#include "support/test_support.h"

Q_DECLARE_METATYPE(ModalAnswerer::Action)

namespace {

// A key or close that did nothing would leave the dialog open for good; answer
// Yes instead, so that such a failure shows as a wrong answer.
ModalAnswerer::Action or_yes(ModalAnswerer::Action action)
{
    // Runs the given action first. Only if the dialog is still visible afterwards does it look up
    // the button named confirm_yes and click it; when there is no such button, nothing more is
    // done.
    return [action](QWidget *dialog) {
        action(dialog);
        if (dialog->isVisible())
            if (auto *yes = dialog->findChild<QPushButton *>("confirm_yes"))
                yes->click();
    };
}

ModalAnswerer::Action close_window()
{
    // close() sends a close event, the same path the title-bar close button takes.
    return [](QWidget *dialog) { dialog->close(); };
}

ModalAnswerer::Action press_enter()
{
    return [](QWidget *dialog) {
        // Return goes to the focused child when there is one, so it reaches whichever button holds
        // focus; otherwise it goes to the dialog itself.
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key_Return);
    };
}

// Remembers the opacity each dialog had at the moment it was shown.
class ShowWatcher : public QObject {
public:
    // One entry per dialog shown while the filter is installed, in the order the dialogs were
    // shown.
    QList<qreal> opacities;

protected:
    // Installed on the application, this sees events for every object, but records only Show
    // events of QDialog-derived objects.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched))
            opacities << static_cast<QWidget *>(watched)->windowOpacity();
        // Returning false lets every event carry on to its object unchanged.
        return false;
    }
};

}  // namespace

class TestCustomConfirm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // Parent of every question box; cleanup checks that no QDialog child is left under it.
    std::unique_ptr<QWidget> parent;

private slots:
    // Runs before each test row, so each row gets a fresh TestHome and a fresh parent.
    void init()
    {
        home = std::make_unique<TestHome>();
        parent = std::make_unique<QWidget>();
    }

    // Checks for leftover dialogs before anything is destroyed, then drops the parent before the
    // home.
    void cleanup()
    {
        // Each question box is gone once answered.
        QVERIFY(parent->findChildren<QDialog *>().isEmpty());
        parent.reset();
        home.reset();
    }

    // Each row gives whether a No button is shown, how the dialog is answered, and the string
    // custom_confirm must return. Escape, close and Enter are wrapped in or_yes, so an action that
    // does nothing yields "yes" instead of leaving the test waiting.
    void answers_data()
    {
        QTest::addColumn<bool>("show_no");
        QTest::addColumn<ModalAnswerer::Action>("action");
        QTest::addColumn<QString>("answer");
        QTest::newRow("yes") << true << ModalAnswerer::click("Yes") << "yes";
        QTest::newRow("no") << true << ModalAnswerer::click("No") << "no";
        QTest::newRow("cancel") << true << ModalAnswerer::click("Cancel") << "cancel";
        QTest::newRow("yes without a No button") << false << ModalAnswerer::click("Yes") << "yes";
        QTest::newRow("escape") << true << or_yes(ModalAnswerer::press_escape()) << "cancel";
        QTest::newRow("close button") << true << or_yes(close_window()) << "cancel";
        // Return lands on the focused button, and the buttons test shows that both focus and the
        // default go to confirm_cancel, hence "cancel".
        QTest::newRow("enter answers cancel") << true << or_yes(press_enter()) << "cancel";
    }

    void answers()
    {
        QFETCH(bool, show_no);
        QFETCH(ModalAnswerer::Action, action);
        QFETCH(QString, answer);
        ModalAnswerer answerer;
        // Armed before the call, because custom_confirm does not return until the dialog has been
        // answered.
        answerer.arm(action);
        const QString got =
            custom_confirm(parent.get(), "Unsaved", "Save changes before closing?", show_no);
        // fired() shows that the armed action ran; seen() gives the title and text the dialog
        // displayed.
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Unsaved"));
        QCOMPARE(answerer.seen().text, QStringLiteral("Save changes before closing?"));
        QCOMPARE(got, answer);
    }

    void custom_labels()
    {
        ModalAnswerer answerer;
        // "Discard" is the second of the three custom labels and the expected answer is "no". The
        // returned value stays yes, no or cancel whatever the buttons say.
        answerer.arm(ModalAnswerer::click("Discard"));
        QCOMPARE(custom_confirm(parent.get(), "T", "M", true, "Save", "Discard", "Back"),
                 QStringLiteral("no"));
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("show_no");
        // Object names of the buttons, left to right as they appear on screen.
        QTest::addColumn<QStringList>("order");
        QTest::newRow("with No") << true
                                 << QStringList{"confirm_cancel", "confirm_no", "confirm_yes"};
        QTest::newRow("without No") << false << QStringList{"confirm_cancel", "confirm_yes"};
    }

    void buttons()
    {
        QFETCH(bool, show_no);
        QFETCH(QStringList, order);
        QStringList names;
        QVector<int> widths;
        QList<int> lefts;
        int right_edge = 0;
        int dialog_width = 0;
        QString focused;
        QString default_button;
        Qt::WindowModality modality = Qt::NonModal;
        QFont font;
        bool wraps = true;
        int label_width = 0;
        int label_needs = 0;
        ModalAnswerer answerer;
        // Everything is measured inside the armed action while the dialog is open; the final
        // reject closes it so custom_confirm can return.
        answerer.arm([&](QWidget *dialog) {
            auto buttons = dialog->findChildren<QPushButton *>();
            // findChildren order need not match the on-screen order, so the buttons are sorted by
            // x.
            std::sort(buttons.begin(), buttons.end(),
                      [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
            for (QPushButton *button : buttons) {
                names << button->objectName();
                widths << button->width();
                lefts << button->x();
                // Overwritten on each pass, so after the loop it holds the right edge of the
                // rightmost button.
                right_edge = button->geometry().right();
                if (button->isDefault())
                    default_button = button->objectName();
            }
            dialog_width = dialog->width();
            focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            modality = dialog->windowModality();
            if (auto *label = dialog->findChild<QLabel *>()) {
                wraps = label->wordWrap();
                label_width = label->width();
                label_needs = label->sizeHint().width();
            }
            font = dialog->font();
            static_cast<QDialog *>(dialog)->reject();
        });
        // 11 + 9 × 20 + 9 = 200 characters: long enough that a wrapping label would break the
        // line.
        const QString deep_path = "/home/user/" + QString("projects/").repeated(20) + "notes.txt";
        custom_confirm(parent.get(), "Delete",
                       "Are you sure you want to delete '" + deep_path + "'?", show_no);
        QVERIFY(answerer.fired());
        QCOMPARE(names, order);
        // Every button must be exactly 100 px wide.
        QCOMPARE(widths, QVector<int>(order.size(), 100));
        // Side by side at the right edge, inside the layout's margin.
        QVERIFY(dialog_width - right_edge < 30);
        // The first button starts in the right half. Lefts less than 130 apart with 100 px buttons
        // leave gaps under 30 px.
        QVERIFY(lefts.first() > dialog_width / 2);
        for (int i = 1; i < lefts.size(); ++i)
            QVERIFY(lefts.at(i) - lefts.at(i - 1) < 130);
        // A long message is not wrapped: the dialog grows to show it whole.
        QVERIFY(!wraps);
        // A label at least as wide as its own size hint shows the whole message on one line.
        QVERIFY(label_width >= label_needs);
        // Cancel is both focused and default, so Return answers Cancel.
        QCOMPARE(focused, QStringLiteral("confirm_cancel"));
        QCOMPARE(default_button, QStringLiteral("confirm_cancel"));
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(font.family(), QStringLiteral("Segoe UI"));
        QCOMPARE(font.pointSize(), 10);
    }

    void fades_in()
    {
        ShowWatcher watcher;
        // The filter goes on the whole application because the dialog is created inside
        // custom_confirm, out of the test's reach.
        qApp->installEventFilter(&watcher);
        QPropertyAnimation *fade = nullptr;
        bool target_is_widget = false;
        QByteArray property;
        QVariant start, end;
        int duration = 0;
        QEasingCurve::Type curve = QEasingCurve::Linear;
        bool reached = false;
        ModalAnswerer answerer;
        // Expects exactly one QPropertyAnimation child and copies its settings while the dialog
        // still exists, since the pointer is left dangling afterwards.
        answerer.arm([&](QWidget *dialog) {
            const auto animations = dialog->findChildren<QPropertyAnimation *>();
            if (animations.size() == 1) {
                fade = animations.first();
                target_is_widget = fade->targetObject() && fade->targetObject()->isWidgetType();
                property = fade->propertyName();
                start = fade->startValue();
                end = fade->endValue();
                duration = fade->duration();
                curve = fade->easingCurve().type();
            }
            // Waits up to 2000 ms for full opacity; qWaitFor keeps the event loop running, so the
            // animation advances.
            reached = QTest::qWaitFor([dialog] { return dialog->windowOpacity() == 1.0; }, 2000);
            static_cast<QDialog *>(dialog)->reject();
        });
        custom_confirm(parent.get(), "Quick Close", "Close all tabs without saving changes?");
        qApp->removeEventFilter(&watcher);
        QVERIFY(answerer.fired());
        // value(0, -1.0) yields -1 when no dialog was shown, so an empty list fails the comparison
        // instead of indexing out of range.
        QCOMPARE(watcher.opacities.value(0, -1.0), 0.0);
        QVERIFY(fade);  // gone with the dialog by now: only compared with null
        QVERIFY(target_is_widget);
        QCOMPARE(property, QByteArray("windowOpacity"));
        QCOMPARE(start.toDouble(), 0.0);
        QCOMPARE(end.toDouble(), 1.0);
        // 180 ms, well inside the 2000 ms allowed for reaching full opacity.
        QCOMPARE(duration, 180);
        QCOMPARE(curve, QEasingCurve::InOutQuad);
        QVERIFY(reached);
    }

    // Names and typed text that look like markup are shown as they are, in
    // the question box and in the message box alike.
    void text_is_never_markup_data()
    {
        // Each row is text that would render differently if read as rich text: tags, an entity, a
        // link, an image and a lone angle bracket.
        QTest::addColumn<QString>("text");
        QTest::newRow("bold tags and an entity")
            << "Are you sure you want to delete '/home/u/<b>draft</b> &amp; notes.txt'?";
        QTest::newRow("a link") << "<a href=\"x\">click</a>.txt";
        QTest::newRow("an image tag") << "<img src=\"/etc/passwd\">";
        QTest::newRow("a lone angle bracket") << "a < b.txt";
    }
    void text_is_never_markup()
    {
        QFETCH(QString, text);
        QString shown;
        int format = -1;
        ModalAnswerer answerer;
        // Records any label whose text is exactly the given string. If the dialog is a
        // QMessageBox, its own text and format take precedence.
        answerer.arm([&](QWidget *dialog) {
            const auto labels = dialog->findChildren<QLabel *>();
            for (QLabel *label : labels) {
                // A label keeps its raw string in text() even when it renders rich text, so only
                // textFormat tells whether markup is ignored.
                if (label->text() == text) {
                    shown = label->text();
                    format = label->textFormat();
                }
            }
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                format = box->textFormat(), shown = box->text();
            static_cast<QDialog *>(dialog)->reject();
        });
        custom_confirm(parent.get(), "Delete", text);
        QVERIFY(answerer.fired());
        QCOMPARE(shown, text);
        // format stays -1 if no label matched, so a missing label fails here too.
        QCOMPARE(format, int(Qt::PlainText));

        // Reset between the two halves, so the message-box check cannot pass on values left over
        // from the question box.
        shown.clear();
        format = -1;
        answerer.arm([&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                format = box->textFormat(), shown = box->text();
            static_cast<QDialog *>(dialog)->reject();
        });
        // The same rule is checked for show_message, with a separate armed action that reads only
        // the QMessageBox.
        show_message(parent.get(), "Open Failed", text);
        QVERIFY(answerer.fired());
        QCOMPARE(shown, text);
        QCOMPARE(format, int(Qt::PlainText));
    }
};

QTEST_MAIN(TestCustomConfirm)
#include "tst_custom_confirm.moc"
