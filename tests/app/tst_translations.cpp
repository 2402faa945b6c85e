// The interface in another language: the locale picks the translation, which
// reaches the menus, the questions, the status bar and Qt's own buttons; a
// start under a German environment speaks German; and the German file keeps
// every placeholder and accelerator of the English.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/simple_editor.h"
#include "app/translations.h"
#include "settings/editor_preferences.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// The title is matched exactly, accelerator ampersand included (for example "&Datei"). The
// function returns null when no top-level menu has that title.
QMenu *menu_titled(SimpleEditor &window, const QString &title)
{
    const auto actions = probe(window).menu_bar()->actions();
    for (QAction *action : actions) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Separators are skipped, so position 0 of the result is the first real entry, as the mid(0, 2)
// check of the edit menu relies on.
QStringList entry_texts(QMenu *menu)
{
    QStringList texts;
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// What a translation must keep of its source: the numbered and plural
// placeholders, and the accelerator marks ("&&" is a literal ampersand).
QStringList kept_marks(QString text)
{
    QStringList marks;
    // The pattern matches a numbered placeholder such as %1 or %12, or the plural %n.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        marks << it.next().captured();
    // The list is sorted so that a translation may reorder placeholders, for example "%2 von %1"
    // against "%1 of %2", and still match.
    marks.sort();
    // The doubled ampersands are removed first, so a literal "&&" is not counted as an
    // accelerator. For example, "Tom && &Jerry" counts one.
    text.remove(QStringLiteral("&&"));
    // Only the count is kept, so an accelerator may move to another letter. For example, "&Save %1
    // of %n" gives "%1, %n, & x1".
    marks << QStringLiteral("& x%1").arg(text.count(QLatin1Char('&')));
    return marks;
}

}  // namespace

// Each test function gets a fresh TestHome; cleanup also removes any translators a test installed.
class TestTranslations : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup()
    {
        // A translator leaves the application when it is destroyed.
        qDeleteAll(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));
        // The home is dropped after the translators are deleted, so nothing translated outlives
        // the test's settings.
        home.reset();
    }

    void locale_picks_the_translation_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("file_menu");
        QTest::addColumn<QString>("cancel");  // Qt's own text
        QTest::newRow("nominal: German") << "de_DE" << true << "&Datei"
                                         << "Abbrechen";
        // Austrian German is expected to find the German translation, so the lookup does not
        // require an exact language and country match.
        QTest::newRow("nominal: a German of another country") << "de_AT" << true << "&Datei"
                                                              << "Abbrechen";
        // English is the source language, so no translation is found and install_translations
        // returns false, while the texts stay in English.
        QTest::newRow("fallback: English is the source") << "en_US" << false << "&File"
                                                         << "Cancel";
        QTest::newRow("fallback: the C locale") << "C" << false << "&File"
                                                << "Cancel";
        // Qt has French; the buttons stay English with the rest.
        QTest::newRow("fallback: a language with no translation") << "fr_FR" << false << "&File"
                                                                  << "Cancel";
    }
    void locale_picks_the_translation()
    {
        QFETCH(QString, locale);
        QFETCH(bool, found);
        QFETCH(QString, file_menu);
        QFETCH(QString, cancel);
        // The return value reports whether the program's translation was found. The window is
        // built afterwards, so its menus are created with the installed translation.
        QCOMPARE(install_translations(qApp, QLocale(locale)), found);
        SimpleEditor window;
        // On failure, the message shows the first menu title that is actually present.
        QVERIFY2(menu_titled(window, file_menu),
                 qPrintable(probe(window).menu_bar()->actions().first()->text()));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        // The accelerator marks are stripped, so only the wording of Qt's own button is compared.
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
    }

    void german_menus_questions_and_status()
    {
        QVERIFY(install_translations(qApp, QLocale(QStringLiteral("de_DE"))));
        // A preferences file cut short: its note is worded in two places.
        write_all(EditorPreferences::path(), R"({"word_wrap": fal)");
        // The window is built after the cut-short file is written, so its startup load meets the
        // broken preferences.
        SimpleEditor window;
        window.show();

        QMenu *file = menu_titled(window, QStringLiteral("&Datei"));
        QVERIFY(file);
        const QStringList file_entries = entry_texts(file);
        for (const char *entry : {"Neu", "Öffnen", "Speichern unter …", "Zuletzt geöffnet",
                                  "Mit Kodierung erneut öffnen", "Beenden"})
            QVERIFY2(file_entries.contains(QString::fromUtf8(entry)),
                     qPrintable(file_entries.join(QLatin1String(" | "))));
        QMenu *edit = menu_titled(window, QStringLiteral("&Bearbeiten"));
        QVERIFY(edit);
        QCOMPARE(entry_texts(edit).mid(0, 2), (QStringList{"Rückgängig", "Wiederherstellen"}));
        for (const char *title : {"&Suchen", "&Ansicht", "&Optionen"})
            QVERIFY2(menu_titled(window, QString::fromUtf8(title)), title);

        auto *note = window.findChild<QLabel *>(QStringLiteral("message_label"));
        QVERIFY(note);
        // QTRY allows the note to appear after the constructor returns.
        QTRY_VERIFY2(note->text().startsWith(
                         QStringLiteral("Die Editor-Einstellungen konnten nicht alle gelesen")),
                     qPrintable(note->text()));

        // The new tab gives quick_close_all something to ask about and to close.
        window.new_file();
        ModalAnswerer answerer;
        // The answerer is armed before the call, because the question is modal and blocks inside
        // quick_close_all until it is answered. The click is by the German button text.
        answerer.arm(ModalAnswerer::click(QStringLiteral("Ja")));
        window.quick_close_all();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Schnell schließen"));
        QCOMPARE(answerer.seen().text,
                 QStringLiteral("Alle Tabs schließen, ohne die Änderungen zu speichern?"));
        // Only the German "Yes" closes the tabs; any other answer keeps them.
        QCOMPARE(probe(window).tabs()->count(), 0);
    }

    // The standard buttons come from Qt's own German translation.
    void german_standard_buttons()
    {
        QVERIFY(install_translations(qApp, QLocale(QStringLiteral("de_DE"))));
        SimpleEditor window;
        window.show();
        window.new_file();
        QStringList buttons;
        QString title;
        ModalAnswerer answerer;
        // The handler records the title and every button's text without accelerator marks, then
        // rejects the dialog so that go_to_line returns.
        answerer.arm([&](QWidget *dialog) {
            title = dialog->windowTitle();
            const auto found = dialog->findChildren<QAbstractButton *>();
            for (QAbstractButton *button : found)
                buttons << button->text().remove(QLatin1Char('&'));
            qobject_cast<QDialog *>(dialog)->reject();
        });
        window.go_to_line();
        QVERIFY(answerer.fired());
        QCOMPARE(title, QStringLiteral("Gehe zu Zeile"));
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join('|')));
    }

    // The program itself, started as a German user would start it. The
    // glibc locale need not exist: Qt reads the language from the variables.
    void program_follows_the_environment_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("first_line");
        QTest::newRow("nominal: LANG")
            << QStringList{"LANG=de_DE.UTF-8"} << "Aufruf: scribolt [OPTION]... [DATEI|ORDNER]...";
        // LANGUAGE=de is expected to win over LANG=en_US.UTF-8, so the help text comes out in
        // German.
        QTest::newRow("nominal: LANGUAGE before LANG")
            << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=de"}
            << "Aufruf: scribolt [OPTION]... [DATEI|ORDNER]...";
        QTest::newRow("fallback: English")
            << QStringList{"LANG=en_US.UTF-8"} << "Usage: scribolt [OPTION]... [FILE|FOLDER]...";
        QTest::newRow("fallback: C")
            << QStringList{"LANG=C"} << "Usage: scribolt [OPTION]... [FILE|FOLDER]...";
    }
    void program_follows_the_environment()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, first_line);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The inherited locale variables are removed first. Otherwise an LC_ALL or LANGUAGE from
        // the machine running the tests could override the row's LANG.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        // The first '=' splits name from value: "LANG=de_DE.UTF-8" gives LANG and de_DE.UTF-8.
        // section('=', 1) keeps everything after that first '='.
        for (const QString &variable : qAsConst(variables))
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QProcess program;
        program.setProcessEnvironment(environment);
        // The program is expected next to the test executable.
        program.start(QCoreApplication::applicationDirPath() + "/scribolt", {"--help"});
        // The test waits at most 30000 ms; a hang fails instead of blocking the run.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        const QString printed = QString::fromUtf8(program.readAllStandardOutput());
        // Only the usage line is compared, so the rest of the help text may change freely.
        QCOMPARE(printed.section('\n', 0, 0), first_line);
    }

    // Every entry of each translation is finished and keeps the source's
    // placeholders and accelerators.
    void translations_keep_placeholders_and_accelerators()
    {
        // The folder comes from a compile-time macro, so the test reads the translation sources
        // themselves, not compiled files.
        const QDir folder(QStringLiteral(SCRIBOLT_TRANSLATIONS_DIR));
        const QStringList files = folder.entryList({QStringLiteral("scribolt_*.ts")});
        // Finding no files fails, so a wrong folder cannot pass with nothing checked.
        QVERIFY(!files.isEmpty());
        QStringList faults;
        int messages = 0;
        for (const QString &name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&file);
            QString context;
            QString source;
            // Elements are read in document order. Each translation is judged against the context
            // name and the source read just before it in the same message.
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                // A "name" element holds the context's name, which is kept only to locate faults
                // in the report.
                if (xml.name() == QLatin1String("name")) {
                    context = xml.readElementText();
                } else if (xml.name() == QLatin1String("source")) {
                    source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    ++messages;
                    // The type attribute is read before readElementText moves past the element.
                    const QString type = xml.attributes().value("type").toString();
                    const QString text = xml.readElementText();
                    // A fault is located by file, context and the first 50 characters of the
                    // source.
                    const QString where = name + ' ' + context + ": " + source.left(50);
                    // The checks run in a fixed order, and each entry reports at most one fault. A
                    // typed entry, such as an unfinished one, is reported by its type even when it
                    // is empty.
                    if (!type.isEmpty())
                        faults << where + " is " + type;
                    else if (text.isEmpty())
                        faults << where + " has no translation";
                    else if (kept_marks(text) != kept_marks(source))
                        faults << where + " changes " + kept_marks(source).join(',') + " to "
                                      + kept_marks(text).join(',');
                }
            }
            // A parse error fails the file, since entries after it would go unchecked.
            QVERIFY2(!xml.hasError(), qPrintable(name + ": " + xml.errorString()));
        }
        // At least one translation must have been seen, so files that hold no messages cannot
        // pass.
        QVERIFY(messages > 0);
        // All faults across all files are gathered first and reported together, one per line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
