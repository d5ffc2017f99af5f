import QtQuick 2.0
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import io.qt.DynamicGuiController 1.0

Rectangle {
    id: dynamicUi
    width: 1340
    height: 800
    color: Design.backgroundColor

    DynamicGuiController {
        id: controller
        objectName: "dynamicGuiController"
    }

    Rectangle {
        id: topBar
        anchors.top: parent.top
        width: parent.width
        height: 50

        TextField {
            id: dynamicUiIp
            objectName: "dynamicUiIp"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.leftMargin: Design.bigMargin
            anchors.topMargin: Design.mediumMargin
            anchors.bottomMargin: Design.mediumMargin
            width: 120
            verticalAlignment: TextInput.AlignVCenter
            text: "127.0.0.1"
            // Locked while connected, so that switching off disconnects the address that was connected.
            readOnly: controller.enabled
        }

        Switch {
            id: isEnabledSwitch
            objectName: "isEnabledSwitch"
            anchors.left: dynamicUiIp.right
            anchors.top: dynamicUiIp.top
            height: dynamicUiIp.height
            // Shows what the controller really has: an Enable that the library refused
            // puts the switch back off.
            checked: controller.enabled
            onToggled: {
                if (checked)
                    controller.enable(dynamicUiIp.text)
                else
                    controller.disable(dynamicUiIp.text)
                checked = Qt.binding(function() { return controller.enabled })
            }
        }

        Text {
            id: enableTxt
            text: "Enable"
            anchors.left: isEnabledSwitch.right
            anchors.verticalCenter: parent.verticalCenter
        }

        Button {
            id: sendConfigButtion
            objectName: "sendConfigButtion"
            text: "Send Configuration"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: Design.smallMargin
            enabled: controller.enabled
            onClicked: {
                // The keys go out in this order, whatever the order on screen.
                var panels = [leftPanel, rightPanel, bottomPanel]
                var message = {}
                for (var i = 0; i < panels.length; ++i) {
                    try {
                        message[panels[i].internalPanelName] = JSON.parse(panels[i].config)
                    } catch (e) {
                        console.error("unabled to parse config for " + panels[i].panelName + ", aborting sending")
                        return
                    }
                }
                controller.send(JSON.stringify(message))
            }
        }
    }

    Rectangle {
        id: editPanelsRect
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        PanelEditTab {
            id: leftPanel
            objectName: "leftPanel"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: parent.width / 3
            panelName: "Left Panel"
            internalPanelName: "leftPanel"
            defaultValue: controller.defaultLeftPanelConfig()
        }

        PanelEditTab {
            id: bottomPanel
            objectName: "bottomPanel"
            anchors.left: leftPanel.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: parent.width / 3
            panelName: "Bottom Panel"
            internalPanelName: "bottomPanel"
            defaultValue: controller.defaultBottomPanelConfig()
        }

        PanelEditTab {
            id: rightPanel
            objectName: "rightPanel"
            anchors.left: bottomPanel.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            panelName: "Right Panel"
            internalPanelName: "rightPanel"
            defaultValue: controller.defaultRightPanelConfig()
        }
    }
}
