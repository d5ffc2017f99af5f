import QtQuick 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import design 1.0

Rectangle {
    id: root

    property bool connectedToServer: false
    readonly property var availableColors: ["Black", "DarkBlue", "DarkGreen", "DarkCyan", "DarkRed",
        "DarkMagenta", "Brown", "Gray", "DarkGray", "Blue", "Green", "Cyan", "Red", "Magenta",
        "Yellow", "White"]

    // The user of the box declares a function of this name on its instance,
    // which replaces this one and receives the request.
    function createFreeTextAction(text, x, y, visibleTime, textColor, backColor) {
    }

    height: Design.freeTextBox.height
    color: Design.controlMessageBox.backgroundColor
    border.color: Design.controlMessageBox.borderColor
    border.width: Design.controlMessageBox.borderSize
    anchors.margins: Design.bigMargin

    BoxTitle {
        id: title
        text: "Create free text"
    }

    GridLayout {
        anchors.top: title.bottom
        anchors.horizontalCenter: root.horizontalCenter
        columns: 7

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Text"
            font.pointSize: Design.fontSize
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "X"
            font.pointSize: Design.fontSize
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Y"
            font.pointSize: Design.fontSize
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Visible [s]"
            font.pointSize: Design.fontSize
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Text Color"
            font.pointSize: Design.fontSize
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Back Color"
            font.pointSize: Design.fontSize
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: ""
        }

        TextField {
            id: textField
            objectName: "freeTextField"
            Layout.preferredWidth: 200
            selectByMouse: true
        }
        SpinBox {
            id: xSpinBox
            objectName: "xSpinBox"
            editable: true
            from: 0
            to: 100000
            value: 1
        }
        SpinBox {
            id: ySpinBox
            objectName: "ySpinBox"
            editable: true
            from: 0
            to: 100000
            value: 1
        }
        SpinBox {
            id: visibleTimeSpinBox
            objectName: "visibleTimeSpinBox"
            editable: true
            from: 1
            to: 100
            value: 1
        }
        ComboBox {
            id: textColorComboBox
            objectName: "textColorComboBox"
            model: root.availableColors
        }
        ComboBox {
            id: backColorComboBox
            objectName: "backColorComboBox"
            model: root.availableColors
        }
        Button {
            objectName: "sendFreeTextButton"
            text: "Send"
            enabled: root.connectedToServer
            onClicked: root.createFreeTextAction(textField.text, xSpinBox.value, ySpinBox.value,
                                                 visibleTimeSpinBox.value, textColorComboBox.currentText,
                                                 backColorComboBox.currentText)
        }
    }
}
