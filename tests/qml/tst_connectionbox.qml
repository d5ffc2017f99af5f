import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

Item {
    id: scene
    width: 600
    height: 600

    TestCase {
        name: "ConnectionBox"
        when: windowShown

        Component { id: boxComponent; ConnectionBox {} }

        SignalSpy { id: connectSpy; signalName: "connectToServerClicked" }
        SignalSpy { id: disconnectSpy; signalName: "disconnectFromServerClicked" }

        property var box

        function init() {
            box = createTemporaryObject(boxComponent, scene)
            connectSpy.target = box
            disconnectSpy.target = box
            connectSpy.clear()
            disconnectSpy.clear()
        }

        function test_defaults() {
            compare(box.ip, "127.0.0.1")
            compare(box.port, "8095")
        }

        // The listener reads the fields when the click arrives.
        function test_connectCarriesTypedAddress() {
            var ip = findChild(box, "ipField")
            var port = findChild(box, "portField")
            var seen = []
            box.connectToServerClicked.connect(function () { seen.push(box.ip + ":" + box.port) })
            ip.text = "::1"
            port.text = ""
            mouseClick(port)
            keyClick(Qt.Key_9)
            keyClick(Qt.Key_0)
            mouseClick(findChild(box, "connectButton"))
            compare(connectSpy.count, 1)
            compare(seen, ["::1:90"])
        }

        function test_disconnectEmitsWhileConnected() {
            box.connectedToServer = true
            mouseClick(findChild(box, "disconnectButton"))
            compare(disconnectSpy.count, 1)
            compare(connectSpy.count, 0)
        }

        // Any 32-bit integer is accepted; no port range is imposed.
        function test_portTakesOnlyIntegers() {
            var port = findChild(box, "portField")
            port.text = ""
            mouseClick(port)
            keyClick(Qt.Key_Minus)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Period)
            compare(box.port, "-7")
        }
    }
}
