import QtQuick 2.10
import QtTest 1.2
import ClientSimTest 1.0

// Every type of the module resolves from the compiled-in resources, and
// creates, draws and is deleted without a line in the log: on its own, and on
// a page deleted around it.
Item {
    id: scene
    width: 1340
    height: 800

    TestCase {
        name: "CommonItems"
        when: windowShown

        QtMessageLog { id: messageLog }
        Teardown { id: teardown }

        function cleanup() {
            messageLog.stop()
        }

        function test_typeComesAndGoesQuietly_data() {
            var types = ["ConnectionBox", "ControlMessageBox", "InformationBox", "MessagesBox",
                         "MonitoringMessageBox", "FreeTextBox", "VideoMessageBox", "Version", "BoxTitle",
                         "ColoredButton"]
            var rows = []
            for (var i = 0; i < types.length; ++i) {
                rows.push({ tag: types[i] + " on its own", type: types[i], onPage: false })
                rows.push({ tag: types[i] + " on a page", type: types[i], onPage: true })
            }
            return rows
        }

        function test_typeComesAndGoesQuietly(data) {
            var itemsBefore = scene.children.length
            messageLog.recordAll()
            var source = "import QtQuick 2.10; import CommonItems 1.0; "
                + (data.onPage ? "Item { anchors.fill: parent; " + data.type + " {} }" : data.type + " {}")
            var item = Qt.createQmlObject(source, scene, data.tag)
            verify(item)
            waitForRendering(item)
            teardown.deleteNow(item)
            compare(scene.children.length, itemsBefore, "the item is gone")
            compare(messageLog.allMessages, [])
        }

        function test_versionShowsRevision() {
            var item = Qt.createQmlObject("import CommonItems 1.0; Version {}", scene, "Version")
            verify(/^([0-9a-f]{7}|unknown)$/.test(item.text), item.text)
            item.destroy()
        }
    }
}
