import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

Item {
    id: scene
    width: 1340
    height: 300

    TestCase {
        name: "FreeTextBox"
        when: windowShown

        // The instance's own function takes the box's place, as the API tab's does.
        Component {
            id: boxComponent
            FreeTextBox {
                property var calls: []
                width: 1300
                connectedToServer: true
                function createFreeTextAction(text, x, y, visibleTime, textColor, backColor) {
                    calls.push([text, x, y, visibleTime, textColor, backColor])
                }
            }
        }

        property var box

        function init() {
            box = createTemporaryObject(boxComponent, scene)
        }

        function test_colours() {
            compare(box.availableColors, ["Black", "DarkBlue", "DarkGreen", "DarkCyan", "DarkRed",
                                          "DarkMagenta", "Brown", "Gray", "DarkGray", "Blue", "Green",
                                          "Cyan", "Red", "Magenta", "Yellow", "White"])
        }

        function test_defaults() {
            mouseClick(findChild(box, "sendFreeTextButton"))
            compare(box.calls, [["", 1, 1, 1, "Black", "Black"]])
        }

        function test_sendsWhatIsSet() {
            findChild(box, "freeTextField").text = " Hello, host "
            findChild(box, "xSpinBox").value = 100000
            findChild(box, "ySpinBox").value = 0
            findChild(box, "visibleTimeSpinBox").value = 100
            findChild(box, "textColorComboBox").currentIndex = 15
            findChild(box, "backColorComboBox").currentIndex = 4
            mouseClick(findChild(box, "sendFreeTextButton"))
            compare(box.calls, [[" Hello, host ", 100000, 0, 100, "White", "DarkRed"]])
        }

        function test_spinBoxBounds_data() {
            return [
                { tag: "x", name: "xSpinBox", from: 0, to: 100000 },
                { tag: "y", name: "ySpinBox", from: 0, to: 100000 },
                { tag: "visible time", name: "visibleTimeSpinBox", from: 1, to: 100 }
            ]
        }

        function test_spinBoxBounds(data) {
            var spinBox = findChild(box, data.name)
            verify(spinBox.editable)
            spinBox.value = data.to + 1
            compare(spinBox.value, data.to)
            spinBox.value = data.from - 1
            compare(spinBox.value, data.from)
        }
    }
}
