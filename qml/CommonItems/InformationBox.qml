import QtQuick 2.10
import QtQuick.Controls 2.15
import design 1.0

Rectangle {
    id: root

    property bool connectedServer: false
    property bool ignoreMessage: false

    width: Design.informationBox.width
    height: Design.informationBox.height
    color: Design.informationBox.backgroundColor
    border.color: Design.informationBox.borderColor
    border.width: Design.informationBox.borderSize
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.topMargin: Design.smallMargin
    anchors.bottomMargin: Design.mediumMargin

    BoxTitle {
        id: title
        text: "Status information"
    }

    Label {
        objectName: "connectionStateLabel"
        anchors.top: title.bottom
        anchors.right: root.horizontalCenter
        anchors.rightMargin: Design.smallMargin
        text: "STATUS: " + (root.connectedServer ? "CONNECTED" : "DISCONNECTED")
        font.pointSize: Design.fontSize
        background: Rectangle {
            color: root.connectedServer ? "green" : "red"
        }
    }

    Label {
        objectName: "messageHandlingLabel"
        anchors.top: title.bottom
        anchors.left: root.horizontalCenter
        anchors.leftMargin: Design.smallMargin
        text: "MESSAGE WILL BE " + (root.ignoreMessage ? "IGNORED" : "HANDLED")
        font.pointSize: Design.fontSize
        background: Rectangle {
            color: root.ignoreMessage ? "red" : "green"
        }
    }
}
