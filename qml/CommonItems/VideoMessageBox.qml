import QtQuick 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import design 1.0

Rectangle {
    id: root

    property bool connectedToServer: false
    property string streamingDefaultPort: ""
    readonly property int videoAction: videoActionComboBox.currentIndex
    property alias port: portField.text

    signal startVideoStreaming()
    signal perfromVideoAction()

    width: Design.videoMessageBox.width
    height: Design.videoMessageBox.height
    color: Design.videoMessageBox.backgroundColor
    border.color: Design.videoMessageBox.borderColor
    border.width: Design.videoMessageBox.borderSize
    anchors.leftMargin: Design.bigMargin
    anchors.topMargin: Design.bigMargin
    anchors.bottomMargin: Design.bigMargin
    anchors.rightMargin: Design.smallMargin

    BoxTitle {
        id: title
        text: "Video Message"
    }

    GridLayout {
        id: portGrid
        anchors.top: title.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        columns: 2
        rowSpacing: Design.smallMargin
        columnSpacing: Design.smallMargin

        Label {
            text: "Port:"
            font.pointSize: Design.fontSize
        }
        TextField {
            id: portField
            objectName: "videoPortField"
            text: root.streamingDefaultPort
            selectByMouse: true
            validator: IntValidator {}
        }
    }

    ColoredButton {
        id: startButton
        objectName: "startVideoButton"
        anchors.top: portGrid.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        text: "Start UDP video streaming"
        enabled: root.connectedToServer
        color: Design.defaultButtonColor
        onClicked: root.startVideoStreaming()
    }

    GridLayout {
        id: actionGrid
        anchors.top: startButton.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        columns: 2
        rowSpacing: Design.smallMargin
        columnSpacing: Design.smallMargin

        Label {
            text: "videoAction"
            font.pointSize: Design.fontSize
        }
        ComboBox {
            id: videoActionComboBox
            objectName: "videoActionComboBox"
            model: ["Stop", "Pause", "Resume"]
        }
    }

    ColoredButton {
        id: performButton
        objectName: "performVideoActionButton"
        anchors.top: actionGrid.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        text: "Perform Video Action"
        enabled: root.connectedToServer
        color: Design.defaultButtonColor
        onClicked: root.perfromVideoAction()
    }
}
