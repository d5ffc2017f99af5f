import QtQuick 2.14
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import design 1.0

Rectangle {
    id: root

    signal sendMonitoringMessage(var messageName, var payload)

    // A comma counts as the decimal point; text that holds no number yet gives NaN.
    function decimalValue(text) {
        return parseFloat(text.replace(",", "."))
    }

    width: Design.monitoringMessageBox.width
    height: Design.monitoringMessageBox.height
    color: Design.monitoringMessageBox.backgroundColor
    border.color: Design.monitoringMessageBox.borderColor
    border.width: Design.monitoringMessageBox.borderSize
    anchors.leftMargin: Design.bigMargin
    anchors.topMargin: Design.bigMargin
    anchors.bottomMargin: Design.bigMargin
    anchors.rightMargin: Design.mediumMargin

    RegularExpressionValidator {
        id: decimalValidator
        regularExpression: /^-?[0-9]+([,.][0-9])?[0-9]*$/
    }

    BoxTitle {
        id: title
        text: "Monitoring messages"
    }

    Button {
        id: sendButton
        objectName: "sendButton"
        anchors.top: title.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        width: 75
        text: "SEND"
        onClicked: root.sendMonitoringMessage(messageNameComboBox.currentText,
                                              pages.children[pages.currentIndex].getPayload())
    }

    ComboBox {
        id: messageNameComboBox
        objectName: "messageNameComboBox"
        anchors.top: sendButton.top
        anchors.left: sendButton.right
        anchors.leftMargin: Design.mediumMargin
        anchors.right: root.right
        anchors.rightMargin: Design.mediumMargin
        model: ["OBJECT_STATUS_IND", "METER_COUNTER_STATUS_IND", "INCLINATION_VALUE_STATUS_IND",
            "DYNAMIC_UI_VISIBILITY_IND", "SHOW_NOTIFICATION_IND"]
    }

    StackLayout {
        id: pages
        objectName: "payloadPages"
        anchors.top: sendButton.bottom
        anchors.topMargin: Design.mediumMargin
        anchors.left: root.left
        anchors.leftMargin: Design.mediumMargin
        anchors.right: root.right
        anchors.rightMargin: Design.mediumMargin
        height: children[currentIndex] ? children[currentIndex].implicitHeight : 0
        currentIndex: messageNameComboBox.currentIndex

        GridLayout {
            id: objectPage
            objectName: "objectPage"
            columns: 2
            rowSpacing: Design.smallMargin
            columnSpacing: Design.smallMargin

            // The first matching rule decides; the host reads the value in the
            // type that the object's kind implies.
            function getTypedValue() {
                var kind = objectField.text.toLowerCase()
                var has = function (word) { return kind.indexOf(word) !== -1 }
                if (has("label") || has("text"))
                    return valueField.text
                if (has("spinbox") || has("levelindicator") || has("slider") || has("dropdown"))
                    return parseFloat(valueField.text)
                if (has("switch"))
                    return valueField.text === "true"
                console.debug("does not know how to treat value of " + objectField.text + ", treating as string")
                return valueField.text
            }

            function getPayload() {
                return { "object": objectField.text, "value": getTypedValue() }
            }

            Label {
                text: "Object:"
                font.pointSize: Design.fontSize
            }
            TextField {
                id: objectField
                objectName: "objectField"
                Layout.fillWidth: true
                selectByMouse: true
            }
            Label {
                text: "Value:"
                font.pointSize: Design.fontSize
            }
            TextField {
                id: valueField
                objectName: "objectValueField"
                Layout.fillWidth: true
                selectByMouse: true
            }
        }

        GridLayout {
            objectName: "meterCounterPage"
            columns: 2
            rowSpacing: Design.smallMargin
            columnSpacing: Design.smallMargin

            function getPayload() {
                return {
                    "value": root.decimalValue(meterValueField.text),
                    "unit": meterUnitComboBox.currentText,
                    "isLateral": lateralCheckBox.checked
                }
            }

            TextField {
                id: meterValueField
                objectName: "meterValueField"
                Layout.preferredWidth: 100
                selectByMouse: true
                validator: decimalValidator
            }
            ComboBox {
                id: meterUnitComboBox
                objectName: "meterUnitComboBox"
                model: ["meter", "feet"]
            }
            Text {
                text: "Is lateral:"
                font.pointSize: Design.fontSize
            }
            CheckBox {
                id: lateralCheckBox
                objectName: "lateralCheckBox"
            }
        }

        GridLayout {
            objectName: "inclinationPage"
            columns: 2
            rowSpacing: Design.smallMargin
            columnSpacing: Design.smallMargin

            function getPayload() {
                return {
                    "value": root.decimalValue(inclinationValueField.text),
                    "unit": inclinationUnitComboBox.currentText
                }
            }

            TextField {
                id: inclinationValueField
                objectName: "inclinationValueField"
                Layout.preferredWidth: 100
                selectByMouse: true
                validator: decimalValidator
            }
            ComboBox {
                id: inclinationUnitComboBox
                objectName: "inclinationUnitComboBox"
                model: ["rad", "deg", "percent"]
            }
        }

        RowLayout {
            objectName: "visibilityPage"

            function getPayload() {
                return { "visible": visibleCheckBox.checked }
            }

            Text {
                text: "Is visible: "
                font.pointSize: Design.fontSize
            }
            CheckBox {
                id: visibleCheckBox
                objectName: "visibleCheckBox"
            }
        }

        ColumnLayout {
            objectName: "notificationPage"
            spacing: Design.smallMargin

            function getPayload() {
                return {
                    "type": notificationTypeComboBox.currentText,
                    "text": notificationTextField.text
                }
            }

            TextField {
                id: notificationTextField
                objectName: "notificationTextField"
                Layout.fillWidth: true
                selectByMouse: true
            }
            ComboBox {
                id: notificationTypeComboBox
                objectName: "notificationTypeComboBox"
                model: ["success", "info", "warning", "error", "errorWithConfirm"]
            }
        }
    }
}
