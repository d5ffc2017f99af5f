import QtQuick 2.10
import QtTest 1.2
import design 1.0

TestCase {
    name: "Design"

    function test_values_data() {
        return [
            { tag: "backgroundColor", value: Design.backgroundColor, expected: "gainsboro" },
            { tag: "smallMargin", value: Design.smallMargin, expected: 5 },
            { tag: "mediumMargin", value: Design.mediumMargin, expected: 10 },
            { tag: "bigMargin", value: Design.bigMargin, expected: 20 },
            { tag: "fontSize", value: Design.fontSize, expected: 12 },
            { tag: "acceptButtonColor", value: Design.acceptButtonColor, expected: "lightgreen" },
            { tag: "cancelButtonColor", value: Design.cancelButtonColor, expected: "lightcoral" },
            { tag: "defaultButtonColor", value: Design.defaultButtonColor, expected: "gold" }
        ]
    }

    function test_values(data) {
        if (typeof data.expected === "string")
            verify(Qt.colorEqual(data.value, data.expected), data.value + " is not " + data.expected)
        else
            compare(data.value, data.expected)
    }

    // Colour, border colour, width, height, border size; undefined where the
    // group has no such member.
    function test_groups_data() {
        return [
            { tag: "informationBox", group: Design.informationBox, values: ["lightskyblue", "grey", 500, 50, 2] },
            { tag: "connectionBox", group: Design.connectionBox, values: ["lightskyblue", "grey", 270, 350, 2] },
            { tag: "videoMessageBox", group: Design.videoMessageBox, values: ["lightskyblue", "grey", 270, 350, 2] },
            { tag: "monitoringMessageBox", group: Design.monitoringMessageBox, values: ["lightskyblue", "grey", 350, 350, 2] },
            { tag: "controlMessageBox", group: Design.controlMessageBox, values: ["lightskyblue", "grey", 350, 350, 2] },
            { tag: "freeTextBox", group: Design.freeTextBox, values: ["lightskyblue", "grey", undefined, 100, 2] },
            { tag: "messagesBox", group: Design.messagesBox, values: [undefined, "grey", undefined, undefined, 2] },
            { tag: "dynamicGui", group: Design.dynamicGui, values: [undefined, "black", undefined, undefined, 2] },
            { tag: "panelEditTab", group: Design.panelEditTab, values: ["lightskyblue", "black", undefined, undefined, 2] },
            { tag: "udpVideoTab", group: Design.udpVideoTab, values: ["lightskyblue", "black", undefined, undefined, 2] }
        ]
    }

    function test_groups(data) {
        var names = ["backgroundColor", "borderColor", "width", "height", "borderSize"]
        for (var i = 0; i < names.length; ++i) {
            var actual = data.group[names[i]]
            var expected = data.values[i]
            if (expected === undefined)
                compare(actual, undefined, names[i])
            else if (typeof expected === "string")
                verify(Qt.colorEqual(actual, expected), names[i] + ": " + actual + " is not " + expected)
            else
                compare(actual, expected, names[i])
        }
    }

    function test_editorExtras() {
        verify(Qt.colorEqual(Design.panelEditTab.textAreaBackgroundColor, "white"))
        compare(Design.panelEditTab.textAreaBorderSize, 1)
        verify(Qt.colorEqual(Design.udpVideoTab.textEditBackgroundColor, "white"))
        compare(Design.udpVideoTab.textEditBorderSize, 1)
    }

    function test_sizesAreReadOnly() {
        var before = Design.bigMargin
        try {
            Design.bigMargin = 99
        } catch (e) {
        }
        compare(Design.bigMargin, before)
    }
}
