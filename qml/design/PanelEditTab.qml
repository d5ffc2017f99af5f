import QtQuick 2.0
import QtQuick.Controls 2.15

Rectangle {
    id: panelRoot

    property string panelName
    property string internalPanelName
    property string defaultValue
    property alias config: textArea.text

    color: Design.panelEditTab.backgroundColor
    border.color: Design.panelEditTab.borderColor
    border.width: Design.panelEditTab.borderSize
    anchors.margins: Design.smallMargin

    Rectangle {
        id: titleRect
        color: "transparent"
        height: 50
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Design.bigMargin
        anchors.rightMargin: Design.bigMargin

        Text {
            id: title
            objectName: "panelTitle"
            text: panelRoot.panelName
            font.bold: true
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
        }

        Button {
            id: clearButton
            objectName: "clearButton"
            text: "Clear"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: Design.smallMargin
            onClicked: textArea.text = "[]"
        }

        Button {
            id: defaultButton
            objectName: "defaultButton"
            text: "Default"
            anchors.right: clearButton.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: Design.smallMargin
            onClicked: textArea.text = panelRoot.defaultValue
        }
    }

    ScrollView {
        id: scrollView
        anchors.top: titleRect.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Design.mediumMargin
        anchors.rightMargin: Design.mediumMargin
        anchors.bottomMargin: Design.mediumMargin
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        background: Rectangle {
            color: Design.panelEditTab.textAreaBackgroundColor
            border.color: Design.panelEditTab.borderColor
            border.width: Design.panelEditTab.textAreaBorderSize
        }

        TextArea {
            id: textArea
            objectName: "configTextArea"
            width: scrollView.width
            textFormat: TextEdit.PlainText
            selectByMouse: true
            text: panelRoot.defaultValue
        }
    }
}
