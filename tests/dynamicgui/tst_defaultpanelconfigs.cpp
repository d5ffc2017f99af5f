/*
 * Checks the three default panel configurations that DynamicGuiController returns as JSON text.
 * Each panel is described once as a list of Widget entries. layout renders that list with
 * regularLines, applies the known irregular places and compares the result line by line with the
 * controller's text. parsesToTheWidgetTable parses the text and compares the values instead.
 * addPanelRows gives both tests the same getter, expected panel and exact sizes, while
 * irregularPlacesAreKept pins the irregular lines directly and sameTextOnEveryCall checks that the
 * text does not vary.
 */
#include "dynamicguicontroller.h"

#include <QtTest>

namespace {

// One widget as it must appear in the JSON. Property values are JSON fragments such as "5" or the
// quoted "\"Left text\"". An empty list means the widget has no "properties" key at all.
struct Widget
{
    QString id;
    QString type;
    // Key and value in JSON notation, in the order the text gives them.
    QList<QPair<QString, QString>> properties;
};

using Panel = QList<Widget>;

QString quoted(const QString &text)
{
    // Adds quotes without escaping anything, so the text must hold no quote or backslash.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The regular layout: four blanks per level, "key": value, commas between items.
QStringList regularLines(const Panel &panel)
{
    // The list must match split('\n') exactly, so the controller's text can't end with a newline,
    // or an empty last entry would make the comparison fail.
    QStringList lines{QStringLiteral("[")};
    for (int w = 0; w < panel.size(); ++w) {
        const Widget &widget = panel.at(w);
        const bool hasProperties = !widget.properties.isEmpty();
        lines << QStringLiteral("    {")
              << QStringLiteral("        \"id\": %1,").arg(quoted(widget.id))
              << QStringLiteral("        \"type\": %1%2").arg(quoted(widget.type), hasProperties ? "," : "");
        if (hasProperties) {
            lines << QStringLiteral("        \"properties\": {");
            for (int p = 0; p < widget.properties.size(); ++p) {
                const auto &property = widget.properties.at(p);
                // Values are inserted unchanged, already in JSON notation; only the last property
                // has no trailing comma.
                lines << QStringLiteral("            \"%1\": %2%3")
                             .arg(property.first, property.second,
                                  p + 1 < widget.properties.size() ? "," : "");
            }
            lines << QStringLiteral("        }");
        }
        // Every widget but the last closes with "},".
        lines << QStringLiteral("    }%1").arg(w + 1 < panel.size() ? "," : "");
    }
    lines << QStringLiteral("]");
    return lines;
}

Widget button(int n, const QString &text)
{
    // Button n gets the id "buttonN" and one quoted text property, e.g. button(3, "Button3 Text")
    // gives id "button3".
    return {QStringLiteral("button%1").arg(n), "Button", {{"text", quoted(text)}}};
}

// Both the order of the widgets and the order of each widget's properties must match the text,
// because layout compares line by line.
const Panel leftPanel{
    {"joystick1", "Joystick", {}},
    button(1, "Button1 text"),
    {"text1", "Text", {{"text", quoted("Left text")}}},
    {"label1", "Label", {{"text", quoted("Label left text")}}},
    {"spinBox1", "Spinbox", {{"value", "5"}, {"stepSize", "10"}}},
    {"levelIndicator1", "LevelIndicator", {{"chargeLevel", "25"}}},
    {"switch1", "Switch", {{"status", "true"}}},
    {"meterCounter1", "MeterCounter", {}},
    {"slider1", "Slider", {{"value", "10"}, {"from", "0"}, {"to", "25"}, {"step", "5"}}},
};

// Fragments such as "-25", the empty suffix, which becomes two quote marks, and the dropdown's
// array are compared as parsed JSON values in parsesToTheWidgetTable.
const Panel rightPanel{
    {"joystick2", "Joystick", {}},
    button(2, "Button2 text"),
    {"text2", "Text", {{"text", quoted("Right text")}}},
    {"label2", "Label", {{"text", quoted("Label right text")}}},
    {"spinBox2", "Spinbox",
     {{"value", "5"}, {"from", "-25"}, {"to", "25"}, {"stepSize", "5"}, {"suffix", quoted("")}}},
    {"levelIndicator2", "LevelIndicator",
     {{"chargeLevel", "1"}, {"from", "0"}, {"to", "10"}, {"redYellowThreshold", "2"},
      {"yellowGreenThreshold", "8"}, {"suffix", quoted(" bar(s)")}}},
    {"switch2", "Switch", {{"status", "true"}}},
    {"dropdown1", "Dropdown", {{"model", "[\"one\", \"two\", \"three\"]"}, {"index", "2"}}},
};

// Five buttons and nothing else.
const Panel bottomPanel{
    button(3, "Button3 Text"), button(4, "Button4 Text"), button(5, "Button5 Text"),
    button(6, "Button6 Text"), button(7, "Button7 Text"),
};

using ConfigGetter = QString (DynamicGuiController::*)() const;

} // namespace

// QTest data columns can only hold types declared as meta types, which is why Panel and the getter
// pointer are declared here.
Q_DECLARE_METATYPE(Panel)
Q_DECLARE_METATYPE(ConfigGetter)

class tst_DefaultPanelConfigs : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void parsesToTheWidgetTable_data();
    void parsesToTheWidgetTable();
    void irregularPlacesAreKept();
    void sameTextOnEveryCall();
};

// Shared by both data functions so they test the same three getters with the same expectations.
// characters and lines are the exact size of the text, and lines counts the pieces between
// newlines.
static void addPanelRows()
{
    QTest::addColumn<ConfigGetter>("getter");
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("lines");

    QTest::newRow("left") << &DynamicGuiController::defaultLeftPanelConfig << leftPanel << 1148 << 63;
    QTest::newRow("right") << &DynamicGuiController::defaultRightPanelConfig << rightPanel << 1280 << 65;
    QTest::newRow("bottom") << &DynamicGuiController::defaultBottomPanelConfig << bottomPanel << 673 << 37;
}

void tst_DefaultPanelConfigs::layout_data()
{
    addPanelRows();
}

void tst_DefaultPanelConfigs::layout()
{
    QFETCH(ConfigGetter, getter);
    QFETCH(Panel, panel);
    QFETCH(int, characters);
    QFETCH(int, lines);

    DynamicGuiController controller;
    // Calls the member function from the data row on a fresh controller.
    const QString text = (controller.*getter)();
    QCOMPARE(text.size(), characters);
    const QStringList actualLines = text.split(QLatin1Char('\n'));
    QCOMPARE(actualLines.size(), lines);

    QStringList expected = regularLines(panel);
    // The left text writes this one key with a blank before the colon, so the expected lines are
    // changed to match.
    if (QByteArray(QTest::currentDataTag()) == "left")
        expected.replaceInStrings(QStringLiteral("\"stepSize\":"), QStringLiteral("\"stepSize\" :"));
    if (QByteArray(QTest::currentDataTag()) == "bottom") {
        for (int line = 21; line <= 26; ++line)
            expected[line - 1].prepend(QLatin1Char(' '));
    }
    QCOMPARE(actualLines, expected);

    // Each character must be ASCII, with no carriage return or tab; on failure the whole text is
    // printed.
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x80 && c != QLatin1Char('\r') && c != QLatin1Char('\t'), qPrintable(text));
    // No line may end in a blank.
    for (const QString &line : actualLines)
        QVERIFY2(!line.endsWith(QLatin1Char(' ')), qPrintable(line));
}

void tst_DefaultPanelConfigs::parsesToTheWidgetTable_data()
{
    addPanelRows();
}

void tst_DefaultPanelConfigs::parsesToTheWidgetTable()
{
    QFETCH(ConfigGetter, getter);
    QFETCH(Panel, panel);

    DynamicGuiController controller;
    QJsonParseError error;
    // A parse failure is reported in error, and the test checks it before looking at the document.
    const QJsonDocument document = QJsonDocument::fromJson((controller.*getter)().toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());

    const QJsonArray widgets = document.array();
    QCOMPARE(widgets.size(), panel.size());
    for (int w = 0; w < widgets.size(); ++w) {
        const QJsonObject widget = widgets.at(w).toObject();
        QCOMPARE(widget.value("id").toString(), panel.at(w).id);
        QCOMPARE(widget.value("type").toString(), panel.at(w).type);
        const QJsonObject properties = widget.value("properties").toObject();
        // toObject() gives an empty object when the key is missing, so whether the key is present
        // is checked separately from the count.
        QCOMPARE(widget.contains("properties"), !panel.at(w).properties.isEmpty());
        QCOMPARE(properties.size(), panel.at(w).properties.size());
        for (const auto &property : panel.at(w).properties) {
            // Each fragment is parsed inside brackets because fromJson accepts only an array or
            // object at the top level, e.g. "5" becomes [5] and its first element is compared.
            const QJsonDocument value = QJsonDocument::fromJson("[" + property.second.toUtf8() + "]");
            QCOMPARE(properties.value(property.first), value.array().at(0));
        }
    }
}

void tst_DefaultPanelConfigs::irregularPlacesAreKept()
{
    DynamicGuiController controller;
    const QStringList left = controller.defaultLeftPanelConfig().split(QLatin1Char('\n'));
    // Exactly one line of the left text has a blank before a colon, and it is spinBox1's stepSize
    // line.
    QCOMPARE(left.filter(QStringLiteral(" :")), QStringList{"            \"stepSize\" : 10"});

    const QStringList bottom = controller.defaultBottomPanelConfig().split(QLatin1Char('\n'));
    // Indices 19 to 26 cover the end of button5 and the start of button6. The first and last of
    // these lines are regular, and the six between them carry the extra blank that layout allows
    // for.
    QCOMPARE(bottom.mid(19, 8), QStringList({
                                    "            \"text\": \"Button5 Text\"",
                                    "         }",
                                    "     },",
                                    "     {",
                                    "         \"id\": \"button6\",",
                                    "         \"type\": \"Button\",",
                                    "         \"properties\": {",
                                    "            \"text\": \"Button6 Text\"",
                                }));
}

// Two instances, with two calls on one of them, must give the same non-empty text for each panel.
void tst_DefaultPanelConfigs::sameTextOnEveryCall()
{
    DynamicGuiController first;
    DynamicGuiController second;
    const QList<ConfigGetter> getters{&DynamicGuiController::defaultLeftPanelConfig,
                                      &DynamicGuiController::defaultRightPanelConfig,
                                      &DynamicGuiController::defaultBottomPanelConfig};
    for (ConfigGetter getter : getters) {
        const QString text = (first.*getter)();
        QVERIFY(!text.isEmpty());
        QCOMPARE((first.*getter)(), text);
        QCOMPARE((second.*getter)(), text);
    }
}

QTEST_GUILESS_MAIN(tst_DefaultPanelConfigs)
#include "tst_defaultpanelconfigs.moc"
