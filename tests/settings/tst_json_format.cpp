// The JSON file format: escapes, layout, line endings.
#include <QtTest>

#include "settings/json_format.h"

class TestJsonFormat : public QObject {
    Q_OBJECT

private slots:
    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // Printable ASCII, the slash and the space included, is written as it is.
        QTest::newRow("plain ascii") << QStringLiteral(" az~/") << QByteArray("\" az~/\"");
        QTest::newRow("e acute") << QStringLiteral("caf\u00e9") << QByteArray("\"caf\\u00e9\"");
        QTest::newRow("cjk") << QStringLiteral("\u4e2d") << QByteArray("\"\\u4e2d\"");
        // A character above U+FFFF is written as its two UTF-16 halves.
        QTest::newRow("emoji as surrogate pair")
            << QStringLiteral("\U0001F600") << QByteArray("\"\\ud83d\\ude00\"");
        QTest::newRow("short escapes")
            << QStringLiteral("\n\r\t\b\f") << QByteArray("\"\\n\\r\\t\\b\\f\"");
        QTest::newRow("other controls and delete")
            << QStringLiteral("\x01\x1f\x7f") << QByteArray("\"\\u0001\\u001f\\u007f\"");
        QTest::newRow("quote and backslash")
            << QStringLiteral("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("windows path") << QStringLiteral("C:\\Users\\Ren\u00e9\\notes.txt")
                                      << QByteArray("\"C:\\\\Users\\\\Ren\\u00e9\\\\notes.txt\"");
        QTest::newRow("nul") << QString(QChar(0)) << QByteArray("\"\\u0000\"");
    }

    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        // Called with one argument, format_json uses the platform's line ending, which a bare
        // string never shows.
        QCOMPARE(format_json(json(sstr(text))), written);
        // Keys are strings too.
        json object = json::object();
        object[sstr(text)] = 1;
        // An object puts each member on its own line, indented two spaces, key and value separated
        // by ": ".
        QCOMPARE(format_json(object, "\n"), QByteArray("{\n  " + written + ": 1\n}"));
        // And the text reads back unchanged.
        QCOMPARE(qstr(json::parse(written.toStdString()).get<std::string>()), text);
    }

    void malformed_utf8_in_a_string_still_gives_json()
    {
        // The lone 0xff byte and the cut-off 0xc3 lead byte are each written as U+FFFD, so the
        // output is still valid JSON.
        const QByteArray out = format_json(json(std::string("a\xff\xc3")));
        QCOMPARE(out, QByteArray("\"a\\ufffd\\ufffd\""));
    }

    void layout_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");  // with "\n" between lines
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        // Keys come out in the order they were read, "z" before "a", and the largest unsigned
        // 64-bit number is kept exactly.
        QTest::newRow("scalars")
            << QByteArray("{\"z\": true, \"a\": false, \"n\": null, \"i\": -42, \"u\": "
                          "18446744073709551615, \"f\": 1.5}")
            << QByteArray("{\n  \"z\": true,\n  \"a\": false,\n  \"n\": null,\n  \"i\": -42,\n"
                          "  \"u\": 18446744073709551615,\n  \"f\": 1.5\n}");
        // Empty lists and objects stay on one line; full ones put each item on its own line, two
        // spaces deeper per level.
        QTest::newRow("empty containers inline") << QByteArray("{\"l\": [], \"o\": {}}")
                                                 << QByteArray("{\n  \"l\": [],\n  \"o\": {}\n}");
        QTest::newRow("nested") << QByteArray(
            "{\"shadow_files\": [{\"real\": null, \"shadow\": \"s\"}], \"xs\": [1, [2]]}")
                                << QByteArray(
                                       "{\n  \"shadow_files\": [\n    {\n      \"real\": null,\n"
                                       "      \"shadow\": \"s\"\n    }\n  ],\n  \"xs\": [\n    1,\n"
                                       "    [\n      2\n    ]\n  ]\n}");
        QTest::newRow("top-level list") << QByteArray("[1, 2]") << QByteArray("[\n  1,\n  2\n]");
    }

    void layout()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        const json value = json::parse(source.toStdString());
        QCOMPARE(format_json(value, "\n"), expected);
        QByteArray crlf = expected;
        crlf.replace("\n", "\r\n");
        QCOMPARE(format_json(value, "\r\n"), crlf);
#ifdef Q_OS_WIN
        QCOMPARE(format_json(value), crlf);
#else
        QCOMPARE(format_json(value), expected);
#endif
        // The formatted bytes must parse back to the same value.
        QCOMPARE(json::parse(format_json(value).toStdString()), value);
    }
};

QTEST_APPLESS_MAIN(TestJsonFormat)
#include "tst_json_format.moc"
