import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0
import ClientSimTest 1.0

Item {
    id: scene
    width: 600
    height: 600

    TestCase {
        name: "MonitoringMessageBox"
        when: windowShown

        Component { id: boxComponent; MonitoringMessageBox {} }

        SignalSpy { id: sendSpy; signalName: "sendMonitoringMessage" }
        QtMessageLog { id: messageLog }

        property var box

        function init() {
            box = createTemporaryObject(boxComponent, scene)
            sendSpy.target = box
            sendSpy.clear()
            messageLog.clear()
        }

        function selectMessage(name) {
            var list = findChild(box, "messageNameComboBox")
            var index = list.find(name)
            verify(index >= 0, name)
            list.currentIndex = index
        }

        function send() {
            mouseClick(findChild(box, "sendButton"))
            compare(sendSpy.count, 1)
            return { name: sendSpy.signalArguments[0][0], payload: sendSpy.signalArguments[0][1] }
        }

        function sendObjectValue(object, value) {
            findChild(box, "objectField").text = object
            findChild(box, "objectValueField").text = value
            return send().payload
        }

        function test_messageNames() {
            var list = findChild(box, "messageNameComboBox")
            compare(list.model, ["OBJECT_STATUS_IND", "METER_COUNTER_STATUS_IND",
                                 "INCLINATION_VALUE_STATUS_IND", "DYNAMIC_UI_VISIBILITY_IND",
                                 "SHOW_NOTIFICATION_IND"])
            compare(list.currentText, "OBJECT_STATUS_IND")
        }

        // The object's kind, read case-insensitively from its name, decides the
        // value's type; the first matching rule wins.
        function test_typedObjectValue_data() {
            return [
                { tag: "label", object: "myLabel", value: "7.5", expected: "7.5" },
                { tag: "text", object: "TextField3", value: "abc", expected: "abc" },
                { tag: "spinbox", object: "Spinbox1", value: "7.5", expected: 7.5 },
                { tag: "levelindicator", object: "LevelIndicator2", value: "3abc", expected: 3 },
                { tag: "slider leading blanks", object: "slider", value: "  -4e2x", expected: -400 },
                { tag: "dropdown", object: "DROPDOWN", value: "2", expected: 2 },
                { tag: "slider not a number", object: "slider", value: "abc", expected: NaN },
                { tag: "switch true", object: "mySwitch", value: "true", expected: true },
                { tag: "switch capital True", object: "mySwitch", value: "True", expected: false },
                { tag: "switch empty", object: "switch", value: "", expected: false },
                { tag: "text before switch", object: "textSwitch", value: "true", expected: "true" },
                { tag: "label before dropdown", object: "dropdownLabel", value: "5", expected: "5" },
                { tag: "unknown kind", object: "gauge", value: "5", expected: "5" }
            ]
        }

        function test_typedObjectValue(data) {
            var payload = sendObjectValue(data.object, data.value)
            compare(typeof payload.value, typeof data.expected)
            if (typeof data.expected === "number" && isNaN(data.expected))
                verify(isNaN(payload.value), "" + payload.value)
            else
                compare(payload.value, data.expected)
        }

        function test_unknownKindIsLogged() {
            compare(sendObjectValue(" Gauge ", "5").value, "5")
            compare(messageLog.debugMessages,
                    ["does not know how to treat value of  Gauge , treating as string"])
        }

        function test_knownKindIsNotLogged() {
            sendObjectValue("slider", "5")
            compare(messageLog.debugMessages, [])
        }

        function test_objectPayload() {
            findChild(box, "objectField").text = "  label1 "
            findChild(box, "objectValueField").text = " hi "
            var sent = send()
            compare(sent.name, "OBJECT_STATUS_IND")
            compare(Object.keys(sent.payload).sort(), ["object", "value"])
            compare(sent.payload.object, "  label1 ")
            compare(sent.payload.value, " hi ")
        }

        function test_decimalValue_data() {
            return [
                { tag: "comma", text: "1,5", expected: 1.5 },
                { tag: "point", text: "-2.25", expected: -2.25 },
                { tag: "integer", text: "42", expected: 42 },
                { tag: "unfinished comma", text: "1,", expected: 1 },
                { tag: "empty", text: "", expected: NaN },
                { tag: "lone minus", text: "-", expected: NaN }
            ]
        }

        function test_decimalValue(data) {
            var pages = [
                { name: "METER_COUNTER_STATUS_IND", field: "meterValueField" },
                { name: "INCLINATION_VALUE_STATUS_IND", field: "inclinationValueField" }
            ]
            for (var i = 0; i < pages.length; ++i) {
                sendSpy.clear()
                selectMessage(pages[i].name)
                findChild(box, pages[i].field).text = data.text
                var value = send().payload.value
                if (isNaN(data.expected))
                    verify(isNaN(value), pages[i].name + ": " + value)
                else
                    compare(value, data.expected, pages[i].name)
            }
        }

        // Keys typed into a decimal field: what the expression cannot extend
        // to a number is refused.
        function test_decimalFieldRefusesOtherText() {
            selectMessage("INCLINATION_VALUE_STATUS_IND")
            var field = findChild(box, "inclinationValueField")
            mouseClick(field)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Minus)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_Comma)
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_5)
            compare(field.text, "-1,5")
            compare(send().payload.value, -1.5)
        }

        function test_pagePayloads_data() {
            return [
                { tag: "meter counter untouched", name: "METER_COUNTER_STATUS_IND",
                  set: function () { findChild(box, "meterValueField").text = "3" },
                  expected: { value: 3, unit: "meter", isLateral: false } },
                { tag: "meter counter changed", name: "METER_COUNTER_STATUS_IND",
                  set: function () {
                      findChild(box, "meterValueField").text = "3"
                      findChild(box, "meterUnitComboBox").currentIndex = 1
                      mouseClick(findChild(box, "lateralCheckBox"))
                  },
                  expected: { value: 3, unit: "feet", isLateral: true } },
                { tag: "inclination untouched", name: "INCLINATION_VALUE_STATUS_IND",
                  set: function () { findChild(box, "inclinationValueField").text = "0.5" },
                  expected: { value: 0.5, unit: "rad" } },
                { tag: "inclination percent", name: "INCLINATION_VALUE_STATUS_IND",
                  set: function () {
                      findChild(box, "inclinationValueField").text = "0.5"
                      findChild(box, "inclinationUnitComboBox").currentIndex = 2
                  },
                  expected: { value: 0.5, unit: "percent" } },
                { tag: "visibility untouched", name: "DYNAMIC_UI_VISIBILITY_IND",
                  set: function () {}, expected: { visible: false } },
                { tag: "visibility ticked", name: "DYNAMIC_UI_VISIBILITY_IND",
                  set: function () { mouseClick(findChild(box, "visibleCheckBox")) },
                  expected: { visible: true } },
                { tag: "notification untouched", name: "SHOW_NOTIFICATION_IND",
                  set: function () {}, expected: { type: "success", text: "" } },
                { tag: "notification changed", name: "SHOW_NOTIFICATION_IND",
                  set: function () {
                      findChild(box, "notificationTextField").text = "Done \"ok\""
                      findChild(box, "notificationTypeComboBox").currentIndex = 4
                  },
                  expected: { type: "errorWithConfirm", text: "Done \"ok\"" } }
            ]
        }

        function test_pagePayloads(data) {
            selectMessage(data.name)
            data.set()
            var sent = send()
            compare(sent.name, data.name)
            compare(Object.keys(sent.payload).sort(), Object.keys(data.expected).sort())
            for (var key in data.expected)
                compare(sent.payload[key], data.expected[key], key)
        }

        function test_shownPageFollowsSelection() {
            var pages = findChild(box, "payloadPages")
            var names = ["objectPage", "meterCounterPage", "inclinationPage", "visibilityPage", "notificationPage"]
            var list = findChild(box, "messageNameComboBox")
            for (var i = 0; i < names.length; ++i) {
                list.currentIndex = i
                for (var j = 0; j < names.length; ++j)
                    compare(findChild(box, names[j]).visible, i === j, list.currentText + " shows " + names[j])
                compare(pages.height, findChild(box, names[i]).implicitHeight)
            }
        }
    }
}
