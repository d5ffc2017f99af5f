import QtQuick 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import CommonItems 1.0
import design 1.0
import io.qt.MessageGenerator 1.0

Rectangle {
    id: root

    property alias msgGen: msgGen

    width: 1340
    height: 800
    color: Design.backgroundColor

    MessageGenerator {
        id: msgGen
    }

    Connections {
        target: msgGen
        function onMsgReceived(message) {
            messagesBox.logNewMessage(message)
        }
    }

    InformationBox {
        id: informationBox
        objectName: "informationBox"
        anchors.top: parent.top
        ignoreMessage: msgGen.ignoreMessage
        connectedServer: msgGen.connected
    }

    ConnectionBox {
        id: connectionBox
        objectName: "connectionBox"
        anchors.top: informationBox.bottom
        anchors.left: parent.left
        connectedToServer: msgGen.connected
        onConnectToServerClicked: msgGen.connectToHost(ip, port)
        onDisconnectFromServerClicked: msgGen.disconnectFromHost()
    }

    MonitoringMessageBox {
        id: monitoringMessageBox
        objectName: "monitoringMessageBox"
        anchors.top: informationBox.bottom
        anchors.left: connectionBox.right
        onSendMonitoringMessage: msgGen.sendMonitoringMessage(messageName, payload)
    }

    StackLayout {
        id: restOfMessagesBox
        objectName: "restOfMessagesBox"
        anchors.top: informationBox.bottom
        anchors.left: monitoringMessageBox.right
        anchors.margins: Design.bigMargin
        width: Design.controlMessageBox.width
        height: Design.controlMessageBox.height
        currentIndex: restBar.currentIndex

        ControlMessageBox {
            id: controlMessageBox
            objectName: "controlMessageBox"
            connectedToServer: msgGen.connected
            ignoreMessage: msgGen.ignoreMessage
            onErrorCodeChanged: msgGen.updateErrorCode(errorCode)
            onMessageStatusChanged: msgGen.updateMsgStatus(messageStatus)
            onErrorTextChanged: msgGen.updateErrorDsc(errorText)
            onMessageHandlingButtonClicked: msgGen.ignoreMessage = !msgGen.ignoreMessage
        }

        Rectangle {
            id: settingsBox
            objectName: "settingsBox"
            color: Design.controlMessageBox.backgroundColor
            border.color: Design.controlMessageBox.borderColor
            border.width: Design.controlMessageBox.borderSize

            BoxTitle {
                id: settingsTitle
                text: "Ask for setting"
            }

            ComboBox {
                id: settingComboBox
                objectName: "settingComboBox"
                anchors.top: settingsTitle.bottom
                anchors.topMargin: Design.mediumMargin
                anchors.left: parent.left
                anchors.leftMargin: Design.mediumMargin
                model: ["language", "cameraResolution"]
            }

            Button {
                objectName: "sendSettingButton"
                anchors.top: settingComboBox.bottom
                anchors.topMargin: Design.mediumMargin
                anchors.left: parent.left
                anchors.leftMargin: Design.mediumMargin
                text: "Send"
                onClicked: msgGen.sendSettingInfoReq(settingComboBox.currentText)
            }
        }

        Rectangle {
            id: setupBox
            objectName: "setupBox"
            color: Design.controlMessageBox.backgroundColor
            border.color: Design.controlMessageBox.borderColor
            border.width: Design.controlMessageBox.borderSize

            BoxTitle {
                id: setupTitle
                text: "Setup messages"
            }

            Label {
                id: pingLabel
                anchors.top: setupTitle.bottom
                anchors.topMargin: Design.mediumMargin
                anchors.left: parent.left
                anchors.leftMargin: Design.mediumMargin
                text: "Ping"
                font.bold: true
                font.pointSize: Design.fontSize
            }

            Button {
                id: pingButton
                objectName: "sendPingButton"
                anchors.top: pingLabel.bottom
                anchors.topMargin: Design.mediumMargin
                anchors.left: parent.left
                anchors.leftMargin: Design.mediumMargin
                text: "Send PING"
                onClicked: msgGen.sendSetupMessage("PING", {})
            }

            Label {
                id: forceUnitLabel
                anchors.top: pingButton.bottom
                anchors.topMargin: Design.mediumMargin
                anchors.left: parent.left
                anchors.leftMargin: Design.mediumMargin
                text: "Force unit"
                font.bold: true
                font.pointSize: Design.fontSize
            }

            ComboBox {
                id: forceUnitMeasureCombobox
                objectName: "forceUnitMeasureCombobox"
                anchors.top: forceUnitLabel.bottom
                anchors.topMargin: Design.mediumMargin
                anchors.left: parent.left
                anchors.leftMargin: Design.mediumMargin
                width: 100
                textRole: "measure"
                valueRole: "units"
                model: [
                    { "measure": "distance", "units": ["meters", "feet"] }
                ]
            }

            ComboBox {
                id: forceUnitUnitCombobox
                objectName: "forceUnitUnitCombobox"
                anchors.top: forceUnitMeasureCombobox.top
                anchors.left: forceUnitMeasureCombobox.right
                anchors.leftMargin: Design.mediumMargin
                width: 100
                model: (forceUnitMeasureCombobox.currentValue || []).concat(["null"])
            }

            Button {
                objectName: "sendForceUnitButton"
                anchors.top: forceUnitMeasureCombobox.top
                anchors.left: forceUnitUnitCombobox.right
                anchors.leftMargin: Design.mediumMargin
                width: 50
                text: "Send"
                onClicked: {
                    var unit = forceUnitUnitCombobox.currentText
                    msgGen.sendSetupMessage("FORCE_CHOOSING_UNIT", {
                        "measure": forceUnitMeasureCombobox.currentText,
                        "unit": unit === "null" ? null : unit
                    })
                }
            }
        }
    }

    TabBar {
        id: restBar
        objectName: "restBar"

        readonly property int tabWidth: restOfMessagesBox.width / 3

        anchors.bottom: restOfMessagesBox.bottom
        anchors.left: restOfMessagesBox.left
        width: restOfMessagesBox.width

        TabButton {
            text: "Control"
            width: restBar.tabWidth
        }
        TabButton {
            text: "Settings"
            width: restBar.tabWidth
        }
        TabButton {
            text: "Setup"
            width: restBar.tabWidth
        }
    }

    VideoMessageBox {
        id: videoMessageBox
        objectName: "videoMessageBox"
        anchors.top: informationBox.bottom
        anchors.left: restOfMessagesBox.right
        connectedToServer: msgGen.connected
        streamingDefaultPort: msgGen.streamingDefaultPort
        onStartVideoStreaming: msgGen.sendStartVideoStreaming(port)
        onPerfromVideoAction: msgGen.sendPerformVideoAction()
        onVideoActionChanged: msgGen.updateVideoAction(videoAction)
    }

    FreeTextBox {
        id: freeTextBox
        objectName: "freeTextBox"
        anchors.top: connectionBox.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        connectedToServer: msgGen.connected

        function createFreeTextAction(text, x, y, visibleTime, textColor, backColor) {
            msgGen.sendCreateFreeText(text, x, y, visibleTime, textColor, backColor)
        }
    }

    MessagesBox {
        id: messagesBox
        objectName: "messagesBox"
        anchors.top: freeTextBox.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
