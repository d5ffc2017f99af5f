import QtQuick 2.15
import QtQuick.Controls 2.15
import design 1.0
import io.qt.MessageLogModel 1.0

Rectangle {
    id: root

    // Ctrl+A with the log focused selects the whole log, which Ctrl+C then copies.
    property bool wholeLogSelected: false

    // Taken in with the next frame, on top of the log.
    function logNewMessage(message) {
        lines.append(message)
    }

    // Every line, newest first, each followed by a line feed: what Ctrl+C copies
    // after Ctrl+A.
    function wholeText() {
        return lines.text()
    }

    function handleKey(event) {
        if (event.matches(StandardKey.SelectAll)) {
            wholeLogSelected = true
            event.accepted = true
        } else if (wholeLogSelected && event.matches(StandardKey.Copy)) {
            lines.copyToClipboard()
            event.accepted = true
        } else if (event.text !== "") {
            wholeLogSelected = false
        }
    }

    color: "white"
    border.color: Design.messagesBox.borderColor
    border.width: Design.messagesBox.borderSize
    anchors.margins: Design.bigMargin

    // Anchored to the box by id, not to `parent`: while the engine tears down
    // a plugin page, these bindings run once more with `parent` already gone.
    BoxTitle {
        id: title
        anchors.top: root.top
        anchors.topMargin: Design.smallMargin
        anchors.horizontalCenter: undefined
        anchors.left: root.left
        anchors.leftMargin: Design.smallMargin
        text: "Messages received:"
    }

    // Only the lines in view have a delegate; the text lives in the model.
    ListView {
        id: view
        objectName: "messagesView"
        anchors.top: title.bottom
        anchors.topMargin: Design.smallMargin
        anchors.left: root.left
        anchors.leftMargin: Design.smallMargin
        anchors.right: root.right
        anchors.rightMargin: Design.smallMargin
        anchors.bottom: root.bottom
        anchors.bottomMargin: Design.smallMargin
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true

        model: MessageLogModel {
            id: lines
            onLinesAdded: view.positionViewAtBeginning()
        }

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            policy: ScrollBar.AlwaysOn
        }

        Keys.onPressed: root.handleKey(event)

        delegate: TextEdit {
            width: view.width - scrollBar.width
            leftPadding: 6
            rightPadding: 6
            text: model.line
            // Shown exactly as received: a line that looks like markup stays text.
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            selectByMouse: true
            // The look of the controls' text fields.
            font: scrollBar.font
            color: scrollBar.palette.text
            selectionColor: scrollBar.palette.highlight
            selectedTextColor: scrollBar.palette.highlightedText

            // Only the tester's edits go back to the model, not a reused delegate's new line.
            onTextChanged: {
                if (activeFocus && text !== model.line)
                    model.line = text
            }
            onCursorPositionChanged: {
                if (activeFocus)
                    root.wholeLogSelected = false
            }
            Keys.onPressed: root.handleKey(event)
            ListView.onPooled: {
                deselect()
                focus = false
            }

            Rectangle {
                anchors.fill: parent
                z: -1
                visible: root.wholeLogSelected
                color: scrollBar.palette.highlight
                opacity: 0.3
            }
        }
    }
}
