import QtQuick 2.10
import QtTest 1.2
import design 1.0
import ClientSimTest 1.0

Item {
    id: scene
    width: 1340
    height: 800

    TestCase {
        name: "MvApiTab"
        when: windowShown

        Component { id: tabComponent; MvApiTab {} }
        Component { id: hostComponent; TestHost {} }

        readonly property string chooseApiVersion:
            '{"header":{"messageId":102,"messageName":"CHOOSE_API_VERSION","messageType":"SETUP"},"payload":{"value":2}}'

        property var tab
        property var host

        function init() {
            tab = createTemporaryObject(tabComponent, scene)
            verify(tab)
            host = createTemporaryObject(hostComponent, scene)
        }

        function child(name) {
            var item = findChild(tab, name)
            verify(item, name)
            return item
        }

        function clickConnect() {
            findChild(child("connectionBox"), "portField").text = host.portText
            mouseClick(child("connectButton"))
            tryCompare(tab.msgGen, "connected", true)
        }

        function connectToHost() {
            clickConnect()
            tryCompare(host, "received", chooseApiVersion)
            host.clearReceived()
        }

        function envelope(id, name, type, payload) {
            return '{"header":{"messageId":' + id + ',"messageName":"' + name + '","messageType":"'
                    + type + '"},"payload":' + payload + '}'
        }

        function test_startsDisconnectedAndHandled() {
            compare(tab.msgGen.connected, false)
            compare(tab.msgGen.ignoreMessage, false)
            compare(child("connectionStateLabel").text, "STATUS: DISCONNECTED")
            compare(child("messageHandlingLabel").text, "MESSAGE WILL BE HANDLED")
            compare(child("restOfMessagesBox").currentIndex, 0)
            compare(child("videoPortField").text, "5000")
            compare(child("messageHandlingButton").text, "Ignore messages")
        }

        // With the values of the style the boxes settle where the layout puts them.
        function test_geometry_data() {
            return [
                { tag: "connection box", name: "connectionBox", x: 20, y: 75, width: 270, height: 350 },
                { tag: "monitoring box", name: "monitoringMessageBox", x: 310, y: 75, width: 350, height: 350 },
                { tag: "control stack", name: "restOfMessagesBox", x: 680, y: 75, width: 350, height: 350 },
                { tag: "video box", name: "videoMessageBox", x: 1050, y: 75, width: 270, height: 350 },
                { tag: "free text box", name: "freeTextBox", x: 20, y: 445, width: 1300, height: 100 },
                { tag: "message log", name: "messagesBox", x: 20, y: 565, width: 1300, height: 215 }
            ]
        }

        function test_geometry(data) {
            var item = child(data.name)
            compare(item.x, data.x, "x")
            compare(item.y, data.y, "y")
            compare(item.width, data.width, "width")
            compare(item.height, data.height, "height")
            compare(tab.width, 1340)
            compare(tab.height, 800)
        }

        function test_restBarSelectsPage() {
            var bar = child("restBar")
            var stack = child("restOfMessagesBox")
            compare(bar.count, 3)
            compare(bar.itemAt(0).text, "Control")
            compare(bar.itemAt(1).text, "Settings")
            compare(bar.itemAt(2).text, "Setup")
            compare(bar.itemAt(1).width, Math.floor(stack.width / 3))
            compare(bar.y + bar.height, stack.y + stack.height)
            var pages = ["controlMessageBox", "settingsBox", "setupBox"]
            for (var i = pages.length - 1; i >= 0; --i) {
                mouseClick(bar.itemAt(i))
                compare(stack.currentIndex, i)
                for (var j = 0; j < pages.length; ++j)
                    compare(child(pages[j]).visible, i === j, pages[j])
            }
        }

        function test_connectionStateFollowsGenerator() {
            connectToHost()
            compare(child("connectionStateLabel").text, "STATUS: CONNECTED")
            var whileConnected = [["connectButton", false], ["disconnectButton", true],
                                  ["messageHandlingButton", true], ["startVideoButton", true],
                                  ["performVideoActionButton", true], ["sendFreeTextButton", true]]
            for (var i = 0; i < whileConnected.length; ++i)
                compare(child(whileConnected[i][0]).enabled, whileConnected[i][1], whileConnected[i][0])

            mouseClick(child("disconnectButton"))
            tryCompare(tab.msgGen, "connected", false)
            compare(child("connectionStateLabel").text, "STATUS: DISCONNECTED")
            for (i = 0; i < whileConnected.length; ++i)
                compare(child(whileConnected[i][0]).enabled, !whileConnected[i][1], whileConnected[i][0])
            tryCompare(host, "clientConnected", false)
        }

        function test_ignoreButtonSwitchesGenerator() {
            connectToHost()
            var button = child("messageHandlingButton")
            mouseClick(button)
            compare(tab.msgGen.ignoreMessage, true)
            compare(child("messageHandlingLabel").text, "MESSAGE WILL BE IGNORED")
            compare(button.text, "Handle message")
            mouseClick(button)
            compare(tab.msgGen.ignoreMessage, false)
            compare(child("messageHandlingLabel").text, "MESSAGE WILL BE HANDLED")
            compare(button.text, "Ignore messages")
        }

        function test_settingAndSetupMessages_data() {
            return [
                { tag: "language", page: 1, button: "sendSettingButton", set: function () {},
                  expected: envelope(102, "SETTING_INFO_REQ", "SETTING", '{"setting":"language"}') },
                { tag: "cameraResolution", page: 1, button: "sendSettingButton",
                  set: function () { child("settingComboBox").currentIndex = 1 },
                  expected: envelope(102, "SETTING_INFO_REQ", "SETTING", '{"setting":"cameraResolution"}') },
                { tag: "ping", page: 2, button: "sendPingButton", set: function () {},
                  expected: envelope(102, "PING", "SETUP", '{}') },
                { tag: "force unit meters", page: 2, button: "sendForceUnitButton", set: function () {},
                  expected: envelope(102, "FORCE_CHOOSING_UNIT", "SETUP", '{"measure":"distance","unit":"meters"}') },
                { tag: "force unit feet", page: 2, button: "sendForceUnitButton",
                  set: function () { child("forceUnitUnitCombobox").currentIndex = 1 },
                  expected: envelope(102, "FORCE_CHOOSING_UNIT", "SETUP", '{"measure":"distance","unit":"feet"}') },
                { tag: "force unit null", page: 2, button: "sendForceUnitButton",
                  set: function () { child("forceUnitUnitCombobox").currentIndex = 2 },
                  expected: envelope(102, "FORCE_CHOOSING_UNIT", "SETUP", '{"measure":"distance","unit":null}') }
            ]
        }

        function test_settingAndSetupMessages(data) {
            connectToHost()
            mouseClick(child("restBar").itemAt(data.page))
            data.set()
            mouseClick(child(data.button))
            tryCompare(host, "received", data.expected)
        }

        function test_forceUnitLists() {
            compare(child("forceUnitMeasureCombobox").currentText, "distance")
            var units = child("forceUnitUnitCombobox")
            compare(units.count, 3)
            var texts = []
            for (var i = 0; i < units.count; ++i)
                texts.push(units.textAt(i))
            compare(texts, ["meters", "feet", "null"])
            compare(units.currentText, "meters")
        }

        // Sends do not depend on the connection; while disconnected nothing is
        // written, then or once connected: a held ping would show before the end mark.
        function test_pingWhileDisconnected() {
            mouseClick(child("restBar").itemAt(2))
            var button = child("sendPingButton")
            verify(button.enabled)
            mouseClick(button)
            clickConnect()
            tab.msgGen.sendMessage("|")
            tryVerify(function () { return host.received.endsWith("|") })
            compare(host.received, chooseApiVersion + "|")
        }

        function controlRequest(id) {
            return '{"header":{"messageId":' + id + ',"messageName":"CHANGE_OBJECT_VALUE_REQ","messageType":"CONTROL"},'
                    + '"payload":{"object":"slider1","value":3}}'
        }

        function test_controlResponseCarriesBoxValues() {
            connectToHost()
            host.sendLine(controlRequest(7))
            tryCompare(host, "received", envelope(7, "CHANGE_OBJECT_VALUE_RESP", "CONTROL",
                                                  '{"error":"","errorCode":0,"status":true}'))
            host.clearReceived()

            child("statusComboBox").currentIndex = 1
            child("errorCodeComboBox").currentIndex = 3
            mouseClick(child("errorField"))
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_O)
            host.sendLine(controlRequest(8))
            tryCompare(host, "received", envelope(8, "CHANGE_OBJECT_VALUE_RESP", "CONTROL",
                                                  '{"error":"no","errorCode":3,"status":false}'))
        }

        // An ignored request is logged and left unanswered; the next one, once
        // handled again, is the first answer the host sees.
        function test_ignoredRequestGoesUnansweredButLogged() {
            connectToHost()
            mouseClick(child("messageHandlingButton"))
            host.sendLine(controlRequest(9))
            var log = child("messagesBox")
            tryVerify(function () { return log.wholeText().indexOf('"messageId":9') !== -1 })
            mouseClick(child("messageHandlingButton"))
            host.sendLine(controlRequest(10))
            tryCompare(host, "received", envelope(10, "CHANGE_OBJECT_VALUE_RESP", "CONTROL",
                                                  '{"error":"","errorCode":0,"status":true}'))
            tryVerify(function () { return /messageId":10.*\n.*messageId":9/.test(log.wholeText()) }, 30000, log.wholeText())
        }

        function test_logPutsNewestLineOnTop() {
            connectToHost()
            host.sendLine("A")
            host.sendLine("B")
            var log = child("messagesBox")
            var prefix = "\\[\\d\\d:\\d\\d:\\d\\d\\]\\[127\\.0\\.0\\.1:" + host.port + "\\]: "
            var pattern = new RegExp("^" + prefix + "B\\n" + prefix + "A\\n$")
            tryVerify(function () { return pattern.test(log.wholeText()) }, 30000, log.wholeText())
        }

        function test_monitoringMessage() {
            connectToHost()
            findChild(child("monitoringMessageBox"), "objectField").text = "Slider1"
            findChild(child("monitoringMessageBox"), "objectValueField").text = "2,5"
            mouseClick(child("sendButton"))
            tryCompare(host, "received", envelope(102, "OBJECT_STATUS_IND", "MONITORING",
                                                  '{"object":"Slider1","value":2}'))
        }

        function test_videoMessages() {
            connectToHost()
            mouseClick(child("startVideoButton"))
            var expected = envelope(102, "START_VIDEO_STREAMING_REQ", "VIDEO", '{"port":5000}')
            tryCompare(host, "received", expected)

            child("videoActionComboBox").currentIndex = 1
            mouseClick(child("performVideoActionButton"))
            expected += envelope(102, "PERFORM_VIDEO_ACTION_REQ", "VIDEO", '{"videoAction":1}')
            tryCompare(host, "received", expected)

            child("videoActionComboBox").currentIndex = 0
            mouseClick(child("performVideoActionButton"))
            expected += envelope(102, "PERFORM_VIDEO_ACTION_REQ", "VIDEO", '{"videoAction":0}')
            tryCompare(host, "received", expected)
        }

        function test_videoPortAsTyped() {
            connectToHost()
            child("videoPortField").text = "6001"
            mouseClick(child("startVideoButton"))
            tryCompare(host, "received", envelope(102, "START_VIDEO_STREAMING_REQ", "VIDEO", '{"port":6001}'))
        }

        function test_freeText() {
            connectToHost()
            child("freeTextField").text = "hi"
            child("xSpinBox").value = 10
            child("textColorComboBox").currentIndex = 12
            mouseClick(child("sendFreeTextButton"))
            tryCompare(host, "received", envelope(102, "CREATE_FREE_TEXT", "OSD",
                '{"backColor":"Black","text":"hi","textColor":"Red","visible":1,"x":10,"y":1}'))
        }
    }
}
