import QtQuick 2.10
import QtTest 1.2

TestCase {
    id: testCase
    name: "PanelEditTab"
    width: 600
    height: 400
    when: windowShown
    visible: true

    // Not declared in the module: the Dynamic GUI tab uses it as a file of its own folder.
    property Component editorComponent: Qt.createComponent("qrc:/design/PanelEditTab.qml")

    function createEditor(defaultText) {
        compare(editorComponent.status, Component.Ready, editorComponent.errorString())
        var editor = createTemporaryObject(editorComponent, testCase, {
            panelName: "Left Panel",
            internalPanelName: "leftPanel",
            defaultValue: defaultText,
            width: 500,
            height: 350
        })
        verify(editor)
        return editor
    }

    function typeInto(editor, text) {
        var area = findChild(editor, "configTextArea")
        mouseClick(area)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_clearAndDefault_data() {
        return [
            { tag: "widgets with odd blanks", defaultText: "[\n    {\n        \"id\" : \"a\",\n         \"type\": \"Button\"\n    }\n]" },
            { tag: "empty default", defaultText: "" },
            { tag: "markup stays text", defaultText: "[\"<b>bold</b>\", \"a\\tb\"]" }
        ]
    }

    function test_clearAndDefault(data) {
        var editor = createEditor(data.defaultText)
        compare(editor.config, data.defaultText)
        compare(findChild(editor, "panelTitle").text, "Left Panel")

        mouseClick(findChild(editor, "clearButton"))
        compare(editor.config, "[]")

        typeInto(editor, "xy")
        verify(editor.config !== "[]")
        mouseClick(findChild(editor, "defaultButton"))
        compare(editor.config, data.defaultText)

        // An edit made after "Default" leaves what "Default" restores untouched.
        typeInto(editor, "z")
        compare(editor.defaultValue, data.defaultText)
        mouseClick(findChild(editor, "defaultButton"))
        compare(editor.config, data.defaultText)
    }

    function test_editingChangesOnlyItsOwnEditor() {
        var first = createEditor("[1]")
        var second = createEditor("[2]")
        second.y = 360
        mouseClick(findChild(first, "clearButton"))
        compare(first.config, "[]")
        compare(second.config, "[2]")
    }
}
