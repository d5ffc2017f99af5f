import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

Item {
    id: scene
    width: 600
    height: 200

    TestCase {
        name: "InformationBox"
        when: windowShown

        Component { id: boxComponent; InformationBox {} }

        function test_labels_data() {
            return [
                { tag: "disconnected, handled", connected: false, ignore: false,
                  state: "STATUS: DISCONNECTED", stateColour: "red",
                  handling: "MESSAGE WILL BE HANDLED", handlingColour: "green" },
                { tag: "connected, ignored", connected: true, ignore: true,
                  state: "STATUS: CONNECTED", stateColour: "green",
                  handling: "MESSAGE WILL BE IGNORED", handlingColour: "red" }
            ]
        }

        function test_labels(data) {
            var box = createTemporaryObject(boxComponent, scene)
            box.connectedServer = data.connected
            box.ignoreMessage = data.ignore
            var state = findChild(box, "connectionStateLabel")
            var handling = findChild(box, "messageHandlingLabel")
            compare(state.text, data.state)
            verify(Qt.colorEqual(state.background.color, data.stateColour))
            compare(handling.text, data.handling)
            verify(Qt.colorEqual(handling.background.color, data.handlingColour))
        }

        function test_centredInParent() {
            var box = createTemporaryObject(boxComponent, scene)
            compare(box.x + box.width / 2, scene.width / 2)
        }
    }
}
