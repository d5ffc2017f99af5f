import QtQuick 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import design 1.0

Rectangle {
    id: root

    property bool connectedToServer: false
    property alias ip: ipField.text
    property alias port: portField.text

    signal connectToServerClicked()
    signal disconnectFromServerClicked()

    width: Design.connectionBox.width
    height: Design.connectionBox.height
    color: Design.connectionBox.backgroundColor
    border.color: Design.connectionBox.borderColor
    border.width: Design.connectionBox.borderSize
    anchors.leftMargin: Design.bigMargin
    anchors.topMargin: Design.bigMargin
    anchors.bottomMargin: Design.bigMargin
    anchors.rightMargin: Design.smallMargin

    Label {
        id: title
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Connection"
        font.bold: true
        font.pointSize: Design.fontSize
    }

    GridLayout {
        id: grid
        anchors.top: title.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: parent.left
        anchors.leftMargin: Design.mediumMargin
        columns: 2
        rowSpacing: Design.smallMargin
        columnSpacing: Design.smallMargin

        Label {
            text: "IP:"
            font.pointSize: Design.fontSize
        }
        TextField {
            id: ipField
            objectName: "ipField"
            text: "127.0.0.1"
            selectByMouse: true
        }

        Label {
            text: "Port:"
            font.pointSize: Design.fontSize
        }
        TextField {
            id: portField
            objectName: "portField"
            text: "8095"
            selectByMouse: true
            validator: IntValidator {}
        }
    }

    Button {
        id: connectButton
        objectName: "connectButton"
        anchors.top: grid.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: parent.left
        anchors.leftMargin: Design.mediumMargin
        text: "Connect to server"
        enabled: !root.connectedToServer
        background: Rectangle {
            implicitWidth: 100
            implicitHeight: 40
            color: connectButton.down ? Qt.darker(Design.acceptButtonColor, 1.2) : Design.acceptButtonColor
            opacity: connectButton.enabled ? 1 : 0.4
        }
        onClicked: root.connectToServerClicked()
    }

    Button {
        id: disconnectButton
        objectName: "disconnectButton"
        anchors.top: connectButton.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: parent.left
        anchors.leftMargin: Design.mediumMargin
        text: "Disconnect from server"
        enabled: root.connectedToServer
        background: Rectangle {
            implicitWidth: 100
            implicitHeight: 40
            color: disconnectButton.down ? Qt.darker(Design.cancelButtonColor, 1.2) : Design.cancelButtonColor
            opacity: disconnectButton.enabled ? 1 : 0.4
        }
        onClicked: root.disconnectFromServerClicked()
    }
}
