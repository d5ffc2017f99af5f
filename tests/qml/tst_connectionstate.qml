import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

// The action buttons of the boxes follow connectedToServer at once.
Item {
    id: scene
    width: 1340
    height: 800

    TestCase {
        name: "ConnectionState"
        when: windowShown

        Component { id: connectionBox; ConnectionBox {} }
        Component { id: controlBox; ControlMessageBox {} }
        Component { id: videoBox; VideoMessageBox {} }
        Component { id: freeTextBox; FreeTextBox { width: 1300 } }
        Component { id: monitoringBox; MonitoringMessageBox {} }

        function test_enabledFollowsConnection_data() {
            return [
                { tag: "connect", box: connectionBox, button: "connectButton", whenConnected: false },
                { tag: "disconnect", box: connectionBox, button: "disconnectButton", whenConnected: true },
                { tag: "ignore/handle", box: controlBox, button: "messageHandlingButton", whenConnected: true },
                { tag: "start video", box: videoBox, button: "startVideoButton", whenConnected: true },
                { tag: "video action", box: videoBox, button: "performVideoActionButton", whenConnected: true },
                { tag: "free text", box: freeTextBox, button: "sendFreeTextButton", whenConnected: true }
            ]
        }

        function test_enabledFollowsConnection(data) {
            var box = createTemporaryObject(data.box, scene)
            var button = findChild(box, data.button)
            verify(button)
            compare(box.connectedToServer, false)
            compare(button.enabled, !data.whenConnected)
            box.connectedToServer = true
            compare(button.enabled, data.whenConnected)
            box.connectedToServer = false
            compare(button.enabled, !data.whenConnected)
        }

        function test_monitoringSendNeedsNoConnection() {
            var box = createTemporaryObject(monitoringBox, scene)
            var spy = createTemporaryObject(spyComponent, scene, { target: box, signalName: "sendMonitoringMessage" })
            var button = findChild(box, "sendButton")
            verify(button.enabled)
            mouseClick(button)
            compare(spy.count, 1)
        }

        Component { id: spyComponent; SignalSpy {} }
    }
}
