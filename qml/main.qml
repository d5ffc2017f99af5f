import QtQuick 2.10
import QtQuick.Window 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import CommonItems 1.0
import design 1.0
import io.qt.PluginLoader 1.0

Window {
    id: window
    visible: true
    width: 1340
    height: 850
    minimumWidth: 1340
    minimumHeight: 800
    title: "Client simulator"
    color: Design.backgroundColor

    Button {
        id: docsButton
        objectName: "docsButton"
        text: "Documentation"
        width: 200
        height: bar.height
        anchors.top: parent.top
        anchors.right: parent.right
        // The address is filled in by the build (CLIENTSIM_DOCUMENTATION_URL).
        onClicked: Qt.openUrlExternally("@CLIENTSIM_DOCUMENTATION_URL@")
    }

    Component {
        id: newTabButton

        TabButton {
            width: 150
        }
    }

    TabBar {
        id: bar
        objectName: "tabBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: docsButton.left
        // Tabs that do not fit are flicked into view; drawn outside, they would
        // cover the Documentation button and take its clicks.
        clip: true

        // Called by the plugin loader for each plugin it takes, after the plugin's page.
        function addEntry(name) {
            bar.addItem(newTabButton.createObject(bar, { text: name }))
        }

        TabButton {
            width: 150
            text: "Marvolen API"
        }
        TabButton {
            width: 150
            text: "Dynamic GUI"
        }
        TabButton {
            width: 150
            text: "UDP Video"
        }
    }

    StackLayout {
        id: layout
        objectName: "tabPages"
        anchors.top: bar.bottom
        anchors.left: parent.left
        currentIndex: bar.currentIndex

        // Called by the plugin loader with the plugin's page component and its controller.
        function addEntry(entry, controller) {
            entry.createObject(layout, { controller: controller })
        }

        Item {
            MvApiTab {
                id: mvApiTab
                objectName: "mvApiTab"
            }
        }
        Item {
            DynamicUiTab {
                objectName: "dynamicUiTab"
            }
        }
        Item {
            UdpVideoTab {
                objectName: "udpVideoTab"
            }
        }
    }

    Version {
        id: gitRevision
        objectName: "gitRevision"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 3
    }

    PluginLoader {
        id: pluginLoader
    }

    Text {
        objectName: "apiVersionText"
        text: "Api ver: 2"
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.bottom: gitRevision.top
    }

    Component.onCompleted: pluginLoader.addPlugins(bar, layout, mvApiTab.msgGen)
}
