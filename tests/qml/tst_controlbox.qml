import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

Item {
    id: scene
    width: 600
    height: 600

    TestCase {
        name: "ControlMessageBox"
        when: windowShown

        Component { id: boxComponent; ControlMessageBox {} }

        SignalSpy { id: statusSpy; signalName: "messageStatusChanged" }
        SignalSpy { id: errorCodeSpy; signalName: "errorCodeChanged" }
        SignalSpy { id: errorTextSpy; signalName: "errorTextChanged" }
        SignalSpy { id: buttonSpy; signalName: "messageHandlingButtonClicked" }

        property var box

        function init() {
            box = createTemporaryObject(boxComponent, scene)
            var spies = [statusSpy, errorCodeSpy, errorTextSpy, buttonSpy]
            for (var i = 0; i < spies.length; ++i) {
                spies[i].target = box
                spies[i].clear()
            }
        }

        function test_defaults() {
            compare(box.messageStatus, true)
            compare(box.errorCode, 0)
            compare(box.errorText, "")
            compare(findChild(box, "statusComboBox").model, ["true", "false"])
            compare(findChild(box, "errorCodeComboBox").model, ["0", "1", "2", "3", "4"])
        }

        function test_statusFollowsList() {
            var list = findChild(box, "statusComboBox")
            list.currentIndex = 1
            compare(box.messageStatus, false)
            compare(statusSpy.count, 1)
            list.currentIndex = 1
            compare(statusSpy.count, 1)
            list.currentIndex = 0
            compare(box.messageStatus, true)
            compare(statusSpy.count, 2)
        }

        function test_errorCodeIsTheNumberShown() {
            var list = findChild(box, "errorCodeComboBox")
            for (var i = 4; i >= 0; --i) {
                list.currentIndex = i
                compare(box.errorCode, Number(list.currentText))
            }
            compare(errorCodeSpy.count, 5)
        }

        // Every edit hands over the whole text so far.
        function test_errorTextAfterEveryEdit() {
            var field = findChild(box, "errorField")
            mouseClick(field)
            var seen = []
            box.errorTextChanged.connect(function () { seen.push(box.errorText) })
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Backspace)
            compare(seen, ["a", "ab", "a"])
        }

        function test_ignoreButton() {
            var button = findChild(box, "messageHandlingButton")
            box.connectedToServer = true
            compare(button.text, "Ignore messages")
            mouseClick(button)
            compare(buttonSpy.count, 1)
            // The box leaves the switching to its user.
            compare(box.ignoreMessage, false)
            box.ignoreMessage = true
            compare(button.text, "Handle message")
            box.ignoreMessage = false
            compare(button.text, "Ignore messages")
        }

        function test_ignoreButtonSilentWhileDisconnected() {
            mouseClick(findChild(box, "messageHandlingButton"))
            compare(buttonSpy.count, 0)
        }
    }
}
