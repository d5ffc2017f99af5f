import QtQuick 2.10
import QtTest 1.2

// Every type of the module resolves from the compiled-in resources and
// creates without errors.
Item {
    id: scene
    width: 1340
    height: 800

    TestCase {
        name: "CommonItems"
        when: windowShown

        function test_typeCreates_data() {
            return [
                { tag: "ConnectionBox" }, { tag: "ControlMessageBox" }, { tag: "InformationBox" },
                { tag: "MessagesBox" }, { tag: "MonitoringMessageBox" }, { tag: "FreeTextBox" },
                { tag: "VideoMessageBox" }, { tag: "Version" }, { tag: "BoxTitle" }, { tag: "ColoredButton" }
            ]
        }

        function test_typeCreates(data) {
            var item = Qt.createQmlObject("import CommonItems 1.0; " + data.tag + " {}", scene, data.tag)
            verify(item)
            item.destroy()
        }

        function test_versionShowsRevision() {
            var item = Qt.createQmlObject("import CommonItems 1.0; Version {}", scene, "Version")
            verify(/^([0-9a-f]{7}|unknown)$/.test(item.text), item.text)
            item.destroy()
        }
    }
}
