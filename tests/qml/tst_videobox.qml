import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

Item {
    id: scene
    width: 600
    height: 600

    TestCase {
        name: "VideoMessageBox"
        when: windowShown

        Component { id: boxComponent; VideoMessageBox { streamingDefaultPort: "5000" } }

        SignalSpy { id: startSpy; signalName: "startVideoStreaming" }
        SignalSpy { id: performSpy; signalName: "perfromVideoAction" }
        SignalSpy { id: actionSpy; signalName: "videoActionChanged" }

        property var box

        function init() {
            box = createTemporaryObject(boxComponent, scene)
            var spies = [startSpy, performSpy, actionSpy]
            for (var i = 0; i < spies.length; ++i) {
                spies[i].target = box
                spies[i].clear()
            }
        }

        function test_portFollowsDefault() {
            compare(box.port, "5000")
            box.streamingDefaultPort = "6000"
            compare(box.port, "6000")
            box.port = "7000"
            compare(findChild(box, "videoPortField").text, "7000")
        }

        function test_videoActionIsSelectedIndex() {
            var list = findChild(box, "videoActionComboBox")
            compare(list.model, ["Stop", "Pause", "Resume"])
            compare(box.videoAction, 0)
            list.currentIndex = 1
            compare(box.videoAction, 1)
            list.currentIndex = 2
            compare(box.videoAction, 2)
            list.currentIndex = 0
            compare(box.videoAction, 0)
            compare(actionSpy.count, 3)
        }

        function test_buttonsEmit() {
            box.connectedToServer = true
            mouseClick(findChild(box, "startVideoButton"))
            compare(startSpy.count, 1)
            mouseClick(findChild(box, "performVideoActionButton"))
            compare(performSpy.count, 1)
            compare(startSpy.count, 1)
        }
    }
}
