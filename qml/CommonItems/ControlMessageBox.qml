import QtQuick 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import design 1.0

Rectangle {
    id: root

    property bool connectedToServer: false
    property bool ignoreMessage: false
    // Follow the controls; the user of the box acts on their change signals.
    readonly property bool messageStatus: statusComboBox.currentIndex === 0
    readonly property int errorCode: errorCodeComboBox.currentIndex
    property string errorText: ""

    signal messageHandlingButtonClicked()

    width: Design.controlMessageBox.width
    height: Design.controlMessageBox.height
    color: Design.controlMessageBox.backgroundColor
    border.color: Design.controlMessageBox.borderColor
    border.width: Design.controlMessageBox.borderSize
    anchors.leftMargin: Design.bigMargin
    anchors.topMargin: Design.bigMargin
    anchors.bottomMargin: Design.bigMargin
    anchors.rightMargin: Design.bigMargin

    BoxTitle {
        id: title
        text: "Control message's response"
    }

    GridLayout {
        id: grid
        anchors.top: title.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        anchors.right: root.right
        anchors.rightMargin: Design.mediumMargin
        columns: 2
        rowSpacing: Design.smallMargin
        columnSpacing: Design.smallMargin

        Label {
            text: "status"
            font.pointSize: Design.fontSize
        }
        ComboBox {
            id: statusComboBox
            objectName: "statusComboBox"
            Layout.fillWidth: true
            model: ["true", "false"]
        }

        Label {
            text: "errorCode"
            font.pointSize: Design.fontSize
        }
        ComboBox {
            id: errorCodeComboBox
            objectName: "errorCodeComboBox"
            Layout.fillWidth: true
            model: ["0", "1", "2", "3", "4"]
        }

        Label {
            text: "error"
            font.pointSize: Design.fontSize
        }
        TextField {
            id: errorField
            objectName: "errorField"
            Layout.fillWidth: true
            selectByMouse: true
            onTextEdited: root.errorText = text
        }
    }

    ColoredButton {
        id: messageHandlingButton
        objectName: "messageHandlingButton"
        anchors.top: grid.bottom
        anchors.topMargin: Design.bigMargin
        anchors.horizontalCenter: root.horizontalCenter
        text: root.ignoreMessage ? "Handle message" : "Ignore messages"
        enabled: root.connectedToServer
        color: Design.defaultButtonColor
        onClicked: root.messageHandlingButtonClicked()
    }
}
