import QtQuick 2.0
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import io.qt.UdpVideoController 1.0

Item {
    id: udpVideoTab

    // What the controller really did: a Start it refused leaves the tab stopped. While
    // a host name is looked up the tab counts as running, so that Stop can call it off.
    readonly property bool isRunning: controller.running || controller.resolving

    anchors.fill: parent
    anchors.margins: Design.mediumMargin

    UdpVideoController {
        id: controller
        objectName: "udpVideoController"
    }

    Loader {
        id: faceLoader
        objectName: "faceLoader"
        anchors.top: parent.top
        anchors.left: parent.left
    }

    // The face is chosen once: libraries that appear later do not change it.
    Component.onCompleted: faceLoader.sourceComponent = controller.hasGstreamer() ? foundGstreamer
                                                                                 : noGstreamer

    Component {
        id: noGstreamer

        Text {
            objectName: "noGstreamerText"
            text: Qt.platform.os === "windows"
                  ? "Missing GStreamer libraries. To enable creating testing UDP stream, move this .exe directory above Marvolen.exe, it's usually C:/Program Files/Olvern/Marvolen."
                  : "This functionality is supported only on Windows OS"
        }
    }

    Component {
        id: foundGstreamer

        Rectangle {
            objectName: "foundGstreamerBox"
            width: streamGrid.width + 2 * Design.mediumMargin
            height: streamGrid.height + 2 * Design.mediumMargin
            color: Design.udpVideoTab.backgroundColor
            border.width: Design.udpVideoTab.borderSize
            border.color: Design.udpVideoTab.borderColor

            GridLayout {
                id: streamGrid
                x: Design.mediumMargin
                y: Design.mediumMargin
                columns: 4
                rowSpacing: 0
                columnSpacing: 0

                Rectangle {
                    color: "transparent"
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 50
                    Label { anchors.centerIn: parent; text: "Source" }
                }
                Rectangle {
                    color: "transparent"
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 50
                    Label { anchors.centerIn: parent; text: "Address" }
                }
                Rectangle {
                    color: "transparent"
                    Layout.preferredWidth: 75
                    Layout.preferredHeight: 50
                    Label { anchors.centerIn: parent; text: "Port" }
                }
                Button {
                    id: startButton
                    objectName: "startButton"
                    text: "Start"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 50
                    enabled: !udpVideoTab.isRunning
                    onClicked: controller.startPipeline(videoSourceComboBox.currentText,
                                                        ipTextField.text, portTextField.text)
                }

                ComboBox {
                    id: videoSourceComboBox
                    objectName: "videoSourceComboBox"
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 50
                    model: ["videotestsrc"]
                    enabled: !udpVideoTab.isRunning
                }
                TextField {
                    id: ipTextField
                    objectName: "ipTextField"
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 50
                    text: "127.0.0.1"
                    selectByMouse: true
                    enabled: !udpVideoTab.isRunning
                    background: Rectangle {
                        color: Design.udpVideoTab.textEditBackgroundColor
                        border.width: Design.udpVideoTab.textEditBorderSize
                        border.color: Design.udpVideoTab.borderColor
                    }
                }
                TextField {
                    id: portTextField
                    objectName: "portTextField"
                    Layout.preferredWidth: 75
                    Layout.preferredHeight: 50
                    text: "5000"
                    selectByMouse: true
                    enabled: !udpVideoTab.isRunning
                    background: Rectangle {
                        color: Design.udpVideoTab.textEditBackgroundColor
                        border.width: Design.udpVideoTab.textEditBorderSize
                        border.color: Design.udpVideoTab.borderColor
                    }
                }
                Button {
                    id: stopButton
                    objectName: "stopButton"
                    text: "Stop"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 50
                    enabled: udpVideoTab.isRunning
                    onClicked: controller.stop()
                }
            }
        }
    }
}
