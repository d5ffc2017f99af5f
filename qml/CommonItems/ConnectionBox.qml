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

    BoxTitle {
        id: title
        text: "Connection"
    }

    GridLayout {
        id: grid
        anchors.top: title.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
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

    ColoredButton {
        id: connectButton
        objectName: "connectButton"
        anchors.top: grid.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        text: "Connect to server"
        enabled: !root.connectedToServer
        color: Design.acceptButtonColor
        onClicked: root.connectToServerClicked()
    }

    ColoredButton {
        id: disconnectButton
        objectName: "disconnectButton"
        anchors.top: connectButton.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        text: "Disconnect from server"
        enabled: root.connectedToServer
        color: Design.cancelButtonColor
        onClicked: root.disconnectFromServerClicked()
    }
}
